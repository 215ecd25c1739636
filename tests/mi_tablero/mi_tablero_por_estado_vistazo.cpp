// Shows one state of My board kept by state in one theme, to look at it by eye:
//   mi_tablero_por_estado_vistazo <state> light|dark|high_contrast
// "escritorio" the board of states on a wide window (a card with the group-column note, and
// one busy while its change is under way), "escritorio_angosto" on a window of 720 px,
// "movil" the navigator on a phone on the active state (a card with the group-column note
// among them), "movil_columna" on one column's page, "movil_vacia" on an empty column,
// "mover_a" the "Mover a…" sheet of an active task.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and take
// a screenshot (scripts/screens does both).

#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_escritorio.h"
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_movil.h"
#include "features/workspace/presentation/widgets/mi_tablero/mover_a_en_mi_tablero.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"
#include "muestras_de_mi_tablero.h"
#include "secciones_fakes.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <optional>

using namespace tolvan;
using namespace tolvan::test;

namespace {

Json columnaDelGrupo(const char* nombre, const char* estado) {
    return Json{{"columna",
                 {{"id", "g-col"}, {"nombre", nombre}, {"estado", estado}, {"tablero", {{"nombre", "Tienda web"}}}}}};
}

std::vector<MobileTask> tareas() {
    const Json lista = Json::array(
        {{{"id", "s1"}, {"title", "a"}, {"isDone", true}}, {{"id", "s2"}, {"title", "b"}, {"isDone", false}}});
    return {
        tareaDeMuestra("p1", "Lista de precios 2025 para el catálogo", TaskWorkflow::pending, "Ventas"),
        tareaDeMuestra("p2", "Llamar al proveedor de envases", TaskWorkflow::pending, "Compras",
                       {{"status", "critical"}}),
        tareaDeMuestra("a1", "Corregir el cálculo de impuestos en el carrito", TaskWorkflow::active, "Tienda web",
                       {{"checklist", lista}, {"columna", columnaDelGrupo("En pruebas", "active")["columna"]}}),
        tareaDeMuestra("a2", "Diseñar la nueva etiqueta", TaskWorkflow::active, "Diseño", {{"checklist", lista}}),
        tareaDeMuestra("a3", "Revisar la traducción del sitio", TaskWorkflow::active, "Tienda web",
                       {{"notes", "Faltan las páginas de ayuda."}}),
        tareaDeMuestra("c1", "Enviar las facturas de marzo", TaskWorkflow::completed, "Administración",
                       {{"progress", 1}}),
    };
}

MiTablero tableroPorEstado() {
    const auto columna = [](const char* id, const char* nombre, TaskWorkflow estado) {
        ColumnaDeEstado c;
        c.id = QString::fromUtf8(id);
        c.nombre = QString::fromUtf8(nombre);
        c.estado = estado;
        return c;
    };
    TableroPorEstado::PorEstado porEstado;
    porEstado[TaskWorkflow::pending] = {ColumnaDeEstado::baseDe(TaskWorkflow::pending),
                                        columna("x0", "Esperando respuesta", TaskWorkflow::pending)};
    porEstado[TaskWorkflow::active] = {ColumnaDeEstado::baseDe(TaskWorkflow::active),
                                       columna("x1", "En revisión", TaskWorkflow::active),
                                       columna("x2", "Para probar", TaskWorkflow::active)};
    MiTablero t;
    t.estados = TableroPorEstado(porEstado);
    t.colocacion = {{"a1", "x1"}, {"a3", "x1"}, {"p2", "x0"}};
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("movil");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);

    ManualClock reloj;
    SeccionesFalsas secciones;
    MiTableroFalso miTablero;
    EnlaceFalso enlace;
    secciones.misTareas = tareas();
    secciones.gente = {persona("yo", true)};
    miTablero.tablero = tableroPorEstado();
    MobileWorkspaceController controller(&secciones, enlace, &miTablero, reloj);
    auto carga = controller.refresh();

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    auto* capas = new QVBoxLayout(&window);
    capas->setContentsMargins(0, 0, 0, 0);
    _MiTableroPorEstadoMovil* movil = nullptr;
    // On the wide board a change of a2 stays under way: its card shows busy.
    std::optional<QCoro::Task<bool>> cambio;
    if (estado.startsWith(QLatin1String("escritorio"))) {
        secciones.guion.siguiente(QStringLiteral("setSubtaskDone"), true);
        if (const auto t = controller.currentTask(QStringLiteral("a2")))
            cambio.emplace(controller.setSubtaskDone(*t, QStringLiteral("s2"), true));
        capas->addWidget(new _MiTableroPorEstadoEscritorio(controller, {24, false, &reloj}, &window));
        window.resize(estado == QLatin1String("escritorio") ? 1366 : 720, 820);
    } else {
        movil = new _MiTableroPorEstadoMovil(controller, &window, &reloj);
        capas->addWidget(movil);
        window.resize(420, 820);
    }
    window.move(0, 0);
    window.show();
    QTimer::singleShot(300, &window, [&] {
        if (movil && estado == QLatin1String("movil_columna"))
            movil->navegador()->irA({TaskWorkflow::active, QStringLiteral("x1")});
        if (movil && estado == QLatin1String("movil_vacia"))
            movil->navegador()->irA({TaskWorkflow::active, QStringLiteral("x2")});
        // The pages turn on the board's clock, which this program moves by hand.
        reloj.advance(NavegadorPorEstado<QString>::kMsDeAnimacion + 50);
        if (movil && estado == QLatin1String("mover_a"))
            if (const auto t = controller.currentTask(QStringLiteral("a1")))
                auto hoja = _moverAEnMiTablero(&window, &controller, *t);
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
