// The main screen from a warm cache: 500 chats and 100,000 messages (200 a chat) in the
// SQLite store, a controller in server mode over an in-process fake server that answers
// the same 500 chats, and the screen shown offscreen at 1366 × 820.
//
// BM_ListaPintadaDesdeElCache: from building the controller and the screen to the first
// paint of the chat list holding all 500 rows. Goal: at most 400 ms.
// The resident memory with that workspace open is printed beside it (rss_mib). Goal: at
// most 150 MiB.
//
// Run: build/bench/pantalla_principal_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "fakes.h"
#include "support/run_task.h"

#include "core/clock.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "support/chats_de_banco.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace {

using tolvan::Json;
using tolvan::JsonList;

constexpr int kChats = 500;
constexpr int kPorChat = 200;

double memoriaResidenteMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linea : f.readAll().split('\n')) {
        if (linea.startsWith("VmRSS:")) return linea.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

// Notes the first paint of the list's viewport once it holds every row.
class EsperaDePintura : public QObject {
public:
    EsperaDePintura(QListView* lista) : lista_(lista) { lista->viewport()->installEventFilter(this); }
    bool pintada = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && lista_->model() && lista_->model()->rowCount() >= kChats) pintada = true;
        return false;
    }

private:
    QListView* lista_;
};

JsonList chatsDelServidor() {
    JsonList chats;
    for (int i = 0; i < kChats; ++i) {
        chats.push_back(Json{{"id", "c" + std::to_string(i)},
                             {"name", "Grupo " + std::to_string(i)},
                             {"isGroup", true},
                             {"unreadCount", i % 7},
                             {"lastMessage", "Mensaje de prueba"},
                             {"lastMessageAtMs", tolvan::banco::kStart + i}});
    }
    return chats;
}

void BM_ListaPintadaDesdeElCache(benchmark::State& state) {
    QTemporaryDir dir;
    auto store = std::make_shared<tolvan::SqliteLocalStore>(dir.path());
    tolvan::test::runTask(store->init());
    const JsonList chats = chatsDelServidor();
    tolvan::test::runTask(store->upsertChats(chats), 120'000);
    for (int i = 0; i < kChats; ++i) {
        JsonList lote;
        for (int j = 0; j < kPorChat; ++j)
            lote.push_back(tolvan::banco::mensaje("m" + std::to_string(i) + "-" + std::to_string(j),
                                                  tolvan::banco::kStart - 1'000'000 + j));
        tolvan::test::runTask(store->upsertMessages(QString::fromStdString("c" + std::to_string(i)), std::move(lote)),
                              120'000);
    }

    double rss = 0;
    for (auto _ : state) {
        QElapsedTimer reloj;
        reloj.start();
        auto servidor = tolvan::test::ServidorFalso::crear(tolvan::Clock::system());
        servidor->chats = chats;
        tolvan::WorkspaceController::Opciones o;
        o.localStore = store;
        o.servidor = servidor;
        o.deviceToken = QStringLiteral("tok");
        auto* controlador = new tolvan::WorkspaceController(std::move(o));
        tolvan::WorkspaceView::Opciones v;
        v.controller = controlador;
        v.ownsController = true;
        auto vista = std::make_unique<tolvan::WorkspaceView>(v);
        controlador->setParent(vista.get());
        auto* lista = vista->findChild<QListView*>(QStringLiteral("lista-de-chats"));
        EsperaDePintura espera(lista);
        vista->resize(1366, 820);
        vista->show();
        const bool llego = tolvan::test::waitUntil([&] { return espera.pintada; }, 20'000);
        const double ms = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        rss = memoriaResidenteMiB();
        vista.reset();
        QCoreApplication::processEvents();
        if (!llego) {
            state.SkipWithError("the chat list was never painted with every row");
            return;
        }
    }
    state.counters["rss_mib"] = rss;
    state.counters["meta_ms"] = 400;
    state.counters["meta_rss_mib"] = 150;
}
BENCHMARK(BM_ListaPintadaDesdeElCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
