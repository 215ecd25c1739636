/*
 * Builds the messages for demo attachments and hands them to the owner to show. Images,
 * screenshots, files and voice notes share one path: a base message gets its own fields, is shown,
 * and then starts a simulated upload under the same id. Videos borrow the builder used for new
 * attachments and stop after being shown.
 */
#include "features/workspace/presentation/controllers/send/envios_de_muestra.h"

#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/send/adjuntos_nuevos.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <vector>

namespace tolvan {

namespace {

// The fields every demo attachment starts with: the user's, "now", 10 % uploaded.
Json mensajeDeMuestra(const QString& id, const char* tipo, const QString& texto) {
    return Json{{"id", id.toStdString()},
                {"sender", "Tú"},
                {"text", texto.toStdString()},
                {"type", tipo},
                {"uploadProgress", 0.1},
                {"time", "Ahora"},
                {"isMe", true}};
}

Json::binary_t binarioDe(const QByteArray& bytes) {
    // Copies the bytes into the JSON value, so the message does not depend on the caller's buffer.
    return Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

}  // namespace

void EnviosDeMuestra::mostrarYSubir(const QString& chatId, Json mensaje, const QString& vistaPrevia, int64_t periodoMs,
                                    const QString& textoFinal, double paso) {
    // The id is read back from the message, so the simulation and the shown message share it.
    const QString id = QString::fromStdString(mensaje.value("id", std::string()));
    // When the chat is gone no simulation starts, as there would be no message for it to update.
    if (!anfitrion_.mostrar(chatId, mensaje, vistaPrevia)) return;
    subidas_.simular(periodoMs, id, textoFinal, paso);
}

void EnviosDeMuestra::imagen(const QString& chatId, const QByteArray& bytes, const QString& fileName,
                             const QString& caption) {
    // A caption of blanks counts as none. For "a.png" without a caption the text is "Foto: a.png"
    // and the preview "[Imagen: a.png]"; with "Hola" they are "Hola" and "[Imagen] Hola". The
    // final text names the file in both cases.
    const QString leyenda = caption.trimmed();
    Json m = mensajeDeMuestra(anfitrion_.nuevoIdDeTexto(), "image",
                              leyenda.isEmpty() ? QStringLiteral("Foto: ") + fileName : leyenda);
    m["bytes"] = binarioDe(bytes);
    const QString vista = leyenda.isEmpty() ? QString(QStringLiteral("[Imagen: ") + fileName + QStringLiteral("]"))
                                            : QString(QStringLiteral("[Imagen] ") + leyenda);
    mostrarYSubir(chatId, std::move(m), vista, 200,
                  QStringLiteral("[Archivo Adjunto: Imagen - ") + fileName + QStringLiteral("]"), 0.2);
}

void EnviosDeMuestra::captura(const QString& chatId, const QByteArray& png) {
    Json m = mensajeDeMuestra(anfitrion_.nuevoIdDeTexto(), "image", QStringLiteral("Captura de pantalla enviada"));
    m["bytes"] = binarioDe(png);
    // Runs with a longer period and a smaller step than the other simulated uploads: 250 ms and
    // 0.15 against 200 ms and 0.2.
    mostrarYSubir(chatId, std::move(m), QStringLiteral("[Imagen: Captura de pantalla]"), 250,
                  QStringLiteral("[Archivo Adjunto: Captura de pantalla]"), 0.15);
}

void EnviosDeMuestra::archivo(const QString& chatId, const QString& fileName, const QString& sizeLabel) {
    Json m = mensajeDeMuestra(anfitrion_.nuevoIdDeTexto(), "file", fileName);
    m["size"] = sizeLabel.toStdString();
    mostrarYSubir(chatId, std::move(m), QStringLiteral("[Archivo: ") + fileName + QStringLiteral("]"), 200,
                  QStringLiteral("[Archivo Adjunto: Archivo - ") + fileName + QStringLiteral("]"), 0.2);
}

void EnviosDeMuestra::video(const QString& chatId, const QString& path, const QString& fileName, const QString& caption,
                            std::optional<int64_t> desdeMs, std::optional<int64_t> hastaMs) {
    // The video shows as a server send would show it, without its sending state.
    const AdjuntoNuevo adjunto = adjuntoDeVideo(chatId, anfitrion_.nuevoIdDeAdjunto(), path, fileName, caption, desdeMs,
                                                hastaMs, std::nullopt, std::nullopt, Subidor{});
    // Without "status" the message does not look like a pending send, and the local path and trim
    // marks are dropped with it. This must come before `mostrar`, which receives the message as it
    // then stands.
    for (const char* clave : {"status", "localPath", "recorteDesdeMs", "recorteHastaMs"}) adjunto.mensaje->erase(clave);
    anfitrion_.mostrar(chatId, *adjunto.mensaje, adjunto.vistaPrevia);
}

void EnviosDeMuestra::notaDeVoz(const QString& chatId, int seconds, const QString& label) {
    Json m = mensajeDeMuestra(anfitrion_.nuevoIdDeTexto(), "audio", label);
    // The number of seconds goes into "duration" and the preview, while the text and the final
    // text use the label as given; the caller keeps the two in agreement.
    m["duration"] = seconds;
    mostrarYSubir(chatId, std::move(m), vistaPreviaDeNotaDeVoz(std::optional<double>(seconds)), 200,
                  QStringLiteral("[Archivo Adjunto: Nota de voz - ") + label + QStringLiteral("]"), 0.2);
}

}  // namespace tolvan
