// Shows one state of the information panels, the workspace dialogs and the people pages in
// one theme, to look at it by eye:
//   info_vistazo <state> <light|dark|high_contrast>
// States: contacto, grupo, grupo_angosto, agregar_miembro, ayuda, fondo, tema,
// notificaciones, crear_grupo, crear_contacto, buscar_personas, nuevo_chat, compartir,
// compartir_vacio. A demo workspace with a group of five members and a direct chat.
// Prints the window's size on stdout once it is shown. Not a test; run it under Xvfb
// (scripts/screens).

#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/theme_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/add_member_dialog.h"
#include "features/workspace/presentation/widgets/info/contact_info_sidebar.h"
#include "features/workspace/presentation/widgets/info/find_people_screen.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"
#include "features/workspace/presentation/widgets/info/new_chat_screen.h"
#include "features/workspace/presentation/widgets/info/share_target_screen.h"
#include "features/workspace/presentation/widgets/info/workspace_dialogs.h"
#include "support/revision_de_iconos.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using namespace tolvan;

namespace {

JsonList chatsDeMuestra() {
    // The time is read once so that the gaps between chats are exact: the group is newest and the
    // direct chat is one second older.
    const int64_t ahora = QDateTime::currentMSecsSinceEpoch();
    // The members cover the different kinds of row: the owner, another admin, one with
    // isResponsable, a plain member, and a name too long for its row. One of the three milestones
    // is closed.
    Json grupo = {
        {"id", "g1"},
        {"name", "Equipo Producto"},
        {"isGroup", true},
        {"ownerId", "u0"},
        {"agentesPermitidos", true},
        {"lastMessageAtMs", ahora},
        {"members", Json::array({Json{{"id", "u0"}, {"name", "Ana Paz"}, {"isAdmin", true}},
                                 Json{{"id", "u1"}, {"name", "Lucía Fernández"}, {"isAdmin", true}},
                                 Json{{"id", "u2"}, {"name", "Beto Vera"}, {"isResponsable", true}},
                                 Json{{"id", "u3"}, {"name", "Carla Ruiz"}},
                                 Json{{"id", "u4"}, {"name", "Diego Sosa con un nombre muy largo para la fila"}}})},
        {"milestones", Json::array({Json{{"id", "t1"}, {"title", "Revisar planos"}},
                                    Json{{"id", "t2"}, {"title", "Pedir materiales"}},
                                    Json{{"id", "t3"}, {"title", "Cerrada"}, {"closed", true}}})}};
    // The peer id u1 matches the first entry of contactos(), which supplies the phone and user
    // name for this chat's panel.
    Json directo = {{"id", "d1"},
                    {"name", "Lucía Fernández"},
                    {"peerUserId", "u1"},
                    {"isMuted", true},
                    {"lastMessageAtMs", ahora - 1000}};
    JsonList chats = {grupo, directo};
    const char* const otros[] = {"Obra Centro", "Proveedores", "Sofía Herrera", "Soporte técnico"};
    int i = 0;
    for (const char* n : otros) {
        // Each further chat is five seconds older than the one before: c0 is 5000 ms back and c3
        // is 20000 ms back. Even indexes are groups, so c0 and c2 are, while c1 and c3 are not.
        chats.push_back(Json{{"id", "c" + std::to_string(i)},
                             {"name", n},
                             {"isGroup", i % 2 == 0},
                             {"lastMessageAtMs", ahora - 5000 * (i + 1)}});
        ++i;
    }
    return chats;
}

// Two people share the name Carla Ruiz under different ids, and only u3 belongs to the group g1.
// One entry has an empty info text and only u1 has a phone, so rows with and without those details
// can be compared.
JsonList contactos() {
    return {Json{{"id", "u1"},
                 {"name", "Lucía Fernández"},
                 {"username", "lucia_f"},
                 {"phone", "+54 9 11 2345-6789"},
                 {"info", "En la obra"}},
            Json{{"id", "u2"}, {"name", "Beto Vera"}, {"username", "beto"}, {"info", "Disponible"}},
            Json{{"id", "u3"}, {"name", "Carla Ruiz"}, {"info", ""}},
            Json{{"id", "u5"}, {"name", "Carla Ruiz"}, {"info", "Otra Carla"}},
            Json{{"id", "u6"}, {"name", "Elena Díaz"}, {"info", "De vacaciones hasta el lunes"}}};
}

}  // namespace

// Applies the theme, builds a controller over demo data, places the panel or page for the state
// and shows the window. Dialogs open later from a timer, once the event loop runs. An unknown
// theme falls back to light, and an unknown state leaves the window empty.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("contacto");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    WorkspaceController::Opciones o;
    // The empty state assigns an empty list explicitly instead of leaving the option untouched.
    if (estado != QLatin1String("compartir_vacio"))
        o.chatsDeMuestra = chatsDeMuestra();
    else
        o.chatsDeMuestra = JsonList{};
    o.contactosDeMuestra = contactos();
    // Declared before the window, so it is destroyed after it: the views hold on to this
    // controller and must go first.
    WorkspaceController c(std::move(o));

    // The prefix takes in both compartir and compartir_vacio. In the same way "grupo" below also
    // matches grupo_angosto, but not crear_grupo, which is a dialog state.
    const bool pagina = estado == QLatin1String("buscar_personas") || estado == QLatin1String("nuevo_chat") ||
                        estado.startsWith(QLatin1String("compartir"));
    const bool panel = estado == QLatin1String("contacto") || estado.startsWith(QLatin1String("grupo"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    // Panels get 1000 by 860, or 380 by 860 for grupo_angosto; pages get 480 by 760; dialogs and
    // anything else get 760 by 760.
    window.resize(panel    ? (estado == QLatin1String("grupo_angosto") ? 380 : 1000)
                  : pagina ? 480
                           : 760,
                  panel ? 860 : 760);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    if (estado == QLatin1String("contacto")) {
        c.openChat(QStringLiteral("d1"));
        auto* fila = new QHBoxLayout();
        // The stretch takes the free width and pushes the fixed 380 pixel panel to the right edge.
        fila->addStretch(1);
        auto* p = new ContactInfoSidebar(c, true, &window);
        p->setFixedWidth(380);
        fila->addWidget(p);
        col->addLayout(fila);
    } else if (estado.startsWith(QLatin1String("grupo"))) {
        c.openChat(QStringLiteral("g1"));
        auto* fila = new QHBoxLayout();
        fila->addStretch(1);
        auto* p = new GroupInfoDialog(c, true, true, &window);
        // This equals the window width of grupo_angosto, so in that state the panel fills the
        // window.
        p->setFixedWidth(380);
        fila->addWidget(p);
        col->addLayout(fila);
    } else if (estado == QLatin1String("buscar_personas")) {
        col->addWidget(new FindPeopleScreen(c, Clock::system(), &window));
    } else if (estado == QLatin1String("nuevo_chat")) {
        col->addWidget(new NewChatScreen(c, &window));
    } else if (estado.startsWith(QLatin1String("compartir"))) {
        // One item names its type and the other leaves it at the default, so both ways of building
        // a shared item are used.
        auto* s = new ShareTargetScreen(
            c, {SharedItem{QStringLiteral("hola"), TipoCompartido::texto}, SharedItem{QStringLiteral("y esto")}},
            &window);
        col->addWidget(s);
    } else {
        col->addStretch(1);
    }
    window.move(0, 0);
    window.show();
    ThemeController temas;
    // Holds the dialog tasks until the event loop ends. It lives outside the timer's lambda
    // because that returns at once, while the dialogs stay open.
    std::vector<QCoro::Task<void>> abiertas;
    // The delay lets the window be shown first, so the dialogs open over a window that already has
    // its size.
    QTimer::singleShot(250, &window, [&] {
        if (estado == QLatin1String("agregar_miembro")) {
            c.openChat(QStringLiteral("g1"));
            // Wraps the dialog so that its result is dropped and the task fits the list of
            // Task<void>. The pointers are passed as parameters because a coroutine keeps copies
            // of those in its frame; captures would be lost with the temporary lambda.
            abiertas.push_back([](QWidget* w, WorkspaceController* ctl) -> QCoro::Task<void> {
                auto d = mostrarAgregarMiembro(w, *ctl);
                co_await d;
            }(&window, &c));
        } else if (estado == QLatin1String("ayuda")) {
            abiertas.push_back(WorkspaceDialogs::showHelp(&window));
            // The section button belongs to the dialog just opened, so the click that unfolds the
            // shortcut table comes a little later, and is skipped if the button is not found.
            QTimer::singleShot(100, &window, [&window] {
                if (auto* b = window.findChild<QAbstractButton*>(QStringLiteral("ayuda-atajos"))) b->click();
            });
        } else if (estado == QLatin1String("fondo")) {
            abiertas.push_back(WorkspaceDialogs::showChatWallpaperSettings(&window, c, QStringLiteral("global")));
        } else if (estado == QLatin1String("tema")) {
            abiertas.push_back(WorkspaceDialogs::showThemeSettings(&window, &temas));
        } else if (estado == QLatin1String("notificaciones")) {
            abiertas.push_back(WorkspaceDialogs::showNotificationsSettings(&window));
        } else if (estado == QLatin1String("crear_grupo")) {
            abiertas.push_back(WorkspaceDialogs::showCreateGroup(&window, c));
        } else if (estado == QLatin1String("crear_contacto")) {
            // Takes the window as a parameter instead of a capture for the same reason as the add
            // member wrapper above.
            abiertas.push_back([](QWidget* w) -> QCoro::Task<void> {
                auto d = WorkspaceDialogs::showCreateContact(w);
                co_await d;
            }(&window));
        } else if (estado == QLatin1String("compartir")) {
            // Selects the group's row so that the page is seen with a choice made. The exact
            // comparison leaves out compartir_vacio, which has no chats to select.
            if (auto* f = window.findChild<QAbstractButton*>(QStringLiteral("compartir-chat-g1"))) f->click();
        }
    });
    // Comes after the dialogs at 250 ms and the help's click about 100 ms later. The flush matters
    // because output to a pipe is buffered and the program keeps running.
    QTimer::singleShot(700, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
