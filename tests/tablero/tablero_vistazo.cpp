// Shows one state of a group's label board in one theme, to look at it by eye:
//   tablero_vistazo <state> light|dark|high_contrast
// "tablero" the board in a wide window; "panoramico" the same in panoramic mode; "angosto" a
// window that shows three columns; "columna_vacia" scrolled to the empty label column;
// "arrastrando" a card held over a slot of another column; "selector" the "Mover a…" sheet
// of a card; "acciones" a task's actions sheet; "nueva_columna" and "color" the two column
// dialogs; "menu" a label column's menu. With boards by state: "estados" the board of states
// in a wide window, "estados_panoramico" in panoramic mode, "estados_angosto" in a window
// that shows four columns; "estados_menu" a column's menu and "estados_menu_base" a base
// column's; "estados_nueva_columna", "estados_renombrar", "estados_pasar" and "estados_borrar"
// (a destination of another state chosen) the column dialogs; "estados_mover_a" the "Mover a…"
// sheet of a card; "estados_fuera" a column of Activa held over Pendiente, with the notice
// that columns are ordered within their state. "tarjetas_ubicacion" cards that carry the
// location line (as My board shows them), at a column's width and at the panoramic floor.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and take
// a screenshot (scripts/screens does both).

#include "core/clock.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/dialogos_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"
#include "support/por_dentro.h"

#include "support/revision_de_iconos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>

using namespace tolvan;

namespace {

// A small landscape as PNG bytes, in one of a few skies.
Json fotoDePrueba(int semilla) {
    QImage imagen(512, 224, QImage::Format_RGB32);
    QPainter p(&imagen);
    const QColor cielos[] = {QColor(0x64B5F6), QColor(0xFFB74D), QColor(0x9575CD), QColor(0x4DB6AC)};
    p.fillRect(imagen.rect(), cielos[semilla % 4]);
    p.setBrush(QColor(0x2E7D32));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(-80, 130, 420, 220));
    p.drawEllipse(QRect(220, 150, 420, 200));
    p.setBrush(QColor(0xFFF59D));
    p.drawEllipse(QRect(380, 30, 48, 48));
    p.end();
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    imagen.save(&b, "PNG");
    return Json::binary(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

Json tarea(const char* id, const char* titulo, const char* estado, Json extra = Json::object()) {
    Json t = {{"id", id}, {"title", titulo}, {"workflowState", estado}, {"status", "active"}};
    if (std::string(estado) == "completed") t["status"] = "completed";
    for (auto it = extra.begin(); it != extra.end(); ++it) t[it.key()] = it.value();
    return t;
}

Json grupo() {
    const int64_t dia = 86'400'000;
    const int64_t ahora = QDateTime::currentMSecsSinceEpoch();
    Json tareas = Json::array({
        tarea("p1", "Lista de precios 2025 para el catálogo", "pending",
              {{"attachments", Json::array({{{"type", "foto"}, {"bytes", fotoDePrueba(0)}}})},
               {"assignees", {"Lucía Fernández", "Mateo Gómez"}},
               {"dueAt", ahora + 6 * dia},
               {"createdBy", {{"name", "Sofía Herrera"}}}}),
        tarea("p2", "¿Sumamos el modo oscuro al lanzamiento?", "pending",
              {{"kind", "question"}, {"assignees", {"Tomás"}}}),
        tarea("p3", "Revisar contratos de proveedores de envío", "pending",
              {{"status", "critical"},
               {"dueAt", ahora - 2 * dia},
               {"notes", "Ver el hilo con compras y https://docs.ejemplo.com/contratos antes del viernes."},
               {"assignees", {"Julia", "Bruno"}}}),
        tarea("p4", "Texto de la pantalla de bienvenida", "pending",
              {{"checklist", Json::array({{{"isDone", true}}, {{"isDone", false}}, {{"isDone", false}}})},
               {"createdBy", {{"name", "Camila Molina"}}}}),
        tarea("a1", "Migrar la base de clientes al CRM nuevo", "active",
              {{"status", "critical"},
               {"progress", 0.6},
               {"assignees", {"Ana", "Beto", "Caro", "Dani", "Eva"}},
               {"desdeEquipo", {{"id", "eq"}, {"nombre", "Infra"}, {"color", "#00897B"}}}}),
        tarea("a2", "Corregir el cálculo de impuestos en el carrito", "active",
              {{"notes", "Pasa con cupones de descuento."}, {"progress", 0.4}, {"dueAt", ahora + dia}}),
        tarea("a3", "¿Quién cubre las guardias de diciembre?", "active",
              {{"kind", "question"}, {"answer", {{"text", "Diego y Martina"}}}}),
        tarea("a4", "Pruebas de carga del checkout", "active", {{"assignees", {"Nicolás"}}}),
        tarea("c1", "Inventario de licencias de software", "completed", {{"progress", 1.0}}),
        tarea("c2", "Onboarding de Martina", "completed", {{"assignees", {"Martina Quiroga"}}}),
        tarea("r1", "Diseño de la landing de la campaña", "active",
              {{"labelId", "l1"},
               {"attachments", Json::array({{{"type", "foto"}, {"bytes", fotoDePrueba(1)}},
                                            {{"type", "captura"}, {"bytes", fotoDePrueba(2)}}})},
               {"assignees", {"Sofía"}}}),
        tarea("r2", "Manual de marca: versión 2", "pending", {{"labelId", "l1"}, {"dueAt", ahora + 15 * dia}}),
        tarea("b1", "Bug: la búsqueda no encuentra acentos", "active",
              {{"labelId", "l2"}, {"status", "critical"}, {"assignees", {"Diego", "Julia"}}}),
    });
    return {{"id", "g"},
            {"name", "Equipo Producto"},
            {"isGroup", true},
            {"members", Json::array()},
            {"messages", Json::array()},
            {"labels", Json::array({{{"id", "l1"}, {"name", "Diseño"}, {"color", "#EA45F7"}, {"position", 0}},
                                    {{"id", "l2"}, {"name", "QA"}, {"color", "#53F745"}, {"position", 1}},
                                    {{"id", "l3"}, {"name", "Bloqueadas"}, {"color", "#F74553"}, {"position", 2}}})},
            {"milestones", tareas}};
}

// The same group with columns inside its states: "Bloqueadas" (empty) after Pendiente's
// base column; "Diseño" and "QA" after Activa's; Realizada alone.
Json grupoPorEstados() {
    Json g = grupo();
    g["labels"] = Json::array({{{"id", "l1"}, {"name", "Diseño"}, {"estado", "active"}, {"position", 0}},
                               {{"id", "l2"}, {"name", "QA"}, {"estado", "active"}, {"position", 1}},
                               {{"id", "l3"}, {"name", "Bloqueadas"}, {"estado", "pending"}, {"position", 2}}});
    for (Json& t : g["milestones"])
        if (t.value("id", "") == "r2") t["workflowState"] = "active";
    return g;
}

// The column menus and dialogs of the board of states.
void mostrarDeEstados(const QString& estado, QWidget& window, MilestoneBoardView& vista) {
    TableroDeEstados* estados = vista.tableroDeEstados();
    auto boton = [&](const QString& clave) { return window.findChild<QToolButton*>(clave); };
    if (estado == QLatin1String("estados_menu"))
        if (auto* b = boton(QStringLiteral("board-menu-columna-l2"))) b->click();
    if (estado == QLatin1String("estados_menu_base"))
        if (auto* b = boton(QStringLiteral("board-menu-columna-base:active"))) b->click();
    if (estado == QLatin1String("estados_nueva_columna")) {
        if (auto* b = boton(QStringLiteral("board-mas-pending"))) b->click();
        QTimer::singleShot(50, &window, [&window] {
            if (auto* campo = window.findChild<QLineEdit*>(QStringLiteral("nueva-columna-nombre")))
                campo->setText(QStringLiteral("En revisión"));
        });
    }
    const auto foto = vista.foto();
    auto correr = [&](const char* id, AccionDeColumna accion) {
        if (const ColumnaDeEstado* c = foto->estados.columna(QString::fromLatin1(id)))
            auto t = correrAccionDeColumna(estados, estados->acciones(), foto->estados, *c, accion);
    };
    if (estado == QLatin1String("estados_mover_a")) vista.moverTarjetaA(QStringLiteral("r1"));
    if (estado == QLatin1String("estados_renombrar")) correr("l2", AccionDeColumna::renombrar);
    if (estado == QLatin1String("estados_pasar")) correr("l1", AccionDeColumna::pasarRealizada);
    if (estado == QLatin1String("estados_borrar")) {
        correr("l1", AccionDeColumna::borrar);
        QTimer::singleShot(50, &window, [&window] {
            if (auto* fila = window.findChild<QAbstractButton*>(QStringLiteral("destino-base:completed")))
                fila->click();
        });
    }
}

// A column of Activa lifted by its header and carried left until its centre is past its
// group's edge: the piece sticks out, and the notice shows under it.
void sostenerFuera(MilestoneBoardView& vista) {
    TableroDeEstados* estados = vista.tableroDeEstados();
    RanuraDeColumnaDeEstado* ranura = estados->ranura(QStringLiteral("l1"));
    if (!ranura) return;
    QWidget* cabecera = ranura->cabecera();
    const QPoint en(cabecera->width() / 2, cabecera->height() / 2);
    QTest::mousePress(cabecera, Qt::LeftButton, Qt::NoModifier, en);
    QTest::mouseMove(cabecera, en + QPoint(QApplication::startDragDistance() + 2, 0));
    QWidget* ventana = vista.window();
    const QPoint inicio = ventana->mapFromGlobal(cabecera->mapToGlobal(en));
    const int w = ranura->width();
    QTest::mouseMove(ventana, inicio - QPoint((w + 8) + w / 2 + 40, 0));
}

// Cards with the location line: in a column of their own, in another state's base column,
// deleted, and with a long column and board name; each at 236 and 160 px.
QWidget* tarjetasConUbicacion() {
    auto columna = [](const char* id, const char* nombre, TaskWorkflow estado, bool base,
                      std::optional<QString> tablero) {
        return ColumnaDeTarea{QString::fromLatin1(id), QString::fromUtf8(nombre), estado, base, std::move(tablero)};
    };
    std::vector<TaskCardData> tarjetas(4);
    tarjetas[0].title = QStringLiteral("Corregir el cálculo de impuestos en el carrito");
    tarjetas[0].notes = QStringLiteral("Pasa con cupones de descuento.");
    tarjetas[0].location = UbicacionDeTarea{TaskWorkflow::active, columna("l2", "En revisión", TaskWorkflow::active,
                                                                          false, QStringLiteral("Equipo Producto"))};
    tarjetas[0].progress = 0.4;
    tarjetas[0].people = {{QStringLiteral("Ana"), {}}, {QStringLiteral("Beto"), {}}};
    tarjetas[1].title = QStringLiteral("Texto de la pantalla de bienvenida");
    tarjetas[1].chatName = QStringLiteral("Equipo Producto");
    tarjetas[1].dueLabel = QStringLiteral("Mañana");
    tarjetas[1].location = UbicacionDeTarea{
        TaskWorkflow::pending, columna("base:pending", "Pendiente", TaskWorkflow::pending, true, std::nullopt)};
    tarjetas[2].title = QStringLiteral("Inventario de licencias de software");
    tarjetas[2].location = UbicacionDeTarea{
        TaskWorkflow::completed,
        columna("l9", "Archivo", TaskWorkflow::completed, false, QStringLiteral("Equipo Producto")), true};
    tarjetas[3].title = QStringLiteral("Onboarding de Martina");
    tarjetas[3].important = true;
    tarjetas[3].location = UbicacionDeTarea{
        TaskWorkflow::completed, columna("l8", "Entregadas al cliente este trimestre", TaskWorkflow::completed, false,
                                         QStringLiteral("Operaciones y logística"))};
    tarjetas[3].creator = TaskCardPerson{QStringLiteral("Camila Molina"), std::nullopt};
    auto* hoja = new QWidget;
    hoja->setAutoFillBackground(true);
    auto* fila = new QHBoxLayout(hoja);
    fila->setContentsMargins(16, 16, 16, 16);
    fila->setSpacing(24);
    for (int ancho : {236, 160}) {
        auto* col = new QVBoxLayout;
        col->setSpacing(8);
        for (const TaskCardData& t : tarjetas) {
            auto* tarjeta = new TaskCard(t, {}, hoja);
            tarjeta->setFixedWidth(ancho);
            col->addWidget(tarjeta);
        }
        col->addStretch(1);
        fila->addLayout(col);
    }
    fila->addStretch(1);
    return hoja;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("tablero");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    if (estado == QLatin1String("tarjetas_ubicacion")) {
        QWidget* hoja = tarjetasConUbicacion();
        hoja->setWindowTitle(QStringLiteral("Tolvan"));
        hoja->resize(520, 620);
        hoja->move(0, 0);
        hoja->show();
        QTimer::singleShot(300, hoja, [hoja] {
            std::printf("%dx%d\n", hoja->width(), hoja->height());
            std::fflush(stdout);
        });
        tolvan::test::revisarIconosSiSePide(1200);
        return app.exec();
    }
    const bool porEstado = estado.startsWith(QLatin1String("estados"));
    WorkspaceController::Opciones o;
    o.chatsDeMuestra = JsonList{porEstado ? grupoPorEstados() : grupo()};
    WorkspaceController controlador(std::move(o));
    if (porEstado) test::dentro(controlador)._columnasPorEstadoActivas() = true;
    ModeloDelTablero modelo(controlador);
    ValorObservable<bool> panoramico(estado.endsWith(QLatin1String("panoramico")));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(estado.endsWith(QLatin1String("angosto")) ? 980 : 1500, 820);
    auto* vista = new MilestoneBoardView(modelo, panoramico, {}, &window);
    vista->setGeometry(window.rect());
    window.move(0, 0);
    window.show();
    QTimer::singleShot(300, &window, [&] {
        if (estado == QLatin1String("columna_vacia"))
            vista->tablero()->desplazador().irA(vista->tablero()->desplazador().maximo());
        if (estado == QLatin1String("arrastrando")) {
            CuerpoDeColumna* origen = vista->columna(QStringLiteral("status:pending"))->cuerpo();
            const QPoint en = origen->cajaDe(QStringLiteral("p4"))->center().toPoint();
            QTest::mousePress(origen->viewport(), Qt::LeftButton, Qt::NoModifier, en);
            QTest::mouseMove(origen->viewport(), en + QPoint(0, 20));
            CuerpoDeColumna* destino = vista->columna(QStringLiteral("status:active"))->cuerpo();
            const QPoint sobre = destino->cajaDe(QStringLiteral("a2"))->topLeft().toPoint() + QPoint(130, 18);
            QTest::mouseMove(destino->viewport(), sobre);
        }
        if (estado == QLatin1String("selector")) vista->moverTarjetaA(QStringLiteral("a2"));
        if (estado == QLatin1String("acciones"))
            auto t = showMilestoneActionsSheet(&window, modelo, QStringLiteral("a2"),
                                               QStringLiteral("Corregir el cálculo de impuestos en el carrito"), false);
        if (estado == QLatin1String("nueva_columna")) {
            auto t = showNewStatePrompt(&window, modelo);
            QTimer::singleShot(50, &window, [&window] {
                if (auto* campo = window.findChild<QLineEdit*>(QStringLiteral("nueva-columna-nombre")))
                    campo->setText(QStringLiteral("En revisión"));
            });
        }
        if (estado == QLatin1String("color")) auto t = showStateColorPicker(&window, QStringLiteral("#EA45F7"));
        mostrarDeEstados(estado, window, *vista);
        if (estado == QLatin1String("estados_fuera")) sostenerFuera(*vista);
        if (estado == QLatin1String("menu"))
            if (auto* boton = vista->columna(QStringLiteral("label:l1"))->encabezado()->botonDeMenu()) boton->click();
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
