// A burst of 200 texts over five chats through the real controller, WebSocket client and
// SQLite cache against tolvan-devserver, while a seeded schedule drops the sockets at
// several points and restarts the server once (keeping its workspace). Some drops come
// right after sends; before others the server first stops handling the socket's frames
// (the sends in between are lost) or stops answering it (the sends in between are stored
// but their confirmations never come). After the burst
// every text must be on the server exactly once, shown once by the controller with the
// server's id and stored once in the cache. A text that reached the server but whose
// confirmation was lost is matched, never sent again; a text that was lost shows as failed
// with a retry, and the retry confirms it. Texts sent once keep their send order on the
// server; a retried text can only land later than its place.
//
// TOLVAN_SEND_FAULT_SEED=<n> replays one schedule.

#include "canal_que_anota.h"

#include "core/clock.h"
#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/net/websocket_client.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "net/support/memory_token_storage.h"
#include "support/run_task.h"
#include "support/por_dentro.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

constexpr int kEnvios = 200;
constexpr int kRondasDeReintento = 3;
constexpr uint32_t kSemillaPorDefecto = 20261217;

uint32_t semilla() {
    const QByteArray elegida = qgetenv("TOLVAN_SEND_FAULT_SEED");
    bool ok = false;
    const uint32_t valor = elegida.toUInt(&ok);
    return ok ? valor : kSemillaPorDefecto;
}

// What the schedule does after a send.
enum class Falla {
    caida,                   // abort the sockets
    enviosPerdidos,          // the server ignores what comes in; a few sends later, abort
    confirmacionesPerdidas,  // the server stores but answers nothing; a few sends later, abort
    reinicio,                // restart the server (the workspace stays)
};

const char* nombre(Falla f) {
    switch (f) {
        case Falla::caida:
            return "drop";
        case Falla::enviosPerdidos:
            return "stall+drop";
        case Falla::confirmacionesPerdidas:
            return "mute+drop";
        case Falla::reinicio:
            return "restart";
    }
    return "?";
}

struct Envio {
    int orden = 0;
    QString chatId;
    std::string texto;
    QString tempId;
};

// What went through the socket, by temporary id.
struct Rastro {
    std::map<std::string, std::vector<int>> escritoEn;     // message.send written on connection n
    std::map<std::string, std::vector<int>> confirmadoEn;  // message.new received on connection n
};

class RafagaConFallas : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        reloj.start();
        DevServer::Options opciones;
        opciones.stateFile = dir.filePath("estado.json");
        server = std::make_unique<DevServer>(opciones);
        ASSERT_TRUE(server->start()) << server->lastError().toStdString();
        ApiConfig::setApiBaseForTesting(server->baseUrl());
        session = server->signInDemo();
        runTask(sesiones.save(session.token, session.userId));

        // A fifth chat: a new group with Contacto H.
        const auto grupo = server->post(
            QStringLiteral("/api/chats"),
            Json{{"name", "Ráfaga"}, {"isGroup", true}, {"memberIds", {DevServer::kPeerUserId}}}, session.token);
        ASSERT_EQ(grupo.status, 200) << grupo.body.toStdString();
        const Json respuesta = grupo.json();
        const Json& mapa = respuesta.contains("chat") ? respuesta["chat"] : respuesta;
        chatIds = {"1", "2", "3", "self-u-demo", QString::fromStdString(mapa.at("id").get<std::string>())};

        almacen = std::make_shared<SqliteLocalStore>(dir.filePath("cache"));
        runTask(almacen->init());

        auto anotadores = std::make_shared<CanalQueAnota::Anotadores>();
        anotadores->escrito = [this](int conexion, int64_t, const QString& texto) {
            conexiones = std::max(conexiones, conexion);
            anotar(rastro.escritoEn, "message.send", conexion, texto);
        };
        anotadores->antesDeRecibir = [this](int conexion, int64_t, const QString& texto) {
            conexiones = std::max(conexiones, conexion);
            anotar(rastro.confirmadoEn, "message.new", conexion, texto);
        };
        canales = CanalQueAnota::fabrica(reloj, anotadores);
    }

    void TearDown() override {
        if (c) c->dispose();
        c.reset();
        ApiConfig::setApiBaseForTesting(QString());
    }

    static void anotar(std::map<std::string, std::vector<int>>& donde, const char* tipo, int conexion,
                       const QString& texto) {
        const auto frame = tryParseJson(texto.toStdString());
        if (!frame || !frame->is_object() || frame->value("type", "") != tipo) return;
        const auto temp = frame->find("clientTempId");
        if (temp != frame->end() && temp->is_string()) donde[temp->get<std::string>()].push_back(conexion);
    }

    void crearYConectar() {
        WorkspaceController::Opciones o;
        o.repository = &repo;
        o.deviceToken = session.token;
        o.localStore = almacen;
        o.fabricaDeSocket = [this](const QString& address) {
            return std::make_unique<WebSocketClient>(address, Clock::system(), canales);
        };
        c = std::make_unique<WorkspaceController>(std::move(o));
        runTask(c->loadFromBackend());
        ASSERT_TRUE(c->chatsCargados());
        ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));
        for (const QString& id : chatIds) {
            ASSERT_NE(dentro(c)._chatPorId(id), nullptr) << id.toStdString();
            abrir(id);
        }
    }

    void abrir(const QString& chatId) {
        c->openChat(chatId);
        EXPECT_TRUE(waitUntil([&] { return c->mensajesCargados().count(chatId) > 0; }, 5000))
            << "chat " << chatId.toStdString() << " did not load";
    }

    // The controller's copies of the burst's texts in a chat, in list order.
    std::vector<Json> mostrados(const QString& chatId) const {
        std::vector<Json> out;
        const CronologiaDelChat* mensajes = c->mensajesDe(chatId);
        if (!mensajes) return out;
        for (const Json& m : *mensajes) {
            if (m.is_object() && textos.count(m.value("text", ""))) out.push_back(m);
        }
        return out;
    }

    static std::string estado(const Json& m) { return m.value("status", ""); }

    // Every copy of the burst's texts that is still waiting for the server.
    int pendientes() const {
        int n = 0;
        for (const QString& id : chatIds)
            for (const Json& m : mostrados(id)) n += estado(m) == "pending";
        return n;
    }

    Json delServidor(const QString& chatId) {
        const auto r = server->get(QStringLiteral("/api/chats/%1/messages?limit=1000").arg(chatId), session.token);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        Json out = Json::array();
        if (r.status != 200) return out;
        for (const Json& m : r.json()) {
            if (textos.count(m.value("text", ""))) out.push_back(m);
        }
        return out;
    }

    // The controller's copies of a text, for failure messages.
    std::string copias(const QString& chatId, const std::string& texto) const {
        std::string out;
        for (const Json& m : mostrados(chatId)) {
            if (m.value("text", "") == texto) out += "\n  copy " + m.dump();
        }
        return out;
    }

    // The story of one send, for failure messages.
    std::string historia(const Envio& e) const {
        std::ostringstream out;
        out << "#" << e.orden << " chat " << e.chatId.toStdString() << " temp " << e.tempId.toStdString() << " \""
            << e.texto << "\" written on connections [";
        const auto escrito = rastro.escritoEn.find(e.tempId.toStdString());
        if (escrito != rastro.escritoEn.end())
            for (int n : escrito->second) out << n << ' ';
        out << "] confirmed on [";
        const auto confirmado = rastro.confirmadoEn.find(e.tempId.toStdString());
        if (confirmado != rastro.confirmadoEn.end())
            for (int n : confirmado->second) out << n << ' ';
        out << "]";
        return out.str();
    }

    // The schedule: which fault follows which send.
    void planear(std::mt19937& azar) {
        auto entre = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(azar); };
        // The schedule: the burst is cut into one slot per fault, in shuffled order with the
        // restart in a middle slot; each fault starts after a random send of the first half of
        // its slot. A stall or a mute ends in a drop 1 to 4 sends later.
        std::vector<Falla> fallas = {Falla::caida,
                                     Falla::caida,
                                     Falla::enviosPerdidos,
                                     Falla::enviosPerdidos,
                                     Falla::confirmacionesPerdidas,
                                     Falla::confirmacionesPerdidas};
        std::shuffle(fallas.begin(), fallas.end(), azar);
        fallas.insert(fallas.begin() + entre(2, 4), Falla::reinicio);
        const int ancho = (kEnvios - 10) / int(fallas.size());
        for (int n = 0; n < int(fallas.size()); ++n) plan[5 + n * ancho + entre(0, ancho / 2)] = fallas[n];
    }

    // Sends the burst, applying the schedule's faults as it goes.
    void enviarRafaga(std::mt19937& azar, uint32_t s) {
        auto entre = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(azar); };
        std::map<int, int> caidasPendientes;  // send index -> drops due after it
        QString chatActual;
        int tanda = 0;
        for (int i = 0; i < kEnvios; ++i) {
            if (tanda == 0) {
                chatActual = chatIds[entre(0, int(chatIds.size()) - 1)];
                tanda = entre(1, 8);
                if (c->activeChatId() != chatActual) c->openChat(chatActual);
            }
            --tanda;
            Envio e;
            e.orden = i;
            e.chatId = chatActual;
            e.texto = "Ráfaga " + std::to_string(s) + " · " + std::to_string(i);
            textos.insert(e.texto);
            c->sendMessage(QString::fromStdString(e.texto));
            for (const Json& m : mostrados(chatActual)) {
                if (m.value("text", "") == e.texto) e.tempId = QString::fromStdString(m.value("id", ""));
            }
            ASSERT_FALSE(e.tempId.isEmpty()) << "send #" << i << " shows no optimistic message";
            porChat[chatActual].push_back(i);
            envios.push_back(e);

            if (const auto falla = plan.find(i); falla != plan.end()) {
                // A stall or a mute of a socket that is not there yet would test nothing.
                if (falla->second == Falla::enviosPerdidos || falla->second == Falla::confirmacionesPerdidas)
                    waitUntil([&] { return c->conectado(); }, 3000);
                fallasConSocket += c->conectado();
                switch (falla->second) {
                    case Falla::caida:
                        ++caidasPendientes[i];
                        break;
                    case Falla::enviosPerdidos:
                        EXPECT_EQ(server->stallSockets().status, 200);
                        ++caidasPendientes[i + entre(1, 4)];
                        break;
                    case Falla::confirmacionesPerdidas:
                        EXPECT_EQ(server->muteSockets().status, 200);
                        ++caidasPendientes[i + entre(1, 4)];
                        break;
                    case Falla::reinicio:
                        ASSERT_TRUE(server->restart()) << server->lastError().toStdString();
                        break;
                }
            }
            if (caidasPendientes.count(i)) {
                EXPECT_EQ(server->dropSockets().status, 200);
            }
            waitUntil([] { return false; }, entre(0, 50));
        }

        for (const Envio& e : envios) porTexto[e.texto] = &e;
    }

    // Waits until nothing is pending, then retries the failed texts as a user would.
    void asentarYReintentar() {
        // Settle: every copy ends confirmed or failed; a lost send costs one 12 s wait.
        ASSERT_TRUE(waitUntil([&] { return pendientes() == 0; }, 20'000)) << pendientes() << " still pending";
        auto fallidosPorChat = [&] {
            std::map<QString, std::vector<const Envio*>> out;
            for (const Envio& e : envios) {
                for (const Json& m : mostrados(e.chatId)) {
                    if (m.value("text", "") == e.texto && estado(m) == "failed") out[e.chatId].push_back(&e);
                }
            }
            return out;
        };
        auto fallidos = fallidosPorChat();
        for (const auto& [chatId, lista] : fallidos) fallidosAntes += int(lista.size());

        // Retry as a user would: open the chat, read the explanation, press retry on each
        // failed message, wait for the answers.
        while (!fallidos.empty() && rondas < kRondasDeReintento) {
            ++rondas;
            for (const auto& [chatId, lista] : fallidos) {
                abrir(chatId);
                for (const Envio* e : lista) {
                    const Json* m = nullptr;
                    for (const Json& x : *c->mensajesDe(chatId))
                        if (x.value("text", "") == e->texto && estado(x) == "failed") m = &x;
                    ASSERT_NE(m, nullptr) << historia(*e);
                    const QString id = QString::fromStdString(m->value("id", ""));
                    EXPECT_TRUE(WorkspaceController::esNoEnviado(*m)) << historia(*e);
                    const auto codigo = CodigoDeFallo::desde(
                        m->contains("falloCodigo") && (*m)["falloCodigo"].is_string()
                            ? std::optional<std::string_view>((*m)["falloCodigo"].get_ref<const std::string&>())
                            : std::nullopt);
                    EXPECT_TRUE(!codigo || codigo->reintentable()) << "failed without a retry: " << historia(*e);
                    EXPECT_TRUE(c->fraseDeFalloDeMensaje(id).has_value())
                        << "failed without an explanation: " << historia(*e);
                    c->reintentarOExplicar(id);
                }
                waitUntil(
                    [&] {
                        for (const Json& m : mostrados(chatId))
                            if (estado(m) == "pending") return false;
                        return true;
                    },
                    15'000);
            }
            fallidos = fallidosPorChat();
        }
    }

    // One line on what the schedule did, for the log.
    std::string resumen(uint32_t s, std::string& cualesTexto) const {
        int reescritos = 0;
        std::ostringstream cuales;  // #send:connections of each text written more than once
        for (const Envio& e : envios) {
            const auto it = rastro.escritoEn.find(e.tempId.toStdString());
            if (it == rastro.escritoEn.end() || it->second.size() < 2) continue;
            ++reescritos;
            cuales << " #" << e.orden << ':';
            for (size_t k = 0; k < it->second.size(); ++k) cuales << (k ? "," : "") << it->second[k];
        }
        std::ostringstream resumen;
        resumen << "seed " << s << ", after send:";
        for (const auto& [en, f] : plan) resumen << ' ' << en << ' ' << nombre(f) << ';';
        resumen << " faults with a socket open " << fallasConSocket << ", connections " << conexiones
                << ", failed before retrying " << fallidosAntes << ", written more than once " << reescritos
                << ", retry rounds " << rondas;

        cualesTexto = cuales.str();
        return resumen.str();
    }

    bool reintentado(const Envio& e) const {
        const auto it = rastro.escritoEn.find(e.tempId.toStdString());
        return it != rastro.escritoEn.end() && it->second.size() > 1;
    }

    // The server holds each text of the chat once, none lost, in send order but for retried
    // texts; the controller shows each once, confirmed, with the server's id. Counts the
    // texts stored before an earlier one.
    void comprobarChat(const QString& chatId, int& fueraDeOrden) {
        SCOPED_TRACE("chat " + chatId.toStdString());
        const Json servidor = delServidor(chatId);
        // Exactly once on the server, none lost.
        std::map<std::string, std::string> idPorTexto;
        std::vector<int> ordenDelServidor;
        for (const Json& m : servidor) {
            const std::string texto = m.value("text", "");
            const Envio* e = porTexto[texto];
            EXPECT_TRUE(idPorTexto.emplace(texto, m.value("id", "")).second) << "on the server twice: " << historia(*e);
            EXPECT_EQ(e->chatId, chatId) << "in another chat: " << historia(*e);
            ordenDelServidor.push_back(e->orden);
        }
        for (int orden : porChat[chatId]) {
            EXPECT_TRUE(idPorTexto.count(envios[orden].texto)) << "lost: " << historia(envios[orden]);
        }
        // Order: the texts that went out once are in send order; a retried text is stored
        // after every text of its chat sent before it (a retry can only move it later).
        std::vector<int> unaVez, unaVezEnviados;
        for (int orden : ordenDelServidor)
            if (!reintentado(envios[orden])) unaVez.push_back(orden);
        for (int orden : porChat[chatId])
            if (!reintentado(envios[orden])) unaVezEnviados.push_back(orden);
        EXPECT_EQ(unaVez, unaVezEnviados) << "texts sent once are out of send order";
        int mayorAntes = -1;  // the latest-sent text stored so far
        for (int orden : ordenDelServidor) {
            if (orden < mayorAntes) {
                ++fueraDeOrden;
                EXPECT_TRUE(reintentado(envios[orden]))
                    << historia(envios[orden]) << " is stored after the later " << historia(envios[mayorAntes]);
            }
            mayorAntes = std::max(mayorAntes, orden);
        }
        if (ordenDelServidor != porChat[chatId]) {
            std::cout << "[ chat " << chatId.toStdString() << " ] stored out of send order:";
            for (int orden : ordenDelServidor) std::cout << ' ' << orden;
            std::cout << '\n';
        }

        // The controller shows each once, confirmed, with the server's id, in the server's order.
        std::map<std::string, int> vistos;
        std::vector<int> ordenMostrado;
        for (const Json& m : mostrados(chatId)) {
            const std::string texto = m.value("text", "");
            const Envio& e = *porTexto[texto];
            ++vistos[texto];
            ordenMostrado.push_back(e.orden);
            EXPECT_NE(estado(m), "pending") << historia(e);
            EXPECT_NE(estado(m), "failed") << "still failed after " << rondas << " retry rounds: " << historia(e);
            const auto delServer = idPorTexto.find(texto);
            if (delServer != idPorTexto.end()) {
                EXPECT_EQ(m.value("id", ""), delServer->second) << historia(e);
            }
        }
        for (int orden : porChat[chatId]) {
            const std::string& texto = envios[orden].texto;
            EXPECT_EQ(vistos[texto], 1) << "shown " << vistos[texto] << " times: " << historia(envios[orden])
                                        << copias(chatId, texto);
        }
        // A pending copy sits below every confirmed message and a late confirmation replaces
        // it in place, so the list may differ from the server's order; it is shown, not checked.
        if (ordenMostrado != ordenDelServidor) {
            std::cout << "[ chat " << chatId.toStdString() << " ] shown in another order:";
            for (int orden : ordenMostrado) std::cout << ' ' << orden;
            std::cout << '\n';
        }
    }

    // The cache holds each text once, under the server's id; no temporary copy is left.
    void comprobarCache() {
        for (const QString& chatId : chatIds) {
            SCOPED_TRACE("cache of chat " + chatId.toStdString());
            std::map<std::string, int> guardados;
            for (const Json& m : runTask(almacen->loadMessages(chatId, 1000))) {
                const std::string texto = m.value("text", "");
                if (!textos.count(texto)) continue;
                ++guardados[texto];
                EXPECT_NE(m.value("status", ""), "pending") << historia(*porTexto[texto]);
                EXPECT_NE(m.value("id", ""), porTexto[texto]->tempId.toStdString())
                    << "temporary copy left in the cache: " << historia(*porTexto[texto]);
            }
            for (int orden : porChat[chatId]) {
                EXPECT_EQ(guardados[envios[orden].texto], 1)
                    << "stored " << guardados[envios[orden].texto] << " times: " << historia(envios[orden]);
            }
        }
    }

    QTemporaryDir dir;
    QElapsedTimer reloj;
    std::unique_ptr<DevServer> server;
    DevServer::Session session;
    MemoryTokenStorage storage;
    SessionStore sesiones{storage};
    ApiClient client{sesiones};
    WorkspaceRepository repo{client};
    std::shared_ptr<SqliteLocalStore> almacen;
    ChannelFactory canales;
    Rastro rastro;
    int conexiones = 0;
    std::vector<QString> chatIds;
    std::set<std::string> textos;
    std::unique_ptr<WorkspaceController> c;

    // The burst: the schedule, the sends in order, and what the faults and retries did.
    std::map<int, Falla> plan;
    std::vector<Envio> envios;
    std::map<QString, std::vector<int>> porChat;  // send order per chat
    std::map<std::string, const Envio*> porTexto;
    int fallasConSocket = 0;
    int fallidosAntes = 0;
    int rondas = 0;
};

TEST_F(RafagaConFallas, EveryTextEndsConfirmedOnceAndRetriesOnlyMoveTextsLater) {
    const uint32_t s = semilla();
    SCOPED_TRACE("TOLVAN_SEND_FAULT_SEED=" + std::to_string(s));
    std::mt19937 azar(s);
    planear(azar);
    crearYConectar();
    ASSERT_FALSE(HasFatalFailure());
    enviarRafaga(azar, s);
    ASSERT_FALSE(HasFatalFailure());
    asentarYReintentar();
    ASSERT_FALSE(HasFatalFailure());

    std::string cuales;
    const std::string linea = resumen(s, cuales);
    int fueraDeOrden = 0;
    for (const QString& chatId : chatIds) comprobarChat(chatId, fueraDeOrden);
    std::cout << "[ " << linea << ", stored before an earlier text " << fueraDeOrden << " ]\n"
              << "[ written more than once (send:connections):" << cuales << " ]\n";

    c->dispose();
    comprobarCache();
}

}  // namespace
}  // namespace tolvan::test
