#include "features/workspace/domain/models/evento.h"
#include "features/workspace/domain/models/json_read.h"

#include "core/clock.h"
#include "message_test_util.h"

#include <QTimeZone>
#include <nlohmann/json.hpp>

using tolvan::AsistenciaDeEvento;
using tolvan::Evento;
using tolvan::Json;
using tolvan::RespuestaDeAsistencia;
using tolvan::test::EnZona;
using tolvan::test::u8;

namespace {

using EventoMap = EnZona;

TEST_F(EventoMap, RequiresTitleAndNumericStart) {
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "  "}, {"startsAt", 1}}));
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "A"}, {"startsAt", "1700000000000"}}));
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "A"}}));
    EXPECT_FALSE(Evento::fromMap(Json{{"title", 5}, {"startsAt", 1}}));
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "A"}, {"startsAt", 8.64e15 + 1000}}));
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "A"}, {"startsAt", -1e300}}));
    EXPECT_TRUE(Evento::fromMap(Json{{"title", "A"}, {"startsAt", -8.64e15}}));

    const auto e = Evento::fromMap(Json::parse(R"({"title": "  Asado  ", "startsAt": 1700000000123.9,
        "allDay": "true", "place": " ", "description": " Traer hielo ", "cancelled": 1,
        "attendance": "no"})"));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->title, u8("Asado"));
    EXPECT_EQ(e->startsAt.toMSecsSinceEpoch(), 1700000000123);
    EXPECT_FALSE(e->allDay);
    EXPECT_FALSE(e->place);
    EXPECT_EQ(e->description, u8("Traer hielo"));
    EXPECT_FALSE(e->cancelled);
    EXPECT_FALSE(e->attendance);
    EXPECT_FALSE(e->deRespaldo);
}

TEST_F(EventoMap, AllDayKeepsItsUtcDayInEveryZone) {
    // 2025-03-05 23:00 UTC.
    const Json map = {{"title", "Feriado"}, {"startsAt", 1741215600000}, {"allDay", true}};
    for (const char* tz : {"UTC0", "<+14>-14", "<-11>11"}) {
        usarZona(tz);
        const auto e = Evento::fromMap(map);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->fechaCorta(), u8("5 Mar 2025")) << tz;
        EXPECT_EQ(e->fechaLarga(), u8("miércoles 5 de marzo de 2025")) << tz;
        EXPECT_EQ(e->horaTexto(), u8("Todo el día"));
    }
}

TEST_F(EventoMap, WritersKeepKeyOrder) {
    Evento e = Evento::desdeLocal(u8("  Reunión "), QDate(2025, 3, 5), 9, 5, u8(" Sala 2 "), u8("   "));
    EXPECT_EQ(e.title, u8("Reunión"));
    EXPECT_EQ(e.place, u8("Sala 2"));
    EXPECT_FALSE(e.description);
    EXPECT_EQ(e.aPayload().dump(), R"({"title":"Reunión","startsAt":1741165500000,"place":"Sala 2"})");
    e.cancelled = true;
    AsistenciaDeEvento a;
    a.mine = RespuestaDeAsistencia::voy;
    e = e.conAsistencia(a);
    const Json m = e.toMap();
    std::vector<std::string> keys;
    for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "startsAt", "place", "cancelled", "attendance"}));
    EXPECT_EQ(m["attendance"]["mine"], "yes");

    const Evento todoElDia = Evento::desdeLocal(u8("X"), QDate(2025, 12, 31));
    EXPECT_EQ(todoElDia.aPayload().dump(), R"({"title":"X","startsAt":1767182400000,"allDay":true})");
    // Round trip through the map.
    const auto leido = Evento::fromMap(todoElDia.toMap());
    ASSERT_TRUE(leido);
    EXPECT_TRUE(leido->allDay);
    EXPECT_EQ(leido->startsAt, todoElDia.startsAt);
}

struct RespaldoCase {
    const char* name;
    const char* text;
    bool found;
    const char* title = "";
    const char* place = nullptr;
    const char* fechaCorta = "";
    bool cancelled = false;
    friend void PrintTo(const RespaldoCase& c, std::ostream* os) { *os << c.name; }
};

class Respaldo : public EnZona, public ::testing::WithParamInterface<RespaldoCase> {};

TEST_P(Respaldo, ReadsTheFallbackLine) {
    usarZona("<-03>3");
    const auto& c = GetParam();
    const auto e = Evento::desdeTextoDeRespaldo(tolvan::textoDeUtf8(c.text));
    ASSERT_EQ(e.has_value(), c.found);
    if (!c.found) return;
    EXPECT_EQ(e->title, u8(c.title));
    EXPECT_EQ(e->place.has_value(), c.place != nullptr);
    if (c.place) {
        EXPECT_EQ(e->place, u8(c.place));
    }
    EXPECT_EQ(e->fechaCorta(), u8(c.fechaCorta));
    EXPECT_EQ(e->cancelled, c.cancelled);
    EXPECT_TRUE(e->deRespaldo);
    EXPECT_FALSE(e->description);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Respaldo,
    ::testing::Values(RespaldoCase{"timedWithPlace", "Evento: Asado · 5 Mar 2025, 9:05 · Club", true, "Asado", "Club",
                                   "5 Mar 2025, 9:05"},
                      RespaldoCase{"allDay", "  Evento: Feriado · 1 May 2025  ", true, "Feriado", nullptr,
                                   "1 May 2025"},
                      RespaldoCase{"titleWithSeparator", "Evento: A · B · 7 Jun 2025 · Lugar · Piso 2", true, "A · B",
                                   "Lugar · Piso 2", "7 Jun 2025"},
                      RespaldoCase{"cancelled", "Evento cancelado: Cena · 2 Ene 2026, 21:30", true, "Cena", nullptr,
                                   "2 Ene 2026, 21:30", true},
                      RespaldoCase{"feb31RollsOver", "Evento: X · 31 Feb 2025", true, "X", nullptr, "3 Mar 2025"},
                      RespaldoCase{"dayZero", "Evento: X · 0 Mar 2025", true, "X", nullptr, "28 Feb 2025"},
                      RespaldoCase{"day32RejectsEvenWithLaterDate", "Evento: X · 32 Mar 2025 · 1 Abr 2025", false},
                      RespaldoCase{"hour24", "Evento: X · 1 Mar 2025, 24:00", false},
                      RespaldoCase{"minute60", "Evento: X · 1 Mar 2025, 10:60", false},
                      RespaldoCase{"noPrefix", "Asado · 5 Mar 2025", false},
                      RespaldoCase{"lowerCaseMonth", "Evento: X · 5 mar 2025", false},
                      RespaldoCase{"dateAsTitleOnly", "Evento: 5 Mar 2025", false},
                      RespaldoCase{"emptyTitle", "Evento:  · 5 Mar 2025", false},
                      RespaldoCase{"yearZero", "Evento: X · 5 Mar 0000", false},
                      RespaldoCase{"loneSurrogateInTitle", "Evento: A\xED\xA0\x80 · 5 Mar 2025", true, "A\uFFFD",
                                   nullptr, "5 Mar 2025"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventoMap, FallbackTextRoundTripsInLocalTime) {
    usarZona("<-03>3");
    const Evento e = Evento::desdeLocal(u8("Asado"), QDate(2025, 3, 5), 23, 30, u8("Club"));
    const QString texto = tolvan::textoDeEvento(e);
    EXPECT_EQ(texto, u8("Evento: Asado · 5 Mar 2025, 23:30 · Club"));
    const auto leido = Evento::desdeTextoDeRespaldo(texto);
    ASSERT_TRUE(leido);
    const qint64 enviado = e.startsAt.toMSecsSinceEpoch();
    EXPECT_EQ(leido->startsAt.toMSecsSinceEpoch(), enviado);
    EXPECT_EQ(enviado, 1741228200000);  // 6 March 02:30 UTC
    // Another reader three hours ahead takes the written time as its own local time.
    usarZona("UTC0");
    const auto otro = Evento::desdeTextoDeRespaldo(texto);
    ASSERT_TRUE(otro);
    EXPECT_EQ(otro->startsAt.toMSecsSinceEpoch() + 3 * 3600 * 1000, enviado);
}

TEST_F(EventoMap, DeMensajePrefersTheMapThenTheText) {
    const Json conMapa = {
        {"type", "event"}, {"text", "Evento: Otro · 1 May 2025"}, {"event", {{"title", "Real"}, {"startsAt", 0}}}};
    EXPECT_EQ(Evento::deMensaje(conMapa)->title, u8("Real"));
    const Json soloTexto = {{"type", "event"}, {"text", "Evento: Otro · 1 May 2025"}};
    EXPECT_TRUE(Evento::deMensaje(soloTexto)->deRespaldo);
    const Json otroTipo = {{"type", "user"}, {"text", "Evento: Otro · 1 May 2025"}};
    EXPECT_FALSE(Evento::deMensaje(otroTipo));
    const Json mapaMalo = {{"type", "event"}, {"text", "Evento: Otro · 1 May 2025"}, {"event", {{"title", 1}}}};
    EXPECT_FALSE(Evento::deMensaje(mapaMalo));
}

TEST(EventoValido, TitlePlaceAndDescriptionLimits) {
    Evento e = Evento::desdeLocal(QString(200, QLatin1Char('t')), QDate(2025, 1, 1));
    EXPECT_TRUE(e.valido());
    e.title = QStringLiteral("  ") + QString(201, QLatin1Char('t'));
    EXPECT_FALSE(e.valido());
    e.title = u8("   ");
    EXPECT_FALSE(e.valido());
    e.title = u8("ok");
    e.place = QString(200, QLatin1Char('p'));
    e.description = QString(1000, QLatin1Char('d'));
    EXPECT_TRUE(e.valido());
    e.place = QString(201, QLatin1Char('p'));
    EXPECT_FALSE(e.valido());
    e.place.reset();
    e.description = QString(1001, QLatin1Char('d'));
    EXPECT_FALSE(e.valido());
}

class FechaRelativa : public EnZona {
protected:
    // Wednesday 5 March 2025, 10:00 UTC.
    tolvan::ManualClock clock{1741168800000};
};

TEST_F(FechaRelativa, NamesNearDaysAndYearsOnlyWhenDifferent) {
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2025, 3, 5), 9, 5).fechaRelativa(clock), u8("Hoy, 9:05"));
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2025, 3, 6)).fechaRelativa(clock), u8("Mañana · Todo el día"));
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2025, 3, 4), 14, 30).fechaRelativa(clock), u8("Ayer, 14:30"));
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2025, 3, 7), 8, 0).fechaRelativa(clock), u8("Vie 7 mar, 8:00"));
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2026, 3, 7), 8, 0).fechaRelativa(clock), u8("Sáb 7 mar 2026, 8:00"));
}

TEST_F(FechaRelativa, EndedAnHourAfterStartOrAfterItsDay) {
    const Evento e = Evento::desdeLocal(u8("x"), QDate(2025, 3, 5), 9, 0);
    EXPECT_FALSE(e.terminado(clock));  // exactly one hour later
    clock.advance(1);
    EXPECT_TRUE(e.terminado(clock));
    EXPECT_FALSE(Evento::desdeLocal(u8("x"), QDate(2025, 3, 5)).terminado(clock));
    EXPECT_TRUE(Evento::desdeLocal(u8("x"), QDate(2025, 3, 4)).terminado(clock));
}

TEST(VistaPreviaDeEvento, TitleOrPlainLabel) {
    EXPECT_EQ(tolvan::vistaPreviaDeEvento(u8("  Cena ")), u8("📅 Evento: Cena"));
    EXPECT_EQ(tolvan::vistaPreviaDeEvento(u8("  ")), u8("📅 Evento"));
}

}  // namespace
