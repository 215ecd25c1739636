// The main screen signed in to tolvan-devserver, inside its page navigator: the group panel's
// host actions by the user's role, leaving the group closes the panel, a member's profile
// opens the direct chat, the narrow home's new-chat page, and a text shared into the program
// reaches the chosen chat.

#include "support/pantalla_con_servidor.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "features/auth/links/share_receiver.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"
#include "features/workspace/presentation/widgets/info/new_chat_screen.h"
#include "features/workspace/presentation/widgets/info/share_target_screen.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Lookups and server calls that these tests repeat. The navigator, the view, the controller, the
// server and the signed-in session come from the base class; crearEnNavegador must run before a
// lookup, because each one starts from the navigator or the view.
class PantallaConServidor : public PantallaConServidorDePrueba {
protected:
    // Searched afresh on each call, so a test that changes chat never keeps the pointer of an
    // earlier panel. Null while there is no panel, which the waits use as their condition.
    GroupInfoDialog* panelDeGrupo() const { return vista->findChild<GroupInfoDialog*>(); }
    // Waits until the navigator has a descendant of type T with that object name. The answer is
    // null when the time runs out, so callers assert on it before using it.
    template <typename T = QWidget>
    T* esperar(const QString& clave, int ms = 3000) {
        // The lambda stores each attempt here, so after a timeout it holds the null of the last
        // one and the result of waitUntil can be dropped.
        T* w = nullptr;
        waitUntil([&] { return (w = navegador->findChild<T*>(clave)) != nullptr; }, ms);
        return w;
    }
    // A widget of the page on top of the navigator (the sidebar has widgets of the same keys).
    template <typename T = QWidget>
    T* enLaPagina(const QString& clave, int ms = 3000) {
        T* w = nullptr;
        waitUntil(
            [&] {
                // The top page is read again in each attempt, since a navigation may still be
                // under way. No current route or no page counts as "not yet", not as a failure.
                QWidget* pagina = navegador->actual() ? navegador->actual()->pagina() : nullptr;
                return pagina && (w = pagina->findChild<T*>(clave)) != nullptr;
            },
            ms);
        return w;
    }
    // Creates a group over REST as that session; answers its id.
    QString crearGrupo(const QString& token, const std::string& nombre, const Json& miembros) {
        // The owner of the token becomes the creator and miembros lists the others. A failed
        // request is recorded without stopping here; a JSON answer with no id gives an empty
        // string.
        const auto r = server.post(QStringLiteral("/api/chats"),
                                   Json{{"name", nombre}, {"isGroup", true}, {"memberIds", miembros}}, token);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return QString::fromStdString(r.json().value("id", std::string()));
    }
    // Searches the raw body of the answer, so the text has to be one that JSON writes without
    // escapes, and distinct enough not to appear in another message of that chat.
    bool mensajeEnElServidor(const QString& chatId, const std::string& texto) {
        const auto r = server.get(QStringLiteral("/api/chats/%1/messages").arg(chatId), session.token);
        return r.body.toStdString().find(texto) != std::string::npos;
    }
};

TEST_F(PantallaConServidor, LasAccionesDelPanelDeGrupoSegunElRol) {
    // The peer creates the first two groups so that the user is not their creator; the user's role
    // there is what the peer's session gives.
    const DevServer::Session par = server.signIn(DevServer::kPeerInvitation);
    // Someone else's group where the user is a plain member, one where the user was made
    // admin, and one the user created.
    const QString deMiembro = crearGrupo(par.token, "Grupo ajeno", Json::array({DevServer::kDemoUserId}));
    const QString deAdmin = crearGrupo(par.token, "Grupo con admin", Json::array({DevServer::kDemoUserId}));
    // The peer's token makes the change, and it is done before the screen exists, so the screen
    // starts with the three roles already settled on the server.
    const auto admin = server.request("PATCH", QStringLiteral("/api/chats/%1/members/u-demo").arg(deAdmin),
                                      QByteArray(R"({"isAdmin": true})"), par.token);
    ASSERT_EQ(admin.status, 200) << admin.body.toStdString();
    const QString propio = crearGrupo(session.token, "Grupo propio", Json::array({DevServer::kPeerUserId}));
    crearEnNavegador();

    // The last two columns are the rows the panel should offer. A plain member gets neither the
    // external accesses nor the deletion; an admin gets both, the same as the creator.
    const struct {
        const char* rol;
        QString chatId;
        bool accesos;
        bool eliminar;
    } casos[] = {{"miembro", deMiembro, false, false}, {"admin", deAdmin, true, true}, {"dueño", propio, true, true}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.rol);
        vista->navegacion()._handleChatSelected(k.chatId);
        // The group's information panel, as "Info del grupo" opens it.
        vista->estado().openWorkspaceInfo();
        // Both the active chat and the leave row are awaited: finding a panel alone proves little
        // from the second round on, when the previous group's panel may still be there.
        ASSERT_TRUE(waitUntil(
            [&] {
                return c->activeChatId() == k.chatId && panelDeGrupo() &&
                       panelDeGrupo()->findChild<QWidget*>(QStringLiteral("info-salir"));
            },
            3000));
        QCoreApplication::processEvents();
        // Taken after the pending events have run, so that the checks below look at the panel as
        // it stands once the chat change has settled.
        GroupInfoDialog* grupo = panelDeGrupo();
        // Compares presence with the table: for "miembro" findChild must give null, for "admin"
        // and "dueño" it must not. It does not look at visibility.
        EXPECT_EQ(grupo->findChild<QWidget*>(QStringLiteral("info-accesos")) != nullptr, k.accesos);
        EXPECT_EQ(grupo->findChild<QWidget*>(QStringLiteral("info-eliminar-grupo")) != nullptr, k.eliminar);
        EXPECT_NE(grupo->findChild<QWidget*>(QStringLiteral("info-salir")), nullptr);
        EXPECT_NE(grupo->findChild<QWidget*>(QStringLiteral("info-fondo")), nullptr);
        ASSERT_NE(grupo->findChild<QWidget*>(QStringLiteral("info-tablero")), nullptr);
    }

    // "Accesos externos" opens the chat's access sheet.
    auto* accesos = panelDeGrupo()->findChild<QAbstractButton*>(QStringLiteral("info-accesos"));
    // The loop ended on "propio", the group the user created, so the panel now open is one that
    // must have this row.
    ASSERT_NE(accesos, nullptr);
    accesos->click();
    QWidget* hoja = esperar(QStringLiteral("accesos-externos"));
    ASSERT_NE(hoja, nullptr);
    EXPECT_NE(esperar(QStringLiteral("accesos-generar")), nullptr);
    // The sheet is closed before the test goes back to the panel, so that the board is not opened
    // beneath a modal layer.
    if (CapaModal* capa = CapaModal::de(hoja)) capa->cerrar();
    QCoreApplication::processEvents();

    // Its board entry opens the group's board in place of the chat.
    auto* tablero = panelDeGrupo()->findChild<QAbstractButton*>(QStringLiteral("info-tablero"));
    ASSERT_NE(tablero, nullptr);
    // Kept before the click, because the board takes the chat's place; the board's model must name
    // this same group.
    const QString grupoDelTablero = c->activeChatId();
    tablero->click();
    ASSERT_TRUE(waitUntil([&] { return vista->tableroDelGrupo() && vista->tableroDelGrupo()->isVisible(); }, 2000));
    EXPECT_EQ(vista->tableroDelGrupo()->modelo().foto()->chatId, grupoDelTablero);
    // An empty text means that opening the board raised no notice for the user.
    EXPECT_EQ(toast(), QString());
}

TEST_F(PantallaConServidor, SalirDelGrupoCierraElPanel) {
    const DevServer::Session par = server.signIn(DevServer::kPeerInvitation);
    // Each width needs a group of its own, since leaving takes the user out of it. The peer
    // creates both, so the user leaves as a plain member.
    const struct {
        const char* caso;
        int ancho;
        QString grupo;
    } casos[] = {
        {"ancha", 1366, crearGrupo(par.token, "Grupo para dejar", Json::array({DevServer::kDemoUserId}))},
        {"angosta", 500, crearGrupo(par.token, "Otro para dejar", Json::array({DevServer::kDemoUserId}))},
    };
    crearEnNavegador();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.caso);
        // The same window goes from 1366 to 500 wide, and the events run so that the new layout is
        // in place before the chat is chosen.
        navegador->resize(k.ancho, 800);
        QCoreApplication::processEvents();
        vista->navegacion()._handleChatSelected(k.grupo);
        // The group's information panel, as "Info del grupo" opens it (on a narrow window from
        // the right-panel page).
        if (k.ancho <= 900) vista->navegacion()._navigateToMobileLevel(2);
        vista->estado().openWorkspaceInfo();
        ASSERT_TRUE(waitUntil([&] { return c->activeChatId() == k.grupo && panelDeGrupo(); }, 2000));
        QCoreApplication::processEvents();
        // The flow stops at its confirmation and stays alive in salida. The button has to be
        // clicked before runTask, which carries the flow to its end and would otherwise wait on a
        // question nobody answers.
        auto salida = panelDeGrupo()->_leaveFlow();
        auto* confirmar = esperar<QPushButton>(QStringLiteral("confirmar-salir"));
        ASSERT_NE(confirmar, nullptr);
        confirmar->click();
        runTask(std::move(salida));
        // On a wide window the panel is a column with its own flag. On a narrow one it is level 2,
        // so a lower level shows that it was left.
        if (k.ancho > 900) {
            EXPECT_FALSE(vista->estado().showRightSidebar());
        } else {
            EXPECT_LT(vista->navegacion().mobileLevel(), 2);
        }
        // True once no chat in the controller's list has the group's id; the list is polled
        // because it may change after the flow ends.
        EXPECT_TRUE(waitUntil(
            [&] {
                for (const Json& chat : c->chats())
                    if (QString::fromStdString(chat.value("id", std::string())) == k.grupo) return false;
                return true;
            },
            3000));
        // Objects passed to deleteLater are not destroyed by plain event processing here, so they
        // are flushed by hand. Otherwise the second round could find the first one's panel or
        // button.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PantallaConServidor, ElPerfilDeUnMiembroAbreSuChatDirecto) {
    crearEnNavegador();
    vista->navegacion()._handleChatSelected(QStringLiteral("1"));
    vista->estado().openWorkspaceInfo();
    ASSERT_TRUE(waitUntil([&] { return panelDeGrupo() != nullptr; }, 2000));
    // Raises the panel's signal directly, in place of a tap on the member's row.
    Q_EMIT panelDeGrupo()->alTocarMiembro(QStringLiteral("u-contacto-h"));
    auto* nombre = esperar<QLabel>(QStringLiteral("perfil-nombre"));
    ASSERT_NE(nombre, nullptr);
    EXPECT_EQ(nombre->text(), QStringLiteral("Contacto H."));
    auto* mandar = esperar<QPushButton>(QStringLiteral("perfil-mandar-mensaje"));
    ASSERT_NE(mandar, nullptr);
    mandar->click();
    // The default empty string keeps the comparison false while the active chat has no peer, as
    // with the group that is open at first.
    ASSERT_TRUE(
        waitUntil([&] { return c->activeChat().value("peerUserId", std::string()) == DevServer::kPeerUserId; }, 3000));
    EXPECT_FALSE(c->activeChat().value("isGroup", false));
    // The sheet went first; the panel over the chat closes once the chat shows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Meaningful only after the flush above: a closed sheet waiting for its deletion would still
    // be found by name.
    EXPECT_EQ(navegador->findChild<QWidget*>(QStringLiteral("perfil-miembro")), nullptr);
    EXPECT_FALSE(vista->estado().showRightSidebar());
}

TEST_F(PantallaConServidor, LaPaginaDeNuevoChatEnLaPantallaAngosta) {
    crearEnNavegador(500);
    auto* nuevo = esperar<QToolButton>(QStringLiteral("lista.nuevo-chat"));
    ASSERT_NE(nuevo, nullptr);
    nuevo->click();
    // Depth 1 is the main screen alone and depth 2 has a page pushed over it. The rest of the test
    // reads opening and closing from this number.
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 2; }, 2000));
    EXPECT_NE(qobject_cast<NewChatScreen*>(navegador->actual()->pagina()), nullptr);
    // "Nuevo grupo de trabajo" closes the page, then opens the group dialog.
    auto* grupo = enLaPagina<QAbstractButton>(QStringLiteral("nuevo-chat-grupo"));
    ASSERT_NE(grupo, nullptr);
    grupo->click();
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 1; }, 2000));
    QWidget* dialogo = esperar(QStringLiteral("crear-grupo"));
    ASSERT_NE(dialogo, nullptr);
    if (CapaModal* capa = CapaModal::de(dialogo)) capa->cerrar();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // A contact of the page opens the direct chat with that person.
    nuevo->click();
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 2; }, 2000));
    // The search is repeated in each attempt because the contacts may arrive after the page. The
    // key's prefix picks the contact rows and the accessible name picks the person.
    QAbstractButton* contacto = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (auto* b : navegador->actual()->pagina()->findChildren<QAbstractButton*>())
                if (b->objectName().startsWith(QStringLiteral("nuevo-chat-contacto-")) &&
                    b->accessibleName().contains(QStringLiteral("Contacto H.")))
                    contacto = b;
            return contacto != nullptr;
        },
        3000));
    contacto->click();
    ASSERT_TRUE(waitUntil(
        [&] {
            // The page must be gone and the direct chat active; either one alone could be seen
            // halfway through the change.
            return navegador->profundidad() == 1 &&
                   c->activeChat().value("peerUserId", std::string()) == DevServer::kPeerUserId;
        },
        3000));
    EXPECT_EQ(vista->navegacion().mobileLevel(), 1);

    // "Charlar con un agente": the sheet lists the server's agents, and its last row starts
    // the access-link flow.
    vista->navegacion()._navigateToMobileLevel(0);
    QCoreApplication::processEvents();
    // The same button serves all three visits, so the list's level, restored just above, must be
    // showing again.
    nuevo->click();
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 2; }, 2000));
    auto* agentes = enLaPagina<QAbstractButton>(QStringLiteral("nuevo-chat-agentes"));
    ASSERT_NE(agentes, nullptr);
    agentes->click();
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 1; }, 2000));
    ASSERT_NE(esperar(QStringLiteral("hoja-charlar-con")), nullptr);
    ASSERT_TRUE(waitUntil(
        [&] {
            // Either the empty notice or a first agent will do, so the test does not depend on
            // whether the server has agents.
            return navegador->findChild<QWidget*>(QStringLiteral("agentes-vacio")) ||
                   navegador->findChild<QWidget*>(QStringLiteral("agente-0"));
        },
        3000));
    auto* acceso = esperar<QPushButton>(QStringLiteral("agentes-acceso-externo"));
    ASSERT_NE(acceso, nullptr);
    acceso->click();
    EXPECT_NE(esperar(QStringLiteral("acceso-dialogo")), nullptr);
}

TEST_F(PantallaConServidor, UnTextoCompartidoLlegaAlChatElegido) {
    crearEnNavegador();
    // Leaving the share page with its back arrow delivers nothing.
    ShareReceiver::instance().entregar({SharedItem{QStringLiteral("No mandar esto"), TipoCompartido::texto}});
    // Handing over an item is enough to push the share page; no control of the main screen is
    // touched.
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 2; }, 2000));
    ASSERT_TRUE(cerrarSiSigueAbierta(navegador->actual()->pagina()));
    EXPECT_EQ(navegador->profundidad(), 1);

    // A second delivery must push a new page after the first was abandoned, so dropping one share
    // does not block the next.
    ShareReceiver::instance().entregar({SharedItem{QStringLiteral("Hola desde afuera"), TipoCompartido::texto}});
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 2; }, 2000));
    auto* pagina = qobject_cast<ShareTargetScreen*>(navegador->actual()->pagina());
    ASSERT_NE(pagina, nullptr);
    // The row's key ends in the chat's id, here chat "1". Choosing the row does not send yet; the
    // send button does.
    auto* fila = enLaPagina<QAbstractButton>(QStringLiteral("compartir-chat-1"));
    ASSERT_NE(fila, nullptr);
    fila->click();
    auto* enviar = enLaPagina<QPushButton>(QStringLiteral("compartir-enviar"));
    ASSERT_NE(enviar, nullptr);
    enviar->click();
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 1; }, 2000));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("1"));
    // The page closes before the message is known to have arrived, so the server is asked
    // repeatedly for up to five seconds.
    EXPECT_TRUE(waitUntil([&] { return mensajeEnElServidor(QStringLiteral("1"), "Hola desde afuera"); }, 5000));
    // Checked after the second text has arrived, which gives a stray send of the first one time to
    // show up.
    EXPECT_FALSE(mensajeEnElServidor(QStringLiteral("1"), "No mandar esto"));
}

}  // namespace
}  // namespace tolvan::test
