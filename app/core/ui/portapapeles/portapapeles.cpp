/*
 * Copies a task's text or an image to the system clipboard and reads pasted images from it. An
 * image copy finds its bytes in the attachment, brings them to PNG and hands them to the writer; a
 * paste takes the clipboard's bytes and passes them through the same normalizarImagen. The
 * download and the write are looked up through replaceable functions at each use. The inner
 * helpers report errors by throwing, and the copy and normalising functions above them turn that
 * into a log line or an empty answer.
 */
#include "core/ui/portapapeles/portapapeles.h"

#include "core/log.h"
#include "core/media/bajada_por_partes.h"
#include "core/net/api_config.h"
#include "core/net/input_limits.h"

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QtConcurrent/QtConcurrentRun>
#include <nlohmann/json.hpp>
#include <qcoro/qcorofuture.h>

#include <memory>
#include <stdexcept>

namespace tolvan {

namespace {

// The size check comes first, so short input is a mismatch and not a read past the end: four bytes
// wanted from position 8 need a size of 12. The cast matters where char is signed, since 137 would
// otherwise compare as a negative number.
bool empiezaCon(const QByteArray& bytes, qsizetype desde, std::initializer_list<unsigned char> patron) {
    if (bytes.size() < desde + static_cast<qsizetype>(patron.size())) return false;
    qsizetype i = desde;
    for (unsigned char b : patron) {
        if (static_cast<unsigned char>(bytes[i++]) != b) return false;
    }
    return true;
}

// Decodes the first frame and encodes it as PNG; empty when it does not decode.
QByteArray aPng(const QByteArray& bytes) {
    QBuffer entrada;
    entrada.setData(bytes);
    entrada.open(QIODevice::ReadOnly);
    QImageReader lector(&entrada);
    const QImage imagen = lector.read();
    // A failed decode throws with the reader's message, while a failed encode gives an empty
    // array. Callers have to handle both.
    if (imagen.isNull()) throw std::runtime_error(lector.errorString().toStdString());
    QByteArray png;
    QBuffer salida(&png);
    salida.open(QIODevice::WriteOnly);
    if (!imagen.save(&salida, "PNG")) return {};
    return png;
}

// Decodes on a thread of the global pool, so that a large picture does not hold up the calling
// thread. What aPng throws comes out at the co_await, inside the callers' try blocks.
QCoro::Task<QByteArray> aPngAparte(QByteArray bytes) {
    QFuture<QByteArray> trabajo = QtConcurrent::run([bytes] { return aPng(bytes); });
    QByteArray png = co_await trabajo;
    co_return png;
}

std::optional<QString> textoDe(const Json& mapa, const char* clave) {
    if (!mapa.is_object()) return std::nullopt;
    const auto it = mapa.find(clave);
    // The type is checked before get, which throws on a value that is not a string. A missing key
    // and a value of another type both count as absent.
    if (it == mapa.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// "bytes" only when it really is a byte array (a binary value of the map).
std::optional<QByteArray> bytesDe(const Json& mapa) {
    if (!mapa.is_object()) return std::nullopt;
    const auto it = mapa.find("bytes");
    if (it == mapa.end() || !it->is_binary()) return std::nullopt;
    const auto& binario = it->get_binary();
    return QByteArray(reinterpret_cast<const char*>(binario.data()), static_cast<qsizetype>(binario.size()));
}

// Tries the sources in order and moves on only while there are no bytes at all. An empty "bytes"
// value or an empty file still counts as found, and ends as no image in normalizarImagen. The
// attachment is taken by reference, so the caller keeps it alive while the task runs.
QCoro::Task<std::optional<ImagenPegada>> leerImagenDeAdjunto(const Json& adjunto) {
    std::optional<QByteArray> bytes = bytesDe(adjunto);
    if (!bytes) {
        const std::optional<QString> ruta = textoDe(adjunto, "path");
        if (ruta && !ruta->isEmpty() && QFile::exists(*ruta)) {
            QFile archivo(*ruta);
            // A file that exists but does not open ends the read here; "mediaUrl" is not tried
            // after it.
            if (!archivo.open(QIODevice::ReadOnly)) throw std::runtime_error(archivo.errorString().toStdString());
            bytes = archivo.readAll();
        }
    }
    if (!bytes) {
        if (const std::optional<QString> url = ApiConfig::mediaUrl(textoDe(adjunto, "mediaUrl"))) {
            // A copy of the function stays in this frame, so replacing it during the wait does not
            // destroy the one still running.
            const BajarImagen bajar = bajarImagen();
            auto descarga = bajar(*url);
            bytes = co_await descarga;
        }
    }
    if (!bytes) co_return std::nullopt;
    auto normalizar = normalizarImagen(*bytes);
    std::optional<ImagenPegada> imagen = co_await normalizar;
    co_return imagen;
}

}  // namespace

QString textoDeTarea(const QString& titulo, const QString& descripcion) {
    QStringList partes;
    for (const QString& parte : {titulo.trimmed(), descripcion.trimmed()}) {
        if (!parte.isEmpty()) partes.append(parte);
    }
    return partes.join(QStringLiteral("\n\n"));
}

QCoro::Task<ResultadoCopia> copiarTareaAlPortapapeles(QString titulo, QString descripcion) {
    // Uses the same trimming as textoDeTarea, so a blank part is reported as absent and also left
    // out of the text. The flags describe the task and not the write: without a clipboard they
    // stay the same and only the log tells.
    const ResultadoCopia resultado{!titulo.trimmed().isEmpty(), !descripcion.trimmed().isEmpty()};
    if (resultado.titulo || resultado.descripcion) {
        QClipboard* portapapeles = QGuiApplication::clipboard();
        if (portapapeles)
            portapapeles->setText(textoDeTarea(titulo, descripcion));
        else
            logLine("copiar tarea", "no se pudo copiar el texto: no hay portapapeles");
    }
    co_return resultado;
}

QString descripcionDeCopia(const ResultadoCopia& r) {
    if (r.titulo && r.descripcion) return QStringLiteral("Título y descripción");
    if (r.titulo) return QStringLiteral("Título");
    if (r.descripcion) return QStringLiteral("Descripción");
    return QStringLiteral("La tarea no tiene título ni descripción");
}

std::optional<QString> formatoDeImagen(const QByteArray& b) {
    if (empiezaCon(b, 0, {137, 80, 78, 71, 13, 10, 26, 10})) return QStringLiteral("png");
    if (empiezaCon(b, 0, {255, 216, 255})) return QStringLiteral("jpg");
    if (empiezaCon(b, 0, {71, 73, 70, 56})) return QStringLiteral("gif");
    // This format needs two matches, at 0 and at 8. The four bytes between them are not looked at.
    if (empiezaCon(b, 0, {82, 73, 70, 70}) && empiezaCon(b, 8, {87, 69, 66, 80})) return QStringLiteral("webp");
    return std::nullopt;
}

QCoro::Task<std::optional<ImagenPegada>> normalizarImagen(QByteArray bytes) {
    if (bytes.isEmpty()) co_return std::nullopt;
    // A known format is recognised by its leading bytes alone and returned without decoding, which
    // keeps the original encoding.
    if (const std::optional<QString> formato = formatoDeImagen(bytes)) co_return ImagenPegada{bytes, *formato};
    try {
        auto conversion = aPngAparte(bytes);
        const QByteArray png = co_await conversion;
        if (png.isEmpty()) co_return std::nullopt;
        co_return ImagenPegada{png, QStringLiteral("png")};
    } catch (const std::exception& e) {
        logLine("pegar", QStringLiteral("no se pudo leer la imagen pegada: ") + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

QCoro::Task<bool> copiarImagenAlPortapapeles(Json adjunto) {
    std::optional<ImagenPegada> imagen;
    try {
        auto lectura = leerImagenDeAdjunto(adjunto);
        imagen = co_await lectura;
    } catch (const std::exception& e) {
        logLine("copiar imagen", QStringLiteral("no se pudo leer la imagen: ") + QString::fromUtf8(e.what()));
    }
    if (!imagen) co_return false;
    QByteArray png = imagen->bytes;
    // normalizarImagen leaves jpg, gif and webp as they are, but the writer takes PNG, so these
    // need a conversion of their own.
    if (imagen->formato != QLatin1String("png")) {
        try {
            auto conversion = aPngAparte(imagen->bytes);
            png = co_await conversion;
        } catch (const std::exception&) {
            // Until the conversion succeeds png still holds the original bytes; clearing it keeps
            // them from being written under the PNG type.
            png.clear();
        }
    }
    if (png.isEmpty()) co_return false;
    try {
        const EscribirImagen escribir = escribirImagen();
        auto escritura = escribir(png);
        const bool escrito = co_await escritura;
        co_return escrito;
    } catch (const std::exception& e) {
        logLine("copiar imagen", QStringLiteral("portapapeles no disponible: ") + QString::fromUtf8(e.what()));
    }
    co_return false;
}

// Not a coroutine itself: it builds the attachment and moves it into the other overload, whose
// frame then owns it. Absent parts get no key.
QCoro::Task<bool> copiarImagenAlPortapapeles(ImagenParaCopiar imagen) {
    Json adjunto = Json::object();
    // It has to be a binary value, because bytesDe ignores an ordinary JSON array.
    if (imagen.bytes) adjunto["bytes"] = Json::binary(std::vector<uint8_t>(imagen.bytes->begin(), imagen.bytes->end()));
    if (imagen.path) adjunto["path"] = imagen.path->toStdString();
    if (imagen.mediaUrl) adjunto["mediaUrl"] = imagen.mediaUrl->toStdString();
    return copiarImagenAlPortapapeles(std::move(adjunto));
}

QCoro::Task<std::optional<ImagenPegada>> leerImagenDelPortapapeles() {
    QClipboard* portapapeles = QGuiApplication::clipboard();
    if (!portapapeles) {
        logLine("pegar", "no se pudo leer el portapapeles: no hay portapapeles");
        co_return std::nullopt;
    }
    const QMimeData* datos = portapapeles->mimeData();
    if (!datos) co_return std::nullopt;
    if (datos->hasText() && !datos->text().trimmed().isEmpty()) co_return std::nullopt;
    QByteArray bytes;
    // The first type with data wins, so PNG is taken when several are offered. Taking the encoded
    // data avoids encoding the picture again.
    for (const char* tipo : {"image/png", "image/jpeg", "image/gif", "image/webp"}) {
        bytes = datos->data(QString::fromLatin1(tipo));
        if (!bytes.isEmpty()) break;
    }
    if (bytes.isEmpty() && datos->hasImage()) {
        // Only a decoded picture is offered: encode it.
        const QImage imagen = qvariant_cast<QImage>(datos->imageData());
        QBuffer salida(&bytes);
        salida.open(QIODevice::WriteOnly);
        // A null picture makes the save fail and leaves bytes empty, which the next check turns
        // into no image.
        imagen.save(&salida, "PNG");
    }
    if (bytes.isEmpty()) co_return std::nullopt;
    // The clipboard owns datos and may drop it when its content changes, so everything needed from
    // it is read before this wait.
    auto normalizar = normalizarImagen(bytes);
    std::optional<ImagenPegada> imagen = co_await normalizar;
    co_return imagen;
}

QCoro::Task<std::optional<QByteArray>> bajarImagenDelServidor(QString url) {
    // Created at the first download and shared by the later ones. A network manager belongs to the
    // thread that created it, so later calls have to come from that same thread.
    static QNetworkAccessManager* red = new QNetworkAccessManager();
    const QUrl direccion(url);
    // Shared between this coroutine and the receiving callback, so the buffer lasts as long as
    // either holds it.
    auto cuerpo = std::make_shared<QByteArray>();
    OpcionesDeBajada opciones;
    // The picture is decoded in memory: at most a file's worth of it.
    opciones.maximoDeBytes = kMaxBytesDeArchivo;
    opciones.alRecibir = [cuerpo](const QByteArray& parte) {
        cuerpo->append(parte);
        return true;
    };
    auto bajada = bajarPorPartes(*red, direccion, ApiConfig::mediaHeadersFor(direccion), std::move(opciones));
    const ResultadoDeBajada resultado = co_await std::move(bajada);
    // State 0 throws, so the reason reaches the log of the copy. Any other incomplete answer gives
    // nothing, and the part already received is dropped.
    if (resultado.estado == 0) throw std::runtime_error(resultado.error.toStdString());
    if (!resultado.completa()) co_return std::nullopt;
    QByteArray bytes = std::move(*cuerpo);
    co_return bytes;
}

QCoro::Task<bool> escribirImagenEnElPortapapeles(QByteArray png) {
    QClipboard* portapapeles = QGuiApplication::clipboard();
    if (!portapapeles) throw std::runtime_error("no hay portapapeles");
    auto* datos = new QMimeData;
    datos->setData(QStringLiteral("image/png"), png);
    // The clipboard takes ownership of datos, so it is not deleted here.
    portapapeles->setMimeData(datos);
    co_return true;
}

// The reference lets a caller assign another function, which later uses pick up. The default is
// set at the first call.
BajarImagen& bajarImagen() {
    static BajarImagen funcion = bajarImagenDelServidor;
    return funcion;
}

EscribirImagen& escribirImagen() {
    static EscribirImagen funcion = escribirImagenEnElPortapapeles;
    return funcion;
}

}  // namespace tolvan
