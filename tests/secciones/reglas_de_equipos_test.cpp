// What the teams views say and offer: a team's people and their order, the card's and the
// detail's texts in singular and plural, the buttons and the reason a visit is not possible,
// and the wide view's summary line.

#include "features/workspace/presentation/widgets/secciones/reglas_de_equipos.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Checks the wording and button rules of the teams views as plain functions, with no widget on
// screen. People and teams are made from small JSON maps, _personasDe joins the two into the list
// of members, and the count and size functions read that list, some of them together with the
// team. Most tests are tables of rows, where the text after << names the row that failed. The
// tests share no state, so a row can be added or changed without touching the others.
AvailabilityPerson alguien(const char* id, const char* nombre, std::optional<bool> online, bool yo = false) {
    Json m{{"userId", id},
           {"name", nombre},
           {"isSelf", yo},
           {"availability", {{"id", "available"}, {"name", "Disponible"}, {"color", "#43A047"}}}};
    // With nullopt the "online" key is left out altogether, which stands for a person whose
    // connection is unknown and is not the same input as false.
    if (online) m["online"] = *online;
    return AvailabilityPerson::fromJson(m);
}

// A team whose members are the given ids ("*" before an id: responsible).
Equipo equipo(std::vector<const char*> miembros, Json extra = Json::object()) {
    Json lista = Json::array();
    for (const char* m : miembros) {
        // The mark is cut off by m + 1, so "*r" becomes userId "r" with the role "responsable",
        // while "a" stays "a" as "integrante".
        const bool responsable = m[0] == '*';
        lista.push_back({{"userId", responsable ? m + 1 : m}, {"rol", responsable ? "responsable" : "integrante"}});
    }
    Json mapa{{"id", "e1"}, {"nombre", "Infra"}, {"miembros", lista}};
    // update overwrites keys that are already there, so extra can replace even the id or the name.
    // The check is needed because a row that gives {} for its Json holds a JSON null, and update
    // throws when its argument is not an object.
    if (extra.is_object()) mapa.update(extra);
    return Equipo::fromJson(mapa);
}

QStringList idsDe(const std::vector<_Integrante>& integrantes) {
    QStringList ids;
    for (const _Integrante& i : integrantes) ids << i.userId;
    return ids;
}

TEST(PersonasDeUnEquipo, ResponsablesPrimeroLuegoPorNombreSinMayusculas) {
    // The names are picked to test the order: "zoe" and "bruno" in lower case would come after
    // every capital in a plain comparison, and "Ana" and "ANA" are equal once case is ignored.
    const std::vector<AvailabilityPerson> gente = {alguien("a", "zoe", true), alguien("b", "Ana", false),
                                                   alguien("c", "bruno", std::nullopt), alguien("d", "ANA", true),
                                                   alguien("r", "Zulema", true)};
    // "x" is not among the people and not responsible: left out; "y" is responsible: kept.
    const auto integrantes = _personasDe(gente, equipo({"a", "b", "x", "c", "*r", "*y", "d"}));
    // Both responsible members lead, even though Zulema (r) would be near the end by name. Then
    // come Ana (b), ANA (d), bruno (c) and zoe (a). The tie between b and d leaves them as they
    // stood in the input.
    EXPECT_EQ(idsDe(integrantes), (QStringList{"y", "r", "b", "d", "c", "a"}));
    // A responsible member who is not among the people still gets an entry, but without a person,
    // so code that reads persona has to check it first.
    EXPECT_FALSE(integrantes[0].persona.has_value());
    EXPECT_TRUE(integrantes[1].responsable);
    // The three are r, d and a. Ana is offline, bruno's state is unknown and y has no person, and
    // none of these adds to the count.
    EXPECT_EQ(conectadosDe(integrantes), 3);
}

TEST(TarjetaDeEquipo, ConteoMasYInformacion) {
    std::vector<AvailabilityPerson> ocho;
    std::vector<const char*> ids = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"};
    // Names equal the ids, so the order by name is p0 to p7, and i < 2 leaves just p0 and p1
    // connected.
    for (int i = 0; i < 8; ++i) ocho.push_back(alguien(ids[i], ids[i], i < 2));
    struct Caso {
        const char* que;
        std::vector<AvailabilityPerson> gente;
        std::vector<const char*> miembros;
        Json extra;
        const char* conteo;
        const char* mas;
    } const casos[] = {
        {"ocho con dos conectados", ocho, ids, Json::object(), "2 de 8 conectados", "+3"},
        {"nadie cargado", {}, {"q1", "q2", "q3"}, Json::object(), "3 integrantes", ""},
        {"nadie cargado, uno", {}, {"q1"}, Json::object(), "1 integrante", ""},
        {"uno de uno", {alguien("a", "A", true)}, {"a"}, Json::object(), "1 de 1 conectado", ""},
        {"uno de dos",
         {alguien("a", "A", true), alguien("b", "B", false)},
         {"a", "b"},
         Json::object(),
         "1 de 2 conectados",
         ""},
        {"ninguno de uno", {alguien("a", "A", false)}, {"a"}, Json::object(), "0 de 1 conectados", ""},
        {"cinco justos",
         std::vector(ocho.begin(), ocho.begin() + 5),
         {"p0", "p1", "p2", "p3", "p4"},
         Json::object(),
         "2 de 5 conectados",
         ""},
    };
    for (const Caso& c : casos) {
        const Equipo e = equipo(c.miembros, c.extra);
        const auto integrantes = _personasDe(c.gente, e);
        // The function needs the team as well as the list: with nobody loaded the list is empty,
        // and "3 integrantes" can come only from the team. With people loaded, "conectado" is
        // singular for 1 of 1, but 1 of 2 and 0 of 1 take the plural.
        EXPECT_EQ(conteoDeTarjeta(e, integrantes), QString::fromUtf8(c.conteo)) << c.que;
        // Five members give no extra text and eight give "+3", so the card has room for five and
        // the rest are counted.
        EXPECT_EQ(masDeTarjeta(integrantes), QString::fromUtf8(c.mas)) << c.que;
    }
}

TEST(TarjetaDeEquipo, LineaDeInformacion) {
    // The rows fix which rule wins. Without a chatId the line is empty even with 4 open tasks, and
    // a reserved team shows "Reservado" in place of its 2 tasks unless soyMiembro is set. Being in
    // responsableIds puts "Sos responsable" before the count.
    struct Caso {
        const char* que;
        Json extra;
        std::optional<const char*> yo;
        const char* esperado;
    } const casos[] = {
        {"sin tareas", {{"chatId", "g"}, {"soyMiembro", true}}, std::nullopt, "Sin tareas abiertas"},
        {"una tarea", {{"chatId", "g"}, {"tareasAbiertas", 1}}, std::nullopt, "1 tarea abierta"},
        {"varias y responsable",
         {{"chatId", "g"}, {"tareasAbiertas", 4}, {"responsableIds", {"yo"}}},
         "yo",
         "Sos responsable · 4 tareas abiertas"},
        {"sin grupo: sin conteo", {{"tareasAbiertas", 4}}, std::nullopt, ""},
        {"reservado ajeno",
         {{"chatId", "g"}, {"tareasAbiertas", 2}, {"visibilidad", "reservado"}},
         std::nullopt,
         "Reservado"},
        {"reservado propio",
         {{"chatId", "g"}, {"visibilidad", "reservado"}, {"soyMiembro", true}},
         std::nullopt,
         "Sin tareas abiertas"},
    };
    for (const Caso& c : casos) {
        std::optional<QString> yo;
        if (c.yo) yo = QString::fromLatin1(*c.yo);
        EXPECT_EQ(informacionDeTarjeta(equipo({}, c.extra), yo), QString::fromUtf8(c.esperado)) << c.que;
    }
}

TEST(DetalleDeEquipo, FraseDeTamano) {
    const std::vector<AvailabilityPerson> gente = {alguien("a", "A", true), alguien("b", "B", false),
                                                   alguien("c", "C", false), alguien("d", "D", false)};
    // The size counts the team's own list, not the people loaded: b, c, d and the unknown x give 4
    // members. The connected part is dropped when nobody is loaded, and cantidadMiembros is used
    // when the list is empty.
    struct Caso {
        const char* que;
        std::vector<const char*> miembros;
        Json extra;
        const char* esperado;
    } const casos[] = {
        {"tres, uno conectado", {"a", "b", "c"}, Json::object(), "3 integrantes, 1 conectado."},
        {"con descripcion, nadie conectado",
         {"b", "c", "d", "x"},
         {{"descripcion", "Servidores"}},
         "Servidores 4 integrantes, 0 conectados."},
        {"nadie cargado", {"x", "y", "z"}, Json::object(), "3 integrantes."},
        {"sin lista: la cantidad", {}, {{"cantidadMiembros", 1}}, "1 integrante."},
    };
    for (const Caso& c : casos) {
        const Equipo e = equipo(c.miembros, c.extra);
        EXPECT_EQ(informacionDeEquipo(e, _personasDe(gente, e)), QString::fromUtf8(c.esperado)) << c.que;
    }
}

EquiposEstado organizacion(bool visitas, bool pedidos) {
    return EquiposEstado::fromJson(
        {{"habilitado", true}, {"organizacion", {{"permitirVisitas", visitas}, {"permitirPedidos", pedidos}}}});
}

TEST(DetalleDeEquipo, BotonesYMotivoDeQueNoSePuedaVisitar) {
    using P = PrimerBotonDeEquipo;
    const char* const reservado = "equipo-reservado-aviso";
    const char* const sinVisitas = "equipo-sin-visitas";
    // The rows also fix the order of the rules. A member with a group gets both buttons with both
    // settings off, so the settings do not limit members. The last row has no group, yet its
    // notice is the reserved one, so that reason comes before the missing group.
    struct Caso {
        const char* que;
        Json extra;
        bool visitas;
        bool pedidos;
        P primero;
        bool pedir;
        std::optional<const char*> aviso;  // its key ("" for a notice without key)
        const char* texto;
    } const casos[] = {
        {"miembro con grupo",
         {{"soyMiembro", true}, {"chatId", "g"}},
         false,
         false,
         P::abrirGrupo,
         true,
         std::nullopt,
         ""},
        {"miembro sin grupo",
         {{"soyMiembro", true}},
         false,
         false,
         P::ninguno,
         false,
         "",
         "El equipo no tiene grupo por ahora."},
        {"visitante",
         {{"soyVisita", true}, {"chatId", "g"}},
         false,
         false,
         P::abrirGrupoVisita,
         false,
         std::nullopt,
         ""},
        {"se puede visitar", {{"chatId", "g"}}, true, true, P::entrarDeVisita, true, std::nullopt, ""},
        {"visitas apagadas",
         {{"chatId", "g"}},
         false,
         false,
         P::ninguno,
         false,
         sinVisitas,
         "Las visitas a otros equipos están apagadas. Escribile a alguien del equipo."},
        {"ajeno sin grupo", {}, true, true, P::ninguno, false, sinVisitas, "El equipo no tiene grupo por ahora."},
        {"reservado ajeno, con pedidos",
         {{"chatId", "g"}, {"visibilidad", "reservado"}},
         true,
         true,
         P::ninguno,
         true,
         reservado,
         "Solo sus integrantes ven el grupo y las tareas. Podés escribirle a alguien del equipo."},
        {"reservado ajeno, sin pedidos",
         {{"visibilidad", "reservado"}},
         true,
         false,
         P::ninguno,
         false,
         reservado,
         "Solo sus integrantes ven el grupo y las tareas. Podés escribirle a alguien del equipo."},
    };
    for (const Caso& c : casos) {
        const Equipo e = equipo({}, c.extra);
        const EquiposEstado estado = organizacion(c.visitas, c.pedidos);
        EXPECT_EQ(botonesDeEquipo(e, estado), (BotonesDeEquipo{c.primero, c.pedir})) << c.que;
        const std::optional<AvisoDeEquipo> aviso = avisoDeEquipo(e, estado);
        // A mismatch has to end the test here, because the lines below read both optionals. After
        // this check, an empty aviso means that the row expects none either.
        ASSERT_EQ(aviso.has_value(), c.aviso.has_value()) << c.que;
        if (!aviso) continue;
        EXPECT_EQ(aviso->clave, QString::fromLatin1(*c.aviso)) << c.que;
        EXPECT_EQ(aviso->texto, QString::fromUtf8(c.texto)) << c.que;
    }
}

TEST(VistaAnchaDeEquipos, ResumenEnSingularYPlural) {
    EXPECT_EQ(resumenDeEquipos(1, {alguien("a", "A", true)}), QStringLiteral("1 equipo · 1 persona · 1 conectada"));
    // Each noun agrees with its own number, so one line can mix "2 personas" and "1 conectada".
    // The person with unknown connection counts as a person but not as connected.
    EXPECT_EQ(resumenDeEquipos(3, {alguien("a", "A", true), alguien("b", "B", std::nullopt)}),
              QStringLiteral("3 equipos · 2 personas · 1 conectada"));
    EXPECT_EQ(resumenDeEquipos(0, {}), QStringLiteral("0 equipos · 0 personas · 0 conectadas"));
}

TEST(FilasDeEquipo, SubtitulosDeIntegranteYDeTarea) {
    EXPECT_EQ(subtituloDeIntegrante({"a", true, alguien("a", "A", true, true)}), QStringLiteral("Responsable · Vos"));
    EXPECT_EQ(subtituloDeIntegrante({"b", false, alguien("b", "B", true)}), QStringLiteral("Integrante"));
    EXPECT_EQ(subtituloDeTareaDeEquipo(QStringLiteral("Activa"), {"Ana", "Bruno"}, QStringLiteral("12 mar")),
              QStringLiteral("Activa · Ana, Bruno · 12 mar"));
    // Empty people and an empty date drop out together with their separators, leaving the state
    // alone.
    EXPECT_EQ(subtituloDeTareaDeEquipo(QStringLiteral("Pendiente"), {}, QString()), QStringLiteral("Pendiente"));
}

}  // namespace
}  // namespace tolvan::test
