#include "features/workspace/presentation/controllers/escritura_remota.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace tolvan {

namespace {
QString textoDe(const Json& payload, const char* key, const QString& porDefecto) {
    const auto it = payload.find(key);
    if (it == payload.end() || !it->is_string()) return porDefecto;
    return QString::fromStdString(it->get<std::string>());
}
}  // namespace

EscrituraRemota::EscrituraRemota(Clock& clock, std::function<void(const QString&)> alCambiar)
    : clock_(clock), alCambiar_(std::move(alCambiar)) {}

void EscrituraRemota::aplicar(const QString& chatId, const Json& payload) {
    const auto typingIt = payload.find("isTyping");
    const bool typing = !(typingIt != payload.end() && typingIt->is_boolean() && !typingIt->get<bool>());
    vencimientos_.erase(chatId);
    if (typing) {
        const auto ext = payload.find("isExternal");
        const bool externo = ext != payload.end() && ext->is_boolean() && ext->get<bool>();
        const QString etiqueta = externo ? textoDe(payload, "label", QStringLiteral("Acceso externo"))
                                         : textoDe(payload, "name", QStringLiteral("Alguien"));
        const auto previa = etiquetas_.find(chatId);
        const bool cambio = previa == etiquetas_.end() || previa->second != etiqueta;
        etiquetas_[chatId] = etiqueta;
        vencimientos_[chatId] = clock_.singleShot(kVidaMs, [this, chatId] {
            auto it = vencimientos_.find(chatId);
            Timer fin;
            if (it != vencimientos_.end()) {
                fin = std::move(it->second);
                vencimientos_.erase(it);
            }
            etiquetas_.erase(chatId);
            alCambiar_(chatId);
        });
        if (cambio) alCambiar_(chatId);
        return;
    }
    if (etiquetas_.erase(chatId) > 0) alCambiar_(chatId);
}

void EscrituraRemota::cancelar() {
    for (auto& [id, timer] : vencimientos_) timer.cancel();
    vencimientos_.clear();
}

}  // namespace tolvan
