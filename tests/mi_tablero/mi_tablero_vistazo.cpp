// Shows one state of My board (classic model) in one theme, to look at it by eye:
//   mi_tablero_vistazo <state> light|dark|high_contrast
// "lista" the list on a phone, "lista_ancha" on a wider window, "lista_vacia" with no tasks
// (and no personal board), "deslizable" the sliding board on a state, "deslizable_propia" on
// an own column, "nueva_columna" its new-column page, "deslizable_ancho" on a wider window,
// "ordenar" the column-ordering sheet, "menu" an own column's menu, "escritorio" the desktop
// board, "arrastrando" a card held over another column of it, "tarea" the task page of a
// personal task with subtasks and notes, overdue, "tarea_pregunta" that of an open question,
// with its answer field, "tarea_grupo" that of a group's task, "tirando" the list on a phone
// pulled down past the point where it refreshes, "pagina" the page of every pending task
// (what "Ver las 5 tareas" opens) on a phone and "pagina_ancha" on a wider window.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and take
// a screenshot (scripts/screens does both).

#include "core/ui/controles/tirar_para_actualizar.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/vistas/vista_paginada.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/mi_tablero/hoja_ordenar_columnas.h"
#include "features/workspace/presentation/widgets/mi_tablero/lista_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_de_escritorio.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_deslizable.h"
#include "features/workspace/presentation/widgets/mi_tablero/columna_resaltable.h"
#include "features/workspace/presentation/widgets/secciones/pagina_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "features/workspace/presentation/widgets/tareas_de_seccion/detalle_de_tarea.h"
#include "muestras_de_mi_tablero.h"
#include "secciones_fakes.h"
#include "support/arrastrar_con_el_raton.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

using namespace tolvan;
using namespace tolvan::test;

namespace {

std::vector<MobileTask> tareas() {
    const int64_t dia = 86'400'000;
    const Json lista = Json::array({{{"id", "s1"}, {"title", "a"}, {"isDone", true}},
                                    {{"id", "s2"}, {"title", "b"}, {"isDone", false}},
                                    {{"id", "s3"}, {"title", "c"}, {"isDone", false}}});
    return {
        tareaDeMuestra("p1", "Lista de precios 2025 para el catálogo", TaskWorkflow::pending, "Ventas",
                       {{"dueAt", QDateTime::currentMSecsSinceEpoch() + 3 * dia}, {"assignees", {"Lucía Fernández"}}}),
        tareaDeMuestra("p2", "Llamar al proveedor de envases", TaskWorkflow::pending, "Compras",
                       {{"status", "critical"}}),
        tareaDeMuestra("p3", "Revisar el contrato de alquiler", TaskWorkflow::pending, "Personal",
                       {{"personal", true},
                        {"checklist", lista},
                        {"progress", 0.33},
                        {"dueAt", QDateTime::currentMSecsSinceEpoch() - dia},
                        {"notes", "Ver la cláusula de renovación y el aumento anual."}}),
        tareaDeMuestra("p4", "Preparar la presentación del trimestre", TaskWorkflow::pending, "Dirección"),
        tareaDeMuestra("a1", "Corregir el cálculo de impuestos en el carrito", TaskWorkflow::active, "Tienda web",
                       {{"checklist", lista}, {"notes", "El redondeo falla con descuentos del 15 %."}}),
        tareaDeMuestra("a2", "Diseñar la nueva etiqueta", TaskWorkflow::active, "Diseño",
                       {{"columna", {{"id", "k2"}, {"nombre", "En revisión"}, {"estado", "active"}}}}),
        tareaDeMuestra("c1", "Enviar las facturas de marzo", TaskWorkflow::completed, "Administración",
                       {{"progress", 1}}),
        tareaDeMuestra("h1", "Pedir presupuesto de la imprenta", TaskWorkflow::active, "Compras"),
        tareaDeMuestra("q1", "¿Cambiamos de proveedor de envases este mes?", TaskWorkflow::pending, "Compras",
                       {{"kind", "question"}, {"closed", false}}),
    };
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("lista");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);

    ManualClock reloj;
    SeccionesFalsas secciones;
    MiTableroFalso miTablero;
    EnlaceFalso enlace;
    const bool vacia = estado == QLatin1String("lista_vacia");
    if (!vacia) {
        secciones.misTareas = tareas();
        MiTablero t;
        t.columnas = {{"c1", "Esta semana", "#45ACF7"}, {"c2", "Esperando respuesta", "#F79045"}};
        t.ubicaciones = {{"h1", "c1"}};
        miTablero.tablero = t;
    }
    secciones.gente = {persona("yo", true)};
    MobileWorkspaceController controller(&secciones, enlace, &miTablero, reloj);
    auto carga = controller.refresh();
    OrdenMiTablero orden(nullptr);

    const bool telefono = estado == QLatin1String("lista") || estado == QLatin1String("lista_vacia") ||
                          estado == QLatin1String("tirando") || estado.startsWith(QLatin1String("deslizable")) ||
                          estado == QLatin1String("nueva_columna") || estado == QLatin1String("ordenar") ||
                          estado == QLatin1String("menu");
    const bool ancho = estado.endsWith(QLatin1String("_ancho")) || estado == QLatin1String("lista_ancha") ||
                       estado == QLatin1String("pagina_ancha");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    auto* capas = new QVBoxLayout(&window);
    capas->setContentsMargins(0, 0, 0, 0);
    TableroDeslizable* deslizable = nullptr;
    TableroDeEscritorio* escritorio = nullptr;
    ListaDeMiTablero* lista = nullptr;
    if (estado.startsWith(QLatin1String("tarea"))) {
        const QString id = estado == QLatin1String("tarea")            ? QStringLiteral("p3")
                           : estado == QLatin1String("tarea_pregunta") ? QStringLiteral("q1")
                                                                       : QStringLiteral("a1");
        capas->addWidget(new _TaskDetail(controller, *controller.currentTask(id), true, &window));
        window.resize(420, 860);
    } else if (estado.startsWith(QLatin1String("lista")) || estado == QLatin1String("tirando")) {
        lista = new ListaDeMiTablero(controller, {telefono && !ancho, !vacia}, &window, &orden);
        new TirarParaActualizar(
            *lista, [&controller] { return controller.refresh(); }, reloj);
        capas->addWidget(lista);
        window.resize(ancho ? 820 : 390, 860);
    } else if (estado.startsWith(QLatin1String("pagina"))) {
        capas->addWidget(new _TaskGroupScreen(controller, TaskWorkflow::pending, &window));
        window.resize(ancho ? 820 : 390, 860);
    } else if (estado == QLatin1String("escritorio") || estado == QLatin1String("arrastrando")) {
        escritorio = new TableroDeEscritorio(controller, {24, false}, &window);
        capas->addWidget(escritorio);
        window.resize(1400, 820);
    } else {
        deslizable = new TableroDeslizable(controller, !ancho, &window, &orden);
        capas->addWidget(deslizable);
        window.resize(ancho ? 820 : 390, 820);
    }
    window.move(0, 0);
    window.show();
    QTimer::singleShot(300, &window, [&] {
        if (deslizable && estado == QLatin1String("deslizable")) deslizable->vista()->saltarA(1);
        if (deslizable && estado == QLatin1String("deslizable_propia")) deslizable->vista()->saltarA(3);
        if (deslizable && estado == QLatin1String("nueva_columna")) deslizable->vista()->saltarA(5);
        if (deslizable && estado == QLatin1String("ordenar"))
            auto t = mostrarOrdenarColumnas(&window, &controller, orden);
        if (deslizable && estado == QLatin1String("menu")) {
            deslizable->vista()->saltarA(3);
            QTimer::singleShot(100, &window, [&window] {
                if (auto* boton = window.findChild<QToolButton*>(QStringLiteral("mi-columna-menu-c1"))) boton->click();
            });
        }
        if (lista && estado == QLatin1String("tirando")) {
            // Held 130 px down from a row: past the threshold, not let go yet.
            QWidget* vista = lista->viewport();
            const QPoint desde(vista->width() / 2, 120);
            QWidget* fila = vista->childAt(desde) ? vista->childAt(desde) : vista;
            arrastrarConElRaton(fila, fila->mapFrom(vista, desde), haciaAbajo(130), false);
        }
        if (escritorio && estado == QLatin1String("arrastrando")) {
            auto* fila = escritorio->findChild<TaskRow*>(QStringLiteral("task-p4"));
            ColumnaResaltable* destino = escritorio->columna(QStringLiteral("estado-active"));
            if (fila && destino) {
                TaskCard* t = fila->tarjeta();
                const QPoint en = t->rect().center();
                QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, en);
                QTest::mouseMove(t, en + QPoint(0, 20));
                QTimer::singleShot(50, &window, [destino] {
                    QTest::mouseMove(destino, QPoint(destino->width() / 2, 220));
                    QTest::mouseMove(destino, QPoint(destino->width() / 2 + 6, 226));
                });
            }
        }
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
