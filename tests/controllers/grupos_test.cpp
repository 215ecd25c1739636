// The active work group against the fake server: rights, the rollback of every optimistic
// change, the server's copy of the chat, leaving and deleting, and the assistants' links.
#include "controller_fixture.h"

#include "features/workspace/presentation/controllers/lista/derechos_en_el_grupo.h"

#include <functional>

namespace tolvan::test {
namespace {

// Checks what a member may do in a work group and how the controller changes that group through
// the fake server. The rights functions are tested directly on the group's JSON; the rest goes
// through a controller that cargar() loads and leaves with "g" open. A change to the settings
// shows at once, then stays, gives way to the server's copy or is undone when refused, while
// leaving and deleting wait for the answer. The small builders make the members and the group that
// the tests share; extra keys are written last, so they win over the id and name set here.
Json miembro(const std::string& id, Json extra = Json::object()) {
    Json m = {{"id", id}, {"name", "Nombre " + id}};
    for (auto it = extra.begin(); it != extra.end(); ++it) m[it.key()] = it.value();
    return m;
}

// "u-yo" is a plain member of a group that only administrators manage, so by default the own user
// has no rights. The order of the members counts: tests reach "u-yo" as index 1.
Json grupoDePrueba() {
    return Json{{"id", "g"},
                {"name", "Obra"},
                {"isGroup", true},
                {"ownerId", "u-duena"},
                {"adminsOnlyManage", true},
                {"agentesPermitidos", false},
                {"members", Json::array({miembro("u-duena", {{"isAdmin", true}}), miembro("u-yo"), miembro("u-b")})}};
}

class Grupos : public ControladorTest {
protected:
    // Server mode after the start-up load (as "u-yo", or without an own id), "g" open.
    void cargar(bool conMiId = true) {
        crear();
        // A profile without an id leaves the controller not knowing which member it is, the state
        // in which rights have to be refused.
        servidor->me = conMiId ? Json{{"id", "u-yo"}, {"name", "Yo"}} : Json{{"name", "Yo"}};
        servidor->chats = {grupoDePrueba(), Json{{"id", "d"}, {"name", "Directo"}}};
        runTask(c->loadFromBackend());
        c->openChat("g");
        servidor->llamadas.clear();
        servidor->pedidosDeLista.clear();
    }
    // The group keys the dialog shows.
    Json ajustes() {
        // Returns a copy, so a snapshot taken before a change is not touched by it. Absent keys
        // are left out, not filled with null, so a rollback that leaves an extra key behind makes
        // two snapshots differ.
        const Json& g = chat("g");
        Json r = Json::object();
        for (const char* k : {"name", "adminsOnlyManage", "agentesPermitidos", "members", "avatarUrl", "ownerId"})
            if (g.contains(k)) r[k] = g[k];
        return r;
    }
};

// ---- Rights ----

TEST(DerechosEnElGrupo, RightsByRoleAndWhileTheOwnIdIsUnknown) {
    const Json g = grupoDePrueba();
    Json abierto = g;
    abierto["adminsOnlyManage"] = false;
    // With the policy key missing the group must behave as if only administrators could manage it.
    Json sinPolitica = g;
    sinPolitica.erase("adminsOnlyManage");
    // Once a member is marked isResponsable, the right to delete passes to that member alone: the
    // owner still administers and manages but cannot delete, and "u-resp" can delete without being
    // an administrator.
    Json conResponsable = g;
    conResponsable["members"].push_back(miembro("u-resp", {{"isResponsable", true}}));
    Json yoAdmin = g;
    yoAdmin["members"][1]["isAdmin"] = true;
    const std::optional<QString> nadie;
    // The three results are independent. In the group open to all, "u-yo" is no administrator and
    // cannot delete, yet may manage. With the own id unknown, the closed group gives false, false,
    // false with a server and true, true, true in the demo.
    struct Caso {
        const char* nombre;
        Json chat;
        std::optional<QString> yo;
        bool conServidor;
        bool admin, administra, elimina;
    } casos[] = {
        {"owner", g, QStringLiteral("u-duena"), true, true, true, true},
        {"plain member", g, QStringLiteral("u-yo"), true, false, false, false},
        {"member marked admin", yoAdmin, QStringLiteral("u-yo"), true, true, true, true},
        {"group open to all", abierto, QStringLiteral("u-yo"), true, false, true, false},
        {"policy absent: admins only", sinPolitica, QStringLiteral("u-yo"), true, false, false, false},
        {"owner, not the responsible one", conResponsable, QStringLiteral("u-duena"), true, true, true, false},
        {"the responsible one", conResponsable, QStringLiteral("u-resp"), true, false, false, true},
        {"id unknown, server decides", g, nadie, true, false, false, false},
        {"id unknown, open group", abierto, nadie, true, false, true, false},
        {"id unknown, demo", g, nadie, false, true, true, true},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        const QuienSoy yo{caso.yo, caso.conServidor};
        EXPECT_EQ(esAdministradorDe(caso.chat, yo), caso.admin);
        EXPECT_EQ(puedeAdministrar(caso.chat, yo), caso.administra);
        EXPECT_EQ(puedeEliminarElGrupo(caso.chat, yo), caso.elimina);
    }
    // The owner is protected through the group's ownerId, even with both flags of the Member
    // false; "u-b" is protected only when the second flag is set.
    EXPECT_TRUE(esMiembroProtegidoEn(g, Member{"u-duena", "Dueña", false, false, std::nullopt}));
    EXPECT_TRUE(esMiembroProtegidoEn(g, Member{"u-b", "B", false, true, std::nullopt}));
    EXPECT_FALSE(esMiembroProtegidoEn(g, Member{"u-b", "B", false, false, std::nullopt}));
}

TEST(DerechosEnElGrupo, PhotosAndNamesOfMembers) {
    // Names are trimmed before they serve as keys, so " Ana " and "Ana" are the same person and
    // the later photo, "/a2.png", wins. Beto has an empty photo and the last two usable photos
    // have no name or a blank one, so none of them enters the map.
    const Json miembros = Json::array({
        {{"name", " Ana "}, {"avatarUrl", "/a1.png"}},
        {{"name", "Beto"}, {"avatarUrl", ""}},
        {{"name", "  "}, {"avatarUrl", "/x.png"}},
        {{"name", "Ana"}, {"avatarUrl", "/a2.png"}},
        {{"avatarUrl", "/sin-nombre.png"}},
    });
    EXPECT_EQ(fotosPorNombreDe(miembros), (std::map<QString, QString>{{"Ana", "/a2.png"}}));
    EXPECT_TRUE(fotosPorNombreDe(Json("no es una lista")).empty());
    // Unlike the map, the list of names keeps duplicates and people without a photo; only the
    // blank and the missing names drop out.
    EXPECT_EQ(nombresDe(miembros), (QStringList{"Ana", "Beto", "Ana"}));
}

TEST_F(Grupos, TheControllersRightsFailClosedUntilTheProfileArrives) {
    cargar(false);
    EXPECT_FALSE(c->isActiveChatAdmin());
    EXPECT_FALSE(c->canManageActiveChat());
    EXPECT_FALSE(c->puedoEliminarGrupo());
    Json abierto = grupoDePrueba();
    abierto["adminsOnlyManage"] = false;
    // Pinning in a group follows the right to manage it, so with the own id unknown it is refused
    // in the closed group and allowed in the open one. A direct chat has no such policy.
    EXPECT_FALSE(c->puedoFijarMensajes(grupoDePrueba()));
    EXPECT_TRUE(c->puedoFijarMensajes(abierto));
    EXPECT_TRUE(c->puedoFijarMensajes(Json{{"id", "d"}, {"peerUserId", "u-b"}}));
    // The same group in the demo: no server can decide there, so an unknown own id gets every
    // right checked below.
    crear(false, JsonList{grupoDePrueba()});
    EXPECT_TRUE(c->puedoFijarMensajes(grupoDePrueba()));
    EXPECT_TRUE(c->isActiveChatAdmin());
    EXPECT_TRUE(c->puedoEliminarGrupo());
}

// ---- Optimistic changes and their rollback ----

struct CasoDeGrupo {
    const char* nombre;
    // Takes the controller as an argument because cargar() runs again for each case, and the
    // operation must act on the controller of that round.
    std::function<QCoro::Task<std::optional<QString>>(WorkspaceController&)> operacion;
    // The fake server's name for the request, used both to make it fail and to count it.
    const char* op;
    int estado;  // 0: no server message
    const char* texto;
};

TEST_F(Grupos, EveryRefusedChangeBringsTheOldSettingsBack) {
    // The case of a member already listed guards the rollback of an addition: "u-b" was there
    // before the attempt, so undoing it by simply removing that id would lose a real member.
    const CasoDeGrupo casos[] = {
        {"rename", [](auto& c) { return c.renameGroup("  Nueva obra "); }, "patchChat", 403, "fallo 403"},
        {"rename, no message", [](auto& c) { return c.renameGroup("Nueva"); }, "patchChat", 0,
         "No se pudo cambiar el nombre del grupo. Revisá la conexión y probá de nuevo."},
        {"manage policy", [](auto& c) { return c.setManagePolicy(false); }, "patchChat", 0,
         "No se pudo cambiar quién administra el grupo. Revisá la conexión y probá de nuevo."},
        {"assistants", [](auto& c) { return c.setAgentesPermitidos(true); }, "permitirAsistentes", 0,
         "No se pudo cambiar si el grupo acepta asistentes. Revisá la conexión y probá de nuevo."},
        {"add", [](auto& c) { return c.addMember("u-nuevo", "Nuevo"); }, "addMember", 0,
         "No se pudo agregar a Nuevo. Revisá la conexión y probá de nuevo."},
        {"add, no name", [](auto& c) { return c.addMember("u-nuevo", ""); }, "addMember", 0,
         "No se pudo agregar a la persona. Revisá la conexión y probá de nuevo."},
        {"add one already listed", [](auto& c) { return c.addMember("u-b", "Nombre u-b"); }, "addMember", 409,
         "fallo 409"},
        {"remove", [](auto& c) { return c.removeMember("u-b"); }, "removeMember", 0,
         "No se pudo quitar a la persona del grupo. Revisá la conexión y probá de nuevo."},
        {"promote", [](auto& c) { return c.setMemberAdmin("u-b", true); }, "setMemberAdmin", 0,
         "No se pudo hacer administrador. Revisá la conexión y probá de nuevo."},
        {"demote", [](auto& c) { return c.setMemberAdmin("u-duena", false); }, "setMemberAdmin", 0,
         "No se pudo quitar el rol de administrador. Revisá la conexión y probá de nuevo."},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        cargar();
        // Taken after the load and before the change; the comparison at the end covers all the
        // settings, not just the one the case touches.
        const Json antes = ajustes();
        servidor->fallar = {{caso.op, caso.estado}};
        EXPECT_EQ(runTask(caso.operacion(*c)), caso.texto);
        // One request must have gone out even though "u-yo" is a plain member: the refusal comes
        // from the server, not from a check of the rights in the controller, and it is not
        // retried.
        EXPECT_EQ(servidor->cuantas(caso.op), 1);
        EXPECT_EQ(ajustes(), antes);
    }
}

TEST_F(Grupos, ChangesShowAtOnceAndTheServersCopyHasTheLastWord) {
    cargar();
    // Holds the request so that the new name can be read before the server has answered.
    Compuerta compuerta;
    servidor->compuertaDeLista = &compuerta;
    auto renombre = c->renameGroup(" Obra nueva ");
    EXPECT_EQ(chat("g")["name"], "Obra nueva");
    // Set while the request waits, so this is the copy it brings back. Its name differs from the
    // typed one to show which of the two stays, and its null avatarUrl has to arrive as null, not
    // be skipped.
    servidor->chatRespondido = Json{{"id", "g"}, {"name", "Obra (servidor)"}, {"avatarUrl", nullptr}};
    compuerta.abrir();
    EXPECT_EQ(runTask(std::move(renombre)), std::nullopt);
    EXPECT_EQ(servidor->pedidosDeLista[0]["body"], (Json{{"name", "Obra nueva"}}));
    EXPECT_EQ(chat("g")["name"], "Obra (servidor)");
    EXPECT_TRUE(chat("g")["avatarUrl"].is_null());
    servidor->compuertaDeLista = nullptr;

    // Blanks change and send nothing.
    EXPECT_EQ(runTask(c->renameGroup("   ")), std::nullopt);
    // Still the one request of the first rename.
    EXPECT_EQ(servidor->cuantas("patchChat"), 1);

    // Without a copy of the chat in the answers, what was changed locally is what remains.
    servidor->chatRespondido.reset();
    EXPECT_EQ(runTask(c->addMember("u-nuevo", "Nuevo")), std::nullopt);
    // New members go to the end of the list and start without the role, which is why back() finds
    // the same person in the next steps.
    EXPECT_EQ(chat("g")["members"].back(), (Json{{"id", "u-nuevo"}, {"name", "Nuevo"}, {"isAdmin", false}}));
    EXPECT_EQ(runTask(c->setMemberAdmin("u-nuevo", true)), std::nullopt);
    EXPECT_EQ(chat("g")["members"].back()["isAdmin"], true);
    EXPECT_EQ(runTask(c->removeMember("u-nuevo")), std::nullopt);
    EXPECT_EQ(chat("g")["members"].size(), 3u);
    EXPECT_EQ(runTask(c->setAgentesPermitidos(true)), std::nullopt);
    EXPECT_EQ(chat("g")["agentesPermitidos"], true);
    EXPECT_EQ(servidor->cuantas("fetchChatLinks"), 1);  // the assistants' links are reloaded
}

TEST_F(Grupos, TheServersCopyOfAChatReplacesOnlyItsGroupKeys) {
    cargar();
    // A null ownerId is copied as null, since the key is present; lastMessage is not one of the
    // group's settings and must not be taken from this copy.
    c->_applyChatUpdate(Json{{"id", "g"}, {"name", "Otro"}, {"ownerId", nullptr}, {"lastMessage", "no se copia"}});
    EXPECT_EQ(chat("g")["name"], "Otro");
    EXPECT_TRUE(chat("g")["ownerId"].is_null());
    EXPECT_FALSE(chat("g").contains("lastMessage") && chat("g")["lastMessage"] == "no se copia");
    // This is the fixture's own counter, not the server's log of the same name. An update for a
    // chat that is not in the list must neither add it nor move the counter.
    const int antes = llamadas;
    c->_applyChatUpdate(Json{{"id", "no-esta"}, {"name", "X"}});
    EXPECT_EQ(c->chats().size(), 2u);
    EXPECT_EQ(llamadas, antes);
}

// ---- Leaving and deleting ----

TEST_F(Grupos, LeavingAndDeletingWaitForTheServer) {
    cargar();
    // With state 0, leaving shows the API error's own text, while the setting changes above
    // replace it with a sentence of theirs.
    servidor->fallar = {{"removeMember", 0}};
    EXPECT_EQ(runTask(c->leaveWorkspace()), "Error de red");
    servidor->fallarSinApi = {"removeMember", "deleteChat"};
    servidor->fallar.clear();
    EXPECT_EQ(runTask(c->leaveWorkspace()), "No se pudo salir del grupo de trabajo");
    EXPECT_EQ(runTask(c->deleteWorkspace()), "No se pudo eliminar el grupo de trabajo");
    // Two chats after three failures: nothing is taken off the list before the server agrees, so
    // there is nothing to put back.
    EXPECT_EQ(c->chats().size(), 2u);
    servidor->fallarSinApi.clear();

    EXPECT_EQ(runTask(c->leaveWorkspace()), std::nullopt);
    EXPECT_EQ(servidor->pedidosDeLista.back()["body"]["userId"], "u-yo");
    ASSERT_EQ(c->chats().size(), 1u);
    // "d" becomes the active chat because "g" is gone, but chatCerrado() is true as well: the next
    // chat is selected without being shown as open.
    EXPECT_EQ(c->activeChatId(), "d");
    EXPECT_TRUE(c->chatCerrado());
}

TEST_F(Grupos, LeavingBeforeTheOwnIdIsKnownSendsNothing) {
    cargar(false);
    // Leaving is a removal of the own id from the members; with no id to send it ends in an error
    // before any request.
    EXPECT_EQ(runTask(c->leaveWorkspace()), "No se pudo salir del grupo de trabajo");
    EXPECT_TRUE(servidor->pedidosDeLista.empty());
    EXPECT_EQ(c->chats().size(), 2u);
}

TEST_F(Grupos, DemoGroupChangesStayAndDeletingRemovesAtOnce) {
    crear(false, JsonList{grupoDePrueba(), Json{{"id", "d"}, {"name", "Directo"}}});
    c->openChat("g");
    EXPECT_EQ(runTask(c->renameGroup("Demo")), std::nullopt);
    EXPECT_EQ(chat("g")["name"], "Demo");
    // With no server to wait for, the chat goes at once, and the empty log confirms that the demo
    // called nobody.
    EXPECT_EQ(runTask(c->deleteWorkspace()), std::nullopt);
    EXPECT_EQ(c->chats().size(), 1u);
    EXPECT_TRUE(servidor->llamadas.empty());
}

// ---- Assistants' links ----

TEST_F(Grupos, RemovingAnAgentRevokesTheRightLink) {
    cargar();
    // The type of the link is looked at before its owner: "l1" is mine but is an assistant's, so
    // it takes revokeChatLink. Only "l2", mine and external, takes revocarEnlace; "l3" has no mine
    // key, which counts as not mine.
    struct Caso {
        const char* nombre;
        Json enlace;
        const char* op;
    } casos[] = {
        {"assistant, even mine", {{"id", "l1"}, {"tipo", "asistente"}, {"mine", true}}, "revokeChatLink"},
        {"mine", {{"id", "l2"}, {"tipo", "externo"}, {"mine", true}}, "revocarEnlace"},
        {"someone else's", {{"id", "l3"}, {"tipo", "externo"}}, "revokeChatLink"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        // All the cases share one controller and one server, so the log is emptied to leave
        // exactly one request per link.
        servidor->pedidosDeLista.clear();
        EXPECT_TRUE(runTask(c->sacarAgenteDelGrupo(caso.enlace)));
        ASSERT_EQ(servidor->pedidosDeLista.size(), 1u);
        EXPECT_EQ(servidor->pedidosDeLista[0]["op"], caso.op);
    }
    // An id that is not a string gives false instead of an exception from the JSON library.
    EXPECT_FALSE(runTask(c->sacarAgenteDelGrupo(Json{{"id", 7}})));
    // A refused revocation is also reported just as false, so the caller gets no text to show.
    servidor->fallar = {{"revokeChatLink", 500}};
    EXPECT_FALSE(runTask(c->sacarAgenteDelGrupo(Json{{"id", "l4"}})));
}

}  // namespace
}  // namespace tolvan::test
