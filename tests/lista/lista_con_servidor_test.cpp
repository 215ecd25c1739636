// The sidebar against tolvan-devserver on loopback: a message starred on the server shows in
// the starred panel and its flower takes the star off on the server too; the access-link flow
// creates a one-person link whose claim URL the generated-link sheet shows.

#include "con_servidor.h"

#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/widgets/lista/acceso_externo.h"
#include "features/workspace/presentation/widgets/lista/mensajes_destacados_panel.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class ListaConServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
    }
    // The starred entries on the server, as (chat id, message id).
    std::vector<std::pair<std::string, std::string>> destacadosEnElServidor() {
        const Json r = server.get(QStringLiteral("/api/me/destacados"), session.token).json();
        std::vector<std::pair<std::string, std::string>> ids;
        for (const Json& d : r.at("destacados")) ids.emplace_back(d.value("chatId", ""), d.value("messageId", ""));
        return ids;
    }
};

TEST_F(ListaConServidor, UnDestacadoDelServidorSeVeYSeQuita) {
    // A message of the first chat with messages, starred on the server.
    std::string chatId, messageId;
    for (const Json& chat : c->chats()) {
        const std::string id = chat.value("id", "");
        const auto r =
            server.get(QStringLiteral("/api/chats/%1/messages").arg(QString::fromStdString(id)), session.token);
        if (r.status != 200) continue;
        const Json cuerpo = r.json();
        const Json& lista = cuerpo.is_array() ? cuerpo : cuerpo.value("messages", Json::array());
        if (!lista.empty()) {
            chatId = id;
            messageId = lista.back().value("id", "");
            break;
        }
    }
    ASSERT_FALSE(messageId.empty());
    const auto estrella = server.post(QStringLiteral("/api/chats/%1/messages/%2/star")
                                          .arg(QString::fromStdString(chatId), QString::fromStdString(messageId)),
                                      Json::object(), session.token);
    ASSERT_EQ(estrella.status / 100, 2) << estrella.body.toStdString();

    MensajesDestacadosPanel panel(*c);
    panel.resize(380, 600);
    panel.show();
    const QString clave = QStringLiteral("destacado-") + QString::fromStdString(messageId);
    // Shown, it asks the server for the list.
    ASSERT_TRUE(waitUntil([&] { return panel.findChild<FilaDestacado*>(clave) != nullptr; }))
        << "cargando " << c->cargandoDestacados() << " listos " << c->destacadosListos() << " entradas "
        << c->destacados().size() << " en el servidor " << destacadosEnElServidor().size();

    // The server's own list names the entry: fetched again, it stays.
    runTask(c->cargarDestacados());
    QCoreApplication::processEvents();
    ASSERT_NE(panel.findChild<FilaDestacado*>(clave), nullptr);

    runTask(panel._quitar(QString::fromStdString(chatId), QString::fromStdString(messageId)));
    QCoreApplication::processEvents();
    EXPECT_EQ(panel.findChild<FilaDestacado*>(clave), nullptr);
    for (const auto& [chat, mensaje] : destacadosEnElServidor()) EXPECT_NE(mensaje, messageId);
}

TEST_F(ListaConServidor, ElLinkDeAccesoMuestraSuUrl) {
    QWidget ventana;
    ventana.resize(1000, 800);
    ventana.show();
    QCoreApplication::processEvents();
    auto flujo = _startExternalAccessFlow(&ventana, *c);
    QLineEdit* nombre = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (nombre = ventana.findChild<QLineEdit*>(QStringLiteral("acceso-nombre"))); }));
    nombre->setText(QStringLiteral("  Mi Claude "));
    ventana.findChild<QPushButton*>(QStringLiteral("acceso-generar"))->click();
    HojaDeLinkGenerado* hoja = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (hoja = ventana.findChild<HojaDeLinkGenerado*>(QStringLiteral("link-generado"))); }));
    EXPECT_EQ(hoja->findChild<QLabel*>(QStringLiteral("link-generado-texto"))->text(),
              HojaDeLinkGenerado::explicacion(QStringLiteral("Mi Claude")));
    const QString url = hoja->findChild<QWidget*>(QStringLiteral("link-generado-url"))->findChild<QLabel*>()->toolTip();
    EXPECT_FALSE(url.isEmpty());
    CapaModal::de(hoja)->cerrar();
    runTask(std::move(flujo));
    // The server holds the link with that label.
    const Json mios = server.get(QStringLiteral("/api/links/mine"), session.token).json();
    bool esta = false;
    for (const Json& l : mios.value("links", Json::array())) esta = esta || l.value("label", "") == "Mi Claude";
    EXPECT_TRUE(esta) << mios.dump();
}

}  // namespace
}  // namespace tolvan::test
