/*
 * Turns an attachment into a decoded picture and paints it. fuenteDeAdjunto picks the source,
 * pedidoDe turns it into a request, and both the loading coroutine and the memory lookup build
 * their requests there, so they agree on keys and sizes. The widget starts a load in mostrar,
 * keeps the result only if no newer call came in between, and paints from imagen_ and rota_ alone.
 */
#include "features/workspace/presentation/widgets/tableros/imagen_de_adjunto.h"

#include "core/media/almacen_de_imagenes.h"
#include "core/media/imagen_de_red.h"
#include "core/media/tamano_de_imagen.h"
#include "core/net/api_config.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <stdexcept>

namespace tolvan {

// An empty byte array counts as no bytes, and a media address that ApiConfig gives no URL for is
// passed over, so such an attachment can still fall back to its local file.
FuenteDeAdjunto fuenteDeAdjunto(const AdjuntoDeImagen& adjunto) {
    if (adjunto.bytes && !adjunto.bytes->isEmpty()) return FuenteDeAdjunto::bytes;
    if (ApiConfig::mediaUrl(adjunto.mediaUrl)) return FuenteDeAdjunto::red;
    if (adjunto.path && !adjunto.path->isEmpty()) return FuenteDeAdjunto::archivo;
    return FuenteDeAdjunto::ninguna;
}

namespace {

// The request of a source held in memory or in the photos' store.
PedidoDeImagen pedidoDe(const AdjuntoDeImagen& adjunto, const QByteArray* bytes, const QString& claveDeBytes, int ancho,
                        int alto) {
    PedidoDeImagen pedido;
    // The sizes already arrive in physical pixels, hence the factor of 1.
    pedido.ancho = anchoDeDecodificacion(ancho, 1);
    pedido.alto = anchoDeDecodificacion(alto, 1);
    // Bytes come with a key made by the caller, since they have no address to be known by; the
    // disk store is set only for a request by address.
    if (bytes) {
        pedido.bytes = *bytes;
        pedido.clave = claveDeBytes;
        return pedido;
    }
    pedido.url = ApiConfig::mediaUrl(adjunto.mediaUrl).value_or(QString());
    pedido.almacen = &MediaCache::imagenes();
    return pedido;
}

// Hashing the content gives equal bytes the same key whichever attachment holds them. The prefix
// keeps these keys apart from the "archivo:" ones made from paths.
QString claveDeContenido(const QByteArray& bytes) {
    return QStringLiteral("adjunto:") +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

}  // namespace

// The attachment is taken by value because the coroutine may outlive the caller's object; the
// pointers into its bytes used below refer to the coroutine's own copy.
QCoro::Task<QImage> cargarImagenDeAdjunto(AdjuntoDeImagen adjunto, int ancho, int alto) {
    switch (fuenteDeAdjunto(adjunto)) {
        case FuenteDeAdjunto::bytes: {
            auto carga =
                cargarImagenDeRed(pedidoDe(adjunto, &*adjunto.bytes, claveDeContenido(*adjunto.bytes), ancho, alto));
            co_return co_await std::move(carga);
        }
        case FuenteDeAdjunto::red: {
            auto carga = cargarImagenDeRed(pedidoDe(adjunto, nullptr, {}, ancho, alto));
            co_return co_await std::move(carga);
        }
        case FuenteDeAdjunto::archivo: {
            const QString ruta = *adjunto.path;
            // Reading happens on the image thread pool, so a slow disk does not hold up the
            // interface. The lambda copies the path and touches nothing else of the coroutine.
            auto lectura = QtConcurrent::run(hilosDeImagenes(), [ruta]() -> std::optional<QByteArray> {
                QFile archivo(ruta);
                if (!archivo.open(QIODevice::ReadOnly)) return std::nullopt;
                return archivo.readAll();
            });
            const std::optional<QByteArray> bytes = co_await lectura;
            // A file that cannot be opened and one that yields no bytes end the same way, as an
            // exception for the caller to catch.
            if (!bytes || bytes->isEmpty()) throw std::runtime_error("no se pudo leer la foto");
            auto carga = cargarImagenDeRed(pedidoDe(adjunto, &*bytes, QStringLiteral("archivo:") + ruta, ancho, alto));
            co_return co_await std::move(carga);
        }
        case FuenteDeAdjunto::ninguna:
            break;
    }
    throw std::runtime_error("el adjunto no tiene imagen");
}

// Matches a picture loaded earlier only when asked for with the same source and sizes. For a
// source in bytes each call hashes the whole content, on the caller's thread.
std::optional<QImage> imagenDeAdjuntoEnMemoria(const AdjuntoDeImagen& adjunto, int ancho, int alto) {
    switch (fuenteDeAdjunto(adjunto)) {
        case FuenteDeAdjunto::bytes:
            return imagenEnMemoria(pedidoDe(adjunto, &*adjunto.bytes, claveDeContenido(*adjunto.bytes), ancho, alto));
        case FuenteDeAdjunto::red:
            return imagenEnMemoria(pedidoDe(adjunto, nullptr, {}, ancho, alto));
        default:
            return std::nullopt;
    }
}

// ---- The view ----

ImagenDeAdjunto::ImagenDeAdjunto(QWidget* parent) : QWidget(parent) {}

void ImagenDeAdjunto::mostrar(const AdjuntoDeImagen& adjunto, QSizeF tamano) {
    // Numbers this call before anything else, so that even the early return below makes loads
    // still under way obsolete.
    const uint64_t esta = ++generacion_;
    const int ancho = anchoDeDecodificacionEn(this, tamano.width());
    const int alto = anchoDeDecodificacionEn(this, tamano.height());
    // The old picture has to be cleared here, because paintEvent prefers a picture to the broken
    // icon.
    if (fuenteDeAdjunto(adjunto) == FuenteDeAdjunto::ninguna) {
        imagen_ = QImage();
        rota_ = true;
        update();
        return;
    }
    QPointer<ImagenDeAdjunto> yo(this);
    // The lambda captures nothing and receives everything as parameters: those are copied into the
    // coroutine's frame, while captures would die with the temporary lambda at the first
    // suspension.
    [](QPointer<ImagenDeAdjunto> yo, AdjuntoDeImagen adjunto, int ancho, int alto, uint64_t esta) -> QCoro::Task<void> {
        std::optional<QImage> imagen;
        try {
            auto carga = cargarImagenDeAdjunto(std::move(adjunto), ancho, alto);
            imagen = co_await std::move(carga);
        } catch (const std::exception&) {}
        // The widget may be gone, or may have been asked for another picture. If A starts as 1 and
        // B as 2, a late A finds 2 in generacion_ and is dropped, whichever finishes first.
        if (!yo || yo->generacion_ != esta) co_return;
        yo->rota_ = !imagen;
        if (imagen) yo->imagen_ = *imagen;
        yo->update();
        if (imagen) Q_EMIT yo->cargada();
    }(yo, adjunto, ancho, alto, esta);
}

void pintarCubriendo(QPainter& p, const QImage& imagen, const QRectF& caja, double radio) {
    if (imagen.isNull() || caja.isEmpty()) return;
    const QSizeF fuente = imagen.size();
    // The larger ratio is the one that leaves no gap. A 400 × 300 picture in a 200 × 100 box gives
    // max(0.5, 0.33) = 0.5, so 400 × 200 of it is visible and the crop starts at y = 50.
    const double escala = std::max(caja.width() / fuente.width(), caja.height() / fuente.height());
    const QSizeF visible(caja.width() / escala, caja.height() / escala);
    const QRectF recorte((fuente.width() - visible.width()) / 2, (fuente.height() - visible.height()) / 2,
                         visible.width(), visible.height());
    p.save();
    QPainterPath borde;
    borde.addRoundedRect(caja, radio, radio);
    // Intersecting keeps the clip the caller may have set, instead of painting outside it; restore
    // then brings that clip back.
    p.setClipPath(borde, Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(caja, imagen, recorte);
    p.restore();
}

void pintarImagenRota(QPainter& p, const QRectF& caja, const QColor& color) {
    const QRectF icono(caja.center() - QPointF(10, 10), QSizeF(20, 20));
    pintarGlifoDeTablero(p, GlifoDeTablero::imagenRota, icono, color);
}

void ImagenDeAdjunto::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvanColors c = TolvanColorsX::colors(this);
    // The fill is what shows until a first picture arrives, and it lies behind the transparent
    // parts of a picture.
    p.fillRect(rect(), c.superficieMasAlta);
    if (!imagen_.isNull()) {
        pintarCubriendo(p, imagen_, rect(), 0);
        return;
    }
    if (rota_) pintarImagenRota(p, rect(), c.textoSecundario);
}

}  // namespace tolvan
