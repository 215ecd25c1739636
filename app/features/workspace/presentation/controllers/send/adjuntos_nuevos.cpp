/*
 * Builds, for each kind of attachment, the local message, the chat-list preview and the send,
 * without starting any upload. The message map begins in base(), takes the keys of its kind and is
 * completed by cerrarMapa(). The send gets two closures: subir runs the upload, and armarSobre
 * turns the uploaded file's URL into the envelope. They run after the builder has returned, so
 * they capture copies or shared pointers, never references to its parameters. The same tempId goes
 * into the message, the send and the envelope, which ties the three together.
 */
#include "features/workspace/presentation/controllers/send/adjuntos_nuevos.h"

#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/send/reenvio.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tolvan {
namespace {

std::string utf8(const QString& s) { return s.toStdString(); }

Json base(const QString& tempId, const QString& text, const char* type) {
    return Json{{"id", utf8(tempId)}, {"sender", "Tú"}, {"text", utf8(text)}, {"type", type}};
}

// Runs after the kind's own keys are set, so a key of the same name would be overwritten here.
// "replyTo" is left out entirely when there is no reply, rather than stored as null.
void cerrarMapa(Json& m, const std::optional<Json>& replyTo) {
    m["uploadProgress"] = 0.0;
    m["time"] = "Ahora";
    m["isMe"] = true;
    m["status"] = "pending";
    if (replyTo) m["replyTo"] = *replyTo;
}

// replyToIdDe takes a whole message, so the quoted one is wrapped in a minimal map under
// "replyTo". The builders call this while creating armarSobre, which therefore holds just the id
// and not the quoted message.
std::optional<QString> idDeRespuesta(const std::optional<Json>& replyTo) {
    if (!replyTo) return std::nullopt;
    return replyToIdDe(Json{{"replyTo", *replyTo}});
}

// An empty tamanio means that the size is not known. The caller must still set subir and
// armarSobre.
std::shared_ptr<EnvioDeAdjunto> envioBase(const QString& chatId, const QString& tempId,
                                          std::optional<int64_t> tamanio) {
    auto e = std::make_shared<EnvioDeAdjunto>();
    e->id = tempId;
    e->chatId = chatId;
    e->tamanio = tamanio;
    return e;
}

// Copies the upload function out of the Subidor, so the closure does not depend on that object's
// lifetime. The lambda is not mutable: each call passes copies of the bytes and the name and
// leaves its own intact, and copying a QByteArray only shares its buffer.
EnvioDeAdjunto::Subir deBytes(const Subidor& subidor, QByteArray bytes, QString name) {
    return [subir = subidor.bytes, bytes = std::move(bytes), name = std::move(name)](
               EnvioDeAdjunto::AlAvanzar alAvanzar, std::shared_ptr<CorteDeSubida> corte) {
        return subir(bytes, name, std::move(alAvanzar), std::move(corte));
    };
}

// Holds the path and not the content, so nothing is read from disk here. The trim bounds are fixed
// now but handed over last, after the progress callback and the cut; an empty bound is passed on
// as empty.
EnvioDeAdjunto::Subir deArchivo(const Subidor& subidor, QString path, QString name, std::optional<int64_t> desde,
                                std::optional<int64_t> hasta) {
    return [subir = subidor.archivo, path = std::move(path), name = std::move(name), desde, hasta](
               EnvioDeAdjunto::AlAvanzar alAvanzar, std::shared_ptr<CorteDeSubida> corte) {
        return subir(path, name, std::move(alAvanzar), std::move(corte), desde, hasta);
    };
}

AdjuntoNuevo imagen(const QString& chatId, const QString& tempId, const QByteArray& bytes, const QString& subida,
                    const QString& texto, const QString& vistaPrevia, const std::optional<Json>& replyTo,
                    std::shared_ptr<MedidasDeImagen> medidas, const Subidor& subidor) {
    Json m = base(tempId, texto, "image");
    // The message gets its own copy of the picture as a binary JSON value, while the upload
    // closure keeps the QByteArray.
    m["bytes"] = Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    cerrarMapa(m, replyTo);
    auto envio = envioBase(chatId, tempId, bytes.size());
    envio->subir = deBytes(subidor, bytes, subida);
    envio->armarSobre = [chatId, tempId, texto, medidas, reply = idDeRespuesta(replyTo)](const QString& url) {
        Json payload = {{"text", utf8(texto)}, {"type", "image"}, {"mediaUrl", utf8(url)}};
        // Read when the envelope is built, through the shared pointer, and not when the closure is
        // created. If measuring stores 800 x 600 while the upload runs, the payload gets width 800
        // and height 600; with a null pointer or no measure yet, both keys are absent.
        if (medidas && medidas->anchoYAlto) {
            payload["width"] = medidas->anchoYAlto->first;
            payload["height"] = medidas->anchoYAlto->second;
        }
        if (reply) payload["replyToId"] = utf8(*reply);
        return sobreDeMensaje(chatId, tempId, std::move(payload));
    };
    return AdjuntoNuevo{std::make_shared<Json>(std::move(m)), vistaPrevia, std::move(envio)};
}

}  // namespace

// The trimmed caption decides both texts. "  Sol " gives the text "Sol" and the preview "[Imagen]
// Sol"; a blank caption with the name "a.png" gives "Foto" and "[Imagen: a.png]".
AdjuntoNuevo adjuntoDeImagen(const QString& chatId, const QString& tempId, const QByteArray& bytes, const QString& name,
                             const QString& caption, const std::optional<Json>& replyTo,
                             std::shared_ptr<MedidasDeImagen> medidas, const Subidor& subidor) {
    const QString leyenda = caption.trimmed();
    const QString texto = leyenda.isEmpty() ? QStringLiteral("Foto") : leyenda;
    // The explicit QString gives both branches one type even when Qt's string builder makes +
    // return an expression object.
    const QString vista = leyenda.isEmpty() ? QString(QStringLiteral("[Imagen: ") + name + QStringLiteral("]"))
                                            : QString(QStringLiteral("[Imagen] ") + leyenda);
    const QString subida = name.isEmpty() ? QStringLiteral("imagen.jpg") : name;
    return imagen(chatId, tempId, bytes, subida, texto, vista, replyTo, std::move(medidas), subidor);
}

// There is no caption to choose from, so the fixed texts go straight to imagen(), which photos use
// too.
AdjuntoNuevo adjuntoDeCaptura(const QString& chatId, const QString& tempId, const QByteArray& png,
                              const std::optional<Json>& replyTo, std::shared_ptr<MedidasDeImagen> medidas,
                              const Subidor& subidor) {
    return imagen(chatId, tempId, png, QStringLiteral("captura.png"), QStringLiteral("Foto"),
                  QStringLiteral("[Imagen: Captura de pantalla]"), replyTo, std::move(medidas), subidor);
}

// Two sizes travel separately: sizeLabel is display text for the message and the payload, while
// bytes.size() is the number kept in the send.
AdjuntoNuevo adjuntoDeArchivo(const QString& chatId, const QString& tempId, const QString& name,
                              const QString& sizeLabel, const QByteArray& bytes, const std::optional<Json>& replyTo,
                              const Subidor& subidor) {
    Json m = base(tempId, name, "file");
    m["size"] = utf8(sizeLabel);
    cerrarMapa(m, replyTo);
    const QString subida = name.isEmpty() ? QStringLiteral("archivo.bin") : name;
    auto envio = envioBase(chatId, tempId, bytes.size());
    envio->subir = deBytes(subidor, bytes, subida);
    envio->armarSobre = [chatId, tempId, subida, sizeLabel, reply = idDeRespuesta(replyTo)](const QString& url) {
        Json payload = {{"text", utf8(subida)}, {"type", "file"}, {"mediaUrl", utf8(url)}, {"size", utf8(sizeLabel)}};
        if (reply) payload["replyToId"] = utf8(*reply);
        return sobreDeMensaje(chatId, tempId, std::move(payload));
    };
    return AdjuntoNuevo{std::make_shared<Json>(std::move(m)), QStringLiteral("[Archivo: ") + name + QStringLiteral("]"),
                        std::move(envio)};
}

AdjuntoNuevo adjuntoDeVideo(const QString& chatId, const QString& tempId, const QString& path, const QString& name,
                            const QString& caption, std::optional<int64_t> desdeMs, std::optional<int64_t> hastaMs,
                            std::optional<int64_t> peso, const std::optional<Json>& replyTo, const Subidor& subidor) {
    const QString leyenda = caption.trimmed();
    const QString texto = leyenda.isEmpty() ? QStringLiteral("Video") : leyenda;
    Json m = base(tempId, texto, "video");
    m["localPath"] = utf8(path);
    // Each bound is written only when given: a start of 2000 without an end stores just
    // "recorteDesdeMs". Both go to the upload as well, but not into the payload.
    if (desdeMs) m["recorteDesdeMs"] = *desdeMs;
    if (hastaMs) m["recorteHastaMs"] = *hastaMs;
    cerrarMapa(m, replyTo);
    auto envio = envioBase(chatId, tempId, peso);
    envio->subir = deArchivo(subidor, path, name, desdeMs, hastaMs);
    envio->armarSobre = [chatId, tempId, texto, reply = idDeRespuesta(replyTo)](const QString& url) {
        Json payload = {{"text", utf8(texto)}, {"type", "video"}, {"mediaUrl", utf8(url)}};
        if (reply) payload["replyToId"] = utf8(*reply);
        return sobreDeMensaje(chatId, tempId, std::move(payload));
    };
    const QString vista = leyenda.isEmpty() ? QStringLiteral("[Video]") : QString(QStringLiteral("[Video] ") + leyenda);
    return AdjuntoNuevo{std::make_shared<Json>(std::move(m)), vista, std::move(envio)};
}

// The name is settled once, so the message, the upload and the payload agree on it. The seconds
// likewise feed the message, the payload and the preview.
AdjuntoNuevo adjuntoDeAudio(const QString& chatId, const QString& tempId, const QString& name, const QString& path,
                            int seconds, const std::optional<Json>& replyTo, const Subidor& subidor) {
    const QString nombre = name.isEmpty() ? QStringLiteral("audio.m4a") : name;
    Json m = base(tempId, nombre, "audio");
    m["duration"] = seconds;
    m["localPath"] = utf8(path);
    cerrarMapa(m, replyTo);
    auto envio = envioBase(chatId, tempId, std::nullopt);
    // Empty bounds: audio is uploaded without trimming.
    envio->subir = deArchivo(subidor, path, nombre, std::nullopt, std::nullopt);
    envio->armarSobre = [chatId, tempId, nombre, seconds, reply = idDeRespuesta(replyTo)](const QString& url) {
        Json payload = {{"text", utf8(nombre)}, {"type", "audio"}, {"mediaUrl", utf8(url)}, {"duration", seconds}};
        if (reply) payload["replyToId"] = utf8(*reply);
        return sobreDeMensaje(chatId, tempId, std::move(payload));
    };
    return AdjuntoNuevo{std::make_shared<Json>(std::move(m)), vistaPreviaDeNotaDeVoz(std::optional<double>(seconds)),
                        std::move(envio)};
}

// Has neither "status" nor "uploadProgress", since no send stands behind it; the caller adds the
// failed state.
Json mensajeDeArchivoMuyGrande(const QString& tempId, const QString& name, int64_t size) {
    return Json{{"id", utf8(tempId)},
                {"sender", "Tú"},
                {"text", utf8(name)},
                {"type", "file"},
                {"size", utf8(textoDeTamano(size))},
                {"time", "Ahora"},
                {"isMe", true}};
}

}  // namespace tolvan
