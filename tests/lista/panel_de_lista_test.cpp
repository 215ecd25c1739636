// The chat list panel and the archived panel over the demo workspace: the archived row
// (its count, "Sin leer", hidden while searching), the archived panel's rows, and the empty
// states with their actions.

#include "core/ui/vistas/empty_state.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Drives two list panels built on one shared controller, so a single change made through it can be
// checked in both the main list and the archived one. Each test starts with crear, because the
// controller and panel pointers are null until it runs. After that the tests act through
// controller calls, the row's click or an empty state's callbacks, and read back model ids, the
// accessible name or the stack's current page. Pending events are processed between a controller
// change and a look at the widgets.
class PanelesDeLaLista : public ::testing::Test {
protected:
    void crear(JsonList chats) {
        WorkspaceController::Opciones o;
        o.chatsDeMuestra = std::move(chats);
        o.contactosDeMuestra = JsonList{};
        c = std::make_unique<WorkspaceController>(std::move(o));
        chats_ = std::make_unique<PanelDeListaDeChats>(*c, false);
        archivados = std::make_unique<PanelDeListaDeChats>(*c, true);
        for (auto* p : {chats_.get(), archivados.get()}) {
            p->resize(380, 600);
            p->show();
        }
        QCoreApplication::processEvents();
    }
    // Keys in extra are added to the defaults or replace them. Every chat gets the same
    // last-message time, so that time cannot order them, and a name starting with "Chat ", which
    // the search test relies on.
    static Json chat(const char* id, Json extra = Json::object()) {
        Json m = {{"id", id}, {"name", std::string("Chat ") + id}, {"lastMessageAtMs", 1000}};
        for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
        return m;
    }
    QPushButton* filaArchivados() { return chats_->findChild<QPushButton*>(QStringLiteral("fila-archivados")); }
    // The empty state on show, or null while the list shows.
    EmptyState* vacio(PanelDeListaDeChats& p) {
        // Lets a pending update switch the page before it is read; callers can change the
        // controller and ask straight away.
        QCoreApplication::processEvents();
        auto* pila = p.findChild<QStackedWidget*>();
        return qobject_cast<EmptyState*>(pila->currentWidget());
    }

    // Declared before the panels so that it is destroyed after them: both hold on to it by
    // reference from their construction.
    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<PanelDeListaDeChats> chats_;
    std::unique_ptr<PanelDeListaDeChats> archivados;
};

TEST_F(PanelesDeLaLista, LaFilaDeArchivadosYSuPanel) {
    // One chat in the main list and two archived, of which only b has unread messages: the row
    // counts 2 chats and says "sin leer" without giving the 3.
    crear({chat("a"), chat("b", {{"archivedAt", 5}, {"unreadCount", 3}}), chat("z", {{"archivedAt", 6}})});
    ASSERT_TRUE(filaArchivados());
    EXPECT_TRUE(filaArchivados()->isVisible());
    EXPECT_EQ(filaArchivados()->accessibleName(), QStringLiteral("Archivados (2), sin leer"));
    EXPECT_EQ(archivados->modelo()->ids(), (QStringList{"b", "z"}));
    EXPECT_EQ(chats_->modelo()->ids(), QStringList{"a"});
    QSignalSpy modos(chats_.get(), &PanelDeListaDeChats::modoPedido);
    filaArchivados()->click();
    // Stops the test here if no signal came, since the next line reads the first one.
    ASSERT_EQ(modos.count(), 1);
    EXPECT_EQ(modos.at(0).at(0).toString(), QStringLiteral("archived"));
    // Searching lists archived chats too and hides the row; clearing brings it back.
    c->setChatSearchQuery(QStringLiteral("Chat"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(filaArchivados()->isVisible());
    EXPECT_EQ(chats_->modelo()->ids(), (QStringList{"a", "b", "z"}));
    c->setChatSearchQuery(QString());
    QCoreApplication::processEvents();
    EXPECT_TRUE(filaArchivados()->isVisible());
    // Changes of the controller that leave the row as it is do not restyle its words (every
    // new message is one).
    auto* sinLeer = filaArchivados()->findChild<QLabel*>();
    struct Cuenta : QObject {
        int cambios = 0;
        // Returning false lets the labels still receive each event; the filter only counts.
        bool eventFilter(QObject*, QEvent* e) override {
            cambios += e->type() == QEvent::StyleChange ? 1 : 0;
            return false;
        }
    } cuenta;
    QList<QLabel*> etiquetas = filaArchivados()->findChildren<QLabel*>();
    for (QLabel* l : etiquetas) l->installEventFilter(&cuenta);
    ASSERT_NE(sinLeer, nullptr);
    // Called directly, with nothing changed in between, so a style change counted here comes from
    // the refresh itself.
    for (int i = 0; i < 3; ++i) chats_->actualizar();
    EXPECT_EQ(cuenta.cambios, 0);
    for (QLabel* l : etiquetas) l->removeEventFilter(&cuenta);
    // Read chats: no "Sin leer".
    runTask(c->marcarNoLeido(QStringLiteral("b"), false));
    QCoreApplication::processEvents();
    // Reading b removes only the suffix; it stays archived and the count is still 2.
    EXPECT_EQ(filaArchivados()->accessibleName(), QStringLiteral("Archivados (2)"));
}

TEST_F(PanelesDeLaLista, LosEstadosVaciosYSusAcciones) {
    // The only chat is archived, so the main list is empty while the archived panel has a row and
    // shows its list.
    crear({chat("a", {{"archivedAt", 5}})});
    ASSERT_TRUE(vacio(*chats_));
    EXPECT_EQ(vacio(*chats_)->objectName(), QStringLiteral("vacio-todo-archivado"));
    EXPECT_EQ(vacio(*archivados), nullptr);

    // The chat is still archived, yet the filter's empty state now takes the place of the
    // all-archived one.
    c->setChatFilter(QStringLiteral("grupos"));
    ASSERT_TRUE(vacio(*chats_));
    EXPECT_EQ(vacio(*chats_)->objectName(), QStringLiteral("vacio-filtro"));
    EXPECT_EQ(vacio(*chats_)->datos().titulo, QStringLiteral("No tenés grupos"));
    // "Ver todos" restores every chat.
    vacio(*chats_)->datos().primaria.alElegir();
    EXPECT_EQ(c->chatFilter(), QStringLiteral("todos"));

    c->setChatSearchQuery(QStringLiteral("nadie"));
    ASSERT_TRUE(vacio(*chats_));
    EXPECT_EQ(vacio(*chats_)->datos().titulo, QStringLiteral("Sin resultados para \"nadie\""));
    QSignalSpy borrada(chats_.get(), &PanelDeListaDeChats::busquedaBorrada);
    // The callback is run as the button would run it. Only the signal is checked, and the test
    // clears the query itself below.
    vacio(*chats_)->datos().secundaria.alElegir();
    EXPECT_EQ(borrada.count(), 1);

    c->setChatSearchQuery(QString());
    // Unarchiving the only chat swaps the two panels: the main list gains a row and the archived
    // one becomes empty.
    runTask(c->archivarChat(QStringLiteral("a"), false));
    ASSERT_TRUE(vacio(*archivados));
    EXPECT_EQ(vacio(*archivados)->objectName(), QStringLiteral("vacio-archivados"));
    EXPECT_EQ(vacio(*chats_), nullptr);
}

}  // namespace
}  // namespace tolvan::test
