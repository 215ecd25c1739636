// The own profile, availability, blocking, access links and the lookups, against the fake
// server and store.
#include "controller_fixture.h"

#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/lista/disponibilidad_visible.h"
#include "features/workspace/presentation/controllers/lista/perfil_propio.h"

namespace tolvan::test {
namespace {

// Fixture for the tests that need a controller: cargar() brings one up against the fake server as
// the user "u-yo", and perfil() takes a snapshot of its profile. The tests then call the
// controller and look at three places: what it returns, what the fake server recorded, and what
// the fake store holds.
class Perfil : public ControladorTest {
protected:
    // The replies have to be in the fake before loadFromBackend() runs, because that call is what
    // reads them. A test may call crear() first and cargar() later; the second call builds the
    // controller again.
    void cargar(JsonList chats = {}) {
        crear();
        servidor->me = {{"id", "u-yo"}, {"name", "Yo Mismo"}, {"username", "yo"}};
        servidor->chats = std::move(chats);
        runTask(c->loadFromBackend());
        // Forgets the requests made by the load itself, so that counts start at zero and
        // pedidosDeLista[0] is the first request of the test.
        servidor->llamadas.clear();
        servidor->pedidosDeLista.clear();
    }
    // Gathers the five getters into one value, so that a test can compare the whole profile before
    // and after with a single ==.
    PerfilPropio perfil() const {
        return {c->profileName(), c->profilePhone(), c->profileUsername(), c->profileAvatarUrl(),
                c->profileAvatarLetter()};
    }
};

// ---- The server's user map ----

TEST(PerfilPropioTest, TheServersUserMapChangesTheProfile) {
    // Starting point of every row. A phone or photo absent from the reply is cleared, while an
    // absent user name keeps "ana", so an empty map turns this into {"Ana", "", "ana", no photo,
    // "A"}.
    const PerfilPropio antes{"Ana", "+54 1", "ana", QStringLiteral("/a.png"), "A"};
    // The name falls back to the user name in the reply and then to the old name, but an empty
    // name that is present is taken as it is. The letter follows the resulting name when
    // avatarChar is empty or absent: "émile" gives "É", and an empty name gives "?".
    struct Caso {
        const char* nombre;
        Json usuario;
        PerfilPropio despues;
    } casos[] = {
        {"everything",
         {{"name", "Beto"}, {"username", "beto"}, {"phone", "+54 2"}, {"avatarUrl", "/b.png"}, {"avatarChar", "B"}},
         {"Beto", "+54 2", "beto", QStringLiteral("/b.png"), "B"}},
        {"user name for the name", {{"username", "beto"}}, {"beto", "", "beto", std::nullopt, "B"}},
        {"neither: the name stays", Json::object(), {"Ana", "", "ana", std::nullopt, "A"}},
        {"letter from the name", {{"name", "émile"}, {"avatarChar", ""}}, {"émile", "", "ana", std::nullopt, "É"}},
        {"empty name", {{"name", ""}}, {"", "", "ana", std::nullopt, "?"}},
    };
    for (const auto& caso : casos) EXPECT_EQ(conUsuario(antes, caso.usuario), caso.despues) << caso.nombre;

    // No address and an empty one both mean no photo, so neither may come out as the bare server
    // address.
    EXPECT_EQ(direccionDeFoto(std::nullopt, "https://api"), std::nullopt);
    EXPECT_EQ(direccionDeFoto(QString(), "https://api"), std::nullopt);
    // An absolute address passes unchanged; only a path such as "/uploads/x.png" gets the server's
    // address in front.
    EXPECT_EQ(direccionDeFoto(QStringLiteral("https://cdn/x.png"), "https://api"), "https://cdn/x.png");
    EXPECT_EQ(direccionDeFoto(QStringLiteral("/uploads/x.png"), "https://api"), "https://api/uploads/x.png");
}

TEST_F(Perfil, SavingTheProfileAppliesTheReplyOrGivesTheFailureText) {
    cargar();
    // The reply leaves out the user name on purpose: the check below that "yo" survives depends on
    // it.
    servidor->usuarioRespondido = {{"name", "Nuevo"}, {"phone", "+1"}};
    // The result is the failure text, so nullopt means the save went well.
    EXPECT_EQ(runTask(c->updateProfileInfo(QStringLiteral(" Nuevo "), QStringLiteral(" +1 "))), std::nullopt);
    // Both values are trimmed before they are sent: " Nuevo " travels as "Nuevo".
    EXPECT_EQ(servidor->pedidosDeLista[0]["body"], (Json{{"name", "Nuevo"}, {"phone", "+1"}}));
    EXPECT_EQ(c->profileName(), "Nuevo");
    EXPECT_EQ(c->profileUsername(), "yo");
    EXPECT_FALSE(c->perfilOcupado());

    // Each row makes one operation fail. With sinApi false the fake answers with an error code and
    // the server's own text comes back ("fallo 500"); with sinApi true the failure is of another
    // kind and the operation gives its fixed text. Saving and removing the photo share the
    // "patchMe" key, so there only the text tells them apart.
    struct Caso {
        const char* nombre;
        std::function<QCoro::Task<std::optional<QString>>(WorkspaceController&)> operacion;
        const char* op;
        bool sinApi;
        const char* texto;
    } casos[] = {
        {"save", [](auto& c) { return c.updateProfileInfo(QStringLiteral("X")); }, "patchMe", false, "fallo 500"},
        {"save, broken", [](auto& c) { return c.updateProfileInfo(QStringLiteral("X")); }, "patchMe", true,
         "No se pudo guardar el perfil"},
        {"photo removal", [](auto& c) { return c.removeAvatar(); }, "patchMe", true, "No se pudo quitar la foto"},
        {"account", [](auto& c) { return c.eliminarMiCuenta(); }, "deleteAccount", true,
         "No se pudo eliminar la cuenta"},
        {"block", [](auto& c) { return c.bloquear("u-b"); }, "blockUser", false, "fallo 500"},
        {"unblock", [](auto& c) { return c.desbloquear("u-b"); }, "unblockUser", true, "No se pudo desbloquear"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const PerfilPropio antes = perfil();
        // All rows share one server. Without clearing both lists, the code 500 left by "save"
        // would still be set for "patchMe" when "save, broken" runs.
        servidor->fallar.clear();
        servidor->fallarSinApi.clear();
        if (caso.sinApi)
            servidor->fallarSinApi.insert(caso.op);
        else
            servidor->fallar[caso.op] = 500;
        EXPECT_EQ(runTask(caso.operacion(*c)), caso.texto);
        // A failed operation must leave no half-applied change, and the busy flag has to be
        // released on this path too, or the profile would stay locked.
        EXPECT_EQ(perfil(), antes);
        EXPECT_FALSE(c->perfilOcupado());
        EXPECT_TRUE(c->bloqueados().empty());
    }
}

TEST_F(Perfil, DemoProfileChangesStayLocalAndBlankNamesAreIgnored) {
    // Builds the demo, which has no server behind it; the empty call record at the end proves that
    // no step tried to reach one.
    crear(false, JsonList{});
    const QString nombre = c->profileName();
    // A blank name is skipped without an error and without dropping the rest: the phone in the
    // same call is still applied.
    EXPECT_EQ(runTask(c->updateProfileInfo(QStringLiteral("   "), QStringLiteral("+2"))), std::nullopt);
    EXPECT_EQ(c->profileName(), nombre);
    EXPECT_EQ(c->profilePhone(), "+2");
    EXPECT_EQ(runTask(c->eliminarMiCuenta()), "Sin conexión con el servidor");
    EXPECT_EQ(runTask(c->bloquear("u-b")), "Sin conexión con el servidor");
    EXPECT_EQ(runTask(c->desbloquear("u-b")), "Sin conexión con el servidor");
    // A search has no failure text to give, so without a server it yields an empty list.
    EXPECT_TRUE(runTask(c->searchUsers("Ana")).empty());
    EXPECT_TRUE(servidor->llamadas.empty());
}

// ---- Contacts and the own notes chat ----

TEST_F(Perfil, ContactsAreReplacedAndStoredAndAFailureKeepsThem) {
    cargar();
    // The id is a number here to show the conversion: 7 is held as "7".
    servidor->contactos = {Json{{"id", 7}, {"name", "Ana"}}};
    runTask(c->refreshContacts());
    ASSERT_EQ(c->contacts().size(), 1u);
    EXPECT_EQ(c->contacts()[0]["id"], "7");  // every value as text
    // Gives work that is already due its turn without moving the time, before the store is
    // compared.
    clock.advance(0);
    EXPECT_EQ(almacen->contactos, c->contacts());
    servidor->fallar["fetchContacts"] = 500;
    runTask(c->refreshContacts());
    EXPECT_EQ(c->contacts().size(), 1u);

    servidor->usuariosBuscados = {Json{{"id", "u9"}}};
    // Blanks don't count towards the length: " a " is one letter and never reaches the server,
    // while the two letters of "an" do.
    EXPECT_TRUE(runTask(c->searchUsers(" a ")).empty());
    EXPECT_EQ(servidor->cuantas("searchUsers"), 0);
    EXPECT_EQ(runTask(c->searchUsers("an")).size(), 1u);
    servidor->fallar["searchUsers"] = 500;
    EXPECT_TRUE(runTask(c->searchUsers("ana")).empty());
}

TEST_F(Perfil, TheOwnNotesChatIsAddedOrReplacedKeepingItsMessagesAndOpened) {
    // The chat is already held with a message, and the server's reply below carries none, so "n1"
    // can only survive if the replacement keeps the old messages.
    cargar({Json{{"id", "self"}, {"name", "Viejo"}, {"messages", {msg("n1", 10)}}}, Json{{"id", "otro"}}});
    // Another chat is opened first, so that the active id has to change for the test to pass.
    c->openChat("otro");
    servidor->chatPropio = {{"id", "self"}, {"name", "Mis notas"}, {"isSelf", true}};
    runTask(c->openSelfChat());
    EXPECT_EQ(c->activeChatId(), "self");
    EXPECT_EQ(chat("self")["name"], "Mis notas");
    EXPECT_EQ(idsDe("self"), std::vector<std::string>{"n1"});
    // Still two chats: the entry was replaced in place of being added a second time.
    EXPECT_EQ(c->chats().size(), 2u);

    servidor->fallar["openSelfChat"] = 500;
    runTask(c->openSelfChat());
    EXPECT_EQ(c->ultimoError(), "No se pudo abrir tu chat");
}

// ---- Availability ----

TEST(DisponibilidadVisible, TheShownOptionAndItsColour) {
    // The false marks an option the person did not choose. Such an option shows as "Disponible"
    // while the person is online, whatever name it carries.
    const AvailabilityOption sinElegir{"offline", "Desconectado", "#9E9E9E", false, std::nullopt};
    const AvailabilityOption ocupada{"busy", "Ocupada", "#E53935", true, 5};
    const AvailabilityOption sinColor{"x", "Rara", "rojo", true, 5};
    const std::map<QString, AvailabilityOption> opciones = {
        {"u-a", sinElegir}, {"u-b", ocupada}, {"u-yo", sinElegir}, {"u-c", sinColor}};
    // "u-yo" is left out on purpose: the own presence comes from the connected flag, not from this
    // set.
    const std::set<QString> enLinea = {"u-a", "u-b"};
    struct Caso {
        const char* nombre;
        std::optional<QString> usuario;
        bool conectado;
        std::optional<QString> muestra;
    } casos[] = {
        {"unset while online", QStringLiteral("u-a"), false, QStringLiteral("Disponible")},
        {"chosen while online", QStringLiteral("u-b"), false, QStringLiteral("Ocupada")},
        {"me, connected", QStringLiteral("u-yo"), true, QStringLiteral("Disponible")},
        {"me, not connected", QStringLiteral("u-yo"), false, QStringLiteral("Desconectado")},
        {"unknown person", QStringLiteral("u-z"), true, std::nullopt},
        {"no id", std::nullopt, true, std::nullopt},
    };
    for (const auto& caso : casos) {
        const Presencias p{opciones, enLinea, QStringLiteral("u-yo"), caso.conectado};
        const auto opcion = disponibilidadDe(p, caso.usuario);
        EXPECT_EQ(opcion ? std::optional<QString>(opcion->name) : std::nullopt, caso.muestra) << caso.nombre;
    }
    const Presencias p{opciones, enLinea, QStringLiteral("u-yo"), false};
    EXPECT_EQ(colorDeDisponibilidad(disponibilidadDe(p, QStringLiteral("u-b"))), QColor(0xE5, 0x39, 0x35));
    // "rojo" is not a colour that can be read, so the result is no colour, not a black or invalid
    // one.
    EXPECT_EQ(colorDeDisponibilidad(disponibilidadDe(p, QStringLiteral("u-c"))), std::nullopt);
    EXPECT_EQ(colorDeDisponibilidad(std::nullopt), std::nullopt);
    EXPECT_EQ(colorDeDisponibilidad(ocupada)->alpha(), 255);
}

TEST_F(Perfil, AGroupHasNoAvailability) {
    // The person with a known availability is both the group's only member and the other side of
    // the direct chat, so the only thing that differs is the kind of chat.
    cargar({Json{{"id", "g"}, {"isGroup", true}, {"members", {{{"id", "u-b"}}}}},
            Json{{"id", "d"}, {"peerUserId", "u-b"}}});
    c->updateAvailabilityPeople({AvailabilityPerson{
        "u-b", "B", std::nullopt, false, AvailabilityOption{"busy", "Ocupada", "#E53935", true, 5}, std::nullopt}});
    EXPECT_EQ(c->availabilityForChat(chat("g")), std::nullopt);
    EXPECT_EQ(c->availabilityColorForChat(chat("g")), std::nullopt);
    ASSERT_TRUE(c->availabilityForChat(chat("d")));
    EXPECT_EQ(c->availabilityForChat(chat("d"))->name, "Ocupada");
}

// ---- Blocking ----

TEST_F(Perfil, BlockingHidesTheirMessagesEverywhereButMineAndUnblockingBringsThemBack) {
    // Message "g4" carries this sender too but is marked isMe, and that mark wins: it stays
    // visible during the block.
    const Json deB = {{"senderId", "u-b"}};
    cargar(
        {Json{{"id", "g"},
              {"isGroup", true},
              {"messages",
               {msg("g1", 10, deB), msg("g2", 20), msg("g3", 30, deB),
                msg("g4", 40, {{"senderId", "u-b"}, {"isMe", true}})}}},
         Json{
             {"id", "d"}, {"peerUserId", "u-b"}, {"messages", {msg("d1", 10, deB), msg("d2", 20, {{"isMe", true}})}}}});
    ASSERT_EQ(idsDe("g").size(), 4u);

    EXPECT_EQ(runTask(c->bloquear("u-b")), std::nullopt);
    EXPECT_TRUE(c->estaBloqueado(QStringLiteral("u-b")));
    EXPECT_EQ(idsDe("g"), (std::vector<std::string>{"g2", "g4"}));
    EXPECT_EQ(idsDe("d"), std::vector<std::string>{"d2"});
    // Hidden in memory only: the store keeps the history it holds.
    clock.advance(0);
    EXPECT_TRUE(almacen->borrados.empty());

    EXPECT_EQ(runTask(c->desbloquear("u-b")), std::nullopt);
    EXPECT_FALSE(c->estaBloqueado(QStringLiteral("u-b")));
    // The messages return to their old places, not to the end of the list.
    EXPECT_EQ(idsDe("g"), (std::vector<std::string>{"g1", "g2", "g3", "g4"}));
    EXPECT_EQ(idsDe("d"), (std::vector<std::string>{"d1", "d2"}));
    // The load's own requests were cleared, so this one belongs to the blocking or unblocking. The
    // exact number is left open.
    EXPECT_GE(servidor->cuantas("fetchChats"), 1);
}

TEST_F(Perfil, AFailedBlockLeavesEveryMessage) {
    cargar({Json{{"id", "d"}, {"messages", {msg("d1", 10, {{"senderId", "u-b"}})}}}});
    // A refused block must not hide anything, since the person is not blocked on the server.
    servidor->fallar["blockUser"] = 403;
    EXPECT_EQ(runTask(c->bloquear("u-b")), "fallo 403");
    EXPECT_EQ(idsDe("d"), std::vector<std::string>{"d1"});
}

TEST_F(Perfil, MentionsNeedTheOwnIdAndAList) {
    // Before loading, the controller does not know its own id, so the same message that counts as
    // a mention after cargar() does not count yet.
    crear();
    const Json mencion = {{"mentions", {"u-yo"}}};
    EXPECT_FALSE(c->mensajeMeMenciona(mencion));
    cargar();
    EXPECT_TRUE(c->mensajeMeMenciona(mencion));
    // A bare string equal to the own id is not a mention: the field has to be a list.
    EXPECT_FALSE(c->mensajeMeMenciona(Json{{"mentions", "u-yo"}}));
    EXPECT_FALSE(c->mensajeMeMenciona(Json{{"mentions", {"u-otro"}}}));
}

// ---- Access links and lookups ----

TEST_F(Perfil, LinksReportFailuresEachInItsWay) {
    // The operations report a missing server differently: a text, an empty optional or false.
    // Callers have to check each in its own way.
    crear(false, JsonList{});
    EXPECT_EQ(runTask(c->revocarEnlace("l1")), "Sin conexión");
    EXPECT_EQ(runTask(c->createSoloAccessLink("Bot", "Chat")), std::nullopt);
    EXPECT_FALSE(runTask(c->revokeChatLink("l1")));

    cargar({Json{{"id", "a"}}});
    servidor->fallar["revocarEnlace"] = 403;
    // Revoking returns the exception's full text, type and code included, whereas creating returns
    // nothing and leaves only the message in ultimoError().
    EXPECT_EQ(runTask(c->revocarEnlace("l1")), "ApiException(403): fallo 403");
    servidor->fallar["createSoloLink"] = 409;
    EXPECT_EQ(runTask(c->createSoloAccessLink("Bot", "Chat")), std::nullopt);
    EXPECT_EQ(c->ultimoError(), "fallo 409");
    servidor->fallar.clear();
    const auto enlace = runTask(c->createSoloAccessLink("Bot", "Chat"));
    ASSERT_TRUE(enlace);
    EXPECT_EQ((*enlace)["label"], "Bot");
    EXPECT_EQ(runTask(c->rotarEnlace("l7")), "cred-l7");
    servidor->fallar["rotarEnlace"] = 500;
    EXPECT_EQ(runTask(c->rotarEnlace("l7")), std::nullopt);
    servidor->fallar["fetchAgents"] = 500;
    EXPECT_TRUE(runTask(c->fetchAvailableAgents()).empty());
}

TEST_F(Perfil, ReceiptsNeedTheServer) {
    crear(false, JsonList{});
    // Caught by hand because the message matters as well as the type. ADD_FAILURE covers the case
    // where nothing is thrown.
    try {
        runTask(c->acusesDeMensaje("a", "m1"));
        ADD_FAILURE() << "the demo gave receipts";
    } catch (const ApiException& e) {
        EXPECT_EQ(e.message, "La info del mensaje necesita conexión con el server");
    }
    cargar({Json{{"id", "a"}}});
    EXPECT_EQ(runTask(c->acusesDeMensaje("a", "m1")), (Json{{"messageId", "m1"}}));
    EXPECT_EQ(servidor->pedidosDeLista.back()["id"], "a");
}

TEST_F(Perfil, StarredEntriesOfChatsNoLongerHeldAreLeftOut) {
    // One name is padded and the other only blanks, which sets up the two name rules checked
    // below.
    cargar({Json{{"id", "a"}, {"name", "  Alfa  "}}, Json{{"id", "b"}, {"name", "  "}}});
    servidor->destacados = {Json{{"messageId", "m1"}, {"chatId", "a"}, {"chatName", "Viejo A"}},
                            Json{{"messageId", "m2"}, {"chatId", "fuera"}, {"chatName", "Me fui"}},
                            Json{{"messageId", "m3"}, {"chatId", "b"}, {"chatName", "Guardado B"}}};
    runTask(c->cargarDestacados());
    ASSERT_EQ(c->listaDeDestacados().size(), 3u);
    // listaDeDestacados() keeps all three entries; destacados() drops "m2", whose chat "fuera" is
    // not among the loaded ones, and keeps the order of the rest.
    const auto lista = c->destacados();
    ASSERT_EQ(lista.size(), 2u);
    EXPECT_EQ(lista[0].messageId, "m1");
    EXPECT_EQ(lista[1].messageId, "m3");
    // The chat's current name, trimmed, beats the one saved with the entry: "Alfa", not "Viejo A".
    // If it is blank or the chat is gone, the saved name is used.
    EXPECT_EQ(c->nombreDeChatDestacado(lista[0]), "Alfa");
    EXPECT_EQ(c->nombreDeChatDestacado(lista[1]), "Guardado B");
    EXPECT_EQ(c->nombreDeChatDestacado(c->listaDeDestacados()[1]), "Me fui");
    // The extension is matched without regard to case.
    EXPECT_TRUE(c->esStickerAnimado("https://x/STICKER.GIF"));
    EXPECT_FALSE(c->esStickerAnimado("https://x/sticker.png"));
}

}  // namespace
}  // namespace tolvan::test
