/*
 * Covers two readers with opposite attitudes to bad input. The team state falls back to defaults,
 * skips entries that are not maps and answers lookups with null pointers, so odd input leaves gaps
 * but no error. Availability is strict: a person with a missing or wrongly typed required field
 * throws a format error. The hostile cases are all made from one valid person by replacing or
 * removing a single value, so each failure has one cause.
 */
#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include "registros_test_util.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace tolvan {
namespace {

using test::json;

// Content does not matter without the boolean true: the fourth input carries a valid team and it
// is still dropped.
TEST(EquiposEstadoTest, AnythingButEnabledTrueIsTheDisabledState) {
    for (const char* t :
         {"null", "[]", R"({"habilitado": "true"})",
          R"({"habilitado": false, "equipos": [{"id": "e1", "nombre": "A"}]})", R"({"habilitado": 1})"}) {
        const auto e = EquiposEstado::fromJson(json(t));
        EXPECT_FALSE(e.habilitado) << t;
        EXPECT_TRUE(e.equipos.empty()) << t;
        EXPECT_FALSE(e.organizacionNombre) << t;
    }
}

// An organisation and a team list given as text are ignored while the enabled flag holds, so the
// permissions fall back to false.
TEST(EquiposEstadoTest, EnabledWithoutOrganisation) {
    const auto e = EquiposEstado::fromJson(json(R"({"habilitado": true, "organizacion": "Acme", "equipos": "x"})"));
    EXPECT_TRUE(e.habilitado);
    EXPECT_FALSE(e.soyAdmin);
    EXPECT_FALSE(e.organizacionNombre);
    EXPECT_FALSE(e.permitirVisitas);
    EXPECT_FALSE(e.permitirPedidos);
    EXPECT_TRUE(e.equipos.empty());
}

// Of five entries the 7 is skipped and four remain, including the second "e1", as duplicates are
// kept. Looking up "e1" finds the first one, "Uno". The user's teams are e1 and e3; e2 and the
// repeated e1 lack soyMiembro and go to the others.
TEST(EquiposEstadoTest, SplitsMineAndOthersAndFindsByIdAndChat) {
    const auto e = EquiposEstado::fromJson(json(R"({"habilitado": true, "soyAdmin": true,
        "organizacion": {"nombre": "Acme", "permitirVisitas": true, "permitirPedidos": "true"},
        "equipos": [{"id": "e1", "nombre": "Uno", "soyMiembro": true, "chatId": "g1"},
                    7,
                    {"id": "e2", "nombre": "Dos", "chatId": "g2"},
                    {"id": "e3", "nombre": "Tres", "soyMiembro": true},
                    {"id": "e1", "nombre": "Repetido"}]})"));
    EXPECT_EQ(e.organizacionNombre, QStringLiteral("Acme"));
    EXPECT_TRUE(e.permitirVisitas);
    EXPECT_FALSE(e.permitirPedidos);
    ASSERT_EQ(e.equipos.size(), 4u);
    ASSERT_EQ(e.mios().size(), 2u);
    EXPECT_EQ(e.mios()[1].id, QStringLiteral("e3"));
    ASSERT_EQ(e.otros().size(), 2u);
    EXPECT_EQ(e.porId(QStringLiteral("e1"))->nombre, QStringLiteral("Uno"));
    EXPECT_EQ(e.porChat(QStringLiteral("g2"))->id, QStringLiteral("e2"));
    // Two of these teams have no chat. Asking with no chat must not match them.
    EXPECT_EQ(e.porChat(std::nullopt), nullptr);
    EXPECT_EQ(e.porId(QStringLiteral("nada")), nullptr);
}

// A numeric id becomes text, but a numeric chatId counts as absent. The counts are strict about
// kind as well: "4" is text and 2.5 is not whole, so both end as 0.
TEST(EquipoTest, MinimalTeamFallsBack) {
    const auto e = Equipo::fromJson(json(R"({"id": 3, "nombre": "Soporte", "color": 5, "visibilidad": "publico",
        "chatId": 1, "miembros": "x", "cantidadMiembros": "4", "tareasAbiertas": 2.5})"));
    EXPECT_EQ(e.id, QStringLiteral("3"));
    EXPECT_EQ(e.color, QStringLiteral("#6E7584"));
    EXPECT_FALSE(e.descripcion);
    EXPECT_FALSE(e.reservado);
    EXPECT_FALSE(e.chatId);
    EXPECT_FALSE(e.responsableId);
    EXPECT_TRUE(e.responsableIds.isEmpty());
    EXPECT_TRUE(e.miembros.empty());
    EXPECT_EQ(e.cantidadMiembros, 0);
    EXPECT_EQ(e.tareasAbiertas, 0);
}

// The leading and trailing spaces of a description survive. The empty responsableIds does not stop
// u1 from being responsible, since the map also names u1 in responsableId and by role. A count of
// 12.0 is not taken as an integer, so the two members actually read are counted instead.
TEST(EquipoTest, DescriptionResponsiblesAndMembers) {
    const auto e = Equipo::fromJson(json(R"({"descripcion": "  Equipo de guardia  ", "visibilidad": "reservado",
        "responsableIds": [], "responsableId": "u1", "cantidadMiembros": 12.0,
        "miembros": [{"userId": "u1", "rol": "responsable"}, {"userId": 2}, "x"]})"));
    EXPECT_EQ(e.descripcion, QStringLiteral("  Equipo de guardia  "));
    EXPECT_TRUE(e.reservado);
    EXPECT_TRUE(e.responsableIds.isEmpty());  // the list wins because it is a list
    EXPECT_TRUE(e.esResponsable(QStringLiteral("u1")));
    EXPECT_FALSE(e.esResponsable(std::nullopt));
    EXPECT_EQ(e.cantidadMiembros, 2);
    ASSERT_EQ(e.miembros.size(), 2u);
    EXPECT_TRUE(e.miembros[0].responsable);
    EXPECT_EQ(e.miembros[1].userId, QStringLiteral("2"));
    EXPECT_FALSE(e.miembros[1].responsable);

    // Without a responsableIds list the single responsableId fills it. The integer 7 is accepted
    // although no members came along.
    const auto f = Equipo::fromJson(json(R"({"descripcion": "   ", "responsableId": "u1", "cantidadMiembros": 7})"));
    EXPECT_FALSE(f.descripcion);
    EXPECT_EQ(f.responsableIds, QStringList({"u1"}));
    EXPECT_TRUE(f.esResponsable(QStringLiteral("u1")));
    EXPECT_FALSE(f.esResponsable(QStringLiteral("u2")));
    EXPECT_EQ(f.cantidadMiembros, 7);
}

// Only the blank check ignores spaces: the accepted name keeps them. A missing id gives an empty
// text, not a failure.
TEST(EquipoRefTest, NeedsANonBlankName) {
    EXPECT_FALSE(EquipoRef::desde(json(R"({"id": "e", "nombre": "   "})")));
    EXPECT_FALSE(EquipoRef::desde(json(R"({"id": "e", "nombre": 3})")));
    EXPECT_FALSE(EquipoRef::desde(json(R"("Ventas")")));
    const auto r = EquipoRef::desde(json(R"({"nombre": " Ventas ", "color": 3})"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->id, QString());
    EXPECT_EQ(r->nombre, QStringLiteral(" Ventas "));
    EXPECT_EQ(r->color, QStringLiteral("#6E7584"));
}

// The color is pasted raw into JSON text, so it must not contain a quote or a backslash.
AvailabilityOption opcion(const char* color) {
    return AvailabilityOption::fromJson(json(std::string(R"({"id": "x", "name": "X", "color": ")") + color + "\"}"));
}

// The top byte FF makes the color opaque, and upper and lower case digits give the same value. The
// last two bad values have the right length of seven characters: one holds a space, the other a
// full-width five, which is a digit in Unicode but not a hexadecimal one here.
TEST(AvailabilityOptionTest, ArgbOnlyForHashAndSixHexDigits) {
    EXPECT_EQ(opcion("#53F745").argb(), 0xFF53F745u);
    EXPECT_EQ(opcion("#53f745").argb(), 0xFF53F745u);
    EXPECT_EQ(opcion("#000000").argb(), 0xFF000000u);
    for (const char* mal : {"53F745", "#53F7450", "#53G745", "#53F74", "", "# 3F745", "#53F74５"}) {
        EXPECT_FALSE(opcion(mal).argb()) << mal;
    }
}

// Offline counts as unset while it has no updatedAt. Such an option turns into a built-in
// "available" only if the person is known to be online; an unknown state changes nothing. An
// updatedAt of 0 is still a time, so that offline was chosen and stays.
TEST(AvailabilityOptionTest, UnsetOptionShowsAvailableOnlyWhenOnline) {
    const auto offline =
        AvailabilityOption::fromJson(json(R"({"id": "offline", "name": "Desconectado", "color": "#888888"})"));
    EXPECT_TRUE(offline.isUnset());
    const auto disponible = offline.shownWhen(true);
    EXPECT_EQ(disponible.id, QStringLiteral("available"));
    EXPECT_EQ(disponible.name, QStringLiteral("Disponible"));
    EXPECT_EQ(disponible.color, QStringLiteral("#53F745"));
    EXPECT_FALSE(disponible.custom);
    EXPECT_FALSE(disponible.updatedAt);
    EXPECT_EQ(offline.shownWhen(false).id, QStringLiteral("offline"));
    EXPECT_EQ(offline.shownWhen(std::nullopt).id, QStringLiteral("offline"));
    const auto elegida =
        AvailabilityOption::fromJson(json(R"({"id": "offline", "name": "D", "color": "#888888", "updatedAt": 0})"));
    EXPECT_FALSE(elegida.isUnset());
    EXPECT_EQ(elegida.shownWhen(true).id, QStringLiteral("offline"));
}

struct CasoHostil {
    const char* nombre;
    Json mapa;
};

class AvailabilityHostilTest : public ::testing::TestWithParam<CasoHostil> {};

TEST_P(AvailabilityHostilTest, PersonFailsWithFormatError) {
    EXPECT_THROW(AvailabilityPerson::fromJson(GetParam().mapa), ErrorDeFormato);
}

// Returns a valid person with one key replaced. A discarded value serves as the marker for
// removing the key, since null has to remain usable as an ordinary value.
Json persona(const char* clave, Json valor) {
    Json p = json(
        R"({"userId": "u1", "name": "Ana", "availability": {"id": "busy", "name": "Ocupada", "color": "#FF0000"}})");
    if (valor.is_discarded()) {
        p.erase(clave);
    } else {
        p[clave] = std::move(valor);
    }
    return p;
}

// Setting userId to the value it already has is just a way to get the unchanged person, whose
// availability is then altered.
Json opcionCon(const char* clave, Json valor) {
    Json p = persona("userId", "u1");
    p["availability"][clave] = std::move(valor);
    return p;
}

const Json kQuitar = Json(Json::value_t::discarded);

// The color case passes null under the key instead of removing it. NaN is placed in the value
// directly because JSON text has no way to spell it.
INSTANTIATE_TEST_SUITE_P(Hostiles, AvailabilityHostilTest,
                         ::testing::Values(CasoHostil{"NoAvailability", persona("availability", kQuitar)},
                                           CasoHostil{"AvailabilityText", persona("availability", "busy")},
                                           CasoHostil{"NoUserId", persona("userId", kQuitar)},
                                           CasoHostil{"NameNumber", persona("name", 1)},
                                           CasoHostil{"AvatarNumber", persona("avatarUrl", 1)},
                                           CasoHostil{"OptionWithoutColor", opcionCon("color", nullptr)},
                                           CasoHostil{"OptionIdNumber", opcionCon("id", 3)},
                                           CasoHostil{"UpdatedAtText", opcionCon("updatedAt", "ayer")},
                                           CasoHostil{"UpdatedAtNaN", opcionCon("updatedAt", std::nan(""))}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The text "yes" does not count as online, yet it does not reject the person either, unlike a
// numeric name or avatar. As with links, 12.7 is cut to 12.
TEST(AvailabilityPersonTest, ReadsOnlineOnlyFromABoolean) {
    const auto p = AvailabilityPerson::fromJson(persona("online", "yes"));
    EXPECT_FALSE(p.online);
    EXPECT_FALSE(p.isSelf);
    EXPECT_EQ(p.availability.name, QStringLiteral("Ocupada"));
    Json q = persona("online", false);
    q["isSelf"] = true;
    q["isContact"] = true;
    q["avatarUrl"] = "/a.png";
    q["availability"]["updatedAt"] = 12.7;
    q["availability"]["custom"] = true;
    const auto r = AvailabilityPerson::fromJson(q);
    EXPECT_EQ(r.online, false);
    EXPECT_TRUE(r.isSelf);
    EXPECT_EQ(r.avatarUrl, QStringLiteral("/a.png"));
    EXPECT_EQ(r.availability.updatedAt, 12);
    EXPECT_TRUE(r.availability.custom);
}

}  // namespace
}  // namespace tolvan
