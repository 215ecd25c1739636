#include "features/workspace/presentation/controllers/escrituras_del_turno.h"

#include "features/workspace/data/local/local_store.h"

#include <nlohmann/json.hpp>

namespace tolvan {

EscriturasDelTurno::EscriturasDelTurno(Clock& clock, std::shared_ptr<LocalStore> store, ChatPorId chatPorId)
    : clock_(clock), store_(std::move(store)), chatPorId_(std::move(chatPorId)) {}

void EscriturasDelTurno::guardarSinEsperar(Escritura escritura) {
    vaciar();
    empezar(std::move(escritura));
}

void EscriturasDelTurno::programar() {
    if (programado_) return;
    programado_ = true;
    vaciado_ = clock_.singleShot(0, [this] {
        programado_ = false;
        vaciar();
    });
}

void EscriturasDelTurno::guardarMensaje(const QString& chatId, Json message) {
    // The store skips a message without an id; the key is the id's text, as the store's.
    if (!message.is_object()) return;
    const auto it = message.find("id");
    if (it == message.end() || it->is_null()) return;
    std::string clave = it->is_string() ? it->get<std::string>() : it->dump();
    if (clave.empty()) return;
    const auto [pos, nuevo] = indiceDeMensaje_.emplace(std::move(clave), mensajes_.size());
    if (nuevo)
        mensajes_.emplace_back(chatId, std::move(message));
    else
        mensajes_[pos->second] = {chatId, std::move(message)};
    programar();
}

void EscriturasDelTurno::guardarChat(const QString& chatId) {
    if (!chatPorId_(chatId)) return;
    // Only the id now: the copy is made once, when the turn's writes start.
    if (chatsAnotados_.insert(chatId).second) chats_.push_back(chatId);
    programar();
}

void EscriturasDelTurno::vaciar() {
    if (!chats_.empty()) {
        // One copy of each chat map per turn, as it is now (a chat removed since is not
        // stored again).
        JsonList chats;
        chats.reserve(chats_.size());
        for (const QString& id : chats_)
            if (const Json* chat = chatPorId_(id)) chats.push_back(*chat);
        chats_.clear();
        chatsAnotados_.clear();
        empezar([chats = std::move(chats)](LocalStore& s) mutable { return s.upsertChats(std::move(chats)); });
    }
    if (!mensajes_.empty()) {
        // Each id is queued once, so grouping by chat changes no outcome.
        std::vector<std::pair<QString, JsonList>> porChat;
        std::map<QString, size_t> indice;
        for (auto& [chatId, m] : mensajes_) {
            const auto [pos, nuevo] = indice.emplace(chatId, porChat.size());
            if (nuevo) porChat.emplace_back(chatId, JsonList{});
            porChat[pos->second].second.push_back(std::move(m));
        }
        mensajes_.clear();
        indiceDeMensaje_.clear();
        for (auto& [chatId, lista] : porChat)
            empezar([chatId = chatId, lista = std::move(lista)](LocalStore& s) mutable {
                return s.upsertMessages(chatId, std::move(lista));
            });
    }
}

void EscriturasDelTurno::cerrar() {
    vaciar();
    vaciado_.cancel();
}

void EscriturasDelTurno::empezar(Escritura escritura) {
    auto tarea = [](std::shared_ptr<LocalStore> store, Escritura f) -> QCoro::Task<void> {
        try {
            co_await f(*store);
        } catch (...) {}
    };
    auto t = tarea(store_, std::move(escritura));
}

}  // namespace tolvan
