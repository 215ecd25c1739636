#include "features/workspace/presentation/widgets/ubicacion/imagenes_pintadas.h"

#include "core/log.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/ui/animaciones.h"
#include "features/workspace/presentation/widgets/ubicacion/geometria_de_mapa.h"

#include <algorithm>
#include <exception>

namespace tolvan {
namespace {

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

ImagenesPintadas::ImagenesPintadas() {
    reloj_.start();
    fundido_.setInterval(16);
    connect(&fundido_, &QTimer::timeout, this, [this] {
        if (llegadas_.isEmpty()) fundido_.stop();
        Q_EMIT cambio();
    });
}

ImagenesPintadas::Vista ImagenesPintadas::imagen(const PedidoDeImagen& pedido, int fundidoMs) {
    Vista v;
    if (pedido.url.isEmpty() || !pedido.almacen) {
        v.fallo = true;
        return v;
    }
    const QString clave = claveDeVista(pedido);
    if (const std::optional<QImage> enMemoria = imagenEnMemoria(pedido)) {
        v.imagen = *enMemoria;
        const auto llegada = llegadas_.constFind(clave);
        if (llegada != llegadas_.cend()) {
            const double pasado = static_cast<double>(reloj_.elapsed() - llegada->ms);
            v.opacidad = llegada->fundidoMs > 0 ? std::clamp(pasado / llegada->fundidoMs, 0.0, 1.0) : 1.0;
            if (v.opacidad >= 1) llegadas_.erase(llegada);
        }
        return v;
    }
    if (fallidas_.contains(clave)) {
        v.fallo = true;
        return v;
    }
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

void ImagenesPintadas::olvidar() {
    fallidas_.clear();
    llegadas_.clear();
}

void ImagenesPintadas::cargar(const PedidoDeImagen& pedido, const QString& clave, int fundidoMs) {
    enCamino_.insert(clave);
    auto tarea = [](ImagenesPintadas* yo, PedidoDeImagen p, QString clave, int fundidoMs) -> QCoro::Task<void> {
        QString error;
        try {
            auto carga = cargarImagenDeRed(p);
            co_await carga;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        yo->enCamino_.remove(clave);
        if (!error.isEmpty()) {
            yo->fallidas_.insert(clave);
            logLine("imagen", QStringLiteral("no cargó %1: %2").arg(p.url, error));
        } else if (animacionesActivas() && fundidoMs > 0) {
            yo->llegadas_.insert(clave, Llegada{yo->reloj_.elapsed(), fundidoMs});
            if (!yo->fundido_.isActive()) yo->fundido_.start();
        }
        Q_EMIT yo->cambio();
    };
    tarea(this, pedido, clave, fundidoMs);
}

}  // namespace tolvan
