/*
 * A title row that acts as one button, with an optional count beside it. FilaDelTitulo paints its
 * title and arrow itself and keeps the icon as a child widget, while TituloSelectorDeTablero lays
 * the row out, turns its clicks into `tocado` and refreshes its tooltip through an event filter.
 * The size hint and the painting measure the title with the same font and emoji-aware function, so
 * both must change together.
 */
#include "features/workspace/presentation/widgets/tableros/titulo_selector_de_tablero.h"

#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/icono_de_tablero.h"
#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace tolvan {

namespace {

constexpr int kMargenDelTitulo = 8;
constexpr int kEspacioDelTitulo = 8;
constexpr int kFlecha = 18;

// The font's size in pixels (points when it has none); none without a font.
std::optional<double> tamanoDe(const std::optional<QFont>& fuente) {
    if (!fuente) return std::nullopt;
    if (fuente->pixelSize() > 0) return fuente->pixelSize();
    return fuente->pointSizeF() > 0 ? std::optional<double>(fuente->pointSizeF()) : std::nullopt;
}

// The tappable row: icon, title and arrow, on a hover tint with corners of 12.
class FilaDelTitulo : public QAbstractButton {
public:
    // The icon's side is derived from the given style alone: without one the text uses the
    // widget's own font, but ladoDelIconoDelTitulo receives no size.
    FilaDelTitulo(const TituloSelectorDeTablero::Datos& d, QWidget* parent)
        : QAbstractButton(parent),
          fuente_(d.estilo.value_or(font())),
          lado_(ladoDelIconoDelTitulo(tamanoDe(d.estilo))) {
        setText(d.titulo);
        setObjectName(QStringLiteral("selector-de-tableros-titulo"));
        setAccessibleName(QStringLiteral("Cambiar de tablero. Ahora: ") + d.titulo);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(44);
        // Hover has to trigger a repaint on entering and leaving, because paintEvent picks the
        // tint from underMouse().
        setAttribute(Qt::WA_Hover);
        icono_ = new IconoDeTablero(d.mio, d.avatarUrl, lado_, this);
        // The icon covers part of the button, so it lets the mouse through; otherwise a press on
        // it would not reach the row directly.
        icono_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    int ladoDelIcono() const { return lado_; }

    QSize sizeHint() const override {
        // Measured as it is painted, or the painting would cut its last letters.
        const int texto = static_cast<int>(std::ceil(anchoConEmojis(text(), fuente_)));
        // The height grows past 44 only for a large icon or font: an icon of 40 gives 48. With an
        // icon of 24 and a text 100.4 wide, rounded up to 101, the width is 8 + 24 + 8 + 101 + 8 +
        // 18 + 8 = 175.
        const int alto = std::max({44, lado_ + 8, QFontMetrics(fuente_).height() + 8});
        return {kMargenDelTitulo + lado_ + kEspacioDelTitulo + texto + kEspacioDelTitulo + kFlecha + kMargenDelTitulo,
                alto};
    }
    // Leaves the title out, so a layout may squeeze the row below its hint and paintEvent then
    // shortens the text.
    QSize minimumSizeHint() const override {
        return {kMargenDelTitulo + lado_ + kEspacioDelTitulo + kFlecha + kMargenDelTitulo, 44};
    }

protected:
    void resizeEvent(QResizeEvent*) override { icono_->move(kMargenDelTitulo, (height() - lado_) / 2); }

    void paintEvent(QPaintEvent*) override {
        const TolvanColors c = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (underMouse() || isDown()) {
            p.setPen(Qt::NoPen);
            p.setBrush(c.superficieAlta);
            p.drawRoundedRect(QRectF(rect()), 12, 12);
        }
        const int izquierda = kMargenDelTitulo + lado_ + kEspacioDelTitulo;
        // The title gets what the icon, arrow and gaps leave. At the minimum width this would be
        // -8, hence the floor of zero.
        const int ancho = std::max(0, width() - izquierda - kEspacioDelTitulo - kFlecha - kMargenDelTitulo);
        p.setFont(fuente_);
        p.setPen(c.texto);
        const QString titulo = recortarConEmojis(text(), fuente_, ancho);
        // The arrow follows the width of the shortened text, not that of its box, so it stays next
        // to a short title in a wide row.
        const int usado = static_cast<int>(std::ceil(anchoConEmojis(titulo, fuente_)));
        pintarConEmojis(p, QRect(izquierda, 0, ancho, height()), Qt::AlignVCenter | Qt::AlignLeft, titulo);
        const QRectF flecha(izquierda + usado + kEspacioDelTitulo, (height() - kFlecha) / 2.0, kFlecha, kFlecha);
        pintarGlifoDeTablero(p, GlifoDeTablero::flechaAbajo, flecha, c.textoSecundario);
    }

private:
    QFont fuente_;
    int lado_;
    IconoDeTablero* icono_ = nullptr;
};

}  // namespace

TituloSelectorDeTablero::TituloSelectorDeTablero(Datos datos, QWidget* parent)
    : QWidget(parent), datos_(std::move(datos)) {
    setObjectName(datos_.clave);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    // Built from the member, since the parameter has already been moved from.
    fila_ = new FilaDelTitulo(datos_, this);
    connect(fila_, &QAbstractButton::clicked, this, &TituloSelectorDeTablero::tocado);
    fila_->installEventFilter(this);
    h->addWidget(fila_, 0);
    if (datos_.abiertas) {
        const TolvanColors c = TolvanColorsX::colors(this);
        abiertas_ = new QLabel(*datos_.abiertas, this);
        abiertas_->setObjectName(QStringLiteral("selector-de-tableros-abiertas"));
        QFont f = abiertas_->font();
        f.setPixelSize(12);
        abiertas_->setFont(f);
        QPalette pal = abiertas_->palette();
        pal.setColor(QPalette::WindowText, c.textoSecundario);
        abiertas_->setPalette(pal);
        h->addWidget(abiertas_, 0);
    }
    // The stretch takes the spare width, which keeps the count right beside the title.
    h->addStretch(1);
}

QString TituloSelectorDeTablero::textoDeAyuda() const {
    return ayudaDelTitulo(AppBreakpoints::isDesktop(window()->width()), datos_.ayuda);
}

bool TituloSelectorDeTablero::eventFilter(QObject* objeto, QEvent* evento) {
    // The tooltip follows the window's width at the moment it shows.
    if (objeto == fila_ && (evento->type() == QEvent::ToolTip || evento->type() == QEvent::Show))
        fila_->setToolTip(textoDeAyuda());
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace tolvan
