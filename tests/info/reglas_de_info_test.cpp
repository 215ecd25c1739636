// The rules of the information panels in tables: who sees which control of the group panel,
// which options a member's menu offers, which contact record a direct chat shows, and whom
// the contact panel offers to block.

#include "features/workspace/presentation/viewmodels/reglas_de_info.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// A group with an owner, an admin, a responsible member and a plain member.
Json grupo(std::optional<bool> soloAdmins, bool conAsistentes = true, bool conResponsable = true) {
    Json g = {{"id", "g1"},
              {"name", "Ventas"},
              {"isGroup", true},
              {"ownerId", "u-duena"},
              {"members", Json::array({Json{{"id", "u-duena"}, {"name", "Dueña"}, {"isAdmin", true}},
                                       Json{{"id", "u-admin"}, {"name", "Admin"}, {"isAdmin", true}},
                                       Json{{"id", "u-resp"}, {"name", "Resp"}, {"isResponsable", conResponsable}},
                                       Json{{"id", "u-plano"}, {"name", "Plano"}}})}};
    if (soloAdmins) g["adminsOnlyManage"] = *soloAdmins;
    if (conAsistentes) g["agentesPermitidos"] = false;
    return g;
}

struct CasoDePermisos {
    const char* caso;
    Json chat;
    QuienSoy yo;
    PermisosDelPanel esperado;
};

std::string describir(const PermisosDelPanel& p) {
    std::string r;
    r += p.editarNombre ? "nombre " : "- ";
    r += p.filaDePolitica ? "politica " : "- ";
    r += p.politicaHabilitada ? "movible " : "- ";
    r += p.filaDeAsistentes ? "asistentes " : "- ";
    r += p.agregar ? "agregar " : "- ";
    r += p.accesosExternos ? "accesos " : "- ";
    r += p.eliminarGrupo ? "eliminar" : "-";
    return r;
}

PermisosDelPanel permisos(bool nombre, bool politica, bool movible, bool asistentes, bool agregar, bool accesos,
                          bool eliminar) {
    return {nombre, politica, movible, asistentes, agregar, accesos, eliminar};
}

TEST(PermisosDelPanel, CadaControlSegunQuienMira) {
    const QuienSoy duena{QStringLiteral("u-duena")};
    const QuienSoy admin{QStringLiteral("u-admin")};
    const QuienSoy resp{QStringLiteral("u-resp")};
    const QuienSoy plano{QStringLiteral("u-plano")};
    const std::vector<CasoDePermisos> casos = {
        // Without the policy key only owner and admins manage; the responsible deletes.
        {"dueña, sin política", grupo(std::nullopt), duena, permisos(1, 1, 1, 1, 1, 1, 0)},
        {"admin, sin política", grupo(std::nullopt), admin, permisos(1, 1, 1, 1, 1, 1, 0)},
        {"responsable, sin política", grupo(std::nullopt), resp, permisos(0, 0, 0, 0, 0, 0, 1)},
        {"miembro, sin política", grupo(std::nullopt), plano, permisos(0, 0, 0, 0, 0, 0, 0)},
        {"miembro, política true", grupo(true), plano, permisos(0, 0, 0, 0, 0, 0, 0)},
        // With the policy off every member manages but only admins move its switch.
        {"miembro, política false", grupo(false), plano, permisos(1, 1, 0, 0, 1, 1, 0)},
        {"responsable, política false", grupo(false), resp, permisos(1, 1, 0, 0, 1, 1, 1)},
        {"admin, política false", grupo(false), admin, permisos(1, 1, 1, 1, 1, 1, 0)},
        // No assistants key: no assistants row, even for the owner.
        {"dueña, sin asistentes", grupo(std::nullopt, false), duena, permisos(1, 1, 1, 0, 1, 1, 0)},
        // Without responsible members the admins delete.
        {"admin, sin responsables", grupo(std::nullopt, true, false), admin, permisos(1, 1, 1, 1, 1, 1, 1)},
        {"miembro, sin responsables", grupo(std::nullopt, true, false), plano, permisos(0, 0, 0, 0, 0, 0, 0)},
        // An own id not yet known: a server decides, so nothing is offered; the demo
        // workspace has no one to ask and offers everything.
        {"id desconocido, servidor", grupo(std::nullopt), QuienSoy{std::nullopt, true}, permisos(0, 0, 0, 0, 0, 0, 0)},
        {"id desconocido, demo", grupo(std::nullopt), QuienSoy{std::nullopt, false}, permisos(1, 1, 1, 1, 1, 1, 1)},
        {"id desconocido, política false", grupo(false), QuienSoy{std::nullopt, true}, permisos(1, 1, 0, 0, 1, 1, 0)},
    };
    for (const auto& c : casos) {
        const auto p = permisosDelPanel(c.chat, derechosDe(c.chat, c.yo));
        EXPECT_EQ(describir(p), describir(c.esperado)) << c.caso;
    }
}

struct CasoDeOpciones {
    const char* caso;
    Json chat;
    const char* yo;
    const char* miembro;
    QStringList esperado;
};

TEST(OpcionesDeMiembro, SegunRolDeQuienMiraYDelMiembro) {
    const QStringList ambas = {QStringLiteral("admin"), QStringLiteral("remove")};
    const QStringList soloAdmin = {QStringLiteral("admin")};
    const QStringList soloQuitar = {QStringLiteral("remove")};
    Json duenaSinAdmin = grupo(std::nullopt);
    duenaSinAdmin["members"][0]["isAdmin"] = false;
    const std::vector<CasoDeOpciones> casos = {
        {"admin ve a un miembro", grupo(std::nullopt), "u-admin", "u-plano", ambas},
        {"admin ve a otro admin", grupo(std::nullopt), "u-duena", "u-admin", ambas},
        // Protected: the owner and the responsible are never removed; one who is admin keeps
        // the role, one who is not can be made admin.
        {"admin ve a la dueña admin", grupo(std::nullopt), "u-admin", "u-duena", {}},
        {"admin ve a la dueña sin admin", duenaSinAdmin, "u-admin", "u-duena", soloAdmin},
        {"admin ve al responsable", grupo(std::nullopt), "u-admin", "u-resp", soloAdmin},
        {"nadie se ve a sí mismo", grupo(std::nullopt), "u-admin", "u-admin", {}},
        {"miembro sin política", grupo(std::nullopt), "u-plano", "u-admin", {}},
        {"miembro con política false", grupo(false), "u-plano", "u-admin", soloQuitar},
        {"miembro con política false ve a la dueña", grupo(false), "u-plano", "u-duena", {}},
    };
    for (const auto& c : casos) {
        const QuienSoy yo{QString::fromUtf8(c.yo)};
        Member m;
        for (const auto& j : c.chat["members"])
            if (j["id"] == c.miembro) m = Member::fromMap(j);
        EXPECT_EQ(opcionesDeMiembro(c.chat, derechosDe(c.chat, yo), m), c.esperado) << c.caso;
    }
}

struct CasoDeContacto {
    const char* caso;
    Json chat;
    std::optional<QString> persona;
    bool demo;
    const char* telefonoEsperado;  // "" for the empty record
};

TEST(ContactoDelChat, PorLaPersonaPrimeroYPorNombreSoloEnLaDemo) {
    const JsonList contactos = {Json{{"id", "u1"}, {"name", "Ana"}, {"phone", "111"}},
                                Json{{"id", "u2"}, {"name", "Ana"}, {"phone", "222"}},
                                Json{{"name", "Beto"}, {"phone", "333"}}};
    const Json ana = {{"id", "c1"}, {"name", "Ana"}};
    const Json beto = {{"id", "c2"}, {"name", "Beto"}};
    const std::vector<CasoDeContacto> casos = {
        // Two people called Ana: the chat's person decides, not the first of that name.
        {"homónimos, servidor", ana, QStringLiteral("u2"), false, "222"},
        {"homónimos, demo con persona", ana, QStringLiteral("u2"), true, "222"},
        // A person who is not among the contacts shows nobody else's record.
        {"persona ajena, servidor", ana, QStringLiteral("u9"), false, ""},
        {"sin persona, servidor", ana, std::nullopt, false, ""},
        // The demo contacts may have no id: the name is all there is.
        {"demo sin id", beto, std::nullopt, true, "333"},
        {"demo, primero del nombre", ana, std::nullopt, true, "111"},
        {"demo, nadie con ese nombre", Json{{"name", "Carla"}}, std::nullopt, true, ""},
    };
    for (const auto& c : casos) {
        const Json r = contactoDelChat(c.chat, contactos, c.persona, c.demo);
        EXPECT_EQ(r.value("phone", std::string()), c.telefonoEsperado) << c.caso;
    }
}

struct CasoDeBloqueo {
    const char* caso;
    Json chat;
    std::optional<QString> persona;
    bool conServidor;
    std::optional<QString> esperado;
};

TEST(PersonaParaBloquear, NuncaUnoMismoNiSinServidor) {
    const QString yo = QStringLiteral("u-yo");
    const std::vector<CasoDeBloqueo> casos = {
        {"directo", Json{{"peerUserId", "u2"}}, QStringLiteral("u2"), true, QStringLiteral("u2")},
        // The own notes chat's person is the user: no block row.
        {"chat propio", Json{{"isSelf", true}}, yo, true, std::nullopt},
        {"demo", Json{{"peerUserId", "u2"}}, QStringLiteral("u2"), false, std::nullopt},
        {"difusión", Json{{"isBroadcast", true}}, std::nullopt, true, std::nullopt},
        {"grupo", Json{{"isGroup", true}}, QStringLiteral("u2"), true, std::nullopt},
        {"sin persona", Json{{"name", "X"}}, std::nullopt, true, std::nullopt},
    };
    for (const auto& c : casos) EXPECT_EQ(personaParaBloquear(c.chat, c.persona, c.conServidor), c.esperado) << c.caso;
}

TEST(ContactosParaElegir, HomonimosSeEligenPorSuIdYLosSinIdPorSuLugar) {
    const JsonList contactos = {
        Json{{"id", "u-a1"}, {"name", "Ana"}},
        Json{{"id", "u-a2"}, {"name", "Ana"}},
        Json{{"name", "Beto"}},  // demo contacts may lack an id
        Json{{"name", "Beto"}},
    };
    const auto lista = contactosParaElegir(contactos);
    ASSERT_EQ(lista.size(), 4u);
    EXPECT_EQ(lista[0].nombre, QStringLiteral("Ana"));
    QSet<QString> claves;
    for (const auto& c : lista) claves.insert(c.clave);
    EXPECT_EQ(claves.size(), 4);  // every row is ticked on its own

    struct Caso {
        const char* caso;
        QSet<QString> elegidas;
        std::vector<size_t> esperados;  // positions in the list
    } casos[] = {
        {"la segunda Ana", {lista[1].clave}, {1}},
        {"la primera Ana", {lista[0].clave}, {0}},
        {"un Beto sin id", {lista[3].clave}, {3}},
        {"varios, en el orden de la lista", {lista[2].clave, lista[1].clave}, {1, 2}},
        {"ninguno", {}, {}},
        {"una clave que ya no está", {QStringLiteral("u-ida")}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        JsonList esperado;
        for (size_t i : c.esperados) esperado.push_back(contactos[i]);
        EXPECT_EQ(contactosElegidos(contactos, c.elegidas), esperado);
    }
}

}  // namespace
}  // namespace tolvan
