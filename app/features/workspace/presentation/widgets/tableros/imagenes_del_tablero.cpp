/*
 * Answers a board's painting code at once with a picture or with nothing, and loads what is
 * missing in the background. portada and foto follow the same path: known failures, kept pictures,
 * decoded memory, then a single load per key. Results come in through guardar, which files them as
 * ready or broken and raises generacion_, and avisar gathers the notices into one signal. All the
 * tables share one key space, kept apart by prefixes.
 */
#include "features/workspace/presentation/widgets/tableros/imagenes_del_tablero.h"

#include "core/media/almacen_de_imagenes.h"
#include "core/media/imagen_de_red.h"
#include "core/media/tamano_de_imagen.h"
#include "features/workspace/presentation/widgets/tableros/imagen_de_adjunto.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QTimer>

namespace tolvan {

namespace {

// Logical sizes; contexto_ turns them into decode sizes when a picture is requested.
constexpr double kAnchoDePortada = 512;
constexpr double kAltoDePortada = 112;
constexpr double kLadoDeFoto = 22;
// Pictures kept for quick repaints; past this many they are dropped (the decoded-picture
// memory cache still holds the recent ones).
constexpr int kMaximoGuardadas = 256;

}  // namespace

ImagenesDelTablero::ImagenesDelTablero(QWidget* contexto) : QObject(contexto), contexto_(contexto) {}

// The key depends on the source in use, so an attachment that moves from bytes to an address is
// looked up afresh. An empty key means there is no picture to load.
QString ImagenesDelTablero::claveDe(const AdjuntoDeImagen& a) const {
    switch (fuenteDeAdjunto(a)) {
        case FuenteDeAdjunto::bytes:
            return QStringLiteral("b:") +
                   QString::fromLatin1(QCryptographicHash::hash(*a.bytes, QCryptographicHash::Sha1).toHex());
        case FuenteDeAdjunto::red:
            return QStringLiteral("u:") + *a.mediaUrl;
        case FuenteDeAdjunto::archivo:
            return QStringLiteral("f:") + *a.path;
        case FuenteDeAdjunto::ninguna:
            break;
    }
    return {};
}

// A failed key stays in rotas_ for the life of this object, so the picture is not asked for again
// at each repaint. generacion_ grows on success and failure alike, with or without a notice.
void ImagenesDelTablero::guardar(const QString& clave, const std::optional<QImage>& imagen, bool avisando) {
    if (!imagen) {
        rotas_.insert(clave);
    } else {
        // The whole table goes at once: with 256 pictures held, the next one empties it and is
        // then the only entry.
        if (listas_.size() >= kMaximoGuardadas) listas_.clear();
        listas_.insert(clave, *imagen);
    }
    ++generacion_;
    if (avisando) avisar();
}

void ImagenesDelTablero::avisar() {
    // Three pictures arriving before the timer fires give one llegaron. The flag drops before the
    // signal, so a picture stored by a slot can schedule the next notice.
    if (avisoPendiente_) return;
    avisoPendiente_ = true;
    QTimer::singleShot(0, this, [this] {
        avisoPendiente_ = false;
        Q_EMIT llegaron();
    });
}

std::optional<QImage> ImagenesDelTablero::portada(const AdjuntoDeImagen& adjunto) {
    const QString clave = claveDe(adjunto);
    if (clave.isEmpty() || rotas_.contains(clave)) return std::nullopt;
    if (const auto it = listas_.constFind(clave); it != listas_.cend()) return *it;
    const int ancho = anchoDeDecodificacionEn(contexto_, kAnchoDePortada);
    const int alto = anchoDeDecodificacionEn(contexto_, kAltoDePortada);
    if (auto enMemoria = imagenDeAdjuntoEnMemoria(adjunto, ancho, alto)) {
        // No notice here: the caller gets the picture in this very call, and a signal would only
        // cause another repaint.
        guardar(clave, enMemoria, false);
        return enMemoria;
    }
    // Cards that show the same picture, or repaint while it loads, share the load already under
    // way.
    if (cargando_.contains(clave)) return std::nullopt;
    // Entered before the coroutine starts, so the removal at its end comes after the insertion
    // even if the load finishes without waiting.
    cargando_.insert(clave);
    ++cargas_;
    QPointer<ImagenesDelTablero> yo(this);
    [](QPointer<ImagenesDelTablero> yo, AdjuntoDeImagen adjunto, QString clave, int ancho,
       int alto) -> QCoro::Task<void> {
        std::optional<QImage> imagen;
        try {
            auto carga = cargarImagenDeAdjunto(std::move(adjunto), ancho, alto);
            imagen = co_await std::move(carga);
        } catch (const std::exception&) {}
        // The board may close during the load; the result is then dropped without touching any
        // member.
        if (!yo) co_return;
        yo->cargando_.remove(clave);
        yo->guardar(clave, imagen);
    }(yo, adjunto, clave, ancho, alto);
    return std::nullopt;
}

// False while a load is still under way, so portada returning nothing does not by itself mean a
// broken picture.
bool ImagenesDelTablero::portadaRota(const AdjuntoDeImagen& adjunto) const {
    if (fuenteDeAdjunto(adjunto) == FuenteDeAdjunto::ninguna) return true;
    return rotas_.contains(claveDe(adjunto));
}

std::optional<QImage> ImagenesDelTablero::foto(const QString& url) {
    // The own prefix keeps a photo apart from a cover with the same address, which is decoded at
    // another size.
    const QString clave = QStringLiteral("p:") + url;
    if (url.isEmpty() || rotas_.contains(clave)) return std::nullopt;
    if (const auto it = listas_.constFind(clave); it != listas_.cend()) return *it;
    PedidoDeImagen pedido;
    pedido.url = url;
    pedido.almacen = &MediaCache::iconos();
    pedido.ancho = anchoDeDecodificacionEn(contexto_, kLadoDeFoto);
    pedido.alto = pedido.ancho;
    if (auto enMemoria = imagenEnMemoria(pedido)) {
        guardar(clave, enMemoria, false);
        return enMemoria;
    }
    if (cargando_.contains(clave)) return std::nullopt;
    cargando_.insert(clave);
    ++cargas_;
    QPointer<ImagenesDelTablero> yo(this);
    [](QPointer<ImagenesDelTablero> yo, PedidoDeImagen pedido, QString clave) -> QCoro::Task<void> {
        std::optional<QImage> imagen;
        try {
            auto carga = cargarImagenDeRed(std::move(pedido));
            imagen = co_await std::move(carga);
        } catch (const std::exception&) {}
        if (!yo) co_return;
        yo->cargando_.remove(clave);
        yo->guardar(clave, imagen);
    }(yo, std::move(pedido), clave);
    return std::nullopt;
}

}  // namespace tolvan
