// The message info sheet against tolvan-devserver with two people signed in: A sends a message
// to B and opens its info, which shows B with it delivered; B opens the chat and reads it, and
// A's open sheet moves B to "Leído por" by itself, without showing the spinner again.

#include "controllers/con_servidor.h"
#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/info_mensaje_sheet.h"

#include <QPointer>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class InfoConServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        cargarAmbos();
        ventana.resize(1100, 800);
        ventana.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    }
    void TearDown() override {
        for (CapaModal* capa : ventana.findChildren<CapaModal*>()) capa->cerrar();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConServidorDePrueba::TearDown();
    }
    // The ids of the people a section of the sheet lists.
    static QStringList personasEn(const QWidget* hoja, const char* seccion) {
        QStringList r;
        const auto* s = hoja->findChild<QWidget*>(QString::fromLatin1(seccion));
        if (!s) return {};
        for (const QWidget* w : s->findChildren<QWidget*>())
            if (w->objectName().startsWith(QLatin1String("info-persona-u"))) r << w->objectName().mid(13);
        return r;
    }

    QWidget ventana;
};

TEST_F(InfoConServidor, LaHojaAbiertaPasaAlOtroALeidoCuandoLoLee) {
    const QString chat = QStringLiteral("3");  // Usuario Demo and Contacto H.
    const QString yoB = QString::fromLatin1(DevServer::kPeerUserId);
    c->openChat(chat);
    c->sendMessage(QStringLiteral("¿Viste el informe?"));
    std::optional<Json> enviado;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Json& m : *c->mensajesDe(chat))
                // The server's copy: the temporary one is "pending" until it is replaced; B is
                // online, so the copy may already be "delivered".
                if (m.value("text", "") == "¿Viste el informe?" && m.value("status", "pending") != "pending")
                    enviado = m;
            return enviado.has_value();
        },
        10000));
    ASSERT_TRUE(puedeVerInfoDeMensaje(*enviado));

    auto flujo = mostrarInfoDeMensaje(&ventana, *c, MensajeParaInfo::deMapa(*enviado));
    QPointer<InfoMensajeSheet> hoja = ventana.findChild<InfoMensajeSheet*>();
    ASSERT_TRUE(hoja);
    EXPECT_EQ(hoja->chatId(), chat);
    // B's socket took the message: delivered, not read.
    ASSERT_TRUE(waitUntil([&] { return personasEn(hoja, "info-entregado") == QStringList{yoB}; }, 10000));
    EXPECT_TRUE(personasEn(hoja, "info-leido").isEmpty());

    bool ruedaOtraVez = false;
    otro->c->openChat(chat);
    ASSERT_TRUE(waitUntil(
        [&] {
            ruedaOtraVez |= hoja->findChild<QWidget*>(QStringLiteral("info-cargando")) != nullptr;
            return personasEn(hoja, "info-leido") == QStringList{yoB};
        },
        10000));
    EXPECT_FALSE(ruedaOtraVez);
    EXPECT_TRUE(personasEn(hoja, "info-entregado").isEmpty());
    const auto& leidos = hoja->acuses()->leidos();
    ASSERT_EQ(leidos.size(), 1u);
    EXPECT_TRUE(leidos[0].readAt.has_value());
    EXPECT_EQ(leidos[0].name, QStringLiteral("Contacto H."));

    if (CapaModal* capa = CapaModal::de(hoja)) capa->cerrar();
    runTask(std::move(flujo));
}

}  // namespace
}  // namespace tolvan::test
