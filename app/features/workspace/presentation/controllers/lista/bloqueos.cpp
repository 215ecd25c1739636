/*
 * Keeps the set of blocked users and the messages each block took out of memory. bloquear() and
 * desbloquear() wait for the server before they touch either, so a failure needs no undo and only
 * gives a text. Hidden messages move from the host into ocultos_ and go back to it when the block
 * ends.
 */
#include "features/workspace/presentation/controllers/lista/bloqueos.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {
const QString kSinConexion = QStringLiteral("Sin conexión con el servidor");
}  // namespace

Bloqueos::Bloqueos(ContextoDeLaSesion& contexto, Anfitrion& anfitrion) : contexto_(contexto), anfitrion_(anfitrion) {}

Bloqueos::~Bloqueos() = default;

// Replaces only the set: it hides no messages, brings none back and does not notify.
bool Bloqueos::tomar(std::set<QString> bloqueados) {
    if (bloqueados == bloqueados_) return false;
    bloqueados_ = std::move(bloqueados);
    return true;
}

bool Bloqueos::esMensajeDe(const Json& message, const QString& userId) {
    return message.is_object() && textoDe(message, "senderId") == userId && !esVerdadero(message, "isMe");
}

void Bloqueos::ocultarMensajesDe(const QString& userId) {
    auto sacados = anfitrion_.sacarMensajes([&](const Json& m) { return esMensajeDe(m, userId); });
    auto& ocultos = ocultos_[userId];
    // Appended, not assigned, so that a second call for the same person keeps what the first one
    // hid.
    for (auto& m : sacados) ocultos.push_back(std::move(m));
}

QCoro::Task<std::optional<QString>> Bloqueos::bloquear(QString userId) {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return kSinConexion;
    const auto vida = contexto_.vida();
    std::exception_ptr error;
    try {
        auto pedido = servidor->blockUser(userId);
        co_await pedido;
    } catch (...) {
        error = std::current_exception();
    }
    if (!vivo(vida)) co_return std::nullopt;
    if (error) co_return textoDeFalloDelServidor(error, QStringLiteral("No se pudo bloquear"));
    // Inserted before the host is called, so that bloqueados() already includes the person while
    // messages and reactions are being hidden.
    bloqueados_.insert(userId);
    ocultarMensajesDe(userId);
    anfitrion_.ocultarReaccionesDeBloqueados();
    contexto_.notificar();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> Bloqueos::desbloquear(QString userId) {
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return kSinConexion;
    const auto vida = contexto_.vida();
    std::exception_ptr error;
    try {
        auto pedido = servidor->unblockUser(userId);
        co_await pedido;
    } catch (...) {
        error = std::current_exception();
    }
    if (!vivo(vida)) co_return std::nullopt;
    if (error) co_return textoDeFalloDelServidor(error, QStringLiteral("No se pudo desbloquear"));
    // Erased before the messages are handed back and the reload is asked for, so that
    // estaBloqueado() already answers false during both.
    bloqueados_.erase(userId);
    if (const auto it = ocultos_.find(userId); it != ocultos_.end()) {
        anfitrion_.devolverMensajes(std::move(it->second));
        ocultos_.erase(it);
    }
    contexto_.notificar();
    anfitrion_.recargarTrasDesbloquear();
    co_return std::nullopt;
}

}  // namespace tolvan
