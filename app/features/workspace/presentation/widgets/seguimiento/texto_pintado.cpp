#include "features/workspace/presentation/widgets/seguimiento/texto_pintado.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/composer/texto_con_links.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLine>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// Widths kept at once: the few a layout asks about on its way to the final one.
constexpr int kAnchosGuardados = 6;

}  // namespace

TextoPintado::TextoPintado(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void TextoPintado::setTexto(const QString& texto) {
    if (texto == texto_ && !visible_.isNull()) return;
    texto_ = texto;
    visible_ = texto;
    visible_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    links_.clear();
    int posicion = 0;
    for (const TramoDeTexto& t : tramosDeTexto(texto_)) {
        if (t.link) links_.push_back({posicion, static_cast<int>(t.texto.size()), t.texto});
        posicion += static_cast<int>(t.texto.size());
    }
    setAccessibleName(texto_);
    olvidar();
}

void TextoPintado::setAlturaDeLinea(double factor) {
    factor_ = std::max(1.0, factor);
    olvidar();
}

void TextoPintado::olvidar() {
    porAncho_.clear();
    altoPorAncho_.clear();
    updateGeometry();
    update();
}

QTextLayout& TextoPintado::disposicion(int ancho) const {
    ancho = std::max(1, ancho);
    if (auto it = porAncho_.find(ancho); it != porAncho_.end()) return **it;
    if (porAncho_.size() >= kAnchosGuardados) {
        porAncho_.clear();
        altoPorAncho_.clear();
    }
    auto d = std::make_shared<QTextLayout>(visible_, font());
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    d->setTextOption(opcion);
    if (!links_.empty()) {
        const QColor acento = TolvanColorsX::colors(this).acento;
        QList<QTextLayout::FormatRange> formatos;
        for (const Tramo& t : links_) {
            QTextLayout::FormatRange f;
            f.start = t.inicio;
            f.length = t.largo;
            f.format.setForeground(acento);
            f.format.setFontUnderline(true);
            formatos.push_back(f);
        }
        d->setFormats(formatos);
    }
    ++disposiciones_;
    const QFontMetricsF fm(font());
    const double paso = fm.lineSpacing() * factor_;
    double y = 0;
    d->beginLayout();
    for (QTextLine l = d->createLine(); l.isValid(); l = d->createLine()) {
        l.setLineWidth(ancho);
        // The extra height of a taller line is split above and below its text.
        l.setPosition(QPointF(0, y + (paso - fm.lineSpacing()) / 2));
        y += paso;
    }
    d->endLayout();
    altoPorAncho_.insert(ancho, static_cast<int>(std::ceil(y)));
    porAncho_.insert(ancho, d);
    return *d;
}

int TextoPintado::heightForWidth(int ancho) const {
    ancho = std::max(1, ancho);
    if (auto it = altoPorAncho_.find(ancho); it != altoPorAncho_.end()) return *it;
    disposicion(ancho);
    return altoPorAncho_.value(ancho);
}

QSize TextoPintado::sizeHint() const {
    // As wide as the text on one line, up to a comfortable reading width.
    const QFontMetrics fm(font());
    const int ancho = std::min(fm.averageCharWidth() * 60,
                               std::max(1, fm.horizontalAdvance(texto_.section(QLatin1Char('\n'), 0, 0))));
    return {ancho, heightForWidth(ancho)};
}

QSize TextoPintado::minimumSizeHint() const {
    const QFontMetrics fm(font());
    return {std::min(fm.averageCharWidth() * 4, sizeHint().width()),
            static_cast<int>(std::ceil(fm.lineSpacing() * factor_))};
}

void TextoPintado::paintEvent(QPaintEvent*) {
    if (texto_.isEmpty()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    disposicion(width()).draw(&p, QPointF(0, 0));
}

QString TextoPintado::linkEn(const QPoint& punto) const {
    if (links_.empty() || width() < 1) return {};
    const QTextLayout& d = disposicion(width());
    for (int i = 0; i < d.lineCount(); ++i) {
        const QTextLine l = d.lineAt(i);
        const QRectF caja = l.rect();
        if (punto.y() < caja.top() || punto.y() >= caja.bottom()) continue;
        if (punto.x() > l.naturalTextWidth()) return {};
        const int posicion = l.xToCursor(punto.x(), QTextLine::CursorOnCharacter);
        for (const Tramo& t : links_)
            if (posicion >= t.inicio && posicion < t.inicio + t.largo) return t.url;
        return {};
    }
    return {};
}

void TextoPintado::mouseMoveEvent(QMouseEvent* event) {
    const bool sobreLink = !linkEn(event->position().toPoint()).isEmpty();
    if (sobreLink)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void TextoPintado::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}

void TextoPintado::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        const QString url = linkEn(event->position().toPoint());
        if (!url.isEmpty()) {
            abrirUrl(url);
            event->accept();
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

void TextoPintado::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const auto t = event->type();
    if (t == QEvent::FontChange || t == QEvent::PaletteChange || t == QEvent::StyleChange) olvidar();
}

}  // namespace tolvan
