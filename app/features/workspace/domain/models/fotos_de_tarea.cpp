/*
 * Picks the photos out of a task's attachments, reads an attachment's image sources, and strips
 * device-only keys from a task map. Reading tolerates missing or mistyped fields, which count as
 * absent.
 */
#include "features/workspace/domain/models/fotos_de_tarea.h"

#include "features/workspace/domain/models/json_read.h"

#include <nlohmann/json.hpp>

namespace tolvan {

bool esFotoDeTarea(const Json& adjunto) {
    const Json* tipo = campo(adjunto, "type");
    return esTexto(tipo, "foto") || esTexto(tipo, "captura");
}

JsonList fotosDeTarea(const Json& tarea) {
    JsonList r;
    const Json* adjuntos = campo(tarea, "attachments");
    if (!adjuntos || !adjuntos->is_array()) return r;
    for (const Json& a : *adjuntos)
        if (a.is_object() && esFotoDeTarea(a)) r.push_back(a);
    // The entries are copies, so changing them does not change the task.
    return r;
}

namespace {

std::optional<QString> textoNoVacioDeAdjunto(const Json& mapa, const char* clave) {
    const auto t = soloTexto(campo(mapa, clave));
    if (!t || t->isEmpty()) return std::nullopt;
    return t;
}

}  // namespace

AdjuntoDeImagen adjuntoDeImagen(const Json& adjunto) {
    AdjuntoDeImagen a;
    a.id = soloTexto(campo(adjunto, "id"));
    if (const Json* b = campo(adjunto, "bytes")) {
        // Binary data is copied, so the result does not depend on the map's lifetime; text is
        // decoded as base64.
        if (b->is_binary()) {
            const auto& binario = b->get_binary();
            a.bytes = QByteArray(reinterpret_cast<const char*>(binario.data()), qsizetype(binario.size()));
        } else if (b->is_string()) {
            a.bytes = QByteArray::fromBase64(QByteArray::fromStdString(b->get<std::string>()));
        }
        // Empty data counts as no image bytes, also when decoding the text yielded nothing.
        if (a.bytes && a.bytes->isEmpty()) a.bytes.reset();
    }
    a.mediaUrl = textoNoVacioDeAdjunto(adjunto, "mediaUrl");
    a.path = textoNoVacioDeAdjunto(adjunto, "path");
    return a;
}

void sinClavesLocalesDeTarea(Json& tarea) {
    if (!tarea.is_object()) return;
    const auto adjuntos = tarea.find("attachments");
    if (adjuntos == tarea.end() || !adjuntos->is_array()) return;
    // Edits the task in place. Entries that are not maps are skipped, since erasing by key would
    // throw on them.
    for (auto& a : *adjuntos)
        if (a.is_object()) {
            a.erase("path");
            a.erase("localPath");
        }
}

}  // namespace tolvan
