/*
 * Starts each message write at once and reports its end through alTerminar_, with the error if it
 * failed. cerrar silences the writes in progress without stopping them.
 */
#include "features/workspace/presentation/controllers/send/guardado_anticipado.h"

#include <nlohmann/json.hpp>

namespace tolvan {

GuardadoAnticipado::GuardadoAnticipado(Escribir escribir, AlTerminar alTerminar)
    : escribir_(std::move(escribir)), alTerminar_(std::move(alTerminar)) {}

GuardadoAnticipado::~GuardadoAnticipado() { cerrar(); }

void GuardadoAnticipado::guardar(const QString& chatId, const QString& id, Json copia) {
    // The task starts at once: the write is with the store before this returns.
    auto tarea = correr(chatId, id, std::move(copia));
}

void GuardadoAnticipado::cerrar() {
    *vivo_ = false;
    // Running writes hold the old flag, now false; a new one lets later writes report.
    vivo_ = std::make_shared<bool>(true);
}

QCoro::Task<void> GuardadoAnticipado::correr(QString chatId, QString id, Json copia) {
    std::shared_ptr<bool> vivo = vivo_;
    std::exception_ptr error;
    try {
        std::vector<Json> mensajes;
        mensajes.push_back(std::move(copia));
        auto escritura = escribir_(chatId, std::move(mensajes));
        co_await std::move(escritura);
    } catch (...) {
        error = std::current_exception();
    }
    // Checked before any member is read, because the object may have been destroyed during the
    // write.
    if (!*vivo) co_return;
    if (alTerminar_) alTerminar_(chatId, QStringList{id}, error);
}

}  // namespace tolvan
