/*
 * Joins the parts of sending into one object and passes events between them. The store that writes
 * ahead reports through a callback that releases the matching turns in the queue, and a
 * confirmation clears what the queue, the uploads and the progress hold for its temporary id. A
 * bounded list of confirmed pairs is kept apart from that state.
 */
#include "features/workspace/presentation/controllers/send/camino_de_envio.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/texto_de_error.h"

#include <QStringList>

#include <algorithm>
#include <exception>
#include <utility>

namespace tolvan {

namespace {

constexpr size_t kMaxConfirmados = 500;

}  // namespace

// The parts hold references to one another and the callback captures this, so the object must stay
// at one address; member order builds cola and progreso before the parts that use them.
CaminoDeEnvio::CaminoDeEnvio(Clock& clock, ContextoDelControlador& contexto, Anfitrion& anfitrion,
                             std::function<WebSocketClient*()> socket, GuardadoAnticipado::Escribir escribir,
                             bool deMuestra)
    : ids(clock),
      reloj(clock),
      cola(clock, contexto, anfitrion),
      bandeja(clock, std::move(socket)),
      guardado(std::move(escribir),
               [this](const QString& chatId, const QStringList& idsGuardados, std::exception_ptr error) {
                   // Sent anyway: holding them would hold every later message of the chat
                   // behind a broken cache, and the server's copies reach the cache through
                   // the live events.
                   if (error)
                       logLine("envio", QStringLiteral("no se guardó ") + idsGuardados.join(QStringLiteral(", ")) +
                                            QStringLiteral(" antes de mandarlo: ") + textoDeError(error));
                   for (const QString& id : idsGuardados) cola.guardado(chatId, id);
               }),
      adjuntos(cola, progreso, contexto, anfitrion),
      anuncio(contexto, anfitrion),
      verificacion(contexto, anfitrion),
      muestra(deMuestra ? std::make_unique<EnviosDeMuestra>(clock, contexto, anfitrion) : nullptr) {}

void CaminoDeEnvio::confirmado(const QString& tempId) {
    cola.cancelarPlazo(tempId);
    adjuntos.olvidar(tempId);
    progreso.terminar(tempId);
}

void CaminoDeEnvio::anotarConfirmado(const QString& tempId, const QString& serverId) {
    // Dropping an earlier pair first keeps one pair per temporary id and moves a repeated one to
    // the newest end, last in line for removal.
    std::erase_if(confirmados_, [&](const auto& p) { return p.first == tempId; });
    confirmados_.emplace_back(tempId, serverId);
    while (confirmados_.size() > kMaxConfirmados) confirmados_.pop_front();
}

bool CaminoDeEnvio::fueConfirmado(const QString& tempId) const {
    return std::any_of(confirmados_.begin(), confirmados_.end(), [&](const auto& p) { return p.first == tempId; });
}

// The queue goes first, so a store write reported later finds no turn and changes nothing. The
// confirmed pairs stay, and fueConfirmado() still answers from them.
void CaminoDeEnvio::cerrar() {
    cola.cerrar();
    guardado.cerrar();
    bandeja.vaciar();
    adjuntos.cerrar();
    progreso.cerrar();
    if (muestra) muestra->cerrar();
}

}  // namespace tolvan
