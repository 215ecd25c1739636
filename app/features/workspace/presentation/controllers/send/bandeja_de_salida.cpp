/*
 * Writes envelopes to the socket, or holds their encoded text until it opens again. enviar() fills
 * the queue, alAbrirse() empties it in order, and enlazar() ties opening and stopping to the
 * socket's callbacks.
 */
#include "features/workspace/presentation/controllers/send/bandeja_de_salida.h"

#include "core/net/websocket_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

BandejaDeSalida::BandejaDeSalida(Clock& clock, std::function<WebSocketClient*()> socket)
    : clock_(clock), socket_(std::move(socket)) {}

void BandejaDeSalida::enlazar(WebSocketClient& socket) {
    // The callbacks hold a bare this, so this object must still exist whenever the socket calls
    // them.
    socket.alAbrirse = [this] { alAbrirse(); };
    socket.alDetenerse = [this] { vaciar(); };
}

bool BandejaDeSalida::enviar(const Json& sobre) {
    WebSocketClient* socket = socket_ ? socket_() : nullptr;
    if (!socket) return false;
    const QString texto = QString::fromStdString(encodeJson(sobre));
    if (socket->escribirTexto(texto, WebSocketClient::Respuesta::esperada)) return true;
    if (socket->isStopped()) return false;
    std::optional<QString> tempId;
    if (sobre.is_object()) {
        const auto id = sobre.find("clientTempId");
        if (id != sobre.end() && id->is_string()) tempId = QString::fromStdString(id->get<std::string>());
    }
    // A repeated send replaces its held frame and moves to the back with a new time.
    if (tempId) descartar(*tempId);
    retenidos_.push_back(Retenido{clock_.now(), std::move(tempId), texto});
    return false;
}

void BandejaDeSalida::descartar(const QString& tempId) {
    // Frames held without an id never match here.
    std::erase_if(retenidos_, [&](const Retenido& r) { return r.tempId == tempId; });
}

void BandejaDeSalida::alAbrirse() {
    WebSocketClient* socket = socket_ ? socket_() : nullptr;
    if (!socket || retenidos_.empty()) return;
    std::deque<Retenido> retenidos;
    // Works on a local queue, so frames held during the writes do not mix with this round.
    retenidos.swap(retenidos_);
    while (!retenidos.empty()) {
        Retenido r = std::move(retenidos.front());
        retenidos.pop_front();
        // Held at 5000, a frame is still written at 16000 but dropped at 16001.
        if (clock_.now() - r.cuando > kFrescuraMs) continue;
        if (socket->escribirTexto(r.texto, WebSocketClient::Respuesta::esperada)) continue;
        // Down again while writing: the rest waits for the next opening, in order and
        // ahead of anything held meanwhile.
        retenidos.push_front(std::move(r));
        // Returning here drops the local queue, as a stopped socket keeps nothing.
        if (socket->isStopped()) return;
        for (auto it = retenidos.rbegin(); it != retenidos.rend(); ++it) retenidos_.push_front(std::move(*it));
        return;
    }
}

void BandejaDeSalida::vaciar() { retenidos_.clear(); }

}  // namespace tolvan
