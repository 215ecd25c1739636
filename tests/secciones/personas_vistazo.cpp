// Shows one state of the people views in one theme, to look at it by eye:
//   personas_vistazo <state> light|dark|high_contrast
// "panel" the wide people panel, "panel_angosto" in a narrower window (one column, my status
// on two lines), "panel_vacio" with nobody, "persona" a person's screen as a dialog over the
// panel, "persona_angosta" as a page, "persona_error" with its failed load; "grilla" the
// narrow people grid on its first page of two, "grilla_ancha" in a wider narrow window.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb and take
// a screenshot (scripts/screens does both).

#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/widgets/secciones/grilla_de_personas.h"
#include "features/workspace/presentation/widgets/secciones/panel_de_personas.h"
#include "features/workspace/presentation/widgets/secciones/pantalla_de_persona.h"
#include "secciones_fakes.h"
#include "support/revision_de_iconos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace tolvan;
using namespace tolvan::test;

namespace {

// Makes one status option as JSON, to be used both as a person's status and, through fromJson, as
// one of the choices offered to the user.
Json opcion(const char* id, const char* nombre, const char* color, bool propia = false) {
    return Json{{"id", id}, {"name", nombre}, {"color", color}, {"custom", propia}, {"updatedAt", 1}};
}

// Unlike a status, conectada says whether the person is online. The two are separate fields, so
// someone shown as offline needs both the offline option and a false here.
AvailabilityPerson alguien(const char* id, const char* nombre, const Json& estado, bool conectada = true,
                           bool yo = false) {
    return AvailabilityPerson::fromJson(
        Json{{"userId", id}, {"name", nombre}, {"isSelf", yo}, {"online", conectada}, {"availability", estado}});
}

// The state is written by the name that TaskWorkflow gives it, so it can't drift from what the
// enum calls it. The assignee is fixed, as these tasks are all for the person u1.
MobileTask tareaDe(const char* id, const char* titulo, TaskWorkflow estado, const char* chat) {
    return MobileTask::fromJson(Json{{"id", id},
                                     {"title", titulo},
                                     {"chatId", "g1"},
                                     {"chatName", chat},
                                     {"workflowState", estado.name().toStdString()},
                                     {"assignees", {"Lucía Fernández"}}});
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Without arguments it shows the panel in the light theme. A theme name it doesn't know also
    // falls back to light, and a state it doesn't know gives the wide panel with its people.
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("panel");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);

    const Json disponible = opcion("available", "Disponible", "#43A047");
    const Json ocupada = opcion("busy", "Ocupado", "#E53935");
    const Json reunion = opcion("meeting", "En reunión", "#FB8C00");
    const Json concentrada = opcion("c1", "Concentrada", "#5E35B1", true);
    const Json desconectada = opcion("offline", "Desconectado", "#9E9E9E");
    // The order of these locals matters: the window is declared after the controller, and the
    // controller after the fakes it uses, so on the way out of main the views go first and the
    // fakes last.
    ManualClock reloj;
    SeccionesFalsas secciones;
    EnlaceFalso enlace;
    // For "panel_vacio" the list stays empty, without even the user, so the block with my own
    // status is missing too. The other states get names chosen to strain the views: one in lower
    // case for the sorting and one too long for a card.
    if (estado != QLatin1String("panel_vacio")) {
        secciones.gente = {alguien("yo", "Marina Sosa", concentrada, true, true),
                           alguien("u1", "Lucía Fernández", disponible),
                           alguien("u2", "bruno Giménez", ocupada),
                           alguien("u3", "Ana Paz", reunion),
                           alguien("u4", "Tomás Ibarra", disponible),
                           alguien("u5", "Zoe Martínez", desconectada, false),
                           alguien("u6", "Carla Domínguez con un apellido largo", disponible),
                           alguien("u7", "Abel Ruiz", desconectada, false),
                           alguien("u8", "Elena Quiroga", ocupada)};
        // The nine people above are eight without the user, which fit on one page of nine. Three
        // more make eleven, so the second page gets two and the pager appears.
        if (estado.startsWith(QLatin1String("grilla"))) {
            secciones.gente.push_back(alguien("u9", "Julián Pereyra", reunion));
            secciones.gente.push_back(alguien("u10", "Sofía Benítez", concentrada));
            secciones.gente.push_back(alguien("u11", "Ramiro Acosta", disponible));
        }
    }
    secciones.opciones = {AvailabilityOption::fromJson(disponible), AvailabilityOption::fromJson(ocupada),
                          AvailabilityOption::fromJson(reunion), AvailabilityOption::fromJson(concentrada)};
    // Tasks for u1, the person whose card is clicked further down. Two are pending and one is
    // completed, so the screen has two sections to show.
    secciones.deOtros[QStringLiteral("u1")] = {
        tareaDe("t1", "Revisar el contrato de alquiler", TaskWorkflow::pending, "Administración"),
        tareaDe("t2", "Lista de precios 2025 para el catálogo", TaskWorkflow::pending, "Ventas"),
        tareaDe("t3", "Enviar las facturas de marzo", TaskWorkflow::completed, "Administración")};
    if (estado == QLatin1String("persona_error")) secciones.guion.siguiente(QStringLiteral("tasks"), false, 500);
    MobileWorkspaceController controller(&secciones, enlace, nullptr, reloj);
    // The task is kept in a variable that lives until main ends, and nothing waits for it here.
    auto carga = controller.refresh();

    const bool angosto = estado == QLatin1String("panel_angosto") || estado == QLatin1String("persona_angosta");
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    auto* capas = new QVBoxLayout(&window);
    capas->setContentsMargins(0, 0, 0, 0);
    // Stays null for the grid states, and the timer below relies on that to know whether there is
    // a card to click.
    _DesktopPeoplePanel* panel = nullptr;
    if (estado.startsWith(QLatin1String("grilla"))) {
        capas->addWidget(new _PeopleGrid(controller, &window));
        window.resize(estado == QLatin1String("grilla_ancha") ? 820 : 420, 820);
    } else {
        panel = new _DesktopPeoplePanel(controller, &window);
        capas->addWidget(panel);
        window.resize(angosto ? 420 : 1200, 820);
    }
    window.move(0, 0);
    window.show();
    // The delay gives the event loop time to lay out the panel and make its cards, since it can't
    // fire before app.exec() runs. The prefix "persona" covers the three person states. Capturing
    // locals by reference is fine because main stays inside exec() meanwhile. If the card isn't
    // found, the panel is simply left as it is.
    QTimer::singleShot(300, &window, [&] {
        if (panel && estado.startsWith(QLatin1String("persona")))
            if (auto* tarjeta = panel->findChild<QAbstractButton*>(QStringLiteral("persona-tarjeta-u1")))
                tarjeta->click();
    });
    std::printf("%dx%d\n", window.width(), window.height());
    // When stdout is a pipe the line would sit in the buffer, and exec() doesn't return until the
    // window closes; a script waiting for the size would get it too late.
    std::fflush(stdout);
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
