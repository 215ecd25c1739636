/*
 * Loads pictures for the screen in three layers. ImagenDeRed paints and shows its placeholder or
 * error view, CargadorDeImagen drops answers overtaken by a newer request, and cargarImagenDeRed()
 * answers from a memory cache, joins a decode already running for the same key or starts one.
 * Static tables shared by all views hold the decoded pictures, the running decodes and the full
 * sizes of decoded sources, which can outlast the pictures. The tables have no lock, so these
 * functions must be called from one thread.
 */
#include "core/media/imagen_de_red.h"

#include "core/media/tamano_de_imagen.h"

#include <QPainter>
#include <QVariantAnimation>

#include <list>
#include <map>
#include <stdexcept>

namespace tolvan {
namespace {

constexpr size_t kMaxOriginales = 512;
constexpr size_t kMaxDecodificadas = 300;
// The decoded pictures kept in memory weigh at most this much together.
constexpr qsizetype kMaxBytesDecodificados = 128LL * 1024 * 1024;

struct Originales {
    std::list<ClaveImagenATamano> orden;  // oldest first
    // The iterator is the key's node in `orden`, so a known key is unlinked without a search.
    std::map<ClaveImagenATamano, std::pair<QSizeF, std::list<ClaveImagenATamano>::iterator>> tamanos;
};

Originales& originales() {
    static Originales o;
    return o;
}

// The memory cache of decoded pictures: completed ones, least recently used first out, and
// the decodes still running.
struct EnMemoria {
    std::list<ClaveImagenATamano> uso;
    std::map<ClaveImagenATamano, std::pair<QImage, std::list<ClaveImagenATamano>::iterator>> listas;
    // Entries live from the start of a decode to its end and carry what later callers of the same
    // key wait for.
    std::map<ClaveImagenATamano, ResultadoCompartido<std::optional<QImage>>> pendientes;
    // Sum of sizeInBytes() over `listas`; every insertion and removal must adjust it.
    qsizetype bytes = 0;
};

EnMemoria& enMemoria() {
    static EnMemoria m;
    return m;
}

// Also marks a picture as just used, by removing its entry and putting it back at the end of
// `uso`. The removal comes first, so `imagen` and `clave` must not refer into the cache itself.
void guardarEnMemoria(const ClaveImagenATamano& clave, const QImage& imagen) {
    auto& m = enMemoria();
    const auto quitar =
        [&m](std::map<ClaveImagenATamano, std::pair<QImage, std::list<ClaveImagenATamano>::iterator>>::iterator it) {
            m.bytes -= it->second.first.sizeInBytes();
            m.uso.erase(it->second.second);
            m.listas.erase(it);
        };
    if (const auto it = m.listas.find(clave); it != m.listas.end()) quitar(it);
    m.uso.push_back(clave);
    m.listas.emplace(clave, std::make_pair(imagen, std::prev(m.uso.end())));
    m.bytes += imagen.sizeInBytes();
    // The least recently used go first; the newest picture always stays.
    while (m.listas.size() > 1 && (m.listas.size() > kMaxDecodificadas || m.bytes > kMaxBytesDecodificados)) {
        // With 4000 x 3000 pictures of 4 bytes a pixel, 48,000,000 bytes each, the third brings
        // the sum to 144,000,000, above 134,217,728, and the least recently used goes.
        quitar(m.listas.find(m.uso.front()));
    }
}

QCoro::Task<std::optional<QImage>> decodificar(PedidoDeImagen pedido, ClaveImagenATamano clave) {
    std::optional<QByteArray> bytes = pedido.bytes;
    if (!bytes) {
        if (!pedido.almacen) co_return std::nullopt;
        auto obtencion = pedido.almacen->obtener(pedido.url, pedido.clave);
        bytes = co_await std::move(obtencion);
    }
    if (!bytes) co_return std::nullopt;
    // Without a decode width the picture is still decoded on a worker, at full size.
    auto decodificacion = decodificarEnSegundoPlano(*bytes, pedido.ancho.value_or(INT32_MAX), pedido.alto);
    const std::optional<ImagenDecodificada> decodificada = co_await std::move(decodificacion);
    if (!decodificada) co_return std::nullopt;
    _recordarOriginal(clave, QSizeF(decodificada->original));
    co_return decodificada->imagen;
}

}  // namespace

ClaveImagenATamano claveDe(const PedidoDeImagen& pedido) {
    // A request with bytes needs a clave or url of its own: with both empty the text is just
    // "bytes|", and requests of equal decode size would share one entry.
    const QString nombre = pedido.bytes     ? QStringLiteral("bytes")
                           : pedido.almacen ? pedido.almacen->nombre()
                                            : QString();
    return ClaveImagenATamano{nombre + u'|' + (pedido.clave.isEmpty() ? pedido.url : pedido.clave), pedido.ancho,
                              pedido.alto};
}

void _recordarOriginal(const ClaveImagenATamano& clave, QSizeF original) {
    auto& o = originales();
    if (const auto it = o.tamanos.find(clave); it != o.tamanos.end()) {
        o.orden.erase(it->second.second);
        o.tamanos.erase(it);
    }
    o.orden.push_back(clave);
    o.tamanos.emplace(clave, std::make_pair(original, std::prev(o.orden.end())));
    if (o.tamanos.size() > kMaxOriginales) {
        // Erasing by the front key must come before pop_front(), which destroys that key.
        o.tamanos.erase(o.orden.front());
        o.orden.pop_front();
    }
}

std::optional<QSizeF> originalDe(const ClaveImagenATamano& clave) {
    const auto it = originales().tamanos.find(clave);
    if (it == originales().tamanos.end()) return std::nullopt;
    return it->second.first;
}

qsizetype bytesDeImagenesEnMemoria() { return enMemoria().bytes; }

void vaciarImagenesEnMemoria() {
    originales() = Originales{};
    // `pendientes` stays: its callers are still waiting, and a decode that ends after this puts
    // its picture in the emptied cache.
    enMemoria().listas.clear();
    enMemoria().uso.clear();
    enMemoria().bytes = 0;
}

// The text must match claveDe(), so a picture requested without a clave is found by passing its
// address. A running decode counts only when its full size is still known from an earlier decode
// of that very key.
std::optional<Miniatura> miniaturaEnMemoria(const AlmacenDeImagenes& almacen, const QString& clave) {
    for (auto balde = kAnchosDeDecodificacion.rbegin(); balde != kAnchosDeDecodificacion.rend(); ++balde) {
        for (const std::optional<int> alto : {std::optional<int>(), std::optional<int>(*balde)}) {
            const ClaveImagenATamano c{almacen.nombre() + u'|' + clave, *balde, alto};
            const auto original = originalDe(c);
            if (!original) continue;
            if (enMemoria().listas.count(c)) return Miniatura{c, *original, true};
            if (enMemoria().pendientes.count(c)) return Miniatura{c, *original, false};
        }
    }
    return std::nullopt;
}

std::optional<QImage> imagenEnMemoria(const PedidoDeImagen& pedido) {
    const ClaveImagenATamano clave = claveDe(pedido);
    const auto it = enMemoria().listas.find(clave);
    if (it == enMemoria().listas.end()) return std::nullopt;
    // Copied out first, because guardarEnMemoria() erases the entry `it` points to; QImage shares
    // its pixels, so this is cheap.
    QImage imagen = it->second.first;
    guardarEnMemoria(clave, imagen);
    return imagen;
}

QCoro::Task<QImage> cargarImagenDeRed(PedidoDeImagen pedido) {
    const ClaveImagenATamano clave = claveDe(pedido);
    auto& m = enMemoria();
    if (const auto it = m.listas.find(clave); it != m.listas.end()) {
        QImage imagen = it->second.first;
        guardarEnMemoria(clave, imagen);  // now the most recently used
        co_return imagen;
    }
    std::optional<QImage> imagen;
    if (const auto it = m.pendientes.find(clave); it != m.pendientes.end()) {
        auto espera = it->second.esperar();
        imagen = co_await espera;
    } else {
        ResultadoCompartido<std::optional<QImage>> resultado;
        // Entered before the first suspension, so a second load of this key joins this one.
        m.pendientes.emplace(clave, resultado);
        try {
            auto decodificacion = decodificar(pedido, clave);
            imagen = co_await std::move(decodificacion);
        } catch (...) {
            // A failure becomes an empty result, since leaving here by exception would skip the
            // erase and completar() and keep the waiters waiting.
            imagen.reset();
        }
        // Table and cache are settled before the waiters are told, so one that asks again finds
        // the picture. A failure is not stored, and the next load tries anew.
        m.pendientes.erase(clave);
        if (imagen) guardarEnMemoria(clave, *imagen);
        resultado.completar(imagen);
    }
    if (!imagen) throw std::runtime_error("no se pudo cargar la imagen " + pedido.url.toStdString());
    co_return *imagen;
}

// ---- CargadorDeImagen ----

CargadorDeImagen::CargadorDeImagen(QObject* parent) : QObject(parent) {}

void CargadorDeImagen::cargar(PedidoDeImagen pedido) {
    const uint64_t esta = ++generacion_;
    QPointer<CargadorDeImagen> vivo(this);
    // Everything goes in as a parameter: those are copied into the coroutine frame, while captures
    // would vanish with the temporary lambda at the first suspension. A cached picture may finish
    // without suspending, so connect to the signals before calling cargar().
    [](QPointer<CargadorDeImagen> vivo, PedidoDeImagen pedido, uint64_t esta) -> QCoro::Task<void> {
        QString error;
        std::optional<QImage> imagen;
        try {
            auto carga = cargarImagenDeRed(pedido);
            imagen = co_await std::move(carga);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        if (!vivo || vivo->generacion_ != esta) co_return;  // gone, or a newer picture asked
        if (imagen) {
            Q_EMIT vivo->lista(*imagen);
        } else {
            Q_EMIT vivo->fallo(error);
        }
    }(vivo, std::move(pedido), esta);
}

// ---- ImagenDeRed ----

ImagenDeRed::ImagenDeRed(QWidget* parent) : QWidget(parent), cargador_(new CargadorDeImagen(this)) {
    connect(cargador_, &CargadorDeImagen::lista, this, &ImagenDeRed::alLlegar);
    connect(cargador_, &CargadorDeImagen::fallo, this, &ImagenDeRed::alFallar);
}

ImagenDeRed::~ImagenDeRed() = default;

void ImagenDeRed::mostrar(PedidoDeImagen pedido) {
    // The flags are set before the load because a cached picture can reach alLlegar() before
    // cargar() returns.
    cargando_ = true;
    fallida_ = false;
    actualizarHijos();
    cargador_->cargar(std::move(pedido));
}

void ImagenDeRed::setAjuste(EncuadreDeImagen ajuste) {
    ajuste_ = ajuste;
    update();
}

void ImagenDeRed::setMarcador(QWidget* marcador) {
    if (marcador_) marcador_->deleteLater();
    marcador_ = marcador;
    if (marcador_) marcador_->setParent(this);
    actualizarHijos();
}

void ImagenDeRed::setVistaDeError(QWidget* vista) {
    if (vistaDeError_) vistaDeError_->deleteLater();
    vistaDeError_ = vista;
    if (vistaDeError_) vistaDeError_->setParent(this);
    actualizarHijos();
}

void ImagenDeRed::alLlegar(const QImage& imagen) {
    // Fades in only onto an empty view; a picture replacing another is swapped at once. After
    // alFallar() the view is empty again, so the next picture fades.
    const bool primera = imagen_.isNull();
    imagen_ = imagen;
    cargando_ = false;
    fallida_ = false;
    actualizarHijos();
    if (fundidoMs_ > 0 && primera) {
        if (!fundido_) {
            fundido_ = new QVariantAnimation(this);
            connect(fundido_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
                opacidad_ = v.toDouble();
                update();
            });
        }
        fundido_->stop();
        fundido_->setDuration(fundidoMs_);
        fundido_->setStartValue(0.0);
        fundido_->setEndValue(1.0);
        opacidad_ = 0.0;
        fundido_->start();
    }
    update();
    Q_EMIT cargada();
}

void ImagenDeRed::alFallar(const QString& error) {
    cargando_ = false;
    fallida_ = true;
    imagen_ = QImage();
    actualizarHijos();
    update();
    Q_EMIT fallo(error);
}

void ImagenDeRed::actualizarHijos() {
    const bool sinImagen = imagen_.isNull();
    if (marcador_) {
        marcador_->setGeometry(rect());
        // With a previous picture still shown, the placeholder stays hidden during a new load.
        marcador_->setVisible(cargando_ && sinImagen);
    }
    if (vistaDeError_) {
        vistaDeError_->setGeometry(rect());
        vistaDeError_->setVisible(fallida_);
    }
}

void ImagenDeRed::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    actualizarHijos();
}

void ImagenDeRed::paintEvent(QPaintEvent*) {
    if (imagen_.isNull()) return;
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::SmoothPixmapTransform);
    pintor.setOpacity(opacidad_);
    const QSizeF caja = size();
    QSizeF dibujo = imagen_.size();
    switch (ajuste_) {
        case EncuadreDeImagen::cubrir:
            dibujo.scale(caja, Qt::KeepAspectRatioByExpanding);
            break;
        case EncuadreDeImagen::contener:
            dibujo.scale(caja, Qt::KeepAspectRatio);
            break;
        case EncuadreDeImagen::llenar:
            dibujo = caja;
            break;
    }
    // Centres the picture; what falls outside is cropped. For 200 x 100 in a 100 x 100 box, cubrir
    // gives 200 x 100 at x = -50 and contener gives 100 x 50 at y = 25.
    const QRectF destino((caja.width() - dibujo.width()) / 2, (caja.height() - dibujo.height()) / 2, dibujo.width(),
                         dibujo.height());
    pintor.setClipRect(rect());
    pintor.drawImage(destino, imagen_);
}

}  // namespace tolvan
