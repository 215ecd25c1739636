// The group's agents list against tolvan-devserver with two people in the group: an outside
// endpoint that connects shows in both group panels with whose it is and that it is on line;
// "Sacar" asks, takes it out, and it leaves both lists; an assistant that reads the chat shows
// as such; a refused removal says so and keeps the row.

#include "con_agentes.h"

#include "features/workspace/presentation/widgets/agentes_del_grupo/agentes_del_grupo.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"

#include <QLabel>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class AgentesDelGrupoConServidor : public ConAgentes {
protected:
    void SetUp() override {
        ConAgentes::SetUp();
        otro = std::make_unique<OtroCliente>(server.signIn(DevServer::kPeerInvitation));
        cargar(*otro->c);
        c->openChat(QStringLiteral("1"));
        otro->c->openChat(QStringLiteral("1"));
        panel = new GroupInfoDialog(*c, false, false, ventana.get());
        panel->resize(420, 780);
        panel->show();
        ventanaDelOtro = std::make_unique<QWidget>();
        ventanaDelOtro->resize(420, 780);
        panelDelOtro = new GroupInfoDialog(*otro->c, false, false, ventanaDelOtro.get());
        panelDelOtro->resize(420, 780);
        ventanaDelOtro->show();
        panelDelOtro->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        ventanaDelOtro.reset();
        ConAgentes::TearDown();
    }
    // The row of the agent in a panel, once it shows there.
    static QWidget* fila(QWidget* enPanel, const QString& id, int ms = 5000) {
        QWidget* w = nullptr;
        waitUntil(
            [&] {
                w = nullptr;
                for (auto* f : enPanel->findChildren<QWidget*>(QStringLiteral("agente-") + id))
                    if (f->isVisible()) w = f;
                return w != nullptr;
            },
            ms);
        return w;
    }
    static QString subtitulo(QWidget* fila, const QString& id) {
        auto* l = fila ? fila->findChild<QLabel*>(QStringLiteral("subtitulo-agente-") + id) : nullptr;
        return l ? l->accessibleName() : QString();
    }
    static QString cuenta(QWidget* enPanel) {
        for (auto* l : enPanel->findChildren<QLabel*>(QStringLiteral("agentes-cuenta")))
            if (l->isVisible()) return l->text();
        return {};
    }
    QString crearEnlaceConectado(const char* nombre) {
        const std::optional<Json> link = runTask(c->createChatAccessLink(QString::fromUtf8(nombre)));
        if (!link) return {};
        const QString id = QString::fromStdString(link->value("id", std::string()));
        // The other person learns of the new link by its presence, which makes their list reload.
        server.post(QStringLiteral("/__control/links/presencia"), Json{{"linkId", id.toStdString()}, {"online", true}});
        return id;
    }

    GroupInfoDialog* panel = nullptr;
    std::unique_ptr<QWidget> ventanaDelOtro;
    GroupInfoDialog* panelDelOtro = nullptr;
};

TEST_F(AgentesDelGrupoConServidor, UnExtremoConectadoSeVeEnLosDosYSacarloLoQuitaDeAmbos) {
    // Without agents the section takes no space.
    EXPECT_EQ(cuenta(panel), QString());
    const QString id = crearEnlaceConectado("n8n");
    ASSERT_FALSE(id.isEmpty());
    QWidget* mia = fila(panel, id);
    QWidget* suya = fila(panelDelOtro, id);
    ASSERT_NE(mia, nullptr);
    ASSERT_NE(suya, nullptr);
    EXPECT_TRUE(waitUntil([&] { return subtitulo(fila(panel, id), id) == QStringLiteral("Tuyo · En línea"); }))
        << subtitulo(fila(panel, id), id).toStdString();
    EXPECT_TRUE(waitUntil([&] {
        return subtitulo(fila(panelDelOtro, id), id) == QStringLiteral("De Usuario Demo · En línea");
    })) << subtitulo(fila(panelDelOtro, id), id).toStdString();
    EXPECT_EQ(cuenta(panel), QStringLiteral("1 AGENTE"));

    // Offline, both say so.
    server.post(QStringLiteral("/__control/links/presencia"), Json{{"linkId", id.toStdString()}, {"online", false}});
    EXPECT_TRUE(waitUntil([&] {
        return subtitulo(fila(panelDelOtro, id), id) == QStringLiteral("De Usuario Demo · No está del otro lado");
    }));

    // Both people may take it out; the one who made it does.
    auto* sacar = fila(panel, id)->findChild<QPushButton*>(QStringLiteral("sacar-agente-") + id);
    ASSERT_NE(sacar, nullptr);
    sacar->click();
    auto* confirmar = esperar<QPushButton>(QStringLiteral("confirmar-sacar-agente"));
    ASSERT_NE(confirmar, nullptr);
    EXPECT_EQ(confirmar->text(), QStringLiteral("Sacar del grupo"));
    confirmar->click();
    EXPECT_TRUE(toastDice(QStringLiteral("«n8n» salió del grupo")));
    EXPECT_EQ(pedidos("DELETE", "/api/links/" + id.toStdString()).size(), 1u);
    EXPECT_TRUE(waitUntil([&] { return fila(panel, id, 0) == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return fila(panelDelOtro, id, 0) == nullptr; }));
    EXPECT_EQ(cuenta(panelDelOtro), QString());
}

TEST_F(AgentesDelGrupoConServidor, UnAsistenteQueLeeElChatYUnaSacadaRechazada) {
    auto repo = fuente->repositorioDeAgentes();
    const LinkDeAgente asistente = runTask(repo->crearConLink(QStringLiteral("Claude"), false));
    runTask(repo->guardarChatsDelAgente(asistente.acceso.id, {QStringLiteral("1")}));
    const QString externo = crearEnlaceConectado("Reportes");
    runTask(c->loadChatLinks());
    const QString id = QStringLiteral("asis-") + asistente.acceso.id;
    ASSERT_NE(fila(panel, id), nullptr);
    EXPECT_EQ(subtitulo(fila(panel, id), id), QStringLiteral("Tu asistente · lee este chat"));
    EXPECT_EQ(subtitulo(fila(panelDelOtro, id), id), QStringLiteral("Asistente de Usuario Demo · lee este chat"));
    EXPECT_TRUE(waitUntil([&] { return cuenta(panel) == QStringLiteral("2 AGENTES"); })) << cuenta(panel).toStdString();

    // A removal the server refuses keeps the row and says so.
    server.failNext(QStringLiteral("/api/chats/1/links/") + id, 500);
    QPushButton* mio = fila(panel, id)->findChild<QPushButton*>(QStringLiteral("sacar-agente-") + id);
    ASSERT_NE(mio, nullptr);
    mio->click();
    ASSERT_TRUE(pulsar(QStringLiteral("confirmar-sacar-agente")));
    EXPECT_TRUE(toastDice(QStringLiteral("No se pudo sacar al agente")));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    EXPECT_NE(fila(panel, id), nullptr);

    // The other person takes the assistant out of the group; it leaves both lists.
    QPushButton* sacar = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        QWidget* f = fila(panelDelOtro, id, 0);
        return f && (sacar = f->findChild<QPushButton*>(QStringLiteral("sacar-agente-") + id));
    }));
    sacar->click();
    ASSERT_TRUE(pulsar(QStringLiteral("confirmar-sacar-agente")));
    EXPECT_TRUE(waitUntil([&] { return fila(panelDelOtro, id, 0) == nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return fila(panel, id, 0) == nullptr; }));
    EXPECT_NE(fila(panel, externo), nullptr);
    const Json chats =
        server.get(QStringLiteral("/api/me/agentes/") + asistente.acceso.id + QStringLiteral("/chats"), session.token)
            .json();
    for (const auto& ch : chats["chats"]) EXPECT_FALSE(ch.value("elegido", false)) << ch.dump();
}

}  // namespace
}  // namespace tolvan::test
