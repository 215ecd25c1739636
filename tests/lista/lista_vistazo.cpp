// Shows one state of the left sidebar in one theme, to look at it by eye:
//   lista_vistazo <state> <light|dark|high_contrast>
// States: todos, no_leidos, filtro, archivados, buscando, menu_fila, menu_principal, ajustes,
// perfil, nuevo_chat, destacados, filtro_dialogo, filtro_emojis, orden_dialogo, emojis,
// stickers, acceso_link, link_generado. A demo workspace of 40 chats (pins,
// archived, unread counts up to 1500, a muted chat, an own filter, starred messages) in the
// left sidebar of a 420 × 820 window (wider for the menus). Prints the window's size on stdout
// once it is shown. Not a test; run it under Xvfb (scripts/screens).

#include "core/carpeta_de_partes.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "core/ui/theme/app_theme.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/widgets/dialogs/sticker_picker_sheet.h"
#include "features/workspace/presentation/widgets/lista/acceso_externo.h"
#include "features/workspace/presentation/widgets/lista/filtro_de_chats_dialog.h"
#include "features/workspace/presentation/widgets/lista/hoja_de_emojis.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/menu_de_chat.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"
#include "support/revision_de_iconos.h"

#include <QApplication>
#include <QDateTime>
#include <QHash>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

using namespace tolvan;

namespace {

// Builds the 40 chats, c0 to c39, in one loop: most traits come from the index modulo a small
// number, and the single-index lines after the literal then overwrite or add keys. Order matters
// there, since a later line wins over what the literal set. Other code relies on these ids and
// peers, so shifting an index changes which states show what.
JsonList chatsDeMuestra() {
    const char* const nombres[] = {"Equipo Producto", "Mateo Gómez",     "Obra Centro", "Lucía Fernández",
                                   "Proveedores",     "Sofía Herrera",   "Diseño 😀",    "Tomás Ibarra",
                                   "Soporte técnico", "Valentina Juárez"};
    JsonList chats;
    // The clock is read once, so all times share one base: chat i is i hours old, from c0 at this
    // moment to c39 at 39 hours, and index order is also newest first.
    const int64_t ahora = QDateTime::currentMSecsSinceEpoch();
    for (int i = 0; i < 40; ++i) {
        const bool grupo = i % 3 == 0;
        // Names repeat every ten chats, so from the second round the index is appended to tell
        // them apart: c3 is "Lucía Fernández" and c13 is "Lucía Fernández 13". Unread counts go to
        // every fourth chat from c1 with its own index as the count (c5 has 5, c37 has 37), and c3
        // alone gets 1500.
        Json c = {{"id", "c" + std::to_string(i)},
                  {"name", std::string(nombres[i % 10]) + (i >= 10 ? " " + std::to_string(i) : "")},
                  {"isGroup", grupo},
                  {"unreadCount", i == 3 ? 1500 : (i % 4 == 1 ? i : 0)},
                  {"lastMessage", i % 5 == 2   ? "📷 Foto"
                                  : i % 5 == 4 ? "¡Llegó el pedido! 😀😂 ❤️ ☺️ gracias ✌️"
                                               : "Nos vemos mañana a las **9** en la obra"},
                  {"lastMessageAtMs", ahora - i * 3'600'000LL}};
        if (i == 1 || i == 6) c["pinnedAt"] = 100 + i;
        if (i == 7) c["isMuted"] = true;
        // c5 already has 5 unread messages from the rule above, so it carries both a count and the
        // mark.
        if (i == 5) c["markedUnread"] = true;
        if (i == 12 || i == 13) c["archivedAt"] = 5;
        // Replaces the 13 that the unread rule gave this chat (13 % 4 is 1), so of the two
        // archived chats c12 has nothing unread and c13 has 2.
        if (i == 13) c["unreadCount"] = 2;
        // Only chats that are not groups get a peer. Ids wrap at ten, so c1, c11 and c31 share u1,
        // while c21 is a group and has none. contactos() defines only u0 to u5, so a peer such as
        // u7 has no contact entry.
        if (!grupo) c["peerUserId"] = "u" + std::to_string(i % 10);
        // Groups of teams: two with their team's colour (a square with the initial), one whose
        // colour is not "#RRGGBB" (the shared group avatar).
        if (i == 3) c["equipoColor"] = "#2E7D32";
        if (i == 9) c["equipoColor"] = "#6A1B9A";
        if (i == 6) c["equipoColor"] = "purple";
        // The three messages are spaced by days, not hours: c2's is two days old although the
        // chat's last message is two hours old. c1's is the user's own, with an empty sender, and
        // c2's has a longer text than the others.
        if (i < 3) {
            // Starred messages for the starred panel.
            c["messages"] = JsonList{Json{{"id", "m" + std::to_string(i)},
                                          {"sender", i == 1 ? "" : "Mateo Gómez"},
                                          {"isMe", i == 1},
                                          {"text", i == 2 ? "El presupuesto final del galpón quedó en la carpeta "
                                                            "compartida, revisalo antes del jueves"
                                                          : "Llevá los planos impresos"},
                                          {"type", "user"},
                                          {"starred", true},
                                          {"createdAtMs", ahora - i * 86'400'000LL}}};
        }
        chats.push_back(std::move(c));
    }
    return chats;
}

// Ids run from u0 to u5 in the order of the names, so reordering the names changes who the u1 and
// u2 used in main() are. Odd positions get an info text and even ones an empty string, which gives
// rows of both kinds.
JsonList contactos() {
    JsonList r;
    const char* const nombres[] = {"Ana Paz", "Beto Vera", "Carla Ruiz", "Diego Sosa", "Elena Díaz", "Franco Gil"};
    int i = 0;
    for (const char* n : nombres) {
        r.push_back(Json{{"id", "u" + std::to_string(i)},
                         {"name", n},
                         {"username", "usuario" + std::to_string(i)},
                         {"info", i % 2 ? "En la obra" : ""}});
        ++i;
    }
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    StickerPickerSheet::setCarpetaDeRecursos(QStringLiteral(TOLVAN_CARPETA_DE_ASSETS));
    // The access link's QR code and the emoji picker are drawn by on-demand parts.
    setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
    // Both arguments are optional. An unknown state matches no branch below and leaves the plain
    // chat list; an unknown theme falls through to light.
    const QString estado = argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("todos");
    const QString tema = argc > 2 ? QString::fromUtf8(argv[2]) : QStringLiteral("light");
    (tema == QLatin1String("dark")            ? AppTheme::dark()
     : tema == QLatin1String("high_contrast") ? AppTheme::altoContraste()
                                              : AppTheme::light())
        .aplicar(app);
    WorkspaceController::Opciones o;
    o.chatsDeMuestra = chatsDeMuestra();
    o.contactosDeMuestra = contactos();
    // Declared before the window, so it is destroyed after it and outlives the widgets built on
    // it.
    WorkspaceController c(std::move(o));
    c.crearFiltroDeChats(QStringLiteral("Obra 🏗️"), {QStringLiteral("u1"), QStringLiteral("u2")});
    // A new filter becomes the active one; the states start from "Todos".
    c.setChatFilter(QStringLiteral("todos"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tolvan"));
    const bool conMenu = estado == QLatin1String("menu_fila") || estado == QLatin1String("menu_principal");
    window.resize(conMenu ? 680 : 420, 820);
    auto* col = new QVBoxLayout(&window);
    col->setContentsMargins(0, 0, 0, 0);
    EstadoDePantallaPrincipal pantalla;
    auto* barra = new LeftSidebar(c, pantalla, {}, &window);
    barra->setAncha(true);
    // The cap and the left alignment keep the sidebar at 420 pixels or less, so in the 680 pixel
    // window at least 260 stay free beside it for a menu.
    barra->setMaximumWidth(420);
    col->addWidget(barra, 1, Qt::AlignLeft);
    // Only states that are a panel of their own are listed. Any other state, such as menu_fila or
    // emojis, gets the default "chats" from value() below.
    static const QHash<QString, QString> kModos = {
        {QStringLiteral("archivados"), QStringLiteral("archived")},
        {QStringLiteral("ajustes"), QStringLiteral("settings")},
        {QStringLiteral("perfil"), QStringLiteral("profile")},
        {QStringLiteral("nuevo_chat"), QStringLiteral("new_chat")},
        {QStringLiteral("destacados"), QStringLiteral("destacados")},
    };
    pantalla.setLeftPanelMode(kModos.value(estado, QStringLiteral("chats")));
    PanelDeListaDeChats* chats = barra->panelDeChats();
    if (estado == QLatin1String("no_leidos")) c.setChatFilter(QStringLiteral("no_leidos"));
    // The key of the filter created above was not kept, so it is taken as the last one in the bar;
    // the check skips this when no filter exists.
    if (estado == QLatin1String("filtro") && !c.chatFilters().empty()) c.setChatFilter(c.clavesDeLaBarra().last());
    if (estado == QLatin1String("buscando")) barra->searchController()->setText(QStringLiteral("obra"));
    window.move(0, 0);
    window.show();
    // Holds the tasks of the opened dialogs until main() returns, since the timer's lambda ends
    // long before a dialog does.
    std::vector<QCoro::Task<void>> abiertas;
    // Waits until the event loop has run for a while, so the rows have real positions for
    // visualRect() and mapToGlobal(). Capturing main()'s locals by reference works because exec()
    // returns before they go out of scope.
    QTimer::singleShot(250, &window, [&] {
        if (estado == QLatin1String("menu_fila")) {
            ListaDeChatsView* lista = chats->lista();
            // This is the third row in the model's order, not necessarily chat c2. chatEn(2) below
            // must use the same number, or the menu would belong to another chat than the
            // highlighted row.
            const QModelIndex fila = chats->modelo()->index(2);
            lista->setCurrentIndex(fila);
            const QRect r = lista->visualRect(fila);
            mostrarMenuDeChat(&window, c, lista->viewport()->mapToGlobal(QPoint(r.left() + 160, r.center().y())),
                              chats->modelo()->chatEn(2));
        } else if (estado == QLatin1String("menu_principal")) {
            barra->showMainMenu(barra->findChild<QToolButton*>(QStringLiteral("menu-principal")));
        } else if (estado == QLatin1String("filtro_dialogo") || estado == QLatin1String("filtro_emojis")) {
            const bool emojis = estado == QLatin1String("filtro_emojis");
            // The lambda has no captures on purpose: captures live in the lambda object, which is
            // gone after this statement, while parameters are copied into the coroutine and
            // survive its suspension. The coroutines below follow the same rule. "ya-no" matches
            // no contact from contactos(), so the dialog also opens with a chosen id that has
            // nobody behind it.
            abiertas.push_back([](QWidget* w, JsonList cs, bool conEmojis) -> QCoro::Task<void> {
                auto d = mostrarFiltroDeChats(w, contactosParaFiltro(cs), QStringLiteral("Obra 🏗️"),
                                              {QStringLiteral("u1"), QStringLiteral("ya-no")}, true);
                // Must be armed before the co_await, which does not continue until the dialog is
                // finished. The dialog is looked up when the timer fires, so nothing happens if it
                // is gone by then.
                if (conEmojis)
                    QTimer::singleShot(200, w, [w] {
                        if (auto* dialogo = w->findChild<FiltroDeChatsDialog*>()) dialogo->elegirEmoji();
                    });
                co_await d;
            }(&window, c.contacts(), emojis));
        } else if (estado == QLatin1String("orden_dialogo")) {
            abiertas.push_back([](QWidget* w, WorkspaceController* ctl) -> QCoro::Task<void> {
                auto d = mostrarOrdenarFiltros(w, *ctl);
                co_await d;
            }(&window, &c));
        } else if (estado == QLatin1String("emojis") || estado == QLatin1String("stickers")) {
            const bool stickers = estado == QLatin1String("stickers");
            abiertas.push_back([](QWidget* w, WorkspaceController* ctl, bool enStickers) -> QCoro::Task<void> {
                // The picker takes a text field; this one is owned by the window and hidden so
                // that it does not show in the view.
                auto* mensaje = new QLineEdit(w);
                mensaje->hide();
                auto hoja = showEmojiPicker(w, mensaje, nullptr, *ctl);
                // A QCoro task starts running at the call, so the sheet can be looked up here,
                // before waiting for it to finish.
                if (enStickers)
                    if (auto* h = w->findChild<HojaDeEmojis*>()) h->setPestana(1);
                co_await hoja;
            }(&window, &c, stickers));
        } else if (estado == QLatin1String("acceso_link")) {
            abiertas.push_back([](QWidget* w) -> QCoro::Task<void> {
                auto d = pedirNombreDeAcceso(w);
                co_await d;
            }(&window));
        } else if (estado == QLatin1String("link_generado")) {
            abiertas.push_back([](QWidget* w) -> QCoro::Task<void> {
                // The link comes from a fixed map and no controller is passed, so this state shows
                // a result without requesting one.
                auto d = showGeneratedLinkSheet(
                    w, EnlaceDeAcceso::fromMap(
                           Json{{"claimUrl", "https://tolvan.app/l/7f3k2q9x8w1m4n6p"}, {"chatName", "Mi Claude"}}));
                co_await d;
            }(&window));
        }
    });
    // Later than the 250 ms opening and the emoji step 200 ms after it, so the line comes out once
    // those have been triggered. The flush is needed because piped output is buffered and the
    // program keeps running.
    QTimer::singleShot(700, &window, [&window] {
        std::printf("%dx%d\n", window.width(), window.height());
        std::fflush(stdout);
    });
    tolvan::test::revisarIconosSiSePide(1200);
    return app.exec();
}
