/*
 * Fetches pictures and raw bytes for small controls by resolving each address with
 * ApiConfig::mediaUrl and going through the icon store. The memory lookup and the asynchronous
 * load build their request with the same helper, so both ask for the same address and size. An
 * unresolved address or a standard exception during a load ends as an empty result, so callers
 * test for emptiness instead of catching.
 */
#include "core/media/fuente_de_imagenes_de_red.h"

#include "core/log.h"
#include "core/media/imagen_de_red.h"
#include "core/media/tamano_de_imagen.h"
#include "core/net/api_config.h"

#include <exception>
#include <optional>

namespace tolvan {
namespace {

// The icon store's request for a picture at about `lado` device pixels; none for an address
// that does not resolve.
std::optional<PedidoDeImagen> pedidoDe(const QString& url, int lado) {
    const std::optional<QString> absoluta = ApiConfig::mediaUrl(url);
    if (!absoluta || absoluta->isEmpty()) return std::nullopt;
    const int balde = anchoDeDecodificacion(lado, 1.0);
    PedidoDeImagen pedido;
    pedido.url = *absoluta;
    pedido.almacen = &MediaCache::iconos();
    pedido.ancho = balde;
    pedido.alto = balde;
    return pedido;
}

}  // namespace

QImage FuenteDeImagenesDeRed::enMemoria(const QString& url, int lado) const {
    const auto pedido = pedidoDe(url, lado);
    if (!pedido) return QImage();
    return imagenEnMemoria(*pedido).value_or(QImage());
}

QCoro::Task<QImage> FuenteDeImagenesDeRed::imagen(QString url, int lado) {
    const auto pedido = pedidoDe(url, lado);
    if (!pedido) co_return QImage();
    // The await stays inside the try because an exception thrown in the awaited task comes out at
    // co_await.
    try {
        auto carga = cargarImagenDeRed(*pedido);
        co_return co_await carga;
    } catch (const std::exception& e) {
        logLine("media", QStringLiteral("no se pudo traer la imagen %1: %2").arg(url, QString::fromUtf8(e.what())));
        co_return QImage();
    }
}

QCoro::Task<QByteArray> FuenteDeImagenesDeRed::bytes(QString url) {
    const std::optional<QString> absoluta = ApiConfig::mediaUrl(url);
    if (!absoluta || absoluta->isEmpty()) co_return QByteArray();
    try {
        auto obtener = MediaCache::iconos().obtener(*absoluta);
        const std::optional<QByteArray> b = co_await obtener;
        co_return b.value_or(QByteArray());
    } catch (const std::exception& e) {
        logLine("media", QStringLiteral("no se pudo traer %1: %2").arg(url, QString::fromUtf8(e.what())));
        co_return QByteArray();
    }
}

void FuenteDeImagenesDeRed::instalar() {
    // Built on the first call and kept until the program exits, so the global pointer stays valid;
    // a second call sets the same object again.
    static FuenteDeImagenesDeRed fuente;
    FuenteDeImagenes::setGlobal(&fuente);
}

}  // namespace tolvan
