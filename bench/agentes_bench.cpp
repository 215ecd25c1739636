// The chat chooser of an assistant's grant with 5,000 chats (made up here, served at once),
// shown as a page of 1000 × 820 in a window of the offscreen platform:
//
// BM_TeclaEnLaBusqueda: one keystroke in the search field that changes which chats show (a
// digit typed over another, accented words and their plain forms): the list filtered and what
// changed repainted,
// as the window system asks for it (the event loop run until the repaint is done). Goal: at
// most 5 ms.
// BM_TeclaYPaginaEntera: the same keystroke, then the whole page painted into a picture (an
// upper bound: more than a keystroke repaints).
// BM_FiltroRapido: a quick filter chip tapped on and off, filtered and repainted.
//
// Run: build/bench/agentes_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/agentes/elegir_chats_page.h"

#include <QApplication>
#include <QListView>
#include <QEventLoop>
#include <QLineEdit>
#include <QPixmap>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace tolvan;

constexpr int kChats = 5000;

// The chats a server would offer: groups of several teams, direct chats, some pinned.
class RepositorioDeBanco : public AgentesRepository {
public:
    QCoro::Task<std::vector<ChatElegible>> chatsDelAgente(QString) override {
        std::vector<ChatElegible> r;
        r.reserve(kChats);
        const char* temas[] = {"Diseño", "Ventas", "Producción", "Años anteriores", "Logística", "Compras"};
        for (int i = 0; i < kChats; ++i) {
            ChatElegible c;
            c.id = QStringLiteral("c%1").arg(i);
            c.nombre = i % 9 == 0 ? QStringLiteral("Persona %1").arg(i)
                                  : QStringLiteral("Grupo %1 de %2").arg(i).arg(QString::fromUtf8(temas[i % 6]));
            c.tipo = i % 9 == 0 ? QStringLiteral("directo") : QStringLiteral("grupo");
            c.fijado = i % 50 == 0;
            c.ultimoMensajeAt = 1'800'000'000'000 - int64_t(i) * 3'600'000;
            if (i % 7 == 0) c.equipoNombre = QStringLiteral("Equipo %1").arg(i % 5);
            c.permitido = i % 31 != 0;
            c.elegido = i % 13 == 0;
            r.push_back(c);
        }
        co_return r;
    }
    QCoro::Task<std::vector<AccesoDelegado>> listar() override { co_return {}; }
    QCoro::Task<CodigoDeAgente> crear(QString, bool) override { co_return {}; }
    QCoro::Task<LinkDeAgente> crearConLink(QString, bool) override { co_return {}; }
    QCoro::Task<LinkDeAgente> rotarLink(QString) override { co_return {}; }
    QCoro::Task<AccesoDelegado> revocar(QString) override { co_return {}; }
    QCoro::Task<AccesoDelegado> cambiarPermiso(QString, bool) override { co_return {}; }
    QCoro::Task<AccesoDelegado> cambiarChats(QString, std::optional<bool>, std::optional<bool>) override {
        co_return {};
    }
    QCoro::Task<void> guardarChatsDelAgente(QString, QStringList) override { co_return; }
    QCoro::Task<QString> canjear(QString) override { co_return {}; }
    QCoro::Task<SolicitudDeConexion> verSolicitud(QString) override { co_return {}; }
    QCoro::Task<AccesoDelegado> aprobarConexion(QString, bool) override { co_return {}; }
    QCoro::Task<void> rechazarConexion(QString) override { co_return; }
    QCoro::Task<bool> conexionPorUrlDisponible() override { co_return false; }
};

// Counts the paints a widget gets.
class Pinturas : public QObject {
public:
    explicit Pinturas(QWidget* w) { w->installEventFilter(this); }
    int veces = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++veces;
        return false;
    }
};

struct Banco {
    Banco() {
        AccesoDelegado a;
        a.id = QStringLiteral("ag-1");
        a.etiqueta = QStringLiteral("Claude");
        ventana.resize(1000, 820);
        pagina = new ElegirChatsPage(a, std::make_shared<RepositorioDeBanco>(), reloj, &ventana);
        pagina->resize(ventana.size());
        ventana.show();
        QCoreApplication::processEvents();
    }
    // Runs the loop until the window has repainted what the change touched.
    static void repintar() {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    void pintarTodo() {
        QPixmap imagen(pagina->size());
        pagina->render(&imagen);
    }

    ManualClock reloj{1'800'000'000'000};
    QWidget ventana;
    ElegirChatsPage* pagina;
};

// Texts a keystroke apart whose chats differ from one to the next, so that every keystroke
// changes the list: "grupo 1" … "grupo 9" (one digit typed over another), and words with and
// without their accents.
QStringList teclas() {
    QStringList r;
    for (int d = 1; d <= 9; ++d) r << QStringLiteral("grupo %1").arg(d);
    r << QStringLiteral("diseño") << QStringLiteral("disen") << QStringLiteral("anos") << QStringLiteral("años d")
      << QStringLiteral("persona") << QStringLiteral("persona 9");
    return r;
}

void tecleo(benchmark::State& state, bool paginaEntera) {
    Banco banco;
    if (!banco.pagina->cargada() || banco.pagina->modelo()->todos().size() != kChats) {
        state.SkipWithError("the chats did not load");
        return;
    }
    const QStringList texto = teclas();
    Pinturas pinturas(banco.pagina->lista()->viewport());
    int i = 0;
    size_t visibles = 0;
    for (auto _ : state) {
        banco.pagina->busqueda()->setText(texto[i++ % texto.size()]);
        Banco::repintar();
        if (paginaEntera) banco.pintarTodo();
        visibles = banco.pagina->modelo()->visibles();
    }
    state.counters["chats"] = kChats;
    state.counters["visibles_last"] = static_cast<double>(visibles);
    // The list's repaints per keystroke as the window system delivered them (1: each one shown).
    state.counters["list_paints_per_key"] =
        static_cast<double>(pinturas.veces) / static_cast<double>(state.iterations());
    state.counters["meta_ms"] = 5;
}

void BM_TeclaEnLaBusqueda(benchmark::State& state) { tecleo(state, false); }
BENCHMARK(BM_TeclaEnLaBusqueda)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_TeclaYPaginaEntera(benchmark::State& state) { tecleo(state, true); }
BENCHMARK(BM_TeclaYPaginaEntera)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_FiltroRapido(benchmark::State& state) {
    Banco banco;
    int i = 0;
    for (auto _ : state) {
        banco.pagina->setFiltro(i++ % 2 == 0 ? std::optional<FiltroDeChats>(FiltroDeChats::recientes) : std::nullopt);
        Banco::repintar();
    }
    state.counters["meta_ms"] = 5;
}
BENCHMARK(BM_FiltroRapido)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AppTheme::light().aplicar(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
