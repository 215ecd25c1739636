// Shows one state of the right sidebar in one theme, to look at it by eye:
//   barra_derecha_vistazo <state> light|dark|high_contrast
// "lista" the group's task list as the wide layout's column (header, group card, cards, one
// of them under the pointer); "lista_angosta" the same on a narrow window (no header, no
// group card); "vacia" and "vacia_angosta" a group whose tasks are all closed; "detalles"
// and "detalles_angostos" one task in the details panel.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and take
// a screenshot (scripts/screens does both).

#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/widgets/barra_derecha/lista_de_tareas_de_la_barra.h"
#include "features/workspace/presentation/widgets/barra_derecha/right_sidebar.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QDateTime>
#include <QTest>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cstdio>

using namespace tolvan;

namespace {

Json tarea(const char* id, const char* titulo, const char* estado, Json extra = Json::object()) {
    Json t = {{"id", id}, {"title", titulo}, {"workflowState", estado}, {"status", "active"}};
    if (std::string(estado) == "completed") t["status"] = "completed";
    for (auto it = extra.begin(); it != extra.end(); ++it) t[it.key()] = it.value();
    return t;
}

Json grupo(bool cerradas) {
    const int64_t dia = 86'400'000;
    const int64_t hoy = QDateTime::currentMSecsSinceEpoch();
    Json tareas = Json::array({
        tarea(
            "t1", "Lista de precios 2025 para el catálogo de primavera del local nuevo", "pending",
            {{"progress", 0.25}, {"dueAt", hoy + dia}, {"dueHasTime", false}, {"derivedFrom", "Mensaje de Ana Gómez"}}),
        tarea("t2", "Llamar al proveedor", "active",
              {{"progress", 0.999}, {"status", "critical"}, {"dueAt", hoy - 3 * dia}, {"dueHasTime", false}}),
        tarea("t3", "Revisar el plano", "active", {{"progress", 0.5}, {"labelId", "l1"}}),
        tarea("t4", "Pintar la reja", "completed", {{"progress", 1.0}}),
        Json{{"title", "Nota local sin id"}, {"workflowState", "pending"}, {"status", "active"}},
        tarea("t5", "Comprar cinta", "active", {{"progress", 0.1}, {"dueAt", hoy + 9 * dia}, {"dueHasTime", false}}),
    });
    if (cerradas)
        for (Json& t : tareas) t["closed"] = true;
    return Json{{"id", "g"},
                {"name", "Equipo de obra"},
                {"isGroup", true},
                {"members", Json::array({{{"id", "u1"}, {"name", "Ana Gómez"}},
                                         {{"id", "u2"}, {"name", "Beto Vera"}},
                                         {{"id", "u3"}, {"name", "Carla Ruiz"}}})},
                {"messages", Json::array()},
                {"milestones", tareas},
                {"labels", Json::array({{{"id", "l1"}, {"name", "Revisión"}, {"color", "#45ACF7"}, {"position", 0}}})}};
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
    const bool angosta = estado.endsWith(QLatin1String("angosta")) || estado.endsWith(QLatin1String("angostos"));
    WorkspaceController::Opciones o;
    o.chatsDeMuestra = JsonList{grupo(estado.startsWith(QLatin1String("vacia")))};
    WorkspaceController c(std::move(o));
    EstadoDePantallaPrincipal pantalla;
    c.setPantalla(&pantalla);
    c.openChat(QStringLiteral("g"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    window.resize(angosta ? 380 : 420, angosta ? 760 : 900);
    auto* barra = new RightSidebar(c, pantalla, &window, &window);
    barra->setEscritorio(!angosta);
    barra->setGeometry(window.rect());
    if (estado.startsWith(QLatin1String("detalles"))) {
        c.selectMilestoneForBoard(QStringLiteral("t1"));
        pantalla.selectMilestone(*c.selectedMilestone(), 0, true);
    }
    window.move(0, 0);
    window.show();
    QTimer::singleShot(200, &window, [barra, estado] {
        if (estado == QLatin1String("lista"))
            if (const auto caja = barra->lista()->cajaDe(1))
                QTest::mouseMove(barra->lista()->viewport(), caja->center().toPoint());
    });
    QTimer::singleShot(700, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
