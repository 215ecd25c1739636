// The new-chat panel's rules: contacts matched by name or phone, the empty state's title, and
// which chat a contact tap opens in the demo workspace (a direct chat by name, never a group
// or a broadcast of that name).

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"
#include "support/run_task.h"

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

}  // namespace
}  // namespace tolvan::test
