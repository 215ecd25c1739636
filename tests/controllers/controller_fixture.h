#pragma once

#include "fakes.h"

#include "core/clock.h"
#include "core/net/websocket_client.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "support/run_task.h"
#include "support/por_dentro.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <memory>
#include <vector>

namespace tolvan::test {

// A controller on a manual clock with a fake server, a fake store and a fake socket
// channel; counts the calls of its listeners.
class ControladorTest : public ::testing::Test {
public:
    static Json msg(const std::string& id, int64_t t, Json extra = Json::object()) {
        Json m = {{"id", id}, {"text", "t " + id}, {"type", "user"}, {"createdAtMs", t}, {"isMe", false}};
        for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
        return m;
    }

protected:
    void crear(bool conServidor = true, std::optional<JsonList> chatsDeMuestra = JsonList{}) {
        WorkspaceController::Opciones o;
        o.clock = &clock;
        o.localStore = almacen;
        if (conServidor) o.servidor = servidor;
        o.deviceToken = QStringLiteral("tok");
        o.chatsDeMuestra = std::move(chatsDeMuestra);
        o.fabricaDeSocket = [this](const QString& address) {
            direccion = address;
            return std::make_unique<WebSocketClient>(address, clock, [this](const QString&) {
                auto canalNuevo = std::make_shared<CanalFalso>();
                canal = canalNuevo;
                canales.push_back(canalNuevo);
                return canalNuevo;
            });
        };
        c = std::make_unique<WorkspaceController>(std::move(o));
        QObject::connect(c.get(), &WorkspaceController::cambiado, [this] { ++llamadas; });
    }

    // Server mode with these chats held and the socket open.
    void conChats(JsonList chats) {
        if (!c) crear();
        servidor->chats = std::move(chats);
        runTask(c->refreshChats());
        dentro(c)._initWebSocket();
        llamadas = 0;
    }

    void frame(const Json& f) { canal->recibir(f); }

    // The chat map with its loaded messages under "messages", as it is now: a copy the test
    // keeps until it ends, so that a reference into it stays valid.
    const Json& chat(const char* id) {
        const QString clave = QString::fromUtf8(id);
        const Json* ch = dentro(c)._chatPorId(clave);
        EXPECT_NE(ch, nullptr) << id;
        static const Json vacio = Json::object();
        if (!ch) return vacio;
        Json copia = *ch;
        copia["messages"] = c->mensajesDe(clave)->comoLista();
        return copias_.emplace_back(std::move(copia));
    }

    std::vector<std::string> idsDe(const char* chatId) {
        std::vector<std::string> r;
        for (const auto& m : chat(chatId)["messages"]) r.push_back(m.value("id", ""));
        return r;
    }

    static Json nuevo(const std::string& chatId, const Json& m, std::optional<std::string> temp = std::nullopt) {
        Json f = {{"type", "message.new"}, {"chatId", chatId}, {"payload", m}};
        if (temp) f["clientTempId"] = *temp;
        return f;
    }

    ManualClock clock;
    std::shared_ptr<ServidorFalso> servidor = ServidorFalso::crear(clock);
    std::shared_ptr<AlmacenFalso> almacen = std::make_shared<AlmacenFalso>();
    std::shared_ptr<CanalFalso> canal;
    // Every channel the socket opened, in order: a socket that hears nothing for 8 s after a
    // send reconnects, and the frames written before must still count.
    std::vector<std::shared_ptr<CanalFalso>> canales;
    QString direccion;
    std::unique_ptr<WorkspaceController> c;
    int llamadas = 0;

private:
    std::deque<Json> copias_;
};

}  // namespace tolvan::test
