/*
 * Pure calculations for the send-video composer: they keep no state and can be called in any
 * order. Lengths are in milliseconds and sizes in bytes.
 */
#include "core/media/reglas_de_envio_de_video.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

QString formatoDeDuracion(qint64 ms) {
    // Part seconds are dropped, not rounded: 5999 ms reads "0:05".
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 horas = total / 3600;
    const qint64 minutos = (total % 3600) / 60;
    const qint64 segundos = total % 60;
    const auto dos = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    if (horas > 0) return QStringLiteral("%1:%2:%3").arg(horas).arg(dos(minutos), dos(segundos));
    return QStringLiteral("%1:%2").arg(minutos).arg(dos(segundos));
}

QString formatoDePeso(qint64 bytes) {
    const double kb = static_cast<double>(bytes) / 1024.0;
    // Strictly greater, so exactly 1024 KB is still written in KB.
    if (kb > 1024) return QString::number(kb / 1024.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(kb, 'f', 1) + QStringLiteral(" KB");
}

// An unknown size is not too heavy, and neither is one exactly at the limit.
bool pesaDemasiado(std::optional<qint64> bytes) { return bytes && *bytes > kPesoMaximoDeVideo; }

int cuantosCuadros(double anchoDeVentana, double proporcion) {
    const double ancho = std::clamp(anchoDeVentana, 0.0, 720.0);
    const double r = proporcion > 0 ? proporcion : 16.0 / 9.0;
    // At 720 wide and 16:9 a cell is about 99.6 wide: 7.2 cells, rounded up to 8.
    return std::clamp(static_cast<int>(std::ceil(ancho / (r * 56))), 4, 14);
}

LimitesDeRecorte alMoverManijas(qint64 inicioActual, double inicio, double fin) {
    LimitesDeRecorte r;
    r.inicio = std::llround(inicio);
    r.fin = std::llround(fin);
    r.movioInicio = r.inicio != inicioActual;
    // With bounds 5000 and 5400, a moved start goes back to 4400; otherwise the end goes on to
    // 6000.
    if (r.fin - r.inicio < kParteMinima) {
        if (r.movioInicio) {
            r.inicio = r.fin - kParteMinima;
        } else {
            r.fin = r.inicio + kParteMinima;
        }
    }
    return r;
}

}  // namespace tolvan
