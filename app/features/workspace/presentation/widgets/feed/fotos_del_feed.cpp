/*
 * Answers each paint with whatever is in memory at that moment and leaves slow work to a
 * background task. Photos and still stickers become a request plus a key and meet in obtener,
 * which looks in memory, then among failures, then among loads under way, and starts cargar when
 * none of them has the key. Animated stickers take their frame from StickersAnimados instead. When
 * a load ends, its coroutine files the key under arrivals or failures and emits cambio, so the
 * repaint that follows finds the outcome.
 */
#include "features/workspace/presentation/widgets/feed/fotos_del_feed.h"

#include "core/log.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/imagen_de_red.h"
#include "core/net/api_config.h"
#include "core/ui/animaciones.h"
#include "features/workspace/presentation/widgets/feed/stickers_animados.h"

#include <algorithm>
#include <exception>

namespace tolvan {

namespace {

// Where the message's photo comes from at that width; none when it has neither bytes nor
// an address that resolves.
std::optional<PedidoDeImagen> pedidoDe(const Message& m, int ancho) {
    PedidoDeImagen p;
    p.almacen = &MediaCache::fotosDeBurbuja();
    p.clave = QStringLiteral("msg_") + m.id;
    p.ancho = ancho;
    // Bytes win over an address. They get their own key prefix, so a picture decoded from local
    // bytes and one fetched from the address never share a cache entry; with no address to give,
    // the key also serves as url.
    if (m.bytes && !m.bytes->isEmpty()) {
        p.bytes = *m.bytes;
        p.clave = QStringLiteral("enviando_") + m.id;
        p.url = p.clave;
        return p;
    }
    if (!m.mediaUrl || m.mediaUrl->isEmpty()) return std::nullopt;
    const std::optional<QString> url = ApiConfig::mediaUrl(*m.mediaUrl);
    if (!url || url->isEmpty()) return std::nullopt;
    p.url = *url;
    return p;
}

QString claveDeVista(const Message& m, int ancho) {
    // Width and source are part of the key, so a failure in one form does not block another:
    // message 7 at width 320 is "7|320|b" while it has bytes and "7|320|u" once it is loaded by
    // address.
    return m.id + u'|' + QString::number(ancho) + u'|' + (m.bytes && !m.bytes->isEmpty() ? u'b' : u'u');
}

}  // namespace

FotosDelFeed::FotosDelFeed(Clock& reloj, QObject* parent)
    : QObject(parent), reloj_(&reloj), animados_(new StickersAnimados(reloj, this)) {
    connect(animados_, &StickersAnimados::cambio, this, &FotosDelFeed::cambio);
}

// Loads still under way hold their own reference to this flag and look at it before touching the
// object.
FotosDelFeed::~FotosDelFeed() { *vivo_ = false; }

void FotosDelFeed::setReloj(Clock& reloj) {
    // Fades counted on the old clock are over.
    llegadas_.clear();
    reloj_ = &reloj;
    animados_->setReloj(reloj);
}

FotosDelFeed::Vista FotosDelFeed::foto(const Message& m, int ancho) {
    return obtener(pedidoDe(m, ancho), claveDeVista(m, ancho), m.id);
}

FotosDelFeed::FuenteDeSticker FotosDelFeed::fuenteDeSticker(const Message& m) {
    FuenteDeSticker f;
    f.id = m.id;
    PedidoDeImagen p;
    p.almacen = &MediaCache::iconos();
    p.ancho = 180;
    if (m.bytes && !m.bytes->isEmpty()) {
        p.bytes = *m.bytes;
        p.clave = QStringLiteral("enviando_stk_") + m.id;
        p.url = p.clave;
        f.pedido = p;
    } else if (m.mediaUrl && !m.mediaUrl->isEmpty()) {
        if (const std::optional<QString> url = ApiConfig::mediaUrl(*m.mediaUrl); url && !url->isEmpty()) {
            p.url = *url;
            // Keyed by media address rather than message id, so messages that carry the same
            // sticker share one decoded picture, and one failure.
            p.clave = QStringLiteral("stk_") + *m.mediaUrl;
            f.pedido = p;
        }
    }
    // Animable implies that a request exists; sticker() dereferences it on the strength of this.
    f.animable = f.pedido && StickersAnimados::esAnimable(m.mediaUrl, m.bytes);
    return f;
}

FotosDelFeed::Vista FotosDelFeed::sticker(const FuenteDeSticker& fuente) {
    if (fuente.animable) {
        const StickersAnimados::Cuadro c = animados_->cuadro(*fuente.pedido);
        Vista v;
        v.imagen = c.imagen;
        v.fallo = c.fallo;
        v.siguienteCuadroEnMs = c.siguienteEnMs;
        return v;
    }
    return obtener(fuente.pedido, fuente.pedido ? fuente.pedido->clave : QString(), fuente.id);
}

FotosDelFeed::Vista FotosDelFeed::obtener(const std::optional<PedidoDeImagen>& pedido, const QString& clave,
                                          const QString& id) {
    Vista v;
    if (!pedido) {
        v.fallo = true;
        return v;
    }
    if (const std::optional<QImage> enMemoria = imagenEnMemoria(*pedido)) {
        v.imagen = *enMemoria;
        const auto llegada = llegadas_.constFind(clave);
        if (llegada != llegadas_.cend()) {
            // A photo that arrived at 1000 and is painted at 1060 has opacity 60 / 150 = 0.4. A
            // photo without an arrival entry keeps the default opacity of 1.
            const double pasado = static_cast<double>(reloj_->now() - *llegada);
            v.opacidad = animacionesActivas() ? std::clamp(pasado / kFundidoMs, 0.0, 1.0) : 1.0;
            if (v.opacidad >= 1) llegadas_.erase(llegada);
        }
        return v;
    }
    // A failed key is not tried again while this object lives. Since a failure also emits cambio,
    // retrying here would turn each repaint into another load.
    if (fallidas_.contains(clave)) {
        v.fallo = true;
        return v;
    }
    if (!enCamino_.contains(clave)) cargar(*pedido, clave, id);
    return v;
}

bool FotosDelFeed::fundiendo() const {
    if (!animacionesActivas()) return false;
    const int64_t ahora = reloj_->now();
    return std::any_of(llegadas_.cbegin(), llegadas_.cend(),
                       [ahora](int64_t llegada) { return ahora - llegada < kFundidoMs; });
}

void FotosDelFeed::cargar(const PedidoDeImagen& pedido, const QString& clave, const QString& id) {
    // Marked before the task starts, because the coroutine begins running inside the call and
    // removes the mark when it ends.
    enCamino_.insert(clave);
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would die with the lambda when cargar returns.
    auto tarea = [](FotosDelFeed* yo, std::shared_ptr<bool> vivo, PedidoDeImagen p, QString clave,
                    QString id) -> QCoro::Task<void> {
        QString error;
        try {
            auto carga = cargarImagenDeRed(p);
            co_await carga;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!*vivo) co_return;
        yo->enCamino_.remove(clave);
        if (error.isEmpty()) {
            // Fades that ended unseen (their photo was not painted again) are forgotten.
            const int64_t ahora = yo->reloj_->now();
            for (auto it = yo->llegadas_.begin(); it != yo->llegadas_.end();)
                it = ahora - *it >= kFundidoMs ? yo->llegadas_.erase(it) : std::next(it);
            if (animacionesActivas()) yo->llegadas_.insert(clave, ahora);
        } else {
            yo->fallidas_.insert(clave);
            logLine("imagen", QStringLiteral("no cargó msg=%1 url=%2 error=%3").arg(id, p.url, error));
        }
        // Emitted last, so a listener that asks again at once sees the updated sets.
        Q_EMIT yo->cambio();
    };
    tarea(this, vivo_, pedido, clave, id);
}

}  // namespace tolvan
