// The typed questions the main screen asks about the held chats and the active chat's
// messages, tasks and wallpaper, over a controller holding maps with odd values: only text
// ids count, a task is found at its own place in the active chat's list, and choosing a place
// the list does not have chooses nothing.

#include "features/workspace/presentation/controllers/mensajes/consultas_de_mensajes.h"
#include "features/workspace/presentation/viewmodels/chat_activo.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/resumen_de_la_lista.h"

#include "controller_fixture.h"

namespace tolvan::test {
namespace {

class LecturasDelChatActivo : public ControladorTest {
protected:
    // Not part of a SetUp, so the first test can question the controller before it holds any chat.
    // The odd entries are a message, a task and a chat with numeric ids, a task with no id, and a
    // chat with no messages key.
    void armar() {
        conChats({
            Json{{"id", "g"},
                 {"name", "Ventas"},
                 {"isGroup", true},
                 {"lastMessageAtMs", 3000},
                 {"messages", {msg("m1", 1000), msg("sin-tarea", 1500), Json{{"id", 7}, {"text", "n"}}}},
                 {"milestones",
                  {{{"id", "t1"}, {"title", "Con id"}, {"messageId", "m1"}},
                   {{"title", "Sin guardar"}, {"messageId", "m2"}},
                   {{"id", 9}, {"title", "Id de número"}, {"messageId", "m3"}}}}},
            Json{{"id", "h"},
                 {"name", "Compras"},
                 {"lastMessageAtMs", 2000},
                 {"milestones", {{{"id", "t9"}, {"title", "Ajena"}, {"messageId", "de-h"}}}}},
            Json{{"id", 5}, {"name", "Id de número"}, {"lastMessageAtMs", 1000}},
        });
        // The task, group and wallpaper questions take no chat id and answer for the chat opened
        // here.
        c->openChat(QStringLiteral("g"));
    }
};

TEST_F(LecturasDelChatActivo, SoloCuentanLosIdsDeTexto) {
    crear();
    EXPECT_FALSE(hayChats(*c));
    EXPECT_FALSE(chatEnLaLista(*c, QStringLiteral("g")));
    EXPECT_TRUE(idsDeMensajes(*c, QStringLiteral("g")).isEmpty());

    armar();
    EXPECT_TRUE(hayChats(*c));
    EXPECT_TRUE(chatEnLaLista(*c, QStringLiteral("h")));
    EXPECT_FALSE(chatEnLaLista(*c, QStringLiteral("5"))) << "a numeric id is not the text \"5\"";
    EXPECT_FALSE(chatEnLaLista(*c, QStringLiteral("zz")));
    // The message with the numeric id 7 is not dropped: it gives an empty string, so the list
    // keeps one entry per message in the same order.
    EXPECT_EQ(idsDeMensajes(*c, QStringLiteral("g")),
              QStringList({QStringLiteral("m1"), QStringLiteral("sin-tarea"), QString()}));
    EXPECT_TRUE(idsDeMensajes(*c, QStringLiteral("zz")).isEmpty());
    EXPECT_TRUE(tieneMensaje(*c, QStringLiteral("g"), QStringLiteral("sin-tarea")));
    EXPECT_FALSE(tieneMensaje(*c, QStringLiteral("g"), QStringLiteral("7")));
    // This chat has no messages key at all, which reads as no messages, just like the unknown chat
    // below.
    EXPECT_FALSE(tieneMensaje(*c, QStringLiteral("h"), QStringLiteral("m1")));
    EXPECT_FALSE(tieneMensaje(*c, QStringLiteral("zz"), QStringLiteral("m1")));
    EXPECT_TRUE(chatActivoEsGrupo(*c));
    // This chat has no isGroup key, and a missing one means it is not a group.
    c->openChat(QStringLiteral("h"));
    EXPECT_FALSE(chatActivoEsGrupo(*c));
}

// A task is found by its messageId, and its own id plays no part: m2 belongs to the task without
// id and still gives place 1, with an empty id. The message de-h does have a task, but in chat h,
// which is not the active one.
TEST_F(LecturasDelChatActivo, LaTareaDeUnMensajeEstaEnSuLugarDeLaLista) {
    armar();
    const struct {
        const char* mensaje;
        std::optional<int> indice;  // none: not found in the active chat's list
        const char* id;
    } casos[] = {
        {"m1", 0, "t1"},
        {"m2", 1, ""},
        {"m3", 2, ""},  // a numeric id is no text id: the task opens in the details panel
        {"de-h", std::nullopt, ""},
        {"nada", std::nullopt, ""},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.mensaje);
        const std::optional<TareaParaAbrir> tarea = tareaParaAbrir(*c, QString::fromLatin1(caso.mensaje));
        // Stops the test when only one side has a value, so past the next line both optionals are
        // filled and can be dereferenced.
        ASSERT_EQ(tarea.has_value(), caso.indice.has_value());
        if (!tarea) continue;
        EXPECT_EQ(tarea->indice, *caso.indice);
        EXPECT_EQ(tarea->id, QString::fromLatin1(caso.id));
    }
}

TEST_F(LecturasDelChatActivo, SeEligeLaTareaDeEseLugarONinguna) {
    armar();
    EstadoDePantallaPrincipal estado;
    // The active chat has three tasks, so the valid places are 0 to 2: 3 is one past the end and
    // -1 lies before the start. Both are refused before the state is touched, even though the last
    // argument asks for the sidebar.
    EXPECT_FALSE(elegirTareaDelChatActivo(estado, *c, 3, true));
    EXPECT_FALSE(elegirTareaDelChatActivo(estado, *c, -1, true));
    EXPECT_EQ(estado.selectedMilestone(), nullptr);
    EXPECT_FALSE(estado.showRightSidebar());

    ASSERT_TRUE(elegirTareaDelChatActivo(estado, *c, 1, false));
    ASSERT_NE(estado.selectedMilestone(), nullptr);
    EXPECT_EQ(estado.selectedMilestone()->value("title", ""), "Sin guardar");
    EXPECT_EQ(estado.selectedMilestoneIndex(), std::optional<int>(1));
    EXPECT_EQ(estado.rightPanelMode(), QStringLiteral("details"));
    EXPECT_FALSE(estado.showRightSidebar());
    // Same call with true as last argument: the choice moves from place 1 to 2 and this time the
    // sidebar opens.
    ASSERT_TRUE(elegirTareaDelChatActivo(estado, *c, 2, true));
    EXPECT_EQ(estado.selectedMilestone()->value("title", ""), "Id de número");
    EXPECT_TRUE(estado.showRightSidebar());
}

TEST_F(LecturasDelChatActivo, ElFondoSeLeeDelMapaElegido) {
    armar();
    EXPECT_EQ(fondoDelChatActivo(*c), std::nullopt);
    // Stored under "*" instead of a chat id, this wallpaper applies to the open chat as long as
    // that chat has none of its own. It has no value key, which reads as an empty string.
    runTask(c->setChatWallpaper(QStringLiteral("*"), true, Json{{"type", "image"}}));
    EXPECT_EQ(fondoDelChatActivo(*c), (FondoDelChat{QStringLiteral("image"), QString()}));
    // The chat's own wallpaper now wins over the one under "*".
    runTask(c->setChatWallpaper(QStringLiteral("g"), false, Json{{"type", "color"}, {"value", "#112233"}}));
    EXPECT_EQ(fondoDelChatActivo(*c), (FondoDelChat{QStringLiteral("color"), QStringLiteral("#112233")}));
    // A plain string stored for the chat still counts as its own choice: the answer is none, not
    // the image under "*".
    runTask(c->setChatWallpaper(QStringLiteral("g"), false, Json("rojo")));
    EXPECT_EQ(fondoDelChatActivo(*c), std::nullopt) << "a wallpaper that is no map is none";
}

}  // namespace
}  // namespace tolvan::test
