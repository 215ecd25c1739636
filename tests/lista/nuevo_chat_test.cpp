// The new-chat panel's rules: contacts matched by name or phone, the empty state's title, and
// which chat a contact tap opens in the demo workspace (a direct chat by name, never a group
// or a broadcast of that name), and a contact's long name or status line cut with an ellipsis
// at the tile's edge.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

QStringList nombres(const std::vector<ContactoDeLista>& cs) {
    QStringList r;
    for (const auto& c : cs) r << c.name;
    return r;
}

TEST(NuevoChat, ContactosPorNombreOTelefono) {
    const std::vector<Json> contactos = {Json{{"name", "Ana Paz"}, {"phone", "+54 11 4444"}},
                                         Json{{"name", "Beto"}, {"phone", "+54 351 777"}}, Json{{"name", "Carla"}}};
    struct Caso {
        const char* query;
        QStringList esperados;
    };
    const Caso casos[] = {{"", {"Ana Paz", "Beto", "Carla"}}, {"ana", {"Ana Paz"}}, {"351", {"Beto"}}, {"zz", {}}};
    for (const auto& c : casos)
        EXPECT_EQ(nombres(contactosQueCoinciden(contactos, QString::fromUtf8(c.query))), c.esperados) << c.query;
    EXPECT_EQ(tituloSinContactos(QString()), QStringLiteral("Todavía no tenés contactos"));
    EXPECT_EQ(tituloSinContactos(QStringLiteral("zz")), QStringLiteral("Sin resultados para \"zz\""));
}

TEST(NuevoChat, UnContactoAbreSuChatDirectoPorNombre) {
    WorkspaceController::Opciones o;
    o.chatsDeMuestra =
        JsonList{Json{{"id", "g"}, {"name", "Ana"}, {"isGroup", true}},
                 Json{{"id", "b"}, {"name", "Ana"}, {"isBroadcast", true}}, Json{{"id", "d"}, {"name", "Ana"}}};
    o.contactosDeMuestra = JsonList{};
    WorkspaceController c(std::move(o));
    EXPECT_EQ(runTask(chatDeContacto(c, QString(), QStringLiteral("Ana"))), QStringLiteral("d"));
    EXPECT_EQ(runTask(chatDeContacto(c, QString(), QStringLiteral("Nadie"))), std::nullopt);
}

TEST(NuevoChat, UnNombreOUnaLineaLargosTerminanEnPuntosSuspensivos) {
    const QString largo = QStringLiteral("Programando el cliente de escritorio con muchas ganas y sin apuro");
    WorkspaceController::Opciones o;
    o.chatsDeMuestra = JsonList{};
    o.contactosDeMuestra =
        JsonList{Json{{"id", "u-largo"}, {"name", largo.toStdString()}, {"info", largo.toStdString()}},
                 Json{{"id", "u-corto"}, {"name", "Ana"}, {"info", "Disponible"}}};
    WorkspaceController c(std::move(o));
    PanelDeNuevoChat panel(c);
    panel.resize(340, 700);
    panel.show();
    QCoreApplication::processEvents();
    struct Caso {
        const char* id;
        QStringList esperados;  // the name and the line as shown; empty: cut
    };
    const Caso casos[] = {{"u-largo", {}}, {"u-corto", {"Ana", "Disponible"}}};
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.id);
        auto* tile = panel.findChild<QPushButton*>(QStringLiteral("contacto-") + QString::fromLatin1(caso.id));
        ASSERT_NE(tile, nullptr);
        const QList<QLabel*> textos = tile->findChildren<QLabel*>();
        // The letter box, the name and the line.
        ASSERT_EQ(textos.size(), 3);
        for (int i = 1; i < 3; ++i) {
            const QLabel* l = textos[i];
            // Whatever is shown fits inside the tile.
            EXPECT_LE(QFontMetrics(l->font()).horizontalAdvance(l->text()), l->contentsRect().width());
            EXPECT_LE(l->mapTo(tile, QPoint(l->width(), 0)).x(), tile->width());
            if (caso.esperados.isEmpty()) {
                EXPECT_TRUE(l->text().endsWith(QChar(0x2026))) << l->text().toStdString();
                EXPECT_TRUE(largo.startsWith(l->text().chopped(1))) << l->text().toStdString();
            } else {
                EXPECT_EQ(l->text(), caso.esperados[i - 1]);
            }
        }
    }
}

}  // namespace
}  // namespace tolvan::test
