// The message context menu over a controller with a fake server: which entries each kind and
// state of message gets, in order (a table), the reduced menu of the selection bar, and the
// forward flow, whose toast names only what was queued.

#include "controller_fixture.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/views/acciones_de_mensaje.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/chat_picker_sheet.h"
#include "features/workspace/presentation/viewmodels/menu_de_mensaje.h"
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <algorithm>

namespace tolvan::test {
namespace {

// The fixture's clock is set to this value, and mio() and ajeno() date their messages one minute
// earlier, so every message of the tests is recent.
constexpr int64_t kAhora = 10'000'000'000;

// A message of mine once sent. `extra` is copied over the defaults, so mio("pendiente",
// {{"status", "pending"}}) ends up pending and not sent.
Json mio(const std::string& id, Json extra = Json::object()) {
    Json m = ControladorTest::msg(id, kAhora - 60'000,
                                  {{"isMe", true}, {"status", "sent"}, {"senderId", "u-yo"}, {"text", "hola"}});
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
    return m;
}

// Someone else's message. Its author, u-b, is also the peer of the direct chat d, the person one
// of the tests blocks.
Json ajeno(const std::string& id, Json extra = Json::object()) {
    Json m = ControladorTest::msg(id, kAhora - 60'000, {{"senderId", "u-b"}, {"sender", "Beto"}});
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
    return m;
}

// One message for each kind and state the tables ask about, with the case as its id. What makes
// "con-tarea", "mi-tarea" and "tarea-borrada" tasks is not in the messages: the milestones in
// SetUp point at them by messageId.
JsonList mensajesDelGrupo() {
    return {mio("propio"),
            ajeno("foto", {{"type", "image"}, {"text", "una foto"}, {"mediaUrl", "/uploads/f.jpg"}}),
            mio("pendiente", {{"status", "pending"}}),
            ajeno("borrado", {{"deleted", true}, {"text", ""}}),
            mio("mio-borrado", {{"deleted", true}, {"text", ""}}),
            mio("sin-subir", {{"status", "failed"}, {"type", "image"}, {"text", ""}}),
            ajeno("destacado", {{"starred", true}, {"text", "importante"}}),
            ajeno("sticker", {{"type", "sticker"}, {"text", ""}, {"mediaUrl", "/uploads/s.webp"}}),
            ajeno("con-tarea", {{"text", "arreglar"}}),
            ajeno("tarea-borrada", {{"deleted", true}, {"text", ""}}),
            mio("mi-tarea", {{"text", "revisar"}}),
            ajeno("sistema", {{"type", "system"}, {"text", "Ana se sumó"}})};
}

class MenuDeMensajeTest : public ControladorTest {
protected:
    // Prepares five chats that differ in what the menu looks at: g, a group not limited to its
    // admins; h, an empty group to forward to; d, a direct chat with u-b; b, a broadcast list; and
    // a, a group owned by someone else. The server's data has to be in place before the load, and
    // the load before g is opened.
    void SetUp() override {
        clock.setNow(kAhora);
        crear();
        servidor->me = {{"id", "u-yo"}, {"name", "Yo"}};
        const JsonList mensajes = mensajesDelGrupo();
        servidor->chats = {
            Json{{"id", "g"},
                 {"name", "Ventas"},
                 {"isGroup", true},
                 {"adminsOnlyManage", false},
                 {"messages", mensajes},
                 {"milestones",
                  {{{"id", "t1"}, {"title", "Arreglar"}, {"messageId", "con-tarea"}},
                   {{"id", "t2"}, {"title", "Revisar"}, {"messageId", "mi-tarea"}},
                   {{"id", "t3"}, {"title", "Vieja"}, {"messageId", "tarea-borrada"}}}}},
            Json{{"id", "h"}, {"name", "Compras"}, {"isGroup", true}, {"messages", Json::array()}},
            Json{{"id", "d"},
                 {"name", "Beto"},
                 {"peerUserId", "u-b"},
                 {"messages", {ajeno("foto-d", {{"type", "image"}, {"text", "pie"}, {"mediaUrl", "/uploads/d.jpg"}})}}},
            Json{{"id", "b"},
                 {"name", "Difusión"},
                 {"isBroadcast", true},
                 {"messages", {mio("en-lista"), mio("en-lista-sin-enviar", {{"status", "failed"}})}}},
            // Only its admins pin, and I am not one.
            Json{{"id", "a"},
                 {"name", "Dirección"},
                 {"isGroup", true},
                 {"ownerId", "u-jefa"},
                 {"messages", {ajeno("aviso", {{"text", "reunión"}})}}}};
        // The fake server keeps histories apart from the chat list, so each chat's messages are
        // stored again under its id.
        for (const Json& chat : servidor->chats)
            servidor->mensajes[QString::fromStdString(chat["id"].get<std::string>())] =
                chat["messages"].get<JsonList>();
        runTask(c->loadFromBackend());
        // menuDeMensaje() is given no chat and answers for the open one, so a test about another
        // chat has to open that chat first.
        c->openChat(QStringLiteral("g"));
    }
    // The toast is reached through static functions and does not belong to the fixture, so it is
    // hidden here to keep one test's text out of the next.
    void TearDown() override {
        Toaster::ocultar();
        if (c) c->dispose();
    }
    // Copies a message out of the loaded history. An unknown id fails the test and gives an empty
    // object instead of dereferencing null; it is an EXPECT because GoogleTest's ASSERT cannot be
    // used in a function that returns a value.
    Json mensaje(const char* chatId, const char* id) {
        const CronologiaDelChat* m = c->mensajesDe(QString::fromLatin1(chatId));
        const Json* encontrado = m ? m->buscar(id) : nullptr;
        EXPECT_NE(encontrado, nullptr) << id;
        return encontrado ? *encontrado : Json::object();
    }
};

TEST_F(MenuDeMensajeTest, EntradasPorClaseYEstadoDeMensaje) {
    // The expected values in menu order, with "—" for a divider. Task entries come first and a
    // divider closes them, so the rows without a task entry have no divider either and the menu
    // does not begin with one. "eliminar" ends every row.
    const struct {
        const char* id;
        QStringList valores;
    } casos[] = {
        // A group carries tasks: every message that is not one yet can become one, first.
        {"propio",
         {"milestone", "—", "copy", "reply", "fijar", "destacar", "select", "forward", "share", "info", "editar",
          "eliminar"}},
        // Media never offer "Copiar", even with a caption; "Compartir" goes with the caption.
        {"foto",
         {"milestone", "—", "crear-sticker", "reply", "fijar", "destacar", "select", "forward", "descargar", "share",
          "denunciar", "eliminar"}},
        // Still sending: no pin, no star, no edit, nothing to forward yet, and no task (its id is
        // a temporary one).
        {"pendiente", {"copy", "reply", "select", "share", "eliminar"}},
        {"borrado", {"milestone", "—", "reply", "select", "eliminar"}},
        // My own deleted message has no info to show either.
        {"mio-borrado", {"milestone", "—", "reply", "select", "eliminar"}},
        // An unsent photo has nothing the server holds: no sticker, download, forward or task.
        {"sin-subir", {"reply", "select", "eliminar"}},
        {"destacado",
         {"milestone", "—", "copy", "reply", "fijar", "quitar_destacado", "select", "forward", "share", "denunciar",
          "eliminar"}},
        {"sticker",
         {"milestone", "—", "sticker-favorito", "adopt-sticker", "reply", "fijar", "destacar", "select", "forward",
          "denunciar", "eliminar"}},
        // A message that became a task opens it, and offers taking it on.
        {"con-tarea",
         {"milestone", "me_encargo", "—", "copy", "reply", "fijar", "destacar", "select", "forward", "share",
          "denunciar", "eliminar"}},
        // My own message's task, without assignees: opened or taken on, never converted again.
        {"mi-tarea",
         {"milestone", "me_encargo", "—", "copy", "reply", "fijar", "destacar", "select", "forward", "share", "info",
          "editar", "eliminar"}},
        // Deleted, its task stays: it still opens.
        {"tarea-borrada", {"milestone", "me_encargo", "—", "reply", "select", "eliminar"}},
    };
    for (const auto& caso : casos) {
        const MenuDeMensaje menu = menuDeMensaje(*c, mensaje("g", caso.id));
        // Joined into one text, so the order counts and a failure prints both menus whole.
        EXPECT_EQ(menu.valores().join(','), caso.valores.join(',')) << caso.id;
        // The reactions do not depend on the message's state here: the deleted and unsent rows
        // have them too.
        EXPECT_TRUE(menu.reacciones) << caso.id;
        EXPECT_EQ(menu.chatId, QStringLiteral("g"));
    }
}

TEST_F(MenuDeMensajeTest, LaEntradaDeTareaSegunElChatYLosEquipos) {
    // Finds an entry by its value. One that is not offered comes back blank, so a check on its
    // label fails against an empty text.
    const auto entrada = [](const MenuDeMensaje& m, const char* valor) {
        for (const auto& e : m.entradas)
            if (e.valor == QLatin1String(valor)) return e;
        return EntradaDelMenuDeMensaje{};
    };
    // My text message, sent and editable, in a group of an organisation without teams.
    const MenuDeMensaje sinEquipos = menuDeMensaje(*c, mensaje("g", "propio"), false, false);
    EXPECT_TRUE(sinEquipos.reacciones);
    ASSERT_FALSE(sinEquipos.entradas.empty());
    EXPECT_EQ(sinEquipos.entradas[0].valor, QStringLiteral("milestone"));
    EXPECT_EQ(sinEquipos.entradas[0].etiqueta, QStringLiteral("Convertir en tarea"));
    EXPECT_EQ(sinEquipos.entradas[0].clave, QStringLiteral("menu-mensaje-milestone"));
    QStringList etiquetas;
    // Dividers have no label of their own, so they are written as a dash to keep their place in
    // the comparison.
    for (const auto& e : sinEquipos.entradas) etiquetas << (e.divisor ? QStringLiteral("—") : e.etiqueta);
    EXPECT_EQ(etiquetas.join(','), QStringLiteral("Convertir en tarea,—,Copiar,Responder,Fijar,Destacar,Seleccionar,"
                                                  "Reenviar,Compartir,Info del mensaje,Editar,Eliminar"));

    // The first entry by chat, message and teams. With teams, g's plain message changes its label
    // from "Convertir en tarea", checked above, to "Tarea en este grupo"; the task that exists
    // already, the direct chat and the broadcast list keep theirs.
    const struct {
        const char* chat;
        const char* mensaje;
        bool equipos;
        const char* valor;  // the task entry offered
        const char* etiqueta;
        const char* icono;      // a filled flag opens a task, an outlined one makes one
        const char* siguiente;  // what follows it
    } casos[] = {
        {"g", "propio", true, "milestone", "Tarea en este grupo", "outlined_flag", "tarea_para_equipo"},
        // A message that is a task already opens it, whatever the teams.
        {"g", "con-tarea", true, "milestone", "Abrir tarea", "flag", "tarea_para_equipo"},
        {"g", "con-tarea", false, "milestone", "Abrir tarea", "flag", "me_encargo"},
        // A direct chat with a peer carries tasks too; teams only rename a group's entry.
        {"d", "foto-d", true, "milestone", "Convertir en tarea", "outlined_flag", "—"},
        {"d", "foto-d", false, "milestone", "Convertir en tarea", "outlined_flag", "—"},
        // A broadcast list carries none: the message may be shared into a group as a task.
        {"b", "en-lista", false, "share_milestone", "Compartir como tarea", "assignment", "—"},
        {"b", "en-lista", true, "share_milestone", "Compartir como tarea", "assignment", "—"},
    };
    for (const auto& caso : casos) {
        c->openChat(QString::fromLatin1(caso.chat));
        // The false asks for the full menu, and the last argument says whether the organisation
        // has teams.
        const MenuDeMensaje menu = menuDeMensaje(*c, mensaje(caso.chat, caso.mensaje), false, caso.equipos);
        ASSERT_FALSE(menu.entradas.empty()) << caso.chat;
        EXPECT_EQ(menu.entradas[0].valor, QString::fromLatin1(caso.valor)) << caso.chat << caso.equipos;
        EXPECT_EQ(entrada(menu, caso.valor).etiqueta, QString::fromUtf8(caso.etiqueta)) << caso.chat << caso.equipos;
        // An entry's icon is optional, so it is checked before it is dereferenced.
        const auto icono = entrada(menu, caso.valor).icono;
        ASSERT_TRUE(icono.has_value()) << caso.chat << caso.mensaje;
        EXPECT_EQ(icono->nombre(), caso.icono) << caso.chat << caso.mensaje;
        // The two values exclude each other: one is about a task in this chat, the other about
        // sharing the message into another chat as one.
        const bool ambas = menu.tiene(QStringLiteral("milestone")) && menu.tiene(QStringLiteral("share_milestone"));
        EXPECT_FALSE(ambas) << caso.chat;
        // The second value shows what the teams add. In g they put "tarea_para_equipo" there; in d
        // and b the divider follows at once, with or without teams. value(1) gives an empty text
        // if the menu is shorter.
        EXPECT_EQ(menu.valores().value(1), QString::fromUtf8(caso.siguiente)) << caso.chat << caso.equipos;
    }
    // Unsent, the message has no id the server knows: no task entry of either kind.
    c->openChat(QStringLiteral("b"));
    // Apart from its id, this message differs from "en-lista" only in its failed status, so that
    // is what takes the entry away.
    const MenuDeMensaje sinEnviar = menuDeMensaje(*c, mensaje("b", "en-lista-sin-enviar"));
    EXPECT_FALSE(sinEnviar.tiene(QStringLiteral("share_milestone")));
    EXPECT_FALSE(sinEnviar.tiene(QStringLiteral("milestone")));
}

TEST_F(MenuDeMensajeTest, PedirAOtroEquipoEnLosGruposDeUnaOrganizacionConEquipos) {
    const struct {
        const char* chat;
        const char* mensaje;
        bool equipos;
        const char* primeras;  // the values up to the first divider; nullptr: not offered
    } casos[] = {
        {"g", "propio", true, "milestone,tarea_para_equipo"},
        // A message that is a task already may still be asked of another team.
        {"g", "con-tarea", true, "milestone,tarea_para_equipo,me_encargo"},
        {"g", "borrado", true, "milestone,tarea_para_equipo"},
        {"a", "aviso", true, "milestone,tarea_para_equipo"},
        {"g", "propio", false, nullptr},
        {"g", "sistema", true, nullptr},
        // Still sending: no id the request could point at.
        {"g", "pendiente", true, nullptr},
        {"d", "foto-d", true, nullptr},
        {"b", "en-lista", true, nullptr},
    };
    for (const auto& caso : casos) {
        c->openChat(QString::fromLatin1(caso.chat));
        const MenuDeMensaje menu = menuDeMensaje(*c, mensaje(caso.chat, caso.mensaje), false, caso.equipos);
        // A null `primeras` means the entry has to be absent, so this one line checks both
        // outcomes.
        EXPECT_EQ(menu.tiene(QStringLiteral("tarea_para_equipo")), caso.primeras != nullptr)
            << caso.chat << "/" << caso.mensaje << "/" << caso.equipos;
        if (!caso.primeras) continue;
        const QStringList valores = menu.valores();
        // For "milestone,tarea_para_equipo,—,copy" the divider is at index 2 and mid(0, 2) keeps
        // the two task entries. When the message is a task already, "me_encargo" has to come after
        // both.
        EXPECT_EQ(valores.mid(0, valores.indexOf(QStringLiteral("—"))).join(','), QString::fromLatin1(caso.primeras))
            << caso.chat << "/" << caso.mensaje;
        for (const auto& e : menu.entradas) {
            if (e.valor != QLatin1String("tarea_para_equipo")) continue;
            EXPECT_EQ(e.etiqueta, QStringLiteral("Pedir a otro equipo"));
            // This key is not "menu-mensaje-" plus the value, as it is for "milestone", so it
            // cannot be derived from `valor`.
            EXPECT_EQ(e.clave, QStringLiteral("menu-crear-tarea-para-equipo"));
            EXPECT_FALSE(e.peligro);
        }
    }
    // The reduced menu keeps it, except for a deleted message.
    c->openChat(QStringLiteral("g"));
    // The third argument, now true, asks for the reduced menu.
    EXPECT_TRUE(menuDeMensaje(*c, mensaje("g", "con-tarea"), true, true).tiene(QStringLiteral("tarea_para_equipo")));
    EXPECT_FALSE(menuDeMensaje(*c, mensaje("g", "borrado"), true, true).tiene(QStringLiteral("tarea_para_equipo")));
}

TEST_F(MenuDeMensajeTest, EtiquetasYClavesDeLasEntradasQueCambian) {
    const MenuDeMensaje destacado = menuDeMensaje(*c, mensaje("g", "destacado"));
    const auto entrada = [](const MenuDeMensaje& m, const char* valor) {
        for (const auto& e : m.entradas)
            if (e.valor == QLatin1String(valor)) return e;
        return EntradaDelMenuDeMensaje{};
    };
    EXPECT_EQ(entrada(destacado, "quitar_destacado").etiqueta, QStringLiteral("Quitar destacado"));
    // The value follows the state but the key does not: a starred message's entry keeps
    // menu-mensaje-destacar, so code that finds the entry by its key works in both states.
    EXPECT_EQ(entrada(destacado, "quitar_destacado").clave, QStringLiteral("menu-mensaje-destacar"));
    EXPECT_TRUE(entrada(destacado, "denunciar").peligro);
    EXPECT_EQ(entrada(destacado, "denunciar").clave, QStringLiteral("menu-mensaje-denunciar"));
    EXPECT_TRUE(entrada(destacado, "eliminar").peligro);

    // Once pinned, the same entry unpins.
    ASSERT_EQ(runTask(c->fijarMensaje(QStringLiteral("g"), mensaje("g", "propio"), PlazoDeFijado::dias7)),
              std::nullopt);
    // Built again after pinning, because the entries are those of the moment the menu was made.
    const MenuDeMensaje fijado = menuDeMensaje(*c, mensaje("g", "propio"));
    EXPECT_TRUE(fijado.tiene(QStringLiteral("desfijar")));
    // The two replace each other; with both, the menu would offer to pin what is pinned already.
    EXPECT_FALSE(fijado.tiene(QStringLiteral("fijar")));
    EXPECT_EQ(entrada(fijado, "desfijar").etiqueta, QStringLiteral("Desfijar"));
    EXPECT_EQ(entrada(fijado, "desfijar").clave, QStringLiteral("menu-mensaje-fijar"));
}

TEST_F(MenuDeMensajeTest, ListaDeDifusionGrupoDeAdminsYChatConUnBloqueado) {
    // Chat a belongs to u-jefa and, unlike g, does not set adminsOnlyManage to false, so pinning
    // is refused to me. Starring does not depend on that.
    c->openChat(QStringLiteral("a"));
    const MenuDeMensaje sinSerAdmin = menuDeMensaje(*c, mensaje("a", "aviso"));
    EXPECT_FALSE(sinSerAdmin.tiene(QStringLiteral("fijar")));
    EXPECT_TRUE(sinSerAdmin.tiene(QStringLiteral("destacar")));

    c->openChat(QStringLiteral("b"));
    // A sent message of mine, which in g would offer "fijar": here it is the kind of chat that
    // takes the entry away.
    const MenuDeMensaje enLista = menuDeMensaje(*c, mensaje("b", "en-lista"));
    EXPECT_FALSE(enLista.tiene(QStringLiteral("fijar")));
    EXPECT_FALSE(enLista.tiene(QStringLiteral("me_encargo")));

    c->openChat(QStringLiteral("d"));
    // Blocking hides the person's messages from the feed; the map is the one a menu was built on.
    const Json foto = mensaje("d", "foto-d");
    // Checked before blocking, so the false further down comes from the block and not from the
    // message.
    EXPECT_TRUE(menuDeMensaje(*c, foto).reacciones);
    ASSERT_EQ(runTask(c->bloquear(QStringLiteral("u-b"))), std::nullopt);
    // The block takes the reactions away but leaves what can be done with the content itself:
    // sticker, download, share and report.
    const MenuDeMensaje conBloqueado = menuDeMensaje(*c, foto);
    EXPECT_FALSE(conBloqueado.reacciones);
    EXPECT_TRUE(conBloqueado.tiene(QStringLiteral("crear-sticker")));
    EXPECT_TRUE(conBloqueado.tiene(QStringLiteral("descargar")));
    EXPECT_TRUE(conBloqueado.tiene(QStringLiteral("share")));
    EXPECT_TRUE(conBloqueado.tiene(QStringLiteral("denunciar")));
    // Absent for another reason: foto-d is an image, and media do not offer "copy" with or without
    // a block.
    EXPECT_FALSE(conBloqueado.tiene(QStringLiteral("copy")));
}

TEST_F(MenuDeMensajeTest, ElMenuReducidoDejaSoloLoQueLaBarraNoTiene) {
    // Compared with the full menu, replying, selecting, forwarding, editing and deleting are gone,
    // and so is "milestone" unless the message is deleted. "me_encargo" stays in both cases.
    const struct {
        const char* id;
        QStringList valores;
    } casos[] = {
        {"propio", {"copy", "fijar", "destacar", "share", "info"}},
        // No leading divider once the task entry is gone with the reply and the rest.
        {"con-tarea", {"me_encargo", "—", "copy", "fijar", "destacar", "share", "denunciar"}},
        // A deleted message keeps only the task entries: a task's stays there to open it, as the
        // bar has no task island for a deleted message.
        {"borrado", {"milestone"}},
        {"tarea-borrada", {"milestone", "me_encargo"}},
    };
    for (const auto& caso : casos) {
        const MenuDeMensaje menu = menuDeMensaje(*c, mensaje("g", caso.id), true);
        EXPECT_EQ(menu.valores().join(','), caso.valores.join(',')) << caso.id;
        // The reduced menu has no reactions either, although the full menu of these same messages
        // does.
        EXPECT_FALSE(menu.reacciones) << caso.id;
    }
    // Deleted: only the task entries and dividers, never one at either end.
    std::vector<EntradaDelMenuDeMensaje> entradas = {
        {{}, {}, {}, {}, false, true},
        {QStringLiteral("me_encargo"), QStringLiteral("Yo me encargo"), {}, {}, false, false},
        {{}, {}, {}, {}, false, true},
        {QStringLiteral("copy"), QStringLiteral("Copiar"), {}, {}, false, false},
        {{}, {}, {}, {}, false, true},
    };
    // Called directly to give it dividers on both sides of each entry. "copy" falls because the
    // message is deleted; of the divider, me_encargo, divider, copy, divider list only me_encargo
    // is left, and no divider has an entry on both sides any more.
    const auto reducidas = _soloElResto(entradas, *c, mensaje("g", "borrado"));
    ASSERT_EQ(reducidas.size(), 1u);
    EXPECT_EQ(reducidas[0].valor, QStringLiteral("me_encargo"));
}

TEST_F(MenuDeMensajeTest, ElPopupMuestraLasReaccionesYLasEntradasConSusClaves) {
    QWidget ventana;
    ventana.resize(800, 600);
    ventana.show();
    const MenuDeMensaje menu = menuDeMensaje(*c, mensaje("g", "propio"));
    // Declared after `ventana`, its parent, so it is destroyed first and leaves the parent's
    // children. In the opposite order the parent would delete an object that lives on the stack.
    PopupDeMensaje popup(menu, false, false, &ventana);
    QStringList emojis;
    // The quick reactions are keyed by position, menu-reaccion-0 to menu-reaccion-5; the button
    // for more emojis has a key of its own.
    for (int i = 0; i < 6; ++i) {
        auto* b = popup.findChild<QToolButton*>(QStringLiteral("menu-reaccion-%1").arg(i));
        ASSERT_NE(b, nullptr);
        emojis << b->text();
    }
    // This check ties the popup to the shared list and the next one fixes that list and its order,
    // which matters because the keys carry only a position.
    EXPECT_EQ(emojis, reaccionesRapidas());
    EXPECT_EQ(emojis, (QStringList{"👍", "❤️", "😂", "😮", "😢", "🙏"}));
    EXPECT_EQ(popup.findChild<QToolButton*>(QStringLiteral("menu-reaccion-mas"))->toolTip(),
              QStringLiteral("Más emojis"));
    EXPECT_GE(popup.minimumWidth(), 300);
    EXPECT_LE(popup.maximumWidth(), 340);
    // Connected before the click, since a spy records only what is emitted after it exists.
    QSignalSpy reaccion(&popup, &PopupDeMensaje::reaccionElegida);
    popup.findChild<QToolButton*>(QStringLiteral("menu-reaccion-1"))->click();
    ASSERT_EQ(reaccion.count(), 1);
    EXPECT_EQ(reaccion.at(0).at(0).toString(), QStringLiteral("❤️"));
    // elegido() says only that a reaction was chosen; which emoji it was travels in the signal.
    EXPECT_EQ(popup.elegido(), QStringLiteral("reaccion"));
    bool conClave = false;
    // Gathers the answer over all the actions, so the entry's position and the dividers around it
    // do not matter.
    for (QAction* a : popup.actions()) conClave |= a->objectName() == QLatin1String("menu-mensaje-fijar");
    EXPECT_TRUE(conClave);
}

// ---- Forwarding ----

// Starts the forward of `m` (or of the selection), chooses these chats in the sheet, confirms
// and answers the toast's text.
QString reenviar(QWidget& ventana, AccionesDeMensaje& acciones, WorkspaceController& c, std::optional<QString> m,
                 const QStringList& destinos) {
    // A toast left by an earlier forward would otherwise be read as the answer of this one.
    Toaster::ocultar();
    // The flow is started and kept while this function plays the user in the sheet; runTask()
    // below then runs it to its end, after which the toast can be read.
    auto flujo = acciones._showForwardSheet(std::move(m));
    ChatPicker* picker = nullptr;
    waitUntil([&] { return (picker = ventana.findChild<ChatPicker*>()) != nullptr; }, 2000);
    // A text no test expects, so a sheet that does not open fails the comparison instead of
    // crashing on a null picker.
    if (!picker) return QStringLiteral("(sin hoja)");
    // Nothing is chosen yet, so the button asks for a chat and cannot be pressed.
    EXPECT_EQ(picker->confirmar()->text(), QStringLiteral("Elegí uno o más chats"));
    EXPECT_FALSE(picker->confirmar()->isEnabled());
    for (const QString& id : destinos) {
        // The destination is looked up among the chats offered, with the open one left out and no
        // search. An id that is not offered chooses nothing here, and the toast's text then gives
        // it away.
        for (const ChatElegido& chat : chatsParaElegir(c, c.activeChatId(), QString()))
            if (chat.id == id) picker->_alternar(chat);
    }
    picker->confirmar()->click();
    runTask(std::move(flujo));
    // An empty text means that no toast came up.
    return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString();
}

// False also when there is no toast at all, so the tests compare the toast's text as well.
bool toastDeError() { return Toaster::enPantalla() && Toaster::enPantalla()->opciones().error; }

class Reenvio : public MenuDeMensajeTest {
protected:
    // The base goes first, because the actions need the controller it creates.
    void SetUp() override {
        MenuDeMensajeTest::SetUp();
        ventana.resize(900, 700);
        ventana.show();
        // `ventana` is the parent and deletes it, so the fixture does not.
        acciones = new AccionesDeMensaje(&ventana, *c);
    }
    QString reenviar(std::optional<QString> m, const QStringList& destinos) {
        // The member hides the free function of the same name, hence the test:: in front.
        return test::reenviar(ventana, *acciones, *c, std::move(m), destinos);
    }

    // As a member of the derived fixture it is destroyed before the members of the base, so the
    // actions, its children, go while the controller they refer to still exists.
    QWidget ventana;
    AccionesDeMensaje* acciones = nullptr;
};

TEST_F(Reenvio, ElSelectorDejaAfueraElChatAbiertoYBuscaPorNombre) {
    QStringList ids;
    for (const auto& chat : chatsParaElegir(*c, QStringLiteral("g"), QString())) ids << chat.id;
    EXPECT_EQ(ids.contains(QStringLiteral("g")), false);
    // Five chats less the open one.
    EXPECT_EQ(ids.size(), 4);
    ids.clear();
    for (const auto& chat : chatsParaElegir(*c, QStringLiteral("g"), QStringLiteral("com"))) ids << chat.id;
    // "com" finds "Compras", so case does not count, and no other chat's name holds those letters.
    EXPECT_EQ(ids, QStringList{QStringLiteral("h")});
    // The query is not trimmed.
    EXPECT_TRUE(chatsParaElegir(*c, QStringLiteral("g"), QStringLiteral("compras ")).empty());
    // One chat takes the singular, more than one the plural.
    EXPECT_EQ(textoDeConfirmar(1), QStringLiteral("Enviar a 1 chat"));
    EXPECT_EQ(textoDeConfirmar(3), QStringLiteral("Enviar a 3 chats"));
}

// From the keyboard: Tab goes from the search field to the first chat's row, Space and Enter
// choose and unchoose the row the keyboard is on, the keyboard stays on that chat's row when
// the list is made again, and Tab goes on down the rows in their order to the confirm button.
TEST_F(Reenvio, UnChatSeEligeDesdeElTeclado) {
    // Built directly, without a forward flow around it: only the choosing is tested, and nothing
    // is sent.
    auto* picker = new ChatPicker(*c, QStringLiteral("Reenviar a…"), QStringLiteral("g"), &ventana);
    picker->resize(400, 500);
    picker->show();
    ventana.activateWindow();
    // Widgets get the keyboard focus only in the active window; without this wait focusWidget()
    // could be null when the first key is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    picker->campo()->setFocus(Qt::TabFocusReason);
    // The key goes to whatever has the focus at that moment, as it would from a real keyboard. The
    // events are processed afterwards because choosing a row makes the list again.
    const auto tecla = [](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        QCoreApplication::processEvents();
    };
    // An empty name means that nothing has the focus, which then fails the comparison.
    const auto foco = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    // The rows' keys, top to bottom.
    const auto filas = [picker] {
        // Rows made again are shown on the next turn.
        QCoreApplication::processEvents();
        QList<QWidget*> ws;
        // Rows already replaced may still be in the tree, so only the visible ones are taken.
        for (QWidget* w : picker->findChildren<QWidget*>())
            if (w->objectName().startsWith(QStringLiteral("reenviar-chat-")) && w->isVisible()) ws << w;
        // findChildren() follows the object tree and not the screen, so the rows are put in order
        // by their vertical position.
        std::sort(ws.begin(), ws.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        QStringList claves;
        for (QWidget* w : ws) claves << w->objectName();
        return claves;
    };
    const QStringList alPrincipio = filas();
    // With a single row, going down the list further on would check nothing.
    ASSERT_GE(alPrincipio.size(), 2);
    tecla(Qt::Key_Tab);
    const QString fila = foco();
    ASSERT_EQ(fila, alPrincipio.first());
    // A row's key is the prefix plus the chat's id: "reenviar-chat-h" gives "h".
    const QString id = fila.mid(QStringLiteral("reenviar-chat-").size());
    struct Paso {
        Qt::Key tecla;
        QStringList elegidos;
    };
    // Every one of the three keys toggles: Space chooses the chat, Return takes it back and Enter
    // chooses it again. The odd number of presses leaves it chosen, which is why the confirm
    // button is enabled afterwards.
    for (const Paso& paso : {Paso{Qt::Key_Space, {id}}, Paso{Qt::Key_Return, {}}, Paso{Qt::Key_Enter, {id}}}) {
        SCOPED_TRACE(paso.tecla);
        tecla(paso.tecla);
        QStringList elegidos;
        for (const ChatElegido& chat : picker->elegidos()) elegidos << chat.id;
        EXPECT_EQ(elegidos, paso.elegidos);
        // The focus has to be on the row of the same chat after the list is made again; otherwise
        // the next key would land somewhere else and the toggling would stop.
        EXPECT_EQ(foco(), fila);
    }
    EXPECT_TRUE(picker->confirmar()->isEnabled());
    // Down the rows made again, in their order, then to the confirm button.
    ASSERT_EQ(filas(), alPrincipio);
    // Starts at 1 because the focus is already on row 0.
    for (int i = 1; i < alPrincipio.size(); ++i) {
        tecla(Qt::Key_Tab);
        EXPECT_EQ(foco(), alPrincipio[i]);
    }
    tecla(Qt::Key_Tab);
    EXPECT_EQ(foco(), QStringLiteral("reenviar-confirmar"));
}

TEST_F(Reenvio, UnMensajeAUnChatYATres) {
    // With a single destination the toast names the chat; with several, as below, it counts them.
    EXPECT_EQ(reenviar(QStringLiteral("propio"), {QStringLiteral("h")}), QStringLiteral("Reenviado a Compras"));
    EXPECT_FALSE(toastDeError());
    // h starts empty, so this one message is the forwarded copy, and it is in the history as soon
    // as the flow ends.
    EXPECT_EQ(c->mensajesDe(QStringLiteral("h"))->size(), 1u);
    EXPECT_EQ(reenviar(QStringLiteral("propio"), {QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("b")}),
              QStringLiteral("Reenviado a 3 chats"));
}

TEST_F(Reenvio, NadaEncoladoEsUnErrorYNoUnReenvio) {
    // A deleted message and a photo that never reached the server queue nothing.
    EXPECT_EQ(reenviar(QStringLiteral("borrado"), {QStringLiteral("h")}),
              QStringLiteral("No se pudo reenviar el mensaje"));
    EXPECT_TRUE(toastDeError());
    EXPECT_EQ(reenviar(QStringLiteral("sin-subir"), {QStringLiteral("h")}),
              QStringLiteral("No se pudo reenviar el mensaje"));
    EXPECT_TRUE(toastDeError());
    // Neither attempt left anything in h, which is what makes the two error toasts right.
    EXPECT_EQ(c->mensajesDe(QStringLiteral("h"))->size(), 0u);
    // The rule behind the refusals: a message that is deleted, failed or still sending cannot be
    // forwarded, while a photo the server holds can.
    EXPECT_FALSE(sePuedeReenviar(mensaje("g", "borrado")));
    EXPECT_FALSE(sePuedeReenviar(mensaje("g", "sin-subir")));
    EXPECT_FALSE(sePuedeReenviar(mensaje("g", "pendiente")));
    EXPECT_TRUE(sePuedeReenviar(mensaje("g", "foto")));
}

TEST_F(Reenvio, UnaSeleccionCuentaLosMensajesPorChat) {
    c->toggleMessageSelection(QStringLiteral("propio"));
    c->toggleMessageSelection(QStringLiteral("foto"));
    c->toggleMessageSelection(QStringLiteral("borrado"));  // skipped: nothing to copy
    // nullopt stands for the selection. Three messages are selected and the toast says two, the
    // number that was queued.
    EXPECT_EQ(reenviar(std::nullopt, {QStringLiteral("h")}), QStringLiteral("2 mensajes reenviados a Compras"));
    // Forwarding empties the selection, so the next action does not apply to the same messages by
    // accident.
    EXPECT_EQ(c->selectedMessageCount(), 0);
}

TEST_F(ControladorTest, ElWorkspaceDeMuestraNoEncolaUnReenvioYLoDice) {
    // There is no server here and the chats are those of the sample workspace, so the test takes
    // its message and its destination from whatever it finds instead of naming ids.
    crear(false, std::nullopt);
    QWidget ventana;
    ventana.resize(900, 700);
    ventana.show();
    auto* acciones = new AccionesDeMensaje(&ventana, *c);
    const CronologiaDelChat* mensajes = c->mensajesDe(c->activeChatId());
    ASSERT_TRUE(mensajes && !mensajes->empty());
    std::optional<QString> conTexto;
    // Ends on the last message that has text, so the refusal is not about an empty message.
    for (const Json& m : *mensajes)
        if (!m.value("text", std::string()).empty()) conTexto = QString::fromStdString(m.value("id", std::string()));
    ASSERT_TRUE(conTexto);
    QString otro;
    // Any other chat will do; the loop ends on the last one offered.
    for (const ChatElegido& chat : chatsParaElegir(*c, c->activeChatId(), QString())) otro = chat.id;
    ASSERT_FALSE(otro.isEmpty());
    // The sheet opens and accepts the choice as usual. The refusal shows only at the end, in the
    // toast, where a success text would claim a forward that was not queued.
    EXPECT_EQ(reenviar(ventana, *acciones, *c, conTexto, {otro}), QStringLiteral("No se pudo reenviar el mensaje"));
    EXPECT_TRUE(toastDeError());
}

// ---- Deleting, editing and pinning one message ----

class AccionesSobreUnMensaje : public Reenvio {
protected:
    // The button with that key once its dialog shows.
    QPushButton* boton(const char* clave) {
        QPushButton* b = nullptr;
        // A dialog opens some time after its flow starts, and there may be several in one flow, so
        // the button is polled for up to two seconds.
        waitUntil(
            [&] {
                b = ventana.findChild<QPushButton*>(QString::fromLatin1(clave));
                return b && b->isVisible();
            },
            2000);
        // Null, and not a hidden button, when it did not show in time.
        return b && b->isVisible() ? b : nullptr;
    }
    QString textoDelDialogo() {
        // The dialog on top: an earlier one may still wait for its deletion.
        QString texto;
        // Only visible labels count, so an empty text means that no dialog is up.
        for (const QLabel* l : ventana.findChildren<QLabel*>(QStringLiteral("alerta-mensaje")))
            if (l->isVisible()) texto = l->text();
        return texto;
    }
    int cambios(const char* op) {
        int n = 0;
        // The comparison adds 1 or 0, which gives the number of changes of that kind since the
        // test began.
        for (const Json& cambio : servidor->cambiosDeMensajes) n += cambio.value("op", "") == op;
        return n;
    }
};

TEST_F(AccionesSobreUnMensaje, UnMensajeAjenoSeEliminaSoloParaMi) {
    auto flujo = acciones->_confirmarEliminar(QStringLiteral("g"), QStringLiteral("foto"));
    ASSERT_NE(boton("eliminar-para-mi"), nullptr);
    EXPECT_EQ(textoDelDialogo(), QStringLiteral("Se elimina solo para vos. Los demás lo van a seguir viendo."));
    // Looked for only once the dialog shows; before that, its absence would prove nothing.
    EXPECT_EQ(ventana.findChild<QPushButton*>(QStringLiteral("eliminar-para-todos")), nullptr);
    boton("eliminar-para-mi")->click();
    runTask(std::move(flujo));
    ASSERT_EQ(cambios("deleteMessage"), 1);
    EXPECT_EQ(servidor->cambiosDeMensajes.back()["paraTodos"], false);
}

TEST_F(AccionesSobreUnMensaje, ParaTodosConTareaPreguntaYCierraLaTarea) {
    // The message is mine, sent, and tied to task t2, so both ways of deleting are offered and
    // choosing "for everyone" leads to another question.
    auto flujo = acciones->_confirmarEliminar(QStringLiteral("g"), QStringLiteral("mi-tarea"));
    ASSERT_NE(boton("eliminar-para-todos"), nullptr);
    EXPECT_EQ(textoDelDialogo(), QStringLiteral("Podés eliminarlo solo para vos, o para todos los del chat."));
    boton("eliminar-para-todos")->click();
    // The second dialog of the same flow, which names the task that would go with the message.
    ASSERT_NE(boton("eliminar-mensaje-y-tarea"), nullptr);
    EXPECT_EQ(textoDelDialogo(), QStringLiteral("Este mensaje tiene la tarea \"Revisar\" asociada."));
    boton("eliminar-mensaje-y-tarea")->click();
    runTask(std::move(flujo));
    ASSERT_EQ(cambios("deleteMessage"), 1);
    EXPECT_EQ(servidor->cambiosDeMensajes.back()["paraTodos"], true);
    // The task is closed with a request of its own, which may arrive after the deletion flow has
    // ended, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return !servidor->pedidosDeTareas.empty(); }, 2000));
    EXPECT_EQ(servidor->pedidosDeTareas.back()["id"], "t2");
    EXPECT_EQ(servidor->pedidosDeTareas.back()["body"]["resolution"], "deleted");
}

TEST_F(AccionesSobreUnMensaje, UnNoEnviadoSeDescartaSinPreguntarleAlServidor) {
    auto flujo = acciones->_confirmarEliminar(QStringLiteral("g"), QStringLiteral("sin-subir"));
    // "sin-subir" has failed status, so the dialog offers discarding it in place of the two ways
    // of deleting.
    ASSERT_NE(boton("descartar-eliminar"), nullptr);
    EXPECT_EQ(textoDelDialogo(), QStringLiteral("No se envió: se borra solo de este dispositivo."));
    EXPECT_EQ(ventana.findChild<QPushButton*>(QStringLiteral("eliminar-para-mi")), nullptr);
    boton("descartar-eliminar")->click();
    runTask(std::move(flujo));
    // Nothing is sent to the server; the message only leaves the local history, as the next line
    // checks.
    EXPECT_EQ(cambios("deleteMessage"), 0);
    EXPECT_EQ(c->mensajesDe(QStringLiteral("g"))->buscar("sin-subir"), nullptr);
}

TEST_F(AccionesSobreUnMensaje, EditarSinCambiosNoMandaNadaYConCambiosSi) {
    // The row that changes the text comes last, because every row expects the field to open with
    // "hola" and after a real edit it would not.
    const struct {
        const char* nombre;
        const char* texto;  // nothing: leave the field as it is
        int ediciones;
    } casos[] = {
        {"sin cambios", nullptr, 0},
        {"vacío", "   ", 0},
        {"otro texto", "  hola, corregido ", 1},
    };
    // The count up to the previous row, so each row checks its own edits only.
    int antes = 0;
    for (const auto& caso : casos) {
        auto flujo = acciones->_iniciarEdicion(QStringLiteral("g"), QStringLiteral("propio"));
        QPlainTextEdit* campo = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (campo = ventana.findChild<QPlainTextEdit*>()) != nullptr; }, 2000));
        EXPECT_EQ(campo->toPlainText(), QStringLiteral("hola")) << caso.nombre;
        if (caso.texto) campo->setPlainText(QString::fromUtf8(caso.texto));
        boton("editar-guardar")->click();
        runTask(std::move(flujo));
        QCoreApplication::processEvents();
        // Saving the same text, or blanks alone, ends the flow without a request. "  hola,
        // corregido " sends one, and the check after the loop shows that it went out trimmed.
        EXPECT_EQ(cambios("editMessage") - antes, caso.ediciones) << caso.nombre;
        antes = cambios("editMessage");
    }
    ASSERT_EQ(servidor->cambiosDeMensajes.back()["text"], "hola, corregido");
}

TEST_F(AccionesSobreUnMensaje, CancelarElPlazoNoFija) {
    auto flujo = acciones->_fijarMensaje(QStringLiteral("g"), QStringLiteral("propio"));
    QWidget* hoja = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (hoja = ventana.findChild<QWidget*>(QStringLiteral("dialogo-plazo-fijado"))); }, 2000));
    // Closing the layer without choosing a period is how the user cancels.
    if (CapaModal* capa = CapaModal::de(hoja)) capa->cerrar();
    runTask(std::move(flujo));
    // Neither a request nor a local pin: cancelling has to leave both sides as they were.
    EXPECT_EQ(servidor->cuantas("fijarMensaje"), 0);
    EXPECT_FALSE(c->mensajeFijadoDe(QStringLiteral("g")));

    // The same call again, answered this time, which also shows that the cancelled one left
    // nothing behind that prevents pinning.
    auto otra = acciones->_fijarMensaje(QStringLiteral("g"), QStringLiteral("propio"));
    ASSERT_NE(boton("plazo-fijado-7d"), nullptr);
    EXPECT_EQ(boton("plazo-fijado-7d")->text(), QStringLiteral("7 días"));
    boton("plazo-fijado-7d")->click();
    runTask(std::move(otra));
    EXPECT_EQ(servidor->cuantas("fijarMensaje"), 1);
    ASSERT_TRUE(c->mensajeFijadoDe(QStringLiteral("g")));
    EXPECT_EQ(c->mensajeFijadoDe(QStringLiteral("g"))->messageId, QStringLiteral("propio"));
}

// An entry chosen for a message that left the chat meanwhile (deleted for me, replaced) acts on
// nothing: no clipboard, reply, dialog or request.
TEST_F(AccionesSobreUnMensaje, UnMensajeQueYaNoEstaNoHaceNada) {
    EXPECT_EQ(acciones->_showContextNotificationMenu(QPoint(100, 100), QStringLiteral("no-esta")), nullptr);
    EXPECT_FALSE(menuDeMensajePorId(*c, QStringLiteral("no-esta")));
    // A known text, so an entry that copied something by mistake would be noticed.
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    // Every value is run to its end and the pending events are processed after it, so a dialog
    // that opened late is seen in the round that caused it.
    for (const char* valor : {"copy", "share", "reply", "fijar", "destacar", "forward", "info", "editar", "eliminar"}) {
        runTask(acciones->elegir(QString::fromLatin1(valor), QStringLiteral("g"), QStringLiteral("no-esta")));
        QCoreApplication::processEvents();
        EXPECT_EQ(ventana.findChild<CapaModal*>(), nullptr) << valor;
        EXPECT_EQ(ventana.findChild<ChatPicker*>(), nullptr) << valor;
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));
    // Null means that no reply has been started.
    EXPECT_EQ(c->respondiendoA(), nullptr);
    EXPECT_EQ(servidor->cuantas("fijarMensaje"), 0);
    // Both counts have to be zero for the sum to be zero.
    EXPECT_EQ(cambios("deleteMessage") + cambios("editMessage"), 0);
    // The same entry on a message the chat holds does act.
    runTask(acciones->elegir(QStringLiteral("copy"), QStringLiteral("g"), QStringLiteral("propio")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("hola"));
}

}  // namespace
}  // namespace tolvan::test
