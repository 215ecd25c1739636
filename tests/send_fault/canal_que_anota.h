#pragma once

// A real WebSocket channel that notes every text frame written to it and every frame that
// arrives on it, with the number of its connection and a monotonic time stamp, for tests
// and benchmarks that follow frames through the socket.

#include "core/net/ws_channel.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tolvan::test {

class CanalQueAnota : public WsChannel {
public:
    // conexion: the channel's number; ns: monotonic nanoseconds.
    using Anotador = std::function<void(int conexion, int64_t ns, const QString& texto)>;

    struct Anotadores {
        Anotador escrito;           // after the frame was handed to the socket
        Anotador antesDeRecibir;    // a frame arrived, before the client sees it
        Anotador despuesDeRecibir;  // after the client handled it
    };

    CanalQueAnota(std::shared_ptr<WsChannel> canal, int conexion, const QElapsedTimer& reloj,
                  std::shared_ptr<const Anotadores> anotadores)
        : canal_(std::move(canal)), conexion_(conexion), reloj_(reloj), anotadores_(std::move(anotadores)) {}

    // A factory of noted channels over real QWebSockets, numbering the connections 1, 2, …
    static ChannelFactory fabrica(const QElapsedTimer& reloj, std::shared_ptr<const Anotadores> anotadores) {
        auto numero = std::make_shared<int>(0);
        return [&reloj, anotadores, numero](const QString& address) -> std::shared_ptr<WsChannel> {
            return std::make_shared<CanalQueAnota>(openQtWebSocket(address), ++*numero, reloj, anotadores);
        };
    }

    void listen(Handlers handlers) override {
        auto recibir = std::move(handlers.frame);
        handlers.frame = [this, recibir = std::move(recibir)](const QString& texto) {
            // The client may let go of this channel while it handles the frame.
            const auto anotadores = anotadores_;
            const int conexion = conexion_;
            const QElapsedTimer& reloj = reloj_;
            if (anotadores->antesDeRecibir) anotadores->antesDeRecibir(conexion, reloj.nsecsElapsed(), texto);
            if (recibir) recibir(texto);
            if (anotadores->despuesDeRecibir) anotadores->despuesDeRecibir(conexion, reloj.nsecsElapsed(), texto);
        };
        canal_->listen(std::move(handlers));
    }
    void cancelListen() override { canal_->cancelListen(); }
    std::optional<int> closeCode() const override { return canal_->closeCode(); }
    void sendText(const QString& text) override {
        canal_->sendText(text);
        if (anotadores_->escrito) anotadores_->escrito(conexion_, reloj_.nsecsElapsed(), text);
    }
    void close(int code) override { canal_->close(code); }

private:
    std::shared_ptr<WsChannel> canal_;
    int conexion_;
    const QElapsedTimer& reloj_;
    std::shared_ptr<const Anotadores> anotadores_;
};

}  // namespace tolvan::test
