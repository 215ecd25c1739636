// The ticket page of the main screen signed in to tolvan-devserver, with a second person's
// client on the same group: the title and a subtask edited with the keyboard and saved with
// Ctrl+S reach the other client; completing from the page closes it and the task leaves the
// other's board.

#include "core/ui/navigation/navigator.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"
#include "support/pantalla_con_servidor.h"
#include "support/por_dentro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class TicketConServidor : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        if (HasFatalFailure()) return;
        const auto grupo = server.post(
            "/api/chats", Json{{"name", "Obra"}, {"isGroup", true}, {"memberIds", {DevServer::kPeerUserId}}},
            session.token);
        ASSERT_EQ(grupo.status, 200);
        chatId = QString::fromStdString(grupo.json()["id"].get<std::string>());
        const auto creada = server.post(QStringLiteral("/api/chats/") + chatId + QStringLiteral("/milestones"),
                                        Json{{"title", "Cargar"}, {"subtasks", {"uno", "dos"}}}, session.token);
        ASSERT_EQ(creada.status, 200);
        tareaId = QString::fromStdString(creada.json()["id"].get<std::string>());
        crearEnNavegador();
        ASSERT_NE(vista, nullptr);
        navegador->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(navegador.get()));
        otro = std::make_unique<OtroCliente>(server.signIn(DevServer::kPeerInvitation));
        cargar(*otro->c);
        vista->_handleChatSelected(chatId);
        QApplication::processEvents();
        ASSERT_NE(showGroupTaskDetail(vista, *c, tareaId), nullptr);
        ASSERT_TRUE(waitUntil([&] { return pagina() && pagina()->panel(); }, 3000));
    }
    PaginaDeTicket* pagina() const {
        QWidget* p = navegador && navegador->actual() ? navegador->actual()->pagina() : nullptr;
        return p ? p->findChild<PaginaDeTicket*>() : nullptr;
    }
    template <typename T = QWidget>
    T* en(const char* clave) const {
        return pagina() ? pagina()->findChild<T*>(QString::fromLatin1(clave)) : nullptr;
    }
    Json tareaEn(WorkspaceController& controlador) {
        const Json* chat = dentro(controlador)._chatPorId(chatId);
        if (!chat) return Json();
        for (const auto& t : chat->value("milestones", Json::array()))
            if (t.value("id", std::string()) == tareaId.toStdString()) return t;
        return Json();
    }

    QString chatId;
    QString tareaId;
};

TEST_F(TicketConServidor, ElTituloYUnaSubtareaConElTecladoLleganAlOtro) {
    ASSERT_TRUE(clic(en<QAbstractButton>("ticket-lapiz")));
    ASSERT_TRUE(waitUntil([&] { return en("tarea-titulo-campo") != nullptr; }, 2000));
    auto* titulo = en<QPlainTextEdit>("tarea-titulo-campo");
    titulo->setFocus();
    QTest::keyClick(titulo, Qt::Key_A, Qt::ControlModifier);
    escribir(titulo, QStringLiteral("Descargar el camión"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return en("tarea-titulo") != nullptr; }, 5000)) << "Ctrl+S leaves edit mode";
    ASSERT_TRUE(
        waitUntil([&] { return tareaEn(*otro->c).value("title", std::string()) == "Descargar el camión"; }, 5000));

    auto* campo = en<QLineEdit>("subtarea-campo");
    ASSERT_NE(campo, nullptr);
    campo->setFocus();
    escribir(campo, QStringLiteral("tres"));
    QTest::keyClick(campo, Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json t = tareaEn(*otro->c);
            return t.contains("checklist") && t["checklist"].size() == 3 &&
                   t["checklist"][2].value("title", std::string()) == "tres";
        },
        5000))
        << tareaEn(*otro->c).dump();
    EXPECT_EQ(tareaEn(*otro->c).value("title", std::string()), "Descargar el camión");
}

// The selected task goes away for a moment and comes back in the same turn, before the
// emptied page's panel is deleted: the page shows a panel of its own again, not none.
TEST_F(TicketConServidor, UnaTareaQueVuelveEnseguidaTieneSuPanel) {
    ASSERT_NE(pagina(), nullptr);
    c->closeMilestoneDetails();
    ASSERT_EQ(pagina()->panel(), nullptr) << "an empty page shows no panel";
    ASSERT_TRUE(c->selectMilestoneForBoard(tareaId));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return pagina() && pagina()->panel() && pagina()->panel()->isVisible(); }, 3000));
    EXPECT_NE(en("tarea-titulo"), nullptr);
}

TEST_F(TicketConServidor, CompletarDesdeLaPaginaLaCierraYSaleDelTableroDelOtro) {
    ASSERT_TRUE(clic(en<QAbstractButton>("hito-completar")));
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 1; }, 3000)) << "the page closes at once";
    EXPECT_FALSE(c->selectedMilestone().has_value());
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("closed", false); }, 5000));
    EXPECT_EQ(tareaEn(*otro->c)["status"], "completed");
}

}  // namespace
}  // namespace tolvan::test
