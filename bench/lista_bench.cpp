// [lista] The chat list of 500 chats (a controller in server mode over a fake server, its
// socket on a fake channel), shown as the sidebar shows it (PanelDeListaDeChats, 380 × 800,
// offscreen):
//
// BM_ListaConstruidaYPintada: from building the panel (rows model, virtual list) to the end
// of its first paint into a picture. Goal: at most 20 ms.
// BM_FiltrarPorBusqueda: a search text typed (alternating two texts), the rows updated and
// the list painted. Goal: at most 5 ms.
// BM_RafagaDeEventos: 1,000 live frames handled in one go and the list brought on screen:
// typing frames over the 10 chats in view (and, in the second form, new messages to one
// chat, which moves it to the top; in the third form, presence changes of the people of the
// 10 chats in view); the fourth form is one typing frame to one of them. Counters:
// rows_repainted (rows whose rectangle the paints touched), rows_changed (the rows the burst
// changed: typing rows, and the rows of a moved chat between its old and new place; the rows
// of the people whose presence changed), paints. Goal: rows_repainted ≤ rows_changed (1 for
// the single typing frame).
// BM_PintadaSinControlador: the virtual list (its rows model and view, 380 × 800) painted into
// a picture after the controller is destroyed: the rows are painted from the model's
// snapshots alone. Counter rows_painted. Goal: at most 20 ms.
//
// Run: build/bench/lista_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "fakes.h"
#include "support/chats_de_banco.h"
#include "support/por_dentro.h"
#include "support/run_task.h"

#include "core/clock.h"
#include "core/net/websocket_client.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>

namespace {

using tolvan::Json;
using tolvan::JsonList;
using tolvan::banco::kStart;

constexpr int kChats = 500;

struct Banco {
    Banco() {
        JsonList chats = tolvan::banco::chats(kChats, 0, false);
        for (size_t i = 0; i < chats.size(); ++i) {
            chats[i]["name"] = "Chat " + std::to_string(i);
            chats[i]["lastMessage"] = "Último mensaje del chat " + std::to_string(i);
            chats[i]["unreadCount"] = static_cast<int>(i % 7 == 0 ? 1200 : i % 5);
            // Direct chats, each with its person, whose presence rings the avatar.
            chats[i]["isGroup"] = false;
            chats[i]["peerUserId"] = "p" + std::to_string(i);
        }
        servidor->chats = chats;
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

std::unique_ptr<tolvan::PanelDeListaDeChats> panelSobre(tolvan::WorkspaceController& c) {
    auto panel = std::make_unique<tolvan::PanelDeListaDeChats>(c, false);
    panel->resize(380, 800);
    return panel;
}

void pintar(QWidget& w) {
    QPixmap imagen(w.size());
    w.render(&imagen);
}

void BM_ListaConstruidaYPintada(benchmark::State& state) {
    Banco banco;
    for (auto _ : state) {
        auto panel = panelSobre(*banco.controller);
        pintar(*panel);
        if (panel->modelo()->rowCount() != kChats) state.SkipWithError("rows missing");
        state.PauseTiming();
        panel.reset();
        state.ResumeTiming();
    }
    state.counters["meta_ms"] = 20;
}
BENCHMARK(BM_ListaConstruidaYPintada)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_FiltrarPorBusqueda(benchmark::State& state) {
    Banco banco;
    auto panel = panelSobre(*banco.controller);
    pintar(*panel);
    int i = 0;
    int filas = 0;
    for (auto _ : state) {
        banco.controller->setChatSearchQuery(i++ % 2 == 0 ? QStringLiteral("chat 4") : QStringLiteral("chat 12"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        pintar(*panel);
        filas = panel->modelo()->rowCount();
    }
    state.counters["rows_after"] = filas;
    state.counters["meta_ms"] = 5;
}
BENCHMARK(BM_FiltrarPorBusqueda)->Unit(benchmark::kMillisecond)->Iterations(200);

// Notes every region the list's viewport paints.
class Pinturas : public QObject {
public:
    explicit Pinturas(QWidget* w) { w->installEventFilter(this); }
    QRegion pintado;
    int veces = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) {
            pintado += static_cast<QPaintEvent*>(e)->region();
            ++veces;
        }
        return false;
    }
};

void BM_RafagaDeEventos(benchmark::State& state) {
    const bool conMensajes = state.range(0) == 1;
    const bool presencia = state.range(0) == 2;
    const bool unaSola = state.range(0) == 3;
    Banco banco;
    auto panel = panelSobre(*banco.controller);
    panel->show();
    QCoreApplication::processEvents();
    tolvan::ListaDeChatsView* lista = panel->lista();
    tolvan::ModeloDeListaDeChats* modelo = panel->modelo();
    double repintadas = 0, cambiadas = 0, pinturas = 0;
    int vuelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QCoreApplication::processEvents();
        Pinturas registro(lista->viewport());
        const QStringList antes = modelo->ids();
        const QString movido = QStringLiteral("c%1").arg(5 + vuelta % 3);
        ++vuelta;
        const int desde = unaSola ? vuelta % 10 : 0;
        const int hasta = unaSola ? desde + 1 : 1000;
        state.ResumeTiming();
        for (int i = desde; i < hasta; ++i) {
            Json frame;
            if (presencia) {
                // The people of the 10 chats in view come and go.
                frame = {{"type", "presence"},
                         {"payload", {{"userId", "p" + std::to_string(i % 10)}, {"online", (i / 10) % 2 == 0}}}};
            } else if (conMensajes && i % 10 == 0) {
                frame = {{"type", "message.new"},
                         {"chatId", movido.toStdString()},
                         {"payload", tolvan::banco::mensaje("r" + std::to_string(vuelta) + "-" + std::to_string(i),
                                                            kStart + 10'000 + vuelta * 1000 + i)}};
            } else {
                frame = {{"type", "typing"}, {"chatId", "c" + std::to_string(i % 10)}, {"payload", {{"name", "Ana"}}}};
            }
            banco.canal->recibir(QString::fromStdString(tolvan::encodeJson(frame)));
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        state.PauseTiming();
        // The rows the burst changed: the typing rows, and with a moved chat every row between
        // its old place and the top.
        std::set<int> cambiadasAhora;
        for (int k = 0; k < 10; ++k)
            if (!unaSola || k == vuelta % 10) cambiadasAhora.insert(modelo->filaDe(QStringLiteral("c%1").arg(k)));
        if (conMensajes)
            for (int f = 0; f <= antes.indexOf(movido); ++f) cambiadasAhora.insert(f);
        int tocadas = 0;
        for (int f = 0; f < modelo->rowCount(); ++f)
            if (registro.pintado.intersects(lista->visualRect(modelo->index(f)))) ++tocadas;
        repintadas = tocadas;
        cambiadas = static_cast<double>(cambiadasAhora.size());
        pinturas = registro.veces;
        banco.clock.advance(6000);  // the typing ends before the next burst
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["rows_repainted"] = repintadas;
    state.counters["rows_changed"] = cambiadas;
    state.counters["paints"] = pinturas;
}
BENCHMARK(BM_RafagaDeEventos)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PintadaSinControlador(benchmark::State& state) {
    Banco banco;
    tolvan::ModeloDeListaDeChats modelo(*banco.controller);
    tolvan::ListaDeChatsView lista(modelo);
    lista.resize(380, 800);
    QCoreApplication::processEvents();
    // From here on nothing can read the controller: painting reads the snapshots only.
    banco.controller.reset();
    QCoreApplication::processEvents();
    if (modelo.rowCount() != kChats) state.SkipWithError("rows missing");
    int pintadas = 0;
    for (auto _ : state) {
        pintar(lista);
        pintadas = 0;
        for (int f = 0; f < modelo.rowCount(); ++f)
            if (lista.viewport()->rect().intersects(lista.visualRect(modelo.index(f)))) ++pintadas;
    }
    state.counters["rows_painted"] = pintadas;
    state.counters["meta_ms"] = 20;
}
BENCHMARK(BM_PintadaSinControlador)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
