// The view-models of the chat list and of one chat's feed under a stream of live frames.
//
// One "message.new" frame per iteration, spread over the chats, fed as socket text through
// a fake channel into a controller (fake server, no store) in three set-ups: no view-model
// (the controller alone), the chat list model, and the feed of the first chat. Shapes: 200
// chats without messages, and 20 chats that already hold 5,000 messages each, to show
// whether a frame's cost in a model grows with the size of the workspace. The models update
// once per event-loop turn: one frame per turn is the worst case, 100 a flood.
// A second benchmark rebuilds the feed of one chat of 500 / 5,000 messages after one of its
// messages changed (recargar(), every map compared) and with the changed id given
// (aplicarCambios()).
// A third one: one "message.updated" frame per iteration for a message of the open chat of
// 10,000 / 100,000 messages (the open chat's feed model following the chat store), or for a
// message of another chat; counters: the feed's message snapshots rebuilt and rows signalled
// changed per frame; the time is the frame handled and the model brought up to date.

#include "fakes.h"
#include "support/run_task.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/net/websocket_client.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "support/por_dentro.h"
#include "support/chats_de_banco.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

using tolvan::Json;
using tolvan::JsonList;

using tolvan::banco::kStart;
using tolvan::banco::mensaje;

JsonList chats(int cantidad, int held) { return tolvan::banco::chats(cantidad, held, false); }

// A controller in server mode over `iniciales`, its socket open on a fake channel.
struct Banco {
    explicit Banco(const JsonList& iniciales) {
        servidor->chats = iniciales;
        servidor->me = Json{{"id", "u-yo"}, {"displayName", "Yo"}};
        tolvan::WorkspaceController::Opciones o;
        o.clock = &clock;
        o.servidor = servidor;
        o.deviceToken = QStringLiteral("tok");
        o.fabricaDeSocket = [this](const QString& address) {
            return std::make_unique<tolvan::WebSocketClient>(address, clock, [this](const QString&) {
                canal = std::make_shared<tolvan::test::CanalFalso>();
                return canal;
            });
        };
        controller = std::make_unique<tolvan::WorkspaceController>(std::move(o));
        tolvan::test::runTask(controller->refreshChats());
        tolvan::test::dentro(controller)._initWebSocket();
        clock.advance(0);
    }

    tolvan::ManualClock clock{kStart + 500};
    std::shared_ptr<tolvan::test::ServidorFalso> servidor = tolvan::test::ServidorFalso::crear(clock);
    std::shared_ptr<tolvan::test::CanalFalso> canal;
    std::unique_ptr<tolvan::WorkspaceController> controller;
};

enum Modelo { ninguno, listaDeChats, feed };

void BM_FramesWithViewModel(benchmark::State& state) {
    const int cantidad = static_cast<int>(state.range(0));
    const auto modelo = static_cast<Modelo>(state.range(2));
    const int porTurno = static_cast<int>(state.range(3));
    Banco banco(chats(cantidad, static_cast<int>(state.range(1))));
    std::unique_ptr<tolvan::ModeloDeListaDeChats> lista;
    std::unique_ptr<tolvan::ModeloDelFeed> delFeed;
    if (modelo == listaDeChats) lista = std::make_unique<tolvan::ModeloDeListaDeChats>(*banco.controller);
    if (modelo == feed) delFeed = std::make_unique<tolvan::ModeloDelFeed>(*banco.controller, QStringLiteral("c0"));
    int64_t senales = 0;
    if (lista) QObject::connect(lista.get(), &tolvan::ModeloDeFilasConId::filasCambiadas, [&senales] { ++senales; });
    if (delFeed)
        QObject::connect(delFeed.get(), &tolvan::ModeloDeFilasConId::filasCambiadas, [&senales] { ++senales; });
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const Json frame{{"type", "message.new"},
                         {"chatId", "c" + std::to_string(i % cantidad)},
                         {"payload", mensaje("m" + std::to_string(i), kStart + 1000 + i)}};
        const QString texto = QString::fromStdString(tolvan::encodeJson(frame));
        ++i;
        state.ResumeTiming();
        banco.canal->recibir(texto);
        // The end of a loop turn after `porTurno` frames: the models' pending update runs.
        if (i % porTurno == 0) QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    state.counters["model_signals"] = static_cast<double>(senales);
    if (lista && lista->rowCount() != cantidad) state.SkipWithError("the chat list lost rows");
}

void BM_FeedAfterOneEdit(benchmark::State& state) {
    const int tamano = static_cast<int>(state.range(0));
    const bool conIds = state.range(1) != 0;
    Banco banco(chats(1, tamano));
    tolvan::ModeloDelFeed delFeed(*banco.controller, QStringLiteral("c0"));
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tolvan::CronologiaDelChat* mensajes =
            tolvan::test::dentro(*banco.controller)._mensajesParaCambiar(QStringLiteral("c0"));
        const size_t posicion = static_cast<size_t>(i % tamano);
        mensajes->cambiarEn(posicion, [&](Json& m) { m["text"] = "editado " + std::to_string(i++); });
        const QString id = QString::fromStdString(mensajes->en(posicion)["id"].get<std::string>());
        state.ResumeTiming();
        if (conIds)
            delFeed.aplicarCambios({{}, {id}, {}});
        else
            delFeed.recargar();
    }
    if (delFeed.rowCount() != tamano) state.SkipWithError("the feed lost rows");
}

void BM_UnMensajeActualizado(benchmark::State& state) {
    const int tamano = static_cast<int>(state.range(0));
    const bool otroChat = state.range(1) != 0;
    JsonList iniciales = chats(2, 0);
    Json mensajes = Json::array();
    for (int j = 0; j < tamano; ++j) mensajes.push_back(mensaje("m" + std::to_string(j), kStart - 1'000'000 + j));
    iniciales[0]["messages"] = std::move(mensajes);
    iniciales[1]["messages"] = Json::array({mensaje("x0", kStart - 5)});
    Banco banco(iniciales);
    tolvan::ModeloDelFeed delFeed(*banco.controller, QStringLiteral("c0"));
    int64_t filas = 0;
    QObject::connect(&delFeed, &QAbstractItemModel::dataChanged,
                     [&filas](const QModelIndex& a, const QModelIndex& b) { filas += b.row() - a.row() + 1; });
    const int hechasAntes = delFeed.instantaneasHechas();
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A message near the newest, edited again with another text each time.
        const int j = tamano - 1 - i % 20;
        Json m = otroChat ? mensaje("x0", kStart - 5) : mensaje("m" + std::to_string(j), kStart - 1'000'000 + j);
        m["text"] = "editado " + std::to_string(i++);
        m["edited"] = true;
        const Json frame{{"type", "message.updated"}, {"chatId", otroChat ? "c1" : "c0"}, {"payload", m}};
        const QString texto = QString::fromStdString(tolvan::encodeJson(frame));
        state.ResumeTiming();
        banco.canal->recibir(texto);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["snapshots_rebuilt"] = (delFeed.instantaneasHechas() - hechasAntes) / frames;
    state.counters["rows_changed"] = static_cast<double>(filas) / frames;
    if (delFeed.rowCount() != tamano) state.SkipWithError("the feed lost rows");
}

}  // namespace

BENCHMARK(BM_UnMensajeActualizado)
    ->Unit(benchmark::kMicrosecond)
    ->ArgNames({"messages", "other_chat"})
    ->ArgsProduct({{10'000, 100'000}, {0, 1}});
BENCHMARK(BM_FramesWithViewModel)
    ->Unit(benchmark::kMicrosecond)
    ->ArgNames({"chats", "held", "model", "frames_per_turn"})
    ->ArgsProduct({{200}, {0}, {ninguno, listaDeChats, feed}, {1, 100}})
    ->ArgsProduct({{20}, {5000}, {ninguno, listaDeChats, feed}, {1, 100}});
BENCHMARK(BM_FeedAfterOneEdit)
    ->Unit(benchmark::kMicrosecond)
    ->ArgNames({"messages", "ids"})
    ->ArgsProduct({{500, 5000}, {0, 1}});
