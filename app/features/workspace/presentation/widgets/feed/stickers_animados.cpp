/*
 * Serves the current frame of each animated sticker from a small cache filled by background
 * decoding. `cuadro` picks a frame by elapsed time or, on a miss, starts `cargar` and returns no
 * picture; when the load ends, `cambio` tells listeners to ask again. `enPantalla` takes the frame
 * so obtained and keeps a copy scaled for its place. `animaciones_` and `uso_` hold the same keys,
 * and `guardar` trims them together.
 */
#include "features/workspace/presentation/widgets/feed/stickers_animados.h"

#include "core/log.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/tamano_de_imagen.h"
#include "core/ui/animaciones.h"

#include <QPainter>
#include <QRectF>
#include <QSize>

#include <cmath>
#include <exception>
#include <stdexcept>

namespace tolvan {

StickersAnimados::StickersAnimados(Clock& reloj, QObject* parent) : QObject(parent), reloj_(&reloj) {}

StickersAnimados::~StickersAnimados() { *vivo_ = false; }

void StickersAnimados::setReloj(Clock& reloj) {
    reloj_ = &reloj;
    // A start time read from the old clock can't be compared with the new one, so each kept
    // animation begins again when next asked for.
    for (const auto& a : std::as_const(animaciones_)) a->inicioMs.reset();
}

bool StickersAnimados::esAnimable(const std::optional<QString>& mediaUrl, const std::optional<QByteArray>& bytes) {
    if (bytes && !bytes->isEmpty()) return bytes->startsWith("GIF8");
    if (!mediaUrl) return false;
    // The address's path, without a query or a fragment.
    const QString ruta = mediaUrl->section(u'?', 0, 0).section(u'#', 0, 0);
    return ruta.endsWith(QLatin1String(".gif"), Qt::CaseInsensitive);
}

StickersAnimados::Cuadro StickersAnimados::cuadro(const PedidoDeImagen& pedido) {
    Cuadro c;
    const QString& clave = pedido.clave;
    const auto it = animaciones_.constFind(clave);
    if (it == animaciones_.cend()) {
        // A key that failed is not loaded again while this object lives.
        if (fallidas_.contains(clave)) {
            c.fallo = true;
        } else if (!enCamino_.contains(clave)) {
            cargar(pedido);
        }
        return c;
    }
    // Asked at every frame of the sticker in view: it is mostly the newest already.
    if (uso_.constLast() != clave) {
        uso_.removeOne(clave);
        uso_.append(clave);
    }
    Animacion& a = **it;
    const bool mueve = a.cuadros.size() > 1 && animacionesActivas();
    if (!mueve) {
        c.imagen = a.cuadros.front();
        return c;
    }
    const int64_t ahora = reloj_->now();
    if (!a.inicioMs) a.inicioMs = ahora;
    const int64_t vuelta = a.finesMs.back();
    const int64_t pasado = ahora - *a.inicioMs;
    if (a.veces > 0 && pasado >= vuelta * a.veces) {
        // Played as often as the file says: it rests on its last frame.
        c.imagen = a.cuadros.back();
        return c;
    }
    const int64_t enVuelta = pasado % vuelta;
    // With frames ending at 100, 250 and 300 ms, 420 ms elapsed is 120 ms into the second play:
    // frame 1 shows and the next is due in 130 ms.
    size_t i = 0;
    while (i + 1 < a.finesMs.size() && a.finesMs[i] <= enVuelta) ++i;
    c.imagen = a.cuadros[i];
    c.siguienteEnMs = a.finesMs[i] - enVuelta;
    return c;
}

QImage StickersAnimados::dibujar(const QImage& cuadro, const EnPantalla& donde) {
    // The offset is added before rounding up: 0.5 + 90.6 needs 92 pixels, while the size alone
    // would give 91 and cut the far edge.
    const QSize lado(static_cast<int>(std::ceil(donde.fase.x() + donde.tamano.width())),
                     static_cast<int>(std::ceil(donde.fase.y() + donde.tamano.height())));
    if (cuadro.isNull() || lado.isEmpty()) return {};
    QImage r(lado, QImage::Format_ARGB32_Premultiplied);
    r.fill(Qt::transparent);
    {
        QPainter p(&r);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(QRectF(donde.fase, donde.tamano), cuadro);
    }
    // Set only after painting, because a painter scales its coordinates by the image's ratio and
    // the box is already in device pixels.
    r.setDevicePixelRatio(donde.escala);
    return r;
}

QImage StickersAnimados::enPantalla(const QString& clave, const QImage& cuadro, const EnPantalla& donde) {
    const auto it = animaciones_.constFind(clave);
    if (it == animaciones_.cend() || cuadro.isNull()) return {};
    Animacion& a = **it;
    // Copies of a QImage share their cache key until one is modified, so the frame must come
    // unchanged from `cuadro`.
    size_t i = 0;
    while (i < a.cuadros.size() && a.cuadros[i].cacheKey() != cuadro.cacheKey()) ++i;
    if (i == a.cuadros.size()) return {};
    if (a.dibujadosPara != donde) {
        a.dibujados.assign(a.cuadros.size(), QImage());
        a.dibujadosPara = donde;
    }
    QImage& dibujado = a.dibujados[i];
    if (dibujado.isNull()) dibujado = dibujar(cuadro, donde);
    return dibujado;
}

void StickersAnimados::guardar(const QString& clave, std::shared_ptr<Animacion> animacion) {
    animaciones_.insert(clave, std::move(animacion));
    // Removing first keeps each key in the list once; a ninth animation then drops the least
    // recently shown, which decodes and starts afresh if asked for again.
    uso_.removeOne(clave);
    uso_.append(clave);
    while (uso_.size() > kMaxAnimaciones) animaciones_.remove(uso_.takeFirst());
}

void StickersAnimados::cargar(const PedidoDeImagen& pedido) {
    // Marked before the task starts, so repaints during the load don't start a second one.
    enCamino_.insert(pedido.clave);
    // The coroutine gets what it needs as parameters, which its frame copies; captures would die
    // with the lambda when this function returns, while the load may still be waiting.
    auto tarea = [](StickersAnimados* yo, std::shared_ptr<bool> vivo, PedidoDeImagen p) -> QCoro::Task<void> {
        std::optional<CuadrosDecodificados> cuadros;
        QString error;
        try {
            std::optional<QByteArray> bytes = p.bytes;
            if (!bytes && p.almacen) {
                auto obtencion = p.almacen->obtener(p.url, p.clave);
                bytes = co_await std::move(obtencion);
            }
            if (!bytes) throw std::runtime_error("no se pudo bajar");
            auto decodificacion = decodificarCuadrosEnSegundoPlano(*bytes, p.ancho.value_or(180), kMaxCuadros);
            cuadros = co_await std::move(decodificacion);
            if (!cuadros) throw std::runtime_error("no se pudo decodificar");
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        // The object may have been destroyed during a wait, so `yo` must not be touched before
        // this check; the shared flag outlives it.
        if (!*vivo) co_return;
        yo->enCamino_.remove(p.clave);
        if (cuadros) {
            auto a = std::make_shared<Animacion>();
            a->cuadros = std::move(cuadros->cuadros);
            a->veces = cuadros->veces;
            int64_t fin = 0;
            // Delays become running ends: 100, 150 and 50 give 100, 250 and 300.
            for (const int demora : cuadros->demorasMs) a->finesMs.push_back(fin += demora);
            yo->guardar(p.clave, std::move(a));
        } else {
            yo->fallidas_.insert(p.clave);
            logLine("imagen", QStringLiteral("sticker animado %1: %2").arg(p.url, error));
        }
        Q_EMIT yo->cambio();
    };
    tarea(this, vivo_, pedido);
}

}  // namespace tolvan
