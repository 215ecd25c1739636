/*
 * Paints a pill button whole: plate, focus ring, icon and label, without the style's own drawing.
 * The size hint and the paint code measure with the same padding, icon size and gap, so a change
 * to one must be matched in the other. Hover and pressed looks are read from the widget's state at
 * paint time.
 */
#include "core/ui/controles/boton_de_contorno.h"

#include "core/ui/controles/placa_redondeada.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QEnterEvent>
#include <QPainter>

namespace tolvan {

BotonDeContorno::BotonDeContorno(std::optional<NombreDeIcono> glifo, const QString& texto, int alto, QWidget* parent)
    : QPushButton(texto, parent), glifo_(glifo), alto_(alto) {
    setAccessibleName(texto);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::DemiBold);
    setFont(f);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize BotonDeContorno::sizeHint() const {
    int ancho = 2 * kRelleno + fontMetrics().horizontalAdvance(text());
    // With a 50 px label the width is 2 * 16 + 50 = 82, or 108 with the icon and its gap.
    if (glifo_) ancho += kIcono + kHueco;
    // A tall font may raise the pill above `alto_`, leaving 16 px around the text.
    return {ancho, std::max(alto_, fontMetrics().height() + 16)};
}

QSize BotonDeContorno::minimumSizeHint() const { return sizeHint(); }

void BotonDeContorno::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    update();
}

void BotonDeContorno::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    update();
}

void BotonDeContorno::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect caja = rect().adjusted(0, 0, -1, -1);
    QColor fondo = Qt::transparent;
    // A disabled button gets no tint; pressed wins over hovered.
    if (isEnabled() && (isDown() || underMouse())) {
        fondo = c.texto;
        fondo.setAlphaF(isDown() ? 0.12f : 0.08f);
    }
    const double radio = caja.height() / 2.0;
    pintarPlacaRedondeada(p, caja, c.divisor, fondo.alpha() ? QBrush(fondo) : QBrush(Qt::NoBrush), radio);
    if (hasFocus()) {
        p.setPen(QPen(c.acento, 1.5));
        p.setBrush(Qt::NoBrush);
        // The radius shrinks by the same 1.5 px as the box, which keeps the ring parallel to the
        // outline.
        p.drawRoundedRect(QRectF(caja).adjusted(1.5, 1.5, -1.5, -1.5), radio - 1.5, radio - 1.5);
    }
    QColor tinta = c.texto;
    if (!isEnabled()) tinta.setAlphaF(0.38f);
    const int anchoDelTexto = fontMetrics().horizontalAdvance(text());
    const int contenido = anchoDelTexto + (glifo_ ? kIcono + kHueco : 0);
    // Centres icon and label as one block, but never starts it inside the left padding: at width
    // 200 with 100 px of content x is 50, and the label after an icon starts at 76.
    int x = std::max(kRelleno, (width() - contenido) / 2);
    if (glifo_) {
        pintarIcono(p, *glifo_, QRectF(x, (height() - kIcono) / 2.0, kIcono, kIcono), tinta);
        x += kIcono + kHueco;
    }
    p.setPen(tinta);
    p.setFont(font());
    // Cut only when the label does not fit: at its own width the rounding of the advances
    // would cut it.
    const int disponible = std::max(0, width() - x - kRelleno);
    // At the hinted width the room equals the label exactly: 108 - 42 - 16 = 50 with an icon, so
    // nothing is cut.
    const QString texto =
        anchoDelTexto <= disponible ? text() : fontMetrics().elidedText(text(), Qt::ElideRight, disponible);
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, texto);
}

}  // namespace tolvan
