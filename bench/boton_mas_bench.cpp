// The floating "+" menu of My board opening and closing over a busy 1280 × 720 window (240
// labels and buttons under it), offscreen in software rendering, with the animations on:
//
// BM_AbrirYCerrarElMenu: the press (picture of the window, blur, the layer), the 300 ms
// opening and the 180 ms closing, each frame the animation's step and the repaint it causes.
// Counters: cuadro_mas_lento_ms (goal ≤ 16), cuadro_mediana_ms, cuadros, ms_al_tocar (the
// press itself: the picture and its blur, done once), desenfocado (1 when the blur was kept),
// repintados_bajo_el_velo (paints of the widgets under the veil while the menu moved; goal 0).
//
// Run: build/bench/boton_mas_bench (QT_QPA_PLATFORM=offscreen is set when absent).

#include "core/ui/animaciones.h"
#include "features/workspace/presentation/widgets/secciones/boton_mas_con_opciones.h"
#include "features/workspace/presentation/widgets/secciones/menu_del_boton_mas.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using namespace tolvan;

class Fuente final : public FuenteDelBotonMas {
public:
    std::optional<MenuDelBotonMas> alTocar() override {
        return MenuDelBotonMas{{{QStringLiteral("uno"), "person_outline", QStringLiteral("Tarea personal"),
                                 QStringLiteral("Solo para vos, en Mi tablero"), 0},
                                {QStringLiteral("dos"), "people_outline", QStringLiteral("Tarea para un grupo"),
                                 QStringLiteral("Elegís el grupo y quién se encarga"), 1}},
                               QStringLiteral("Nace en Activa")};
    }
};

// Counts the paints of every widget outside the menu's layer.
class ContadorDePintados final : public QObject {
public:
    int pintados = 0;
    bool contando = false;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override {
        if (contando && evento->type() == QEvent::Paint) {
            auto* w = qobject_cast<QWidget*>(objeto);
            bool enElMenu = false;
            for (QWidget* p = w; p; p = p->parentWidget())
                if (qobject_cast<_RutaDelMenu*>(p)) enElMenu = true;
            if (!enElMenu) ++pintados;
        }
        return false;
    }
};

// Runs the loop until `listo`, timing each pass that had work; returns the passes' times.
template <typename F>
void correrHasta(F listo, std::vector<double>& cuadros) {
    QElapsedTimer limite;
    limite.start();
    while (!listo() && limite.elapsed() < 3000) {
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (ms > 0.05) cuadros.push_back(ms);
        QTest::qSleep(1);
    }
}

void BM_AbrirYCerrarElMenu(benchmark::State& state) {
    setAnimacionesActivas(true);
    QWidget ventana;
    ventana.resize(1280, 720);
    auto* rejilla = new QGridLayout(&ventana);
    for (int i = 0; i < 240; ++i) {
        QWidget* w = i % 3 ? static_cast<QWidget*>(new QLabel(QStringLiteral("Fila %1 de la lista").arg(i)))
                           : new QPushButton(QStringLiteral("Botón %1").arg(i));
        rejilla->addWidget(w, i / 12, i % 12);
    }
    Fuente fuente;
    auto* boton = new BotonMasConOpciones(fuente, {"mas", "mas-cerrar", "mas-menu"}, QStringLiteral("Nueva tarea"),
                                          Clock::system(), &ventana);
    boton->move(1280 - 16 - _BotonCircular::kLado, 720 - 16 - _BotonCircular::kLado);
    ContadorDePintados contador;
    for (QWidget* w : ventana.findChildren<QWidget*>()) w->installEventFilter(&contador);
    ventana.installEventFilter(&contador);
    ventana.show();
    if (!QTest::qWaitForWindowExposed(&ventana)) {
        state.SkipWithError("la ventana no se mostró");
        return;
    }
    QTest::qWait(400);

    std::vector<double> cuadros;
    double alTocar = 0;
    bool desenfocado = false;
    for (auto _ : state) {
        contador.pintados = 0;
        QElapsedTimer t;
        t.start();
        boton->_tocar();
        alTocar = std::max(alTocar, double(t.nsecsElapsed()) / 1e6);
        if (auto* velo = ventana.findChild<_Velo*>()) desenfocado = velo->desenfocado();
        // The layer's first paint covers the window once; the frames after it are measured.
        QCoreApplication::processEvents();
        contador.contando = true;
        correrHasta([&] { return boton->animacionDelMenu().estado() == AnimacionDeAvance::Estado::completa; }, cuadros);
        boton->_cerrar();
        correrHasta([&] { return boton->rutaDelMenu() == nullptr; }, cuadros);
        contador.contando = false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    std::sort(cuadros.begin(), cuadros.end());
    state.counters["cuadro_mas_lento_ms"] = cuadros.empty() ? 0 : cuadros.back();
    state.counters["cuadro_mediana_ms"] = cuadros.empty() ? 0 : cuadros[cuadros.size() / 2];
    state.counters["cuadros"] = double(cuadros.size());
    state.counters["ms_al_tocar"] = alTocar;
    state.counters["desenfocado"] = desenfocado ? 1 : 0;
    state.counters["repintados_bajo_el_velo"] = contador.pintados;
    setAnimacionesActivas(false);
}
BENCHMARK(BM_AbrirYCerrarElMenu)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
