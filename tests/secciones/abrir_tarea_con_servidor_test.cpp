// A task of My board opened as its group shows it, on the main screen signed in to
// tolvan-devserver as the root page of a navigator: the active chat is kept, or switched for
// the details and put back (closed again when it was closed); a task its chat does not hold
// is lent to it, and given back by the own chat (a group keeps what it was lent); "Ir al
// chat" lands on the task's message; and a "tarea" link opens the task over My board.

#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "features/auth/links/destino_del_widget.h"
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/feed_navigator.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/tareas/milestone_actions_menu.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"
#include "support/pantalla_con_servidor.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

const QString kTitulo = QStringLiteral("Testeo de flujo OTP con bypass");  // t2, the demo user's, in "1"
const QString kGrupo = QStringLiteral("1");
const QString kPropio = QStringLiteral("self-u-demo");  // the demo user's own chat

class AbrirTareaConServidor : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        if (HasFatalFailure()) return;
        fuenteDeSecciones = &secciones;
        crearEnNavegador(1366);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(waitUntil([&] { return c->conectado(); }, 5000));
        runTask(vista->mobile().refresh());
        ASSERT_TRUE(vista->mobile().currentTask(QStringLiteral("t2")).has_value());
    }
    void TearDown() override {
        pendingWidgetDestino().fijar(std::nullopt);
        PantallaConServidorDePrueba::TearDown();
    }
    PaginaDeTicket* pagina() const {
        QWidget* p = navegador && navegador->actual() ? navegador->actual()->pagina() : nullptr;
        return p ? p->findChild<PaginaDeTicket*>() : nullptr;
    }
    QString tituloDeLaPagina() const {
        const auto* l = pagina() ? pagina()->findChild<QLabel*>(QStringLiteral("tarea-titulo")) : nullptr;
        return l ? l->text() : QString();
    }
    bool abrirComoEnElGrupo(const MobileTask& t, const QString& titulo) {
        if (!runTask(vista->mobile().abrirTareaComoEnElGrupo(t))) return false;
        return waitUntil([&] { return tituloDeLaPagina() == titulo; }, 5000);
    }
    void cerrarPagina() {
        ASSERT_TRUE(navegador->pop());
        ASSERT_TRUE(waitUntil([this] { return pagina() == nullptr; }, 3000));
        QCoreApplication::processEvents();
    }
    bool tieneLaTarea(const QString& chatId, const QString& tareaId) const {
        for (const Json& chat : c->chats())
            if (QString::fromStdString(chat.value("id", std::string())) == chatId)
                for (const Json& t : chat.value("milestones", Json::array()))
                    if (QString::fromStdString(t.value("id", std::string())) == tareaId) return true;
        return false;
    }
    // A task of My board that its chat does not hold (its copy there went missing).
    static MobileTask ajena(const QString& chatId, const QString& messageId = {}) {
        Json t{{"id", "x-prestada"}, {"title", "Contar cajas"}, {"chatId", chatId.toStdString()}};
        if (chatId == kPropio) t["personal"] = true;
        if (!messageId.isEmpty()) t["messageId"] = messageId.toStdString();
        return MobileTask::fromJson(t);
    }
    QAction* irAlChat() const {
        auto* menu = pagina() ? pagina()->findChild<MilestoneActionsMenu*>() : nullptr;
        if (!menu) return nullptr;
        QMenu* lista = menu->construirMenu();
        for (QAction* a : lista->actions())
            if (a->objectName() == QStringLiteral("tarea-ir-al-chat")) return a;
        delete lista;
        return nullptr;
    }

    SeccionesPorRest secciones{repo.mobile()};
};

TEST_F(AbrirTareaConServidor, ElChatActivoSeConservaOSeCambiaPorLosDetallesYVuelve) {
    // Another chat active but closed: the task's chat for the details, then back and closed.
    abrirChat(QStringLiteral("3"));
    c->cerrarChat();
    ASSERT_TRUE(abrirComoEnElGrupo(*vista->mobile().currentTask(QStringLiteral("t2")), kTitulo));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("1"));
    cerrarPagina();
    EXPECT_EQ(c->activeChatId(), QStringLiteral("3"));
    EXPECT_TRUE(c->chatCerrado());

    // A task its chat does not hold: lent to it while the details show; the own chat gives it
    // back after, a group keeps it.
    abrirChat(QStringLiteral("2"));
    for (const QString& chat : {kPropio, kGrupo}) {
        SCOPED_TRACE(chat.toStdString());
        ASSERT_FALSE(tieneLaTarea(chat, QStringLiteral("x-prestada")));
        ASSERT_TRUE(abrirComoEnElGrupo(ajena(chat), QStringLiteral("Contar cajas")));
        EXPECT_TRUE(tieneLaTarea(chat, QStringLiteral("x-prestada")));
        EXPECT_EQ(c->activeChatId(), chat);
        cerrarPagina();
        EXPECT_EQ(tieneLaTarea(chat, QStringLiteral("x-prestada")), chat == kGrupo);
        EXPECT_EQ(c->activeChatId(), QStringLiteral("2"));
        EXPECT_FALSE(c->chatCerrado());
    }

    // The task's group open: its details, the active chat untouched.
    abrirChat(QStringLiteral("1"));
    ASSERT_TRUE(abrirComoEnElGrupo(*vista->mobile().currentTask(QStringLiteral("t2")), kTitulo));
    EXPECT_EQ(c->activeChatId(), QStringLiteral("1"));
    cerrarPagina();
    EXPECT_EQ(c->activeChatId(), QStringLiteral("1"));
    EXPECT_FALSE(c->chatCerrado());
}

// The open group's task shown and closed, then a click on another chat's row: each chat's
// feed shows its messages within moments (the screen's own load of the session runs while
// the group's first page is still being stored).
TEST_F(AbrirTareaConServidor, TrasLosDetallesDelGrupoAbiertoOtroChatMuestraSusMensajes) {
    const auto conFilas = [this] {
        return waitUntil(
            [&] { return feed() && feed()->isVisible() && feed()->modelo() && feed()->modelo()->rowCount() > 0; },
            3000);
    };
    const auto clicEnLaFila = [&](const QString& chatId) {
        for (ListaDeChatsView* l : vista->findChildren<ListaDeChatsView*>())
            for (int r = 0; l->isVisible() && l->model() && r < l->model()->rowCount(); ++r)
                if (const QModelIndex i = l->model()->index(r, 0); l->idEn(i) == chatId) {
                    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualRect(i).center());
                    return waitUntil([&] { return c->activeChatId() == chatId && !c->chatCerrado(); }, 3000);
                }
        return false;
    };
    ASSERT_TRUE(clicEnLaFila(kGrupo));
    EXPECT_TRUE(conFilas()) << "the group's feed stayed empty";
    ASSERT_TRUE(abrirComoEnElGrupo(*vista->mobile().currentTask(QStringLiteral("t2")), kTitulo));
    cerrarPagina();
    ASSERT_EQ(c->activeChatId(), kGrupo);
    ASSERT_TRUE(clicEnLaFila(QStringLiteral("3")));
    EXPECT_TRUE(conFilas()) << "the other chat's feed stayed empty";
}

TEST_F(AbrirTareaConServidor, IrAlChatLlegaAlMensajeDeLaTareaYUnEnlaceDeTareaLaAbre) {
    const Json mensajes = mensajesDelServidor(QStringLiteral("1"));
    ASSERT_FALSE(mensajes.empty());
    const QString origen = QString::fromStdString(mensajes.front().value("id", std::string()));
    ASSERT_FALSE(origen.isEmpty());

    abrirChat(QStringLiteral("3"));
    vista->navegacion()._selectWorkspaceSection(1);
    QCoreApplication::processEvents();
    ASSERT_TRUE(abrirComoEnElGrupo(ajena(kGrupo, origen), QStringLiteral("Contar cajas")));
    QAction* accion = irAlChat();
    ASSERT_NE(accion, nullptr);
    accion->trigger();
    ASSERT_TRUE(waitUntil([this] { return pagina() == nullptr; }, 3000));
    ASSERT_TRUE(
        waitUntil([this] { return vista->navegacion().workspaceSection() == 0 && c->activeChatId() == "1"; }, 3000));
    EXPECT_FALSE(c->chatCerrado());
    auto* feed = vista->findChild<ChatFeed*>();
    ASSERT_NE(feed, nullptr);
    EXPECT_TRUE(waitUntil([&] { return feed->navegador().resaltado() == origen; }, 5000))
        << feed->navegador().resaltado().toStdString() << " / " << origen.toStdString();

    // The link "/tarea/t2?chat=1": My board, with the task's details over it.
    abrirChat(QStringLiteral("3"));
    const auto destino = destinoDelWidgetDeRuta(QStringLiteral("/tarea/t2?chat=1"));
    ASSERT_TRUE(destino.has_value());
    pendingWidgetDestino().fijar(destino);
    ASSERT_TRUE(waitUntil([&] { return tituloDeLaPagina() == kTitulo; }, 5000)) << tituloDeLaPagina().toStdString();
    EXPECT_EQ(vista->navegacion().workspaceSection(), 1);
    EXPECT_EQ(c->activeChatId(), QStringLiteral("1"));
    cerrarPagina();
    EXPECT_EQ(c->activeChatId(), QStringLiteral("3"));
}

}  // namespace
}  // namespace tolvan::test
