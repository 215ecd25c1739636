/*
 * Converts the window's bounds to and from preference text and decides whether saved bounds can be
 * used again. decodificarVentana checks only the form of the text; limitesARestaurar judges the
 * size and position against the screens.
 */
#include "features/escritorio/limites_de_ventana.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace tolvan {

QString codificarVentana(const QRectF& rect, bool maximizada) {
    // std::llround rounds halves away from zero.
    const auto entero = [](double v) { return QString::number(std::llround(v)); };
    return QStringList{entero(rect.left()), entero(rect.top()), entero(rect.right() - rect.left()),
                       entero(rect.bottom() - rect.top()), maximizada ? QStringLiteral("1") : QStringLiteral("0")}
        .join(u',');
}

std::optional<VentanaGuardada> decodificarVentana(const std::optional<QString>& texto) {
    // Missing text becomes an empty string, which splits into one field and fails the count below.
    const QStringList campos = texto.value_or(QString()).split(u',');
    if (campos.size() != 5) return std::nullopt;
    double v[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        v[i] = campos[i].trimmed().toDouble(&ok);
        // A rectangle of infinities or NaN would reach the window manager as garbage.
        if (!ok || !std::isfinite(v[i])) return std::nullopt;
    }
    VentanaGuardada ventana;
    // Stored sizes become a corner again: "10,20,800,600,0" ends at (810, 620). A zero or negative
    // size passes here and is refused by limitesARestaurar.
    ventana.rect = QRectF(QPointF(v[0], v[1]), QPointF(v[0] + v[2], v[1] + v[3]));
    ventana.maximizada = v[4] == 1.0;
    return ventana;
}

std::optional<QRectF> limitesARestaurar(const QRectF& guardado, const QList<QRectF>& areasVisibles) {
    // Written as negations so that a NaN edge is refused too.
    if (!(guardado.left() < guardado.right()) || !(guardado.top() < guardado.bottom())) return std::nullopt;
    // Widened before the overlap test: a saved 300 × 200 is tested and returned as 400 × 560.
    const QRectF ancho(guardado.topLeft(), QSizeF(std::max(guardado.width(), kAnchoMinimoDeVentana),
                                                  std::max(guardado.height(), kAltoMinimoDeVentana)));
    for (const QRectF& area : areasVisibles) {
        const double izquierda = std::max(area.left(), ancho.left());
        const double arriba = std::max(area.top(), ancho.top());
        const double derecha = std::min(area.right(), ancho.right());
        const double abajo = std::min(area.bottom(), ancho.bottom());
        // The overlap must lie on a single screen: 70 px on each of two neighbours do not add up
        // to 120. A screen the window misses gives a negative difference and fails.
        if (derecha - izquierda >= kSolapeMinimoAncho && abajo - arriba >= kSolapeMinimoAlto) return ancho;
    }
    return std::nullopt;
}

}  // namespace tolvan
