// The member profile sheet against tolvan-devserver: what it shows for a member (the "@" line
// only with a user name), an empty id opens nothing, and "Mandar mensaje" closes the sheet
// before the direct chat opens, calling back only once a direct chat is the active one.

#include "features/workspace/presentation/widgets/info/member_profile_sheet.h"

#include "controllers/con_servidor.h"
#include "core/ui/menus/capa_modal.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class PerfilDeMiembro : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
        c->openChat(QStringLiteral("1"));
        ventana.resize(900, 700);
        ventana.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        for (auto* w : ventana.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
        ConServidorDePrueba::TearDown();
    }
    QWidget* hoja() const { return ventana.findChild<QWidget*>(QStringLiteral("perfil-miembro")); }
    bool chatDirectoCon(const std::string& userId) const {
        for (const Json& chat : c->chats())
            if (chat.value("peerUserId", std::string()) == userId) return true;
        return false;
    }

    QWidget ventana;
};

TEST_F(PerfilDeMiembro, MuestraAlMiembroYUnIdVacioNoAbreNada) {
    runTask(showMemberProfile(&ventana, std::nullopt, *c, QStringLiteral("Nadie"), {}, QString()));
    EXPECT_EQ(hoja(), nullptr);

    const struct {
        std::optional<QString> usuario;
        const char* arroba;  // none: no "@" line
    } casos[] = {{QStringLiteral("contacto_h"), "@contacto_h"}, {QString(), nullptr}, {std::nullopt, nullptr}};
    for (const auto& k : casos) {
        SCOPED_TRACE(k.arroba ? k.arroba : "sin usuario");
        auto abierta = showMemberProfile(&ventana, std::nullopt, *c, QStringLiteral("Contacto H."), {},
                                         QStringLiteral("u-contacto-h"), k.usuario);
        ASSERT_TRUE(waitUntil([&] { return hoja() != nullptr; }, 2000));
        EXPECT_EQ(hoja()->findChild<QLabel*>(QStringLiteral("perfil-nombre"))->text(), QStringLiteral("Contacto H."));
        auto* arroba = hoja()->findChild<QLabel*>(QStringLiteral("perfil-usuario"));
        EXPECT_EQ(arroba ? arroba->text() : QString(), k.arroba ? QString::fromUtf8(k.arroba) : QString());
        CapaModal::de(hoja())->cerrar();
        runTask(std::move(abierta));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(PerfilDeMiembro, MandarMensajeLlamaSoloConUnChatDirectoActivo) {
    // The server refuses to make the chat: the group stays active and nothing is called.
    ASSERT_FALSE(chatDirectoCon("u-contacto-a"));
    server.failNext(QStringLiteral("/api/chats"), 500, 1, nullptr, QStringLiteral("POST"));
    int llamadas = 0;
    auto abierta = showMemberProfile(
        &ventana, std::nullopt, *c, QStringLiteral("Contacto A."), [&] { ++llamadas; }, QStringLiteral("u-contacto-a"));
    ASSERT_TRUE(waitUntil([&] { return hoja() != nullptr; }, 2000));
    hoja()->findChild<QPushButton*>(QStringLiteral("perfil-mandar-mensaje"))->click();
    runTask(std::move(abierta));
    EXPECT_EQ(llamadas, 0);
    EXPECT_EQ(c->activeChatId(), QStringLiteral("1"));

    // Now it works: the sheet is gone and the direct chat is the active one.
    abierta = showMemberProfile(
        &ventana, std::nullopt, *c, QStringLiteral("Contacto A."), [&] { ++llamadas; }, QStringLiteral("u-contacto-a"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return hoja() != nullptr; }, 2000));
    hoja()->findChild<QPushButton*>(QStringLiteral("perfil-mandar-mensaje"))->click();
    runTask(std::move(abierta));
    EXPECT_EQ(llamadas, 1);
    EXPECT_FALSE(c->activeChat().value("isGroup", false));
    EXPECT_EQ(c->activeChat().value("peerUserId", std::string()), "u-contacto-a");
}

}  // namespace
}  // namespace tolvan::test
