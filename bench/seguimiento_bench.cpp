// A task's work log, offscreen.
//
// BM_JuntarHistorial: 1,000 entries merged from the four sources of the follow-up (50 edited
// here, 50 registered here, 600 in the task map, 300 in older pages; a fifth of each source
// repeats an id of another, a few ids are deleted). Goal: at most 2 ms.
// BM_AbrirHistorial: a history of 300 entries (200 of them work, 100 of those with an image)
// built, laid out at its width and painted once inside its scrolling page. Goal: at most 50 ms.
// The images load on their own afterwards; the thumbnails are only asked for here.
// BM_DesplazarHistorial: the same page scrolled 60 px a frame to its end; each frame is the
// change and the repaint it causes. Counter: cuadro_mas_lento_ms. Goal: at most 16 ms.
// Both run under the light theme, as the program does: its style sheet is what every new widget
// is polished against.

#include "core/ui/theme/app_theme.h"
#include "features/workspace/domain/models/entrada_de_historial.h"
#include "features/workspace/presentation/widgets/seguimiento/historial_de_trabajo.h"
#include "support/cuadros_de_banco.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <memory>

namespace {

using tolvan::AdjuntoDeEntrada;
using tolvan::EntradaDeHistorial;
using tolvan::banco::Cuadros;
using tolvan::banco::ms;

EntradaDeHistorial entrada(int i, bool trabajo, int64_t creada) {
    EntradaDeHistorial e;
    e.id = QStringLiteral("e-%1").arg(i);
    e.kind = trabajo ? QStringLiteral("trabajo") : QStringLiteral("evento");
    e.userId = QStringLiteral("u-%1").arg(i % 5);
    e.userName = QStringLiteral("Persona %1").arg(i % 5);
    if (trabajo)
        e.text = QStringLiteral("Probé la entrada %1 en staging y dejé anotado lo que falta revisar mañana.").arg(i);
    else
        e.details = QStringLiteral("movió la tarea a la columna %1").arg(i % 4);
    e.createdAt = creada;
    return e;
}

std::vector<EntradaDeHistorial> fuente(int desde, int cuantas, int repetidasDesde) {
    std::vector<EntradaDeHistorial> v;
    for (int i = 0; i < cuantas; ++i) {
        // A fifth repeats an id of another source, with a later edit half of the time.
        const int id = i % 5 == 0 ? repetidasDesde + i : desde + i;
        EntradaDeHistorial e = entrada(id, i % 3 != 0, 1'000'000 - id * 7);
        if (i % 10 == 0) e.editedAt = 2'000'000 + i;
        v.push_back(std::move(e));
    }
    return v;
}

void BM_JuntarHistorial(benchmark::State& state) {
    const std::vector<std::vector<EntradaDeHistorial>> fuentes = {fuente(0, 50, 100), fuente(50, 50, 200),
                                                                  fuente(100, 600, 400), fuente(700, 300, 120)};
    QSet<QString> borradas;
    for (int i = 0; i < 1000; i += 97) borradas.insert(QStringLiteral("e-%1").arg(i));
    std::size_t juntas = 0;
    for (auto _ : state) {
        auto lista = tolvan::juntarHistorial(fuentes, borradas);
        juntas = lista.size();
        benchmark::DoNotOptimize(lista);
    }
    state.counters["entradas"] = double(juntas);
}
BENCHMARK(BM_JuntarHistorial)->Unit(benchmark::kMicrosecond);

class AccionesQuietas : public tolvan::AccionesDelHistorial {
public:
    bool puedeEditar(const EntradaDeHistorial& e) const override { return e.userId == QStringLiteral("u-0"); }
    QCoro::Task<bool> alEditar(EntradaDeHistorial, QString) override { co_return true; }
    QCoro::Task<bool> alBorrar(EntradaDeHistorial) override { co_return true; }
};

std::vector<EntradaDeHistorial> trescientas() {
    std::vector<EntradaDeHistorial> v;
    int imagenes = 0;
    for (int i = 0; i < 300; ++i) {
        const bool trabajo = i % 3 != 2;
        EntradaDeHistorial e = entrada(i, trabajo, 1'000'000 - i * 60'000);
        if (trabajo && imagenes < 100) {
            AdjuntoDeEntrada a;
            a.id = QStringLiteral("img-%1").arg(i);
            a.name = QStringLiteral("captura-%1.png").arg(i);
            a.type = QStringLiteral("foto");
            a.mediaUrl = QStringLiteral("/uploads/captura-%1.png").arg(i);
            e.adjuntos.push_back(a);
            ++imagenes;
        }
        v.push_back(std::move(e));
    }
    return v;
}

// The history in its scrolling page, 760 × 900, as the ticket shows it.
struct Pagina {
    AccionesQuietas acciones;
    QScrollArea ventana;
    tolvan::HistorialDeTrabajo* historial = nullptr;
    Pagina() {
        ventana.setWidgetResizable(true);
        ventana.resize(760, 900);
        auto* contenido = new QWidget;
        auto* col = new QVBoxLayout(contenido);
        historial = new tolvan::HistorialDeTrabajo(acciones, contenido);
        col->addWidget(historial);
        col->addStretch(1);
        ventana.setWidget(contenido);
        ventana.show();
    }
    static void cuadro() {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
};

void BM_AbrirHistorial(benchmark::State& state) {
    const std::vector<EntradaDeHistorial> entradas = trescientas();
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Pagina p;
        p.historial->mostrar(entradas, true, false, std::nullopt);
        p.ventana.widget()->adjustSize();
        p.ventana.repaint();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.counters["alto_px"] = p.historial->height();
    }
}
BENCHMARK(BM_AbrirHistorial)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

void BM_DesplazarHistorial(benchmark::State& state) {
    Pagina p;
    p.historial->mostrar(trescientas(), true, false, std::nullopt);
    Pagina::cuadro();
    QScrollBar* barra = p.ventana.verticalScrollBar();
    Cuadros cuadros;
    for (auto _ : state) {
        barra->setValue(0);
        Pagina::cuadro();
        while (barra->value() < barra->maximum()) {
            QElapsedTimer t;
            t.start();
            barra->setValue(barra->value() + 60);
            p.ventana.viewport()->repaint();
            Pagina::cuadro();
            cuadros.ms.push_back(ms(t));
        }
    }
    cuadros.poner(state);
    state.counters["alto_px"] = p.historial->height();
}
BENCHMARK(BM_DesplazarHistorial)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tolvan::AppTheme::light().aplicar(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
