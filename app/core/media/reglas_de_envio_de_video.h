#pragma once

// The rules of the send-video composer apart from its widgets: the size limit, how lengths
// and sizes are written, how many thumbnails the strip gets, and how handle moves keep at
// least a second between the bounds.

#include <QString>
#include <QtGlobal>

#include <optional>

namespace tolvan {

inline constexpr qint64 kPesoMaximoDeVideo = 62'914'560;  // 60 × 1024 × 1024, accepted
inline constexpr qint64 kDuracionMinimaParaRecortar = 2000;
inline constexpr qint64 kParteMinima = 1000;

// "0:05", "12:40", "1:02:03"; negative lengths count as 0.
QString formatoDeDuracion(qint64 ms);
// "0.5 KB", "1024.0 KB", "60.0 MB".
QString formatoDePeso(qint64 bytes);
bool pesaDemasiado(std::optional<qint64> bytes);
// Cells about as wide as a 56 px high frame: ceil(width / (ratio × 56)) within 4..14, the
// width clamped to 0..720 and the ratio 16:9 when unknown.
int cuantosCuadros(double anchoDeVentana, double proporcion);

struct LimitesDeRecorte {
    qint64 inicio = 0;
    qint64 fin = 0;
    bool movioInicio = false;
};
// A move reported by the strip: both bounds rounded, and kept at least a second apart by
// pushing back the handle that moved (the end, when the start did not).
LimitesDeRecorte alMoverManijas(qint64 inicioActual, double inicio, double fin);

}  // namespace tolvan
