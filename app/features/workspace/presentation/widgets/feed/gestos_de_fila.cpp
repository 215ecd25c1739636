/*
 * Turns pointer movement into a row offset and a yes or no answer, and lays out and paints the
 * badge and the hover buttons. A drag runs empezar, then mover for each movement, then soltar or
 * cancelar; its direction is decided once and holds until the next empezar. The painting functions
 * keep no state and restore the painter they are given.
 */
#include "features/workspace/presentation/widgets/feed/gestos_de_fila.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tolvan {

void DeslizarParaResponder::empezar(const QString& id) {
    id_ = id;
    estado_ = Estado::pendiente;
    dx_ = dy_ = 0;
    desplazamiento_ = 0;
}

// Movement adds up until one axis reaches 8 px. Moves of (5, 1) and (4, 1) give (9, 2):
// horizontal, and the row jumps to 9 rather than 4, so it stays under the finger.
bool DeslizarParaResponder::mover(double dx, double dy) {
    if (estado_ == Estado::pendiente) {
        dx_ += dx;
        dy_ += dy;
        if (std::abs(dx_) < kHolgura && std::abs(dy_) < kHolgura) return false;
        // A tie counts as not horizontal, and the rest of that press is then ignored. A leftward
        // drag does count as horizontal, but its offset is held at 0.
        estado_ = std::abs(dx_) > std::abs(dy_) ? Estado::horizontal : Estado::otro;
        if (estado_ != Estado::horizontal) return false;
        dx = dx_;  // the movement up to the decision counts
    } else if (estado_ != Estado::horizontal) {
        return false;
    }
    const double antes = desplazamiento_;
    // Clamped at every step, so movement beyond the limit is not stored: at 72, a further 20 px is
    // dropped and 10 px back gives 62 at once.
    desplazamiento_ = std::clamp(desplazamiento_ + dx, 0.0, kMaximo);
    return desplazamiento_ != antes;
}

bool DeslizarParaResponder::soltar() {
    // Read before cancelar, which clears both the state and the offset. An offset of 51 does not
    // answer, 52 does.
    const bool responde = estado_ == Estado::horizontal && desplazamiento_ >= kUmbral;
    cancelar();
    return responde;
}

void DeslizarParaResponder::cancelar() {
    estado_ = Estado::ninguno;
    id_.clear();
    desplazamiento_ = 0;
    dx_ = dy_ = 0;
}

double DeslizarParaResponder::opacidadDelDistintivo() const { return std::clamp(desplazamiento_ / kUmbral, 0.0, 1.0); }

QRectF DeslizarParaResponder::distintivoEn(const QRectF& fila) {
    return QRectF(fila.left() + 8, fila.center().y() - 17, 34, 34);
}

void DeslizarParaResponder::pintarDistintivo(QPainter& p, const QRectF& fila, double opacidad, const TolvanColors& c) {
    const QRectF circulo = distintivoEn(fila);
    p.save();
    p.setOpacity(opacidad);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fondo = c.acento;
    // This alpha multiplies with the painter's opacity: at half opacity the disc is at 7.5 %,
    // while the arrow is at 50 %.
    fondo.setAlphaF(0.15f);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawEllipse(circulo);
    // The reply arrow, 18 px: a curved shaft from the right and a head pointing left.
    const QRectF icono(circulo.center() - QPointF(9, 9), QSizeF(18, 18));
    p.setPen(QPen(c.acento, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPainterPath flecha;
    flecha.moveTo(icono.left() + 7, icono.top() + 3);
    flecha.lineTo(icono.left() + 2, icono.top() + 8);
    flecha.lineTo(icono.left() + 7, icono.top() + 13);
    flecha.moveTo(icono.left() + 2, icono.top() + 8);
    flecha.cubicTo(icono.left() + 12, icono.top() + 8, icono.right() - 1, icono.top() + 10, icono.right() - 1,
                   icono.bottom() - 2);
    p.drawPath(flecha);
    p.restore();
}

// For a bubble from (100, 50) to (300, 110), the react button's top is 80 - 14 = 66 and its left
// is 72 for my message or 300 for another's; the options button starts at (268, 56) in both cases.
AccionesConMouse AccionesConMouse::de(const QRectF& burbuja, bool propio) {
    AccionesConMouse a;
    const double y = burbuja.center().y() - kLado / 2;
    a.reaccionar = QRectF(propio ? burbuja.left() - kLado : burbuja.right(), y, kLado, kLado);
    a.opciones = QRectF(burbuja.right() - 4 - kLado, burbuja.top() + 6, kLado, kLado);
    return a;
}

void AccionesConMouse::pintar(QPainter& p, const QColor& fondoDeBurbuja, const TolvanColors& c) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (conOpciones) {
        // Options: a rounded box in the bubble's colour with a chevron.
        p.setPen(Qt::NoPen);
        p.setBrush(fondoDeBurbuja);
        p.drawRoundedRect(opciones, 8, 8);
        pintarIcono(p, "keyboard_arrow_down", QRectF(opciones.center() - QPointF(9, 9), QSizeF(18, 18)),
                    c.textoSecundario);
    }
    if (conReaccion)
        pintarIcono(p, "add_reaction", QRectF(reaccionar.center() - QPointF(9, 9), QSizeF(18, 18)), c.textoSecundario);
    p.restore();
}

}  // namespace tolvan
