/*
 * Paints a text with its links and works out the height it needs, both for the live widget and as
 * an estimate made without one. The estimate adds up cached letter widths and wraps words by hand.
 * TextoPintado lays the text out with QTextLayout, once per width, and uses that same layout for
 * its height, its painting and finding the link under the mouse. Whatever changes the text, line
 * height, font or colours must go through olvidar(), which drops the cached layouts. Both paths
 * use the same line step, so their heights agree when their line counts do.
 */
#include "features/workspace/presentation/widgets/seguimiento/texto_pintado.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/composer/texto_con_links.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLine>

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace tolvan {

namespace {

// Widths kept at once: the few a layout asks about on its way to the final one.
constexpr int kAnchosGuardados = 6;

// Each letter's advance in one font, asked of the font once: the Latin ones in a table, the
// rest by code point.
class AnchosDeLetras {
public:
    // -1 marks a letter not asked about yet; 0 cannot, since some characters really have no
    // advance.
    explicit AnchosDeLetras(const QFont& fuente) : medida_(fuente) { latinas_.fill(-1); }
    double de(char32_t letra) {
        if (letra < latinas_.size()) {
            double& a = latinas_[letra];
            if (a < 0) a = medida_.horizontalAdvance(QChar(char16_t(letra)));
            return a;
        }
        auto it = otras_.find(letra);
        if (it == otras_.end()) it = otras_.insert(letra, medida_.horizontalAdvance(QString::fromUcs4(&letra, 1)));
        return *it;
    }
    double lineSpacing() const { return medida_.lineSpacing(); }

private:
    QFontMetricsF medida_;
    std::array<double, 0x250> latinas_{};
    QHash<char32_t, double> otras_;
};

// The reference holds until a later call empties the cache, so use it at once and don't store it.
// The cache has no lock: calls belong on one thread.
AnchosDeLetras& anchosDe(const QFont& fuente) {
    static QHash<QString, std::shared_ptr<AnchosDeLetras>> porFuente;
    const QString clave = fuente.key();
    auto it = porFuente.find(clave);
    if (it == porFuente.end()) {
        // Keeps up to 17 fonts; the next new one empties the cache and starts over.
        if (porFuente.size() > 16) porFuente.clear();
        it = porFuente.insert(clave, std::make_shared<AnchosDeLetras>(fuente));
    }
    return **it;
}

// The lines of one paragraph (no line breaks in it), filled word by word.
int lineasDelParrafo(QStringView parrafo, AnchosDeLetras& anchos, double ancho) {
    int lineas = 1;
    double enLinea = 0;   // what the line holds, without its trailing spaces
    double espacios = 0;  // the spaces after it, which count only when a word follows
    double palabra = 0;
    bool lineaVacia = true;
    const auto ponerPalabra = [&] {
        if (palabra <= 0) return;
        if (!lineaVacia && enLinea + espacios + palabra > ancho) {
            ++lineas;
            enLinea = 0;
            lineaVacia = true;
        }
        if (lineaVacia) {
            // A word longer than the line is cut anywhere.
            while (palabra > ancho) {
                ++lineas;
                palabra -= ancho;
            }
            enLinea = palabra;
        } else {
            enLinea += espacios + palabra;
        }
        lineaVacia = false;
        espacios = 0;
        palabra = 0;
    };
    for (char32_t letra : parrafo.toUcs4()) {
        const double a = anchos.de(letra);
        if (letra == U' ' || letra == U'\t') {
            ponerPalabra();
            // Spaces at the start of a line are not counted.
            if (!lineaVacia) espacios += a;
            continue;
        }
        palabra += a;
        // The sign stays with the word before it, and the line may break after it.
        if (letra == U'-' || letra == U'/') ponerPalabra();
    }
    // The last word has no space after it to place it.
    ponerPalabra();
    return lineas;
}

}  // namespace

int lineasEstimadas(const QString& texto, const QFont& fuente, int ancho) {
    AnchosDeLetras& anchos = anchosDe(fuente);
    const double disponible = std::max(1, ancho);
    int lineas = 0;
    for (QStringView parrafo : QStringView(texto).split(QLatin1Char('\n')))
        lineas += lineasDelParrafo(parrafo, anchos, disponible);
    return lineas;
}

int altoEstimadoDeTexto(const QString& texto, const QFont& fuente, int ancho, double alturaDeLinea) {
    // lineasEstimadas() counts an empty text as one line, so it is answered here.
    if (texto.isEmpty()) return 0;
    const double paso = anchosDe(fuente).lineSpacing() * std::max(1.0, alturaDeLinea);
    // Summed line by line, as the layout places them.
    double y = 0;
    // Repeated addition rounds as the layout's does; a product could differ slightly, and ceil
    // would make that a whole pixel. Three lines of 23.2 give 69.6, so 70.
    for (int i = lineasEstimadas(texto, fuente, ancho); i > 0; --i) y += paso;
    return static_cast<int>(std::ceil(y));
}

TextoPintado::TextoPintado(QWidget* parent) : QWidget(parent) {
    // Without tracking, moves arrive only with a button held, and the cursor would not change over
    // a link.
    setMouseTracking(true);
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void TextoPintado::setTexto(const QString& texto) {
    // The second test lets the first call through even if the text equals the initial empty one.
    if (texto == texto_ && !visible_.isNull()) return;
    texto_ = texto;
    visible_ = texto;
    // QTextLayout breaks at the line separator, not at a newline. One character replaces one, so
    // positions counted in texto_ hold in visible_.
    visible_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    links_.clear();
    int posicion = 0;
    // The pieces follow one another, so their lengths give the positions: after a plain piece of
    // 4, a link of 20 starts at 4.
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

// The returned layout belongs to the cache and may go when another width is asked for or olvidar()
// runs.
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
        // The colour is fixed into the cached layout, which is why a palette change must discard
        // it.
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
    // With a spacing of 16 and a factor of 1.5 the step is 24: the first line stands at 4, the
    // second at 28.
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
    // Fills both caches; any clearing happens before the new height is stored, so the lookup below
    // finds it.
    disposicion(ancho);
    return altoPorAncho_.value(ancho);
}

QSize TextoPintado::sizeHint() const {
    // As wide as the text on one line, up to a comfortable reading width.
    const QFontMetrics fm(font());
    // Only the first paragraph is measured. At 7 px per average character the limit is 420, so a
    // text of 150 asks for 150.
    const int ancho = std::min(fm.averageCharWidth() * 60,
                               std::max(1, fm.horizontalAdvance(texto_.section(QLatin1Char('\n'), 0, 0))));
    return {ancho, heightForWidth(ancho)};
}

QSize TextoPintado::minimumSizeHint() const {
    const QFontMetrics fm(font());
    // A small minimum lets the layout narrow the text, which then wraps and grows through
    // heightForWidth().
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
        // A point in the extra space between two lines falls in no line and finds no link.
        if (punto.y() < caja.top() || punto.y() >= caja.bottom()) continue;
        // Right of the text, xToCursor() would settle on the line's end and could report a link
        // over blank space.
        if (punto.x() > l.naturalTextWidth()) return {};
        // Takes the character under the point, not the nearest gap between two. Comparing text
        // positions also makes a link wrapped over several lines work on each of them.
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
    // A release that opens no link goes to the base class, so the parents can still receive it.
    QWidget::mouseReleaseEvent(event);
}

void TextoPintado::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    const auto t = event->type();
    // The cached layouts hold the old font and link colour, so these changes discard them.
    if (t == QEvent::FontChange || t == QEvent::PaletteChange || t == QEvent::StyleChange) olvidar();
}

}  // namespace tolvan
