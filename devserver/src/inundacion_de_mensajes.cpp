/*
 * Feeds a chat with numbered messages at a set rate until a duration is over. empezar checks the
 * request and starts a clock and a timer; each tick, enviarLosDebidos works out from the clock how
 * many messages should be out, then stores and delivers the missing ones. Chat and sender are kept
 * as ids and looked up again on every tick.
 */
#include "inundacion_de_mensajes.h"

#include "socket_hub.h"
#include "workspace_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver {
namespace {

// The error text in empezar repeats both limits, as 100000 and 600 seconds; change them together.
constexpr int kPorSegundoMaximo = 100'000;
constexpr int64_t kDuracionMaximaMs = 600'000;

}  // namespace

InundacionDeMensajes::InundacionDeMensajes(WorkspaceState& state, SocketHub& sockets, QObject* parent)
    : QObject(parent), state_(state), sockets_(sockets) {
    tic_.setTimerType(Qt::PreciseTimer);
    tic_.setInterval(1);
    connect(&tic_, &QTimer::timeout, this, &InundacionDeMensajes::enviarLosDebidos);
}

bool InundacionDeMensajes::empezar(const std::string& chatId, const std::string& senderId, int porSegundo,
                                   int64_t duracionMs, QString& error) {
    WorkspaceState::ChatRecord* chat = state_.chat(chatId);
    if (!chat) {
        error = QStringLiteral("El chat no existe.");
        return false;
    }
    if (!WorkspaceState::isMember(*chat, senderId)) {
        error = QStringLiteral("El remitente no es miembro del chat.");
        return false;
    }
    if (porSegundo < 1 || porSegundo > kPorSegundoMaximo || duracionMs < 1 || duracionMs > kDuracionMaximaMs) {
        error = QStringLiteral("Hace falta \"perSecond\" entre 1 y 100000 y \"seconds\" mayor que 0 y hasta 600.");
        return false;
    }
    // Only after every check, so a rejected call leaves a running flood alone.
    parar();
    chatId_ = chatId;
    senderId_ = senderId;
    porSegundo_ = porSegundo;
    duracionMs_ = duracionMs;
    enviados_ = 0;
    duroMs_ = 0;
    reloj_.start();
    tic_.start();
    return true;
}

void InundacionDeMensajes::parar() {
    // The clock keeps counting after a stop, so a second call must not overwrite the recorded
    // duration.
    if (!tic_.isActive()) return;
    tic_.stop();
    duroMs_ = reloj_.elapsed();
}

Json InundacionDeMensajes::estado() const {
    const bool corre = tic_.isActive();
    return Json{{"running", corre},
                {"sent", enviados_},
                {"perSecond", porSegundo_},
                {"elapsedMs", corre ? reloj_.elapsed() : duroMs_},
                {"chatId", chatId_}};
}

void InundacionDeMensajes::enviarLosDebidos() {
    // Capped so that a late last tick sends no extra: at 50 a second for 1000 ms, a tick at 1007
    // ms still gives 50. The 64-bit product matters, as the limits allow 600000 × 100000.
    const int64_t ms = std::min<int64_t>(reloj_.elapsed(), duracionMs_);
    const int64_t debidos = ms * porSegundo_ / 1000;
    WorkspaceState::ChatRecord* chat = state_.chat(chatId_);
    const WorkspaceState::User* remitente = state_.user(senderId_);
    for (; chat && enviados_ < debidos; ++enviados_) {
        Json mensaje = Json::object();
        mensaje["sender"] = remitente ? remitente->name : std::string();
        mensaje["text"] = "Mensaje " + std::to_string(enviados_ + 1) + " de la ráfaga";
        mensaje["type"] = "user";
        mensaje["senderId"] = senderId_;
        if (remitente) mensaje["senderUsername"] = remitente->username;
        mensaje["status"] = "sent";
        sockets_.entregarMensajeNuevo(chatId_, state_.appendMessage(*chat, std::move(mensaje)));
    }
    // The chat went away, or every message is out.
    if (!chat || ms >= duracionMs_) parar();
}

}  // namespace tolvan::devserver
