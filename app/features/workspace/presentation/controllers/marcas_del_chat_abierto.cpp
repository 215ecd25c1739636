#include "features/workspace/presentation/controllers/marcas_del_chat_abierto.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace tolvan {

void MarcasDelChatAbierto::abrir(int noLeidos) {
    noLeidosAlAbrir_ = noLeidos;
    primerNoLeidoId_.reset();
}

bool MarcasDelChatAbierto::fijarPrimerNoLeido(const CronologiaDelChat& mensajes) {
    if (noLeidosAlAbrir_ <= 0) return false;
    int contados = 0;
    std::optional<QString> id;
    for (auto it = mensajes.rbegin(); it != mensajes.rend() && contados < noLeidosAlAbrir_; ++it) {
        if (!it->is_object() || !esAjenoVisible(*it)) continue;
        ++contados;
        const Json* mid = campo(*it, "id");
        if (mid && mid->is_string()) id = QString::fromStdString(mid->get<std::string>());
    }
    noLeidosAlAbrir_ = contados;
    primerNoLeidoId_ = contados > 0 ? id : std::nullopt;
    return true;
}

void MarcasDelChatAbierto::ponerEnlaces(JsonList enlaces) { enlaces_ = std::move(enlaces); }

void MarcasDelChatAbierto::quitarEnlaces() { enlaces_.clear(); }

bool MarcasDelChatAbierto::presenciaDeEnlace(const QString& linkId, const Json& payload) {
    for (auto& enlace : enlaces_) {
        const auto id = textoDe(enlace, "id");
        if (!id || *id != linkId) continue;
        Json copia = enlace;
        copia["online"] = esVerdadero(payload, "online");
        if (const Json* visto = campo(payload, "lastSeenAt")) copia["lastSeenAt"] = *visto;
        enlace = std::move(copia);
        return true;
    }
    return false;
}

void MarcasDelChatAbierto::enlaceCerrado(const Json& payload) {
    if (const auto id = textoDe(payload, "id"))
        for (auto& enlace : enlaces_)
            if (textoDe(enlace, "id") == id) enlace = payload;
}

bool MarcasDelChatAbierto::esAjenoVisible(const Json& m) {
    const Json* mio = campo(m, "isMe");
    const Json* tipo = campo(m, "type");
    return !(mio && mio->is_boolean() && mio->get<bool>()) && !(tipo && *tipo == "system");
}

int MarcasDelChatAbierto::ajenosCargados(const CronologiaDelChat& mensajes) {
    int n = 0;
    for (const auto& m : mensajes)
        if (m.is_object() && esAjenoVisible(m)) ++n;
    return n;
}

}  // namespace tolvan
