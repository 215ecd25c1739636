/*
 * Serves decoded network pictures to code that paints them itself. A paint asks `imagen`, which
 * answers at once: from the memory cache, from the set of failures, or with an empty view while
 * `cargar` runs a coroutine. When the load ends its key leaves `enCamino_` and `cambio` makes the
 * views paint again, and that new paint finds the result. A fade is an entry in `llegadas_`; one
 * shared timer repaints for every running fade and stops when the table is empty.
 */
#include "features/workspace/presentation/widgets/ubicacion/imagenes_pintadas.h"

#include "core/log.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/ui/animaciones.h"
#include "features/workspace/presentation/widgets/ubicacion/geometria_de_mapa.h"

#include <algorithm>
#include <exception>

namespace tolvan {
namespace {

// The same source at two sizes gives two keys, so each size loads, fails and fades on its own. A
// missing side counts as 0, as in `fuente|256|0`.
QString claveDeVista(const PedidoDeImagen& pedido) {
    const ClaveImagenATamano clave = claveDe(pedido);
    return clave.fuente + u'|' + QString::number(clave.ancho.value_or(0)) + u'|' +
           QString::number(clave.alto.value_or(0));
}

}  // namespace

ImagenesPintadas& ImagenesPintadas::instancia() {
    // Lives for the whole run, like the memory cache it reads.
    static ImagenesPintadas* unica = new ImagenesPintadas;
    return *unica;
}

namespace {
constexpr int64_t kCuadroMs = 16;
}  // namespace

ImagenesPintadas::ImagenesPintadas() : reloj_(&Clock::system()) {}

// The running timer and the stored arrival times belong to the old clock, so both go before the
// pointer changes. The clock is not owned and must outlive its use here.
void ImagenesPintadas::setReloj(Clock& reloj) {
    fundido_.cancel();
    llegadas_.clear();
    reloj_ = &reloj;
}

bool ImagenesPintadas::fundiendo() const {
    const int64_t ahora = reloj_->now();
    return std::any_of(llegadas_.cbegin(), llegadas_.cend(),
                       [ahora](const Llegada& l) { return ahora - l.ms < l.fundidoMs; });
}

void ImagenesPintadas::cuadroDeFundido() {
    // Fades that ended are forgotten here, whether their picture was painted again or not;
    // the frame that shows them at rest is the last one.
    const int64_t ahora = reloj_->now();
    // An arrival at 1000 with a fade of 120 ms is dropped from 1120 on. `erase` returns the next
    // entry, so the loop advances only one way per turn.
    for (auto it = llegadas_.begin(); it != llegadas_.end();)
        it = ahora - it->ms >= it->fundidoMs ? llegadas_.erase(it) : std::next(it);
    // Animations switched off in mid-fade end the remaining fades here, and the signal below then
    // paints them at full opacity.
    if (llegadas_.isEmpty() || !animacionesActivas()) {
        llegadas_.clear();
        fundido_.cancel();
    }
    Q_EMIT cambio();
}

ImagenesPintadas::Vista ImagenesPintadas::imagen(const PedidoDeImagen& pedido, int fundidoMs) {
    Vista v;
    if (pedido.url.isEmpty() || !pedido.almacen) {
        v.fallo = true;
        return v;
    }
    const QString clave = claveDeVista(pedido);
    // Memory is asked before the failures, so a picture that is there is shown even if its key
    // once failed.
    if (const std::optional<QImage> enMemoria = imagenEnMemoria(pedido)) {
        v.imagen = *enMemoria;
        const auto llegada = llegadas_.constFind(clave);
        if (llegada != llegadas_.cend()) {
            const double pasado = static_cast<double>(reloj_->now() - llegada->ms);
            // 30 ms into a fade of 120 ms gives 0.25; the clamp holds it at 1 until the timer
            // drops the entry.
            v.opacidad = llegada->fundidoMs > 0 && animacionesActivas()
                             ? std::clamp(pasado / llegada->fundidoMs, 0.0, 1.0)
                             : 1.0;
        }
        return v;
    }
    if (fallidas_.contains(clave)) {
        v.fallo = true;
        return v;
    }
    // Every repaint comes through here while the picture is missing, so `enCamino_` is what
    // prevents a second load of the same key.
    if (!enCamino_.contains(clave)) cargar(pedido, clave, fundidoMs);
    return v;
}

ImagenesPintadas::Vista ImagenesPintadas::tesela(const QString& url) {
    PedidoDeImagen p;
    p.url = url;
    p.almacen = &MediaCache::teselas();
    p.ancho = static_cast<int>(GeometriaDeMapa::kLadoDeTesela);
    p.alto = static_cast<int>(GeometriaDeMapa::kLadoDeTesela);
    return imagen(p, kFundidoDeTeselaMs);
}

// Loads under way stay in `enCamino_`: they still finish and announce themselves.
void ImagenesPintadas::olvidar() {
    fallidas_.clear();
    llegadas_.clear();
    fundido_.cancel();
}

void ImagenesPintadas::cargar(const PedidoDeImagen& pedido, const QString& clave, int fundidoMs) {
    enCamino_.insert(clave);
    // The lambda captures nothing and takes its data as parameters: a coroutine keeps its
    // parameters in its own frame, while captures would die with the closure when `cargar`
    // returns.
    auto tarea = [](ImagenesPintadas* yo, PedidoDeImagen p, QString clave, int fundidoMs) -> QCoro::Task<void> {
        QString error;
        try {
            auto carga = cargarImagenDeRed(p);
            co_await carga;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // The key leaves before the signal goes out; left behind, it would block any later load of
        // this picture.
        yo->enCamino_.remove(clave);
        if (!error.isEmpty()) {
            yo->fallidas_.insert(clave);
            logLine("imagen", QStringLiteral("no cargó %1: %2").arg(p.url, error));
        } else if (animacionesActivas() && fundidoMs > 0) {
            // Recorded before `cambio`, so the first paint after the arrival already starts from a
            // low opacity and the picture does not flash.
            yo->llegadas_.insert(clave, Llegada{yo->reloj_->now(), fundidoMs});
            if (!yo->fundido_.isActive())
                yo->fundido_ = yo->reloj_->repeating(kCuadroMs, [yo] { yo->cuadroDeFundido(); });
        }
        Q_EMIT yo->cambio();
    };
    tarea(this, pedido, clave, fundidoMs);
}

}  // namespace tolvan
