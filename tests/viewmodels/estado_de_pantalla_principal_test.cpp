// The main screen's own state, and what the controller asks of the screen that shows it.

#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"

#include "controller_fixture.h"
#include "support/por_dentro.h"

#include <QSignalSpy>

namespace tolvan::test {
namespace {

TEST(EstadoDePantallaPrincipal, SettersNotifyAsDesigned) {
    EstadoDePantallaPrincipal e;
    QSignalSpy cambios(&e, &EstadoDePantallaPrincipal::cambiado);
    // The second equal call is silent, so the count stays at 1.
    e.setShowChatOnMobile(true);
    e.setShowChatOnMobile(true);
    EXPECT_EQ(cambios.count(), 1);
    // Unlike the setter above, this one notifies on each call, equal value or not: two calls take
    // the count from 1 to 3.
    e.setShowBoard(true);
    e.setShowBoard(true);
    EXPECT_EQ(cambios.count(), 3);
    // The last argument decides the sidebar: with false the panel goes to details and the sidebar
    // is left closed. Choosing and closing the task add two notifications between them, hence the
    // 5 below.
    e.selectMilestone(Json{{"id", "t"}}, 3, false);
    EXPECT_FALSE(e.showRightSidebar());
    EXPECT_EQ(e.rightPanelMode(), "details");
    EXPECT_EQ(e.selectedMilestoneIndex(), 3);
    e.closeMilestoneDetails();
    EXPECT_EQ(e.selectedMilestone(), nullptr);
    EXPECT_EQ(cambios.count(), 5);
    // The section and the layout are stored without a notification.
    e.setEnSeccionDeChats(false);
    e.setIsDesktopLayout(false);
    EXPECT_EQ(cambios.count(), 5);
}

class PantallaDelControladorTest : public ControladorTest {
protected:
    static Json chatCon(const char* id) {
        return Json{{"id", id}, {"name", id}, {"messages", Json::array()}, {"lastMessageAtMs", 1}};
    }
    EstadoDePantallaPrincipal pantalla;
};

TEST_F(PantallaDelControladorTest, TheOpenChatCountsAsReadOnlyWhileItIsOnScreen) {
    crear();
    c->setPantalla(&pantalla);
    conChats({chatCon("a")});
    c->openChat("a");
    runTask(c->loadMessages("a"));

    struct Caso {
        bool seccionDeChats, escritorio, chatEnMovil;
        int noLeidos;
    };
    // The chat is on screen when the section is chats and either the layout is wide or the narrow
    // window shows the chat. A new message then leaves the unread count at 0, otherwise it becomes
    // 1.
    const Caso casos[] = {
        {true, true, false, 0},   // wide window, chats section
        {true, false, true, 0},   // narrow window showing the chat
        {true, false, false, 1},  // narrow window showing the list
        {false, true, false, 1},  // another section
    };
    int n = 0;
    for (const Caso& caso : casos) {
        pantalla.setEnSeccionDeChats(caso.seccionDeChats);
        pantalla.setIsDesktopLayout(caso.escritorio);
        pantalla.setShowChatOnMobile(caso.chatEnMovil);
        (*dentro(c)._chatPorId("a"))["unreadCount"] = 0;
        // Each round sends its own id and time (n0 at 1000, n1 at 1001) after the count went back
        // to 0, so no round sees the message of another.
        frame(nuevo("a", msg("n" + std::to_string(n), 1000 + n)));
        ++n;
        EXPECT_EQ(chat("a")["unreadCount"], caso.noLeidos)
            << caso.seccionDeChats << caso.escritorio << caso.chatEnMovil;
    }
    // The screen is a member of the derived fixture and is destroyed before the base part, so the
    // controller must let go of the pointer first.
    c->setPantalla(nullptr);
}

TEST_F(PantallaDelControladorTest, OpeningAChatClosesTheTaskDetails) {
    crear(false, JsonList{chatCon("a"), chatCon("b")});
    c->setPantalla(&pantalla);
    // Starting with a task chosen, the empty selection below can only come from opening the other
    // chat.
    pantalla.selectMilestone(Json{{"id", "t"}}, 0, true);
    c->openChat("b");
    EXPECT_EQ(pantalla.rightPanelMode(), "list");
    EXPECT_EQ(pantalla.selectedMilestone(), nullptr);
    c->setPantalla(nullptr);
}

TEST_F(PantallaDelControladorTest, OpeningTheDirectChatWithAPersonShowsTheChatList) {
    Json directo = chatCon("d");
    directo["peerUserId"] = "u-ana";
    crear(false, JsonList{chatCon("a"), directo});
    c->setPantalla(&pantalla);
    // Starts away from the chat list, so that "chats" below has to come from the call.
    pantalla.setLeftPanelMode(QStringLiteral("contactos"));
    EXPECT_TRUE(runTask(c->openDirectChatWith(QStringLiteral("Ana"), QStringLiteral("u-ana"))));
    EXPECT_EQ(c->activeChatId(), "d");
    EXPECT_EQ(pantalla.leftPanelMode(), "chats");
    c->setPantalla(nullptr);
}

}  // namespace
}  // namespace tolvan::test
