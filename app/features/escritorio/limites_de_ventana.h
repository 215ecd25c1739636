#pragma once

// The saved window bounds: the preference text of the window's normal rectangle and its
// maximised flag, and the rule that decides whether a saved rectangle is put back.

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

namespace tolvan {

inline constexpr const char* kClaveVentana = "tolvan_ventana";
// The smallest window, in logical pixels.
inline constexpr double kAnchoMinimoDeVentana = 400;
inline constexpr double kAltoMinimoDeVentana = 560;
// How much of a saved window must lie on one screen's visible area for it to come back.
inline constexpr double kSolapeMinimoAncho = 120;
inline constexpr double kSolapeMinimoAlto = 80;

struct VentanaGuardada {
    QRectF rect;
    bool maximizada = false;
};

// "left,top,width,height,maximised": integers rounded half away from zero, 1 or 0.
QString codificarVentana(const QRectF& rect, bool maximizada);
// The rectangle and flag of a preference text; nothing when it is missing or malformed.
std::optional<VentanaGuardada> decodificarVentana(const std::optional<QString>& texto);
// The rectangle to restore (widened to the minimum size, top-left kept) when it overlaps
// one of the screens' visible areas by at least 120 × 80, tried in the screens' order.
std::optional<QRectF> limitesARestaurar(const QRectF& guardado, const QList<QRectF>& areasVisibles);

}  // namespace tolvan
