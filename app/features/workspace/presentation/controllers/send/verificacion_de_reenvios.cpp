/*
 * Decides whether a retried message still has to go out. verificarYReintentar queues a turn in its
 * chat, has the owner fetch newer messages and marks the turn answered. concluirRespondidos then
 * drains answered turns from the head of the queue, and concluir re-sends the message or returns
 * it to failed. vida_ dies with the object, which shows after a wait or a callback whether it
 * still exists.
 */
#include "features/workspace/presentation/controllers/send/verificacion_de_reenvios.h"

#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/presentation/controllers/send/marcas_de_fallo.h"
#include "features/workspace/presentation/controllers/send/reenvio.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tolvan {
namespace {

std::optional<std::string> texto(const Json& m, const char* key) {
    const auto it = m.find(key);
    if (it == m.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool sinEnviar(const Json& m) {
    const auto s = texto(m, "status");
    return s == "pending" || s == "failed";
}

}  // namespace

VerificacionDeReenvios::VerificacionDeReenvios(ContextoDelControlador& contexto, Anfitrion& anfitrion)
    : contexto_(contexto), anfitrion_(anfitrion) {}

VerificacionDeReenvios::~VerificacionDeReenvios() = default;

void VerificacionDeReenvios::marcarReintentando(Json& message) {
    message["status"] = "pending";
    borrarCausa(message);
}

QCoro::Task<void> VerificacionDeReenvios::verificarYReintentar(QString chatId, QString id) {
    if (!verificando_.insert(id).second) co_return;
    turnos_[chatId].push_back(Turno{id});
    std::weak_ptr<int> vida = vida_;

    std::optional<int64_t> desde;
    // Stops at the nearest earlier message that yields a time. With none, desde stays empty and
    // the fetch starts from the stored cursor.
    const bool conChat = anfitrion_.verAnteriores(chatId, id, [&](const Json& m) {
        desde = tiempoDeVerificacion(m);
        return !desde;
    });
    if (conChat) {
        try {
            auto traer = anfitrion_.traerNuevos(chatId, desde);
            co_await std::move(traer);
        } catch (...) {
            // A failed check counts as finished: the message is re-sent when still unsent.
        }
    }
    // The object may have been destroyed during the wait, so no member may be touched before this
    // test.
    if (!vida.lock()) co_return;
    // If A and then B are retried and B is answered first, B is only marked here. A's answer later
    // concludes both, A first.
    for (Turno& turno : turnos_[chatId]) {
        if (turno.id == id && !turno.respondido) {
            turno.respondido = true;
            break;
        }
    }
    concluirRespondidos(chatId);
}

void VerificacionDeReenvios::concluirRespondidos(const QString& chatId) {
    std::weak_ptr<int> vida = vida_;
    for (;;) {
        // Looked up again on each round, because concluir calls the owner, which can change the
        // queues.
        const auto cola = turnos_.find(chatId);
        if (cola == turnos_.end()) return;
        if (cola->second.empty()) {
            turnos_.erase(cola);
            return;
        }
        if (!cola->second.front().respondido) return;
        const QString id = cola->second.front().id;
        cola->second.pop_front();
        verificando_.erase(id);
        concluir(chatId, id);
        if (!vida.lock()) return;
    }
}

void VerificacionDeReenvios::concluir(const QString& chatId, const QString& id) {
    if (contexto_.descartado()) return;

    bool sinEnviarAun = false;
    anfitrion_.verMensaje(chatId, id, [&](const Json& m) { sinEnviarAun = m.is_object() && sinEnviar(m); });
    if (!sinEnviarAun) return;  // it did arrive, or the chat is gone

    if (contexto_.chatActivoId() == chatId) {
        // Recorded before the call, so that tomarVerificado already answers true inside reenviar
        // and the retry does not start another check.
        reenvioVerificado_.insert(id);
        anfitrion_.reenviar(chatId, id);
        return;
    }
    // Another chat was opened meanwhile: back to failed, without a toast.
    bool cambio = false;
    anfitrion_.cambiarMensaje(chatId, id, [&](Json& m) {
        // Only a pending copy goes back; one that is already failed is neither stored nor
        // announced again.
        if (!m.is_object() || texto(m, "status") != "pending") return;
        m["status"] = "failed";
        const auto codigo = texto(m, "falloCodigo");
        const auto textoDeFallo = texto(m, "falloTexto");
        anotarCausa(
            m,
            causaDeCodigo(CodigoDeFallo::desde(codigo ? std::optional<std::string_view>(*codigo) : std::nullopt),
                          textoDeFallo ? std::optional<QString>(QString::fromStdString(*textoDeFallo)) : std::nullopt));
        cambio = true;
    });
    if (!cambio) return;
    anfitrion_.guardarNoEnviado(chatId, id);
    anfitrion_.avisarMensajesDe(chatId);
}

}  // namespace tolvan
