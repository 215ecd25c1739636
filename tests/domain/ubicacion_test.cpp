/*
 * Checks a map point through the forms it takes: read from a JSON map, written as a payload, and
 * written as a text with an OpenStreetMap link that is read back into a point. The reading side is
 * strict about coordinates and lenient about accuracy and address, which are dropped or cut
 * without losing the point. Coordinates are written with up to six decimals, so a round trip is
 * exact just for values that fit in them. The last tests cover the texts shown to the user and the
 * Web Mercator arithmetic for map tiles.
 */
#include "features/workspace/domain/models/ubicacion.h"

#include "message_test_util.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

using tolvan::Json;
using tolvan::Ubicacion;
using tolvan::test::u8;
using tolvan::test::unidades;

namespace {

// Sets the fields directly and so skips the checks of fromMap. That lets a test hold values
// fromMap would drop, such as an accuracy of -1.
Ubicacion punto(double lat, double lng, std::optional<double> acc = std::nullopt,
                std::optional<QString> addr = std::nullopt) {
    Ubicacion u;
    u.lat = lat;
    u.lng = lng;
    u.accuracy = acc;
    u.address = std::move(addr);
    return u;
}

struct MapaCase {
    const char* name;
    Json map;
    bool found;
    // GoogleTest finds this friend through the argument's type and prints the case name on a
    // failure instead of the raw bytes of the struct.
    friend void PrintTo(const MapaCase& c, std::ostream* os) { *os << c.name; }
};

class UbicacionMapa : public ::testing::TestWithParam<MapaCase> {};

// A bad coordinate rejects the whole point; it is not clamped or converted.
TEST_P(UbicacionMapa, ReadsOnlyValidPoints) {
    EXPECT_EQ(Ubicacion::fromMap(GetParam().map).has_value(), GetParam().found);
}

// The limits are inclusive: 90 and -180 are accepted, 91 and 181 are not. The text "10" is refused
// although it holds a number. GoogleTest uses the name field in the test name, so it must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UbicacionMapa,
    ::testing::Values(
        MapaCase{"valid", {{"lat", -34.6}, {"lng", -58.38}}, true},
        MapaCase{"bounds", {{"lat", 90}, {"lng", -180}}, true}, MapaCase{"lat91", {{"lat", 91}, {"lng", 0}}, false},
        MapaCase{"lng181", {{"lat", 0}, {"lng", 181}}, false}, MapaCase{"latText", {{"lat", "10"}, {"lng", 0}}, false},
        MapaCase{"missingLng", {{"lat", 10}}, false}, MapaCase{"nan", {{"lat", std::nan("")}, {"lng", 0}}, false},
        MapaCase{"inf", {{"lat", 0}, {"lng", std::numeric_limits<double>::infinity()}}, false},
        MapaCase{"notAMap", Json::array({1, 2}), false}),
    [](const auto& info) { return std::string(info.param.name); });

// Accuracy and address are optional extras, and a bad one leaves the point valid. A negative
// accuracy and an address of blanks read as absent.
TEST(Ubicacion, AccuracyAndAddressRules) {
    const auto u = Ubicacion::fromMap(Json{{"lat", 1}, {"lng", 2}, {"accuracy", -5}, {"address", "   "}});
    ASSERT_TRUE(u);
    EXPECT_FALSE(u->accuracy);
    EXPECT_FALSE(u->address);
    EXPECT_FALSE(u->deTexto);

    // A very large accuracy is kept when read but left out of the payload, so the two sides apply
    // different rules to 150000.
    const auto lejos = Ubicacion::fromMap(Json{{"lat", 1}, {"lng", 2}, {"accuracy", 150000}});
    EXPECT_EQ(lejos->accuracy, 150000);
    EXPECT_FALSE(lejos->aPayload().contains("accuracy"));

    // An address longer than 300 UTF-16 units is shortened, not refused.
    const auto larga = Ubicacion::fromMap(Json{{"lat", 1}, {"lng", 2}, {"address", std::string(400, 'x')}});
    EXPECT_EQ(larga->address->size(), 300);
}

// The emoji takes two UTF-16 units, at positions 299 and 300. A plain cut at 300 units would keep
// half of it, so the cut moves back and leaves the 299 letters.
TEST(Ubicacion, AddressCutNeverSplitsAPair) {
    const QString texto = QString(299, QLatin1Char('a')) + u8("😀") + u8("b");
    const auto u = Ubicacion::fromMap(Json{{"lat", 1}, {"lng", 2}, {"address", texto.toStdString()}});
    EXPECT_EQ(u->address, QString(299, QLatin1Char('a')));
}

TEST(Ubicacion, PayloadRoundsAndOrders) {
    const Ubicacion u = punto(-34.60373456, 58.3815999, 12.6, u8("Obelisco"));
    // The dump is compared as text, so the key order is checked along with the values. Coordinates
    // are rounded to six decimals and accuracy to a whole number: -34.60373456 becomes -34.603735
    // and 12.6 becomes 13.
    EXPECT_EQ(u.aPayload().dump(), R"({"lat":-34.603735,"lng":58.3816,"accuracy":13,"address":"Obelisco"})");
}

struct CoordCase {
    double v;
    const char* text;
    friend void PrintTo(const CoordCase& c, std::ostream* os) { *os << c.text; }
};

class Coordenadas : public ::testing::TestWithParam<CoordCase> {};

TEST_P(Coordenadas, SixDecimalsWithoutTrailingZeros) {
    // The longitude is fixed at 0, so the expected text is the formatted latitude followed by ",
    // 0".
    EXPECT_EQ(punto(GetParam().v, 0).coordenadas(), u8(GetParam().text) + u8(", 0"));
}

// Zeros are trimmed after rounding: 10.0000004 becomes 10.000000 and then "10". A tiny negative
// value rounds to zero and must lose its sign too, giving "0" and not "-0".
INSTANTIATE_TEST_SUITE_P(Cases, Coordenadas,
                         ::testing::Values(CoordCase{0.5, "0.5"}, CoordCase{10.0000004, "10"},
                                           CoordCase{1.2345678, "1.234568"}, CoordCase{-34.6, "-34.6"},
                                           CoordCase{-34, "-34"}, CoordCase{-0.0000001, "0"}));

// Follows one point into its text and back. The text carries the coordinates twice, in the query
// and in the fragment, and holds no accuracy, so the 20 given here is absent after reading.
TEST(Ubicacion, FallbackTextRoundTrips) {
    const Ubicacion u = punto(-34.6037345, -58.3815704, 20, u8("Av. Corrientes 1234"));
    const QString texto = tolvan::textoDeUbicacion(u);
    EXPECT_EQ(texto, u8("Ubicación: Av. Corrientes 1234 https://www.openstreetmap.org/?mlat=-34.603735&mlon=-58.38157"
                        "#map=17/-34.603735/-58.38157"));
    const auto leida = Ubicacion::desdeTexto(texto);
    ASSERT_TRUE(leida);
    // The values read are the rounded ones of the link, not those of the point that was written:
    // -58.3815704 returns as -58.38157.
    EXPECT_DOUBLE_EQ(leida->lat, -34.603735);
    EXPECT_DOUBLE_EQ(leida->lng, -58.38157);
    EXPECT_EQ(leida->address, u.address);
    // deTexto marks a point that came from a text; one read by fromMap has it false.
    EXPECT_TRUE(leida->deTexto);
    EXPECT_FALSE(leida->accuracy);
    EXPECT_EQ(tolvan::resumenDeTextoDeUbicacion(texto), u8("Ubicación: Av. Corrientes 1234"));
    EXPECT_EQ(u.uriParaAbrir().host(), u8("www.openstreetmap.org"));
}

struct VueltaCase {
    const char* name;
    double lat;
    double lng;
    std::optional<QString> address;
    friend void PrintTo(const VueltaCase& c, std::ostream* os) { *os << c.name; }
};

class UbicacionVuelta : public ::testing::TestWithParam<VueltaCase> {};

// Coordinates are compared exactly, which works because the cases have at most six decimals and
// lose nothing when written.
TEST_P(UbicacionVuelta, ReadsBackWhatWasWritten) {
    const auto& c = GetParam();
    const Ubicacion u = punto(c.lat, c.lng, std::nullopt, c.address);
    const QString texto = tolvan::textoDeUbicacion(u);
    const auto leida = Ubicacion::desdeTexto(texto);
    ASSERT_TRUE(leida) << texto.toStdString();
    EXPECT_EQ(leida->lat, c.lat);
    EXPECT_EQ(leida->lng, c.lng);
    EXPECT_EQ(leida->address, c.address);
    // The summary is the text without its link, and without the colon when there is no address.
    EXPECT_EQ(tolvan::resumenDeTextoDeUbicacion(texto), c.address ? u8("Ubicación: ") + *c.address : u8("Ubicación"));
}

// The awkward addresses hold things the reader also looks for. With a map link for 10, 20 inside
// the address, the point must still come from the link at the end, and the inner link stays in the
// address. An address starting with "Ubicación: " loses just the prefix that was added in writing.
INSTANTIATE_TEST_SUITE_P(
    Cases, UbicacionVuelta,
    ::testing::Values(VueltaCase{"address", -34.603735, -58.38157, u8("Av. Corrientes 1234")},
                      VueltaCase{"noAddress", 1.5, -2, std::nullopt}, VueltaCase{"bounds", -90, 180, u8("Polo")},
                      VueltaCase{"addressHoldsOtherCoordinates", 1.5, -2, u8("Punto 3, 4")},
                      VueltaCase{"addressHoldsAMapLink", 1.5, -2,
                                 u8("Ver https://www.openstreetmap.org/?mlat=10&mlon=20#map=17/10/20 arriba")},
                      VueltaCase{"addressIsAMapLink", -34.6, -58.4,
                                 u8("https://www.openstreetmap.org/?mlat=10&mlon=20")},
                      VueltaCase{"addressHoldsThePrefix", 1.5, -2, u8("Ubicación: Casa · 3 Mar 2026")},
                      VueltaCase{"multiByteAddress", 40.416775, -3.70379, u8("Puerta del Sol 😀 ñ")}),
    [](const auto& info) { return std::string(info.param.name); });

// address matters where found is true; resumen is compared in both cases, because a text that
// holds no point still needs something to show.
struct TextoCase {
    const char* name;
    QString text;
    bool found;
    std::optional<QString> address;
    QString resumen;
    friend void PrintTo(const TextoCase& c, std::ostream* os) { *os << c.name; }
};

class UbicacionTexto : public ::testing::TestWithParam<TextoCase> {};

TEST_P(UbicacionTexto, ReadsBackOrNot) {
    const auto& c = GetParam();
    const auto u = Ubicacion::desdeTexto(c.text);
    ASSERT_EQ(u.has_value(), c.found);
    if (u) {
        EXPECT_EQ(u->address, c.address);
    }
    EXPECT_EQ(tolvan::resumenDeTextoDeUbicacion(c.text), c.resumen);
}

// Point 1.5, -2. The coordinatesAsPlace case repeats these numbers in its text, so the two must
// change together.
const QString kLink = u8("https://www.openstreetmap.org/?mlat=1.5&mlon=-2#map=17/1.5/-2");

// A point needs both the "Ubicación:" prefix and a link to the expected site with coordinates in
// range; otherwise the summary is the trimmed text, or "Ubicación" if blank. A place that just
// repeats the link's coordinates is not an address. The 300-unit limit also applies here, and a
// lone surrogate becomes U+FFFD in address and summary alike.
INSTANTIATE_TEST_SUITE_P(
    Cases, UbicacionTexto,
    ::testing::Values(TextoCase{"coordinatesAsPlace", u8("Ubicación: 1.5, -2 ") + kLink, true, std::nullopt,
                                u8("Ubicación")},
                      TextoCase{"noPlace", u8("  Ubicación:") + kLink, true, std::nullopt, u8("Ubicación")},
                      TextoCase{"longPlace", u8("Ubicación: ") + QString(400, QLatin1Char('p')) + u8(" ") + kLink, true,
                                QString(300, QLatin1Char('p')), u8("Ubicación: ") + QString(300, QLatin1Char('p'))},
                      TextoCase{"noLink", u8("  Ubicación: Casa  "), false, std::nullopt, u8("Ubicación: Casa")},
                      TextoCase{"noPrefix", u8(" Casa ") + kLink, false, std::nullopt, u8("Casa ") + kLink},
                      TextoCase{"otherSite", u8("Ubicación: Casa https://maps.example.com/?mlat=1&mlon=2"), false,
                                std::nullopt, u8("Ubicación: Casa https://maps.example.com/?mlat=1&mlon=2")},
                      TextoCase{"outOfRange", u8("Ubicación: X https://www.openstreetmap.org/?mlat=95&mlon=2"), false,
                                std::nullopt, u8("Ubicación: X https://www.openstreetmap.org/?mlat=95&mlon=2")},
                      TextoCase{"blank", u8("   "), false, std::nullopt, u8("Ubicación")},
                      TextoCase{"loneSurrogatePlace", u8("Ubicación: a") + unidades({0xD800}) + u8(" ") + kLink, true,
                                u8("a") + unidades({0xFFFD}), u8("Ubicación: a") + unidades({0xFFFD})}),
    [](const auto& info) { return std::string(info.param.name); });

// The unit is chosen before rounding: 999.6 is below 1000, so it stays in metres and shows as
// "1000 m", while 1000 shows as "1,0 km". Kilometres have one decimal and a comma. An absent or
// negative accuracy gives no text.
TEST(Ubicacion, AccuracyText) {
    EXPECT_FALSE(punto(0, 0).precisionLegible());
    EXPECT_FALSE(punto(0, 0, -1).precisionLegible());
    EXPECT_EQ(punto(0, 0, 35.4).precisionLegible(), u8("Precisión: 35 m"));
    EXPECT_EQ(punto(0, 0, 999.6).precisionLegible(), u8("Precisión: 1000 m"));
    EXPECT_EQ(punto(0, 0, 1000).precisionLegible(), u8("Precisión: 1,0 km"));
    EXPECT_EQ(punto(0, 0, 1540).precisionLegible(), u8("Precisión: 1,5 km"));
}

TEST(Ubicacion, PreviewsAndTitle) {
    EXPECT_EQ(tolvan::vistaPreviaDeUbicacion(u8("  Casa ")), u8("📍 Ubicación: Casa"));
    EXPECT_EQ(tolvan::vistaPreviaDeUbicacion(std::nullopt), u8("📍 Ubicación"));
    // Without an address the title falls back to the coordinates.
    EXPECT_EQ(punto(1, 2).titulo(), u8("1, 2"));
}

// At zoom 16 the world is 2^16 = 65536 tiles wide and high, so latitude 0, longitude 0 falls in
// the middle, at 32768. The results are fractional tile positions, not tile indexes.
TEST(Teselas, WebMercatorAtZoom16) {
    const auto [x, y] = tolvan::teselaDe(0, 0);
    EXPECT_DOUBLE_EQ(x, 32768);
    // Compared with a tolerance, unlike x, because y goes through the projection's transcendental
    // functions.
    EXPECT_NEAR(y, 32768, 1e-6);
    EXPECT_DOUBLE_EQ(tolvan::teselaDe(89, 0).second, 0);
    // The lower limit lies just under 65536, so that rounding down gives the last tile, 65535, and
    // not one past the grid.
    EXPECT_DOUBLE_EQ(tolvan::teselaDe(-89, 0).second, 65536 - 1e-9);
    // (540 + 180) / 360 = 2 world widths, so the result lies outside the grid.
    EXPECT_DOUBLE_EQ(tolvan::teselaDe(0, 540).first, 65536 * 2);  // the longitude is not limited
    EXPECT_NEAR(tolvan::metrosPorPixel(0), 2.38866, 1e-5);
    // The scale shrinks with the cosine of the latitude; near the poles it is held, so 89 gives
    // the value of 85.
    EXPECT_DOUBLE_EQ(tolvan::metrosPorPixel(89), tolvan::metrosPorPixel(85));
}

}  // namespace
