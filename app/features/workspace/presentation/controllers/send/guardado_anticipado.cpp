#include "features/workspace/presentation/controllers/send/guardado_anticipado.h"

#include <nlohmann/json.hpp>

namespace tolvan {

GuardadoAnticipado::GuardadoAnticipado(Escribir escribir, AlTerminar alTerminar)
    : escribir_(std::move(escribir)), alTerminar_(std::move(alTerminar)) {}

GuardadoAnticipado::~GuardadoAnticipado() { cerrar(); }

void GuardadoAnticipado::guardar(const QString& chatId, const QString& id, Json copia) {
    DelChat& chat = chats_[chatId];
    if (chat.escribiendo) {
        chat.siguiente.ids.push_back(id);
        chat.siguiente.copias.push_back(std::move(copia));
        return;
    }
    Lote lote;
    lote.ids.push_back(id);
    lote.copias.push_back(std::move(copia));
    empezar(chatId, std::move(lote));
}

void GuardadoAnticipado::quitar(const QString& chatId, const QString& id) {
    const auto it = chats_.find(chatId);
    if (it == chats_.end()) return;
    Lote& lote = it->second.siguiente;
    for (qsizetype i = lote.ids.size() - 1; i >= 0; --i) {
        if (lote.ids[i] != id) continue;
        lote.ids.removeAt(i);
        lote.copias.erase(lote.copias.begin() + i);
    }
}

size_t GuardadoAnticipado::esperando() const {
    size_t n = 0;
    for (const auto& [chatId, chat] : chats_) n += chat.siguiente.ids.size();
    return n;
}

void GuardadoAnticipado::cerrar() {
    *vivo_ = false;
    vivo_ = std::make_shared<bool>(true);
    chats_.clear();
}

void GuardadoAnticipado::empezar(const QString& chatId, Lote lote) {
    chats_[chatId].escribiendo = true;
    auto tarea = correr(chatId, std::move(lote));
}

QCoro::Task<void> GuardadoAnticipado::correr(QString chatId, Lote lote) {
    std::shared_ptr<bool> vivo = vivo_;
    std::exception_ptr error;
    try {
        auto escritura = escribir_(chatId, std::move(lote.copias));
        co_await std::move(escritura);
    } catch (...) {
        error = std::current_exception();
    }
    if (!*vivo) co_return;
    DelChat& chat = chats_[chatId];
    chat.escribiendo = false;
    Lote siguiente = std::move(chat.siguiente);
    chat.siguiente = Lote{};
    if (siguiente.ids.isEmpty()) chats_.erase(chatId);
    // The next batch starts before the turns are released: the frames of this one leave
    // while it is being written.
    if (!siguiente.ids.isEmpty()) empezar(chatId, std::move(siguiente));
    if (alTerminar_) alTerminar_(chatId, lote.ids, error);
}

}  // namespace tolvan
