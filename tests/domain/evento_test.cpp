/*
 * Checks that an event survives the forms it is carried in: a JSON map, a one-line Spanish text
 * used when there is no map, and the labels shown to people. Events are built with desdeLocal or
 * fromMap, written with toMap, aPayload or textoDeEvento, then read back and compared. Timed
 * events are written in local time while all-day events belong to a UTC day, so tests that depend
 * on the zone call usarZona before building or reading. One table-driven suite reads fixed lines;
 * the other writes a line and reads it back.
 */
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

// A missing, mistyped, blank or out-of-range required field gives no event at all, while a bad
// optional field is dropped and the rest of the event is kept.
TEST_F(EventoMap, RequiresTitleAndNumericStart) {
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "  "}, {"startsAt", 1}}));
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "A"}, {"startsAt", "1700000000000"}}));
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "A"}}));
    EXPECT_FALSE(Evento::fromMap(Json{{"title", 5}, {"startsAt", 1}}));
    // Start times are bounded at 8.64e15 ms on either side of the epoch. One second past the upper
    // bound fails and the lower bound itself passes. A value such as -1e300 does not fit a 64-bit
    // integer, so the range has to be checked while the number is still a double.
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "A"}, {"startsAt", 8.64e15 + 1000}}));
    EXPECT_FALSE(Evento::fromMap(Json{{"title", "A"}, {"startsAt", -1e300}}));
    EXPECT_TRUE(Evento::fromMap(Json{{"title", "A"}, {"startsAt", -8.64e15}}));

    // The optional fields here are of the wrong type or padded with blanks. Only real booleans
    // count for allDay and cancelled, so "true" and 1 both read as false; a string attendance is
    // ignored, and a blank place becomes absent. The fractional start 1700000000123.9 is cut to
    // 1700000000123, not rounded up.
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
    // This flag separates events read from the text line, where it is true, from those read from a
    // map.
    EXPECT_FALSE(e->deRespaldo);
}

TEST_F(EventoMap, AllDayKeepsItsUtcDayInEveryZone) {
    // 2025-03-05 23:00 UTC.
    const Json map = {{"title", "Feriado"}, {"startsAt", 1741215600000}, {"allDay", true}};
    // POSIX zone strings have the sign reversed, so "<+14>-14" is 14 hours ahead of UTC and
    // "<-11>11" is 11 hours behind. At +14 the instant already falls on 6 March at 13:00 local
    // time, so a date taken from local time would be a day late.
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
    // The dump is compared as text, so Json has to keep insertion order; sorted keys would put
    // place first. The blank description and the false allDay are left out. 1741165500000 is 5
    // March 2025, 09:05 UTC, so the expected number relies on the fixture starting out in UTC.
    EXPECT_EQ(e.aPayload().dump(), R"({"title":"Reunión","startsAt":1741165500000,"place":"Sala 2"})");
    e.cancelled = true;
    AsistenciaDeEvento a;
    a.mine = RespuestaDeAsistencia::voy;
    // conAsistencia returns the changed event, so its result has to be assigned back.
    e = e.conAsistencia(a);
    const Json m = e.toMap();
    std::vector<std::string> keys;
    for (auto it = m.begin(); it != m.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"title", "startsAt", "place", "cancelled", "attendance"}));
    EXPECT_EQ(m["attendance"]["mine"], "yes");

    // Without an hour the event is all-day and is stored at noon UTC of its date: 1767182400000 is
    // 31 December 2025, 12:00 UTC.
    const Evento todoElDia = Evento::desdeLocal(u8("X"), QDate(2025, 12, 31));
    EXPECT_EQ(todoElDia.aPayload().dump(), R"({"title":"X","startsAt":1767182400000,"allDay":true})");
    // Round trip through the map.
    const auto leido = Evento::fromMap(todoElDia.toMap());
    ASSERT_TRUE(leido);
    EXPECT_TRUE(leido->allDay);
    EXPECT_EQ(leido->startsAt, todoElDia.startsAt);
}

// One fallback line and what reading it must give. When found is false the test stops after
// checking that there is no event, so the remaining fields keep their defaults.
struct RespaldoCase {
    const char* name;
    const char* text;
    bool found;
    const char* title = "";
    // A null pointer means the event must have no place, which differs from an empty one.
    const char* place = nullptr;
    const char* fechaCorta = "";
    bool cancelled = false;
    // GoogleTest finds this through argument-dependent lookup and prints the case name in failures
    // instead of the raw bytes of the struct.
    friend void PrintTo(const RespaldoCase& c, std::ostream* os) { *os << c.name; }
};

class Respaldo : public EnZona, public ::testing::WithParamInterface<RespaldoCase> {};

TEST_P(Respaldo, ReadsTheFallbackLine) {
    usarZona("<-03>3");
    const auto& c = GetParam();
    // The input goes through textoDeUtf8 because one case holds bytes that are not valid UTF-8;
    // that conversion is what yields the U+FFFD expected in its title.
    const auto e = Evento::desdeTextoDeRespaldo(tolvan::textoDeUtf8(c.text));
    // This has to be an ASSERT: the lines below dereference the optional.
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

// The first segment after the title that reads as a date splits the line: what precedes it is the
// title, what follows is the place, separators included. Days 0 to 31 are taken and roll over, so
// 31 Feb 2025 becomes 3 March (31 - 28) and 0 Mar becomes 28 February. Day 32 rejects the whole
// line even though a valid date follows. A U+2060 after a dot in the title keeps that dot from
// acting as a separator and is removed on reading, whereas in the place it stays.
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
                      RespaldoCase{"yearOne", "Evento: X · 1 Ene 1", true, "X", nullptr, "1 Ene 1"},
                      RespaldoCase{"threeDigitYearWithTime", "Evento: X · 9 Jul 999, 8:05 · Sala", true, "X", "Sala",
                                   "9 Jul 999, 8:05"},
                      RespaldoCase{"fiveDigitYear", "Evento: X · 1 Ene 10000", false},
                      RespaldoCase{"escapedTitle", "Evento: Entrega ·\u2060 3 Mar 2026 · 10 Mar 2026", true,
                                   "Entrega · 3 Mar 2026", nullptr, "10 Mar 2026"},
                      RespaldoCase{"joinerInPlaceKept", "Evento: X · 10 Mar 2026 · A ·\u2060 B", true, "X",
                                   "A ·\u2060 B", "10 Mar 2026"},
                      RespaldoCase{"loneSurrogateInTitle", "Evento: A\xED\xA0\x80 · 5 Mar 2025", true, "A\uFFFD",
                                   nullptr, "5 Mar 2025"}),
    [](const auto& info) { return std::string(info.param.name); });

// The line carries no zone, so it gives back the same instant only to a reader in the writer's
// zone.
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

// An event to write as a line and read back. Its title and place must already be trimmed, since
// the result is compared with these same values.
struct VueltaCase {
    const char* name;
    QString title;
    QDate dia;
    std::optional<int> hora;  // local time, three hours behind UTC; all-day without it
    int minuto = 0;
    std::optional<QString> place = std::nullopt;
    bool cancelled = false;
    // The line as people see it (without the invisible escape) and whether it is escaped.
    QString visible = QString();
    // True when the written line must differ from the visible one, that is, when it holds at least
    // one U+2060.
    bool escapado = false;
    friend void PrintTo(const VueltaCase& c, std::ostream* os) { *os << c.name; }
};

class RespaldoVuelta : public EnZona, public ::testing::WithParamInterface<VueltaCase> {};

TEST_P(RespaldoVuelta, ReadsBackWhatWasWritten) {
    usarZona("<-03>3");
    const auto& c = GetParam();
    Evento e = Evento::desdeLocal(c.title, c.dia, c.hora, c.minuto, c.place);
    e.cancelled = c.cancelled;
    const QString texto = tolvan::textoDeEvento(e);
    // remove changes the string in place, so it works on a copy; texto is still needed intact for
    // the comparison below and for reading back.
    EXPECT_EQ(QString(texto).remove(QChar(0x2060)), c.visible);
    // Checked in both directions: a title that could be misread must be escaped, and an ordinary
    // line must not gain invisible characters.
    EXPECT_EQ(texto != c.visible, c.escapado) << texto.toStdString();

    const auto leido = Evento::desdeTextoDeRespaldo(texto);
    ASSERT_TRUE(leido) << texto.toStdString();
    EXPECT_EQ(leido->title, c.title);
    EXPECT_EQ(leido->place, c.place);
    EXPECT_EQ(leido->allDay, e.allDay);
    EXPECT_EQ(leido->cancelled, c.cancelled);
    EXPECT_EQ(leido->startsAt.toMSecsSinceEpoch(), e.startsAt.toMSecsSinceEpoch());
    EXPECT_EQ(leido->fechaCorta(), e.fechaCorta());
}

// U+2060, the word joiner, has no width, so it is named here rather than typed unseen into the
// literals.
const QString kJ = QString(QChar(0x2060));

// The escape is needed only where the title could be split in the wrong place. A date in the first
// title segment needs none, because the reader does not take the first segment as the date, and
// dates in the place come after the real one. "Notas ·" needs it because its last dot and the
// separator would run together as "· ·", leaving "· 5 Mar 2025" as a segment that is no date. A
// title that already holds a joiner must come back with it, although reading strips the one added
// by the writer.
INSTANTIATE_TEST_SUITE_P(
    Cases, RespaldoVuelta,
    ::testing::Values(
        // Ordinary events keep their line byte for byte.
        VueltaCase{"ordinary", u8("Asado"), QDate(2025, 3, 5), 9, 5, u8("Club"), false,
                   u8("Evento: Asado · 5 Mar 2025, 9:05 · Club")},
        VueltaCase{"separatorsWithoutDates", u8("A · B"), QDate(2025, 6, 7), std::nullopt, 0, u8("Lugar · Piso 2"),
                   false, u8("Evento: A · B · 7 Jun 2025 · Lugar · Piso 2")},
        VueltaCase{"dateFirstInTitle", u8("3 Mar 2026 · Entrega"), QDate(2026, 3, 10), std::nullopt, 0, std::nullopt,
                   false, u8("Evento: 3 Mar 2026 · Entrega · 10 Mar 2026")},
        VueltaCase{"placeLooksLikeADate", u8("Entrega"), QDate(2026, 3, 10), std::nullopt, 0,
                   u8("3 Mar 2026 · 4 Abr 2026"), false, u8("Evento: Entrega · 10 Mar 2026 · 3 Mar 2026 · 4 Abr 2026")},
        // A title holding " · " and a date.
        VueltaCase{"titleHoldsADate", u8("Entrega · 3 Mar 2026"), QDate(2026, 3, 10), std::nullopt, 0, std::nullopt,
                   false, u8("Evento: Entrega · 3 Mar 2026 · 10 Mar 2026"), true},
        VueltaCase{"titleHoldsADateAndTime", u8("Entrega · 3 Mar 2026, 9:00 · v2"), QDate(2026, 3, 10), 18, 0,
                   u8("Sala · 4 Abr 2026"), false,
                   u8("Evento: Entrega · 3 Mar 2026, 9:00 · v2 · 10 Mar 2026, 18:00 · Sala · 4 Abr 2026"), true},
        VueltaCase{"cancelledTitleHoldsADate", u8("Cena · 1 Ene 2026"), QDate(2026, 1, 2), 21, 30, std::nullopt, true,
                   u8("Evento cancelado: Cena · 1 Ene 2026 · 2 Ene 2026, 21:30"), true},
        VueltaCase{"titleHoldsAThreeDigitYearDate", u8("Plazo · 1 Ene 99"), QDate(2025, 3, 5), std::nullopt, 0,
                   std::nullopt, false, u8("Evento: Plazo · 1 Ene 99 · 5 Mar 2025"), true},
        VueltaCase{"titleEndsInDot", u8("Notas ·"), QDate(2025, 3, 5), std::nullopt, 0, std::nullopt, false,
                   u8("Evento: Notas · · 5 Mar 2025"), true},
        VueltaCase{"titleAlreadyHoldsTheEscape", u8("A ·") + kJ + u8(" B"), QDate(2025, 3, 5), std::nullopt, 0,
                   std::nullopt, false, u8("Evento: A · B · 5 Mar 2025"), true},
        VueltaCase{"multiByteTitle", u8("Año nuevo 😀 · 2 Ene 2026"), QDate(2026, 1, 2), std::nullopt, 0, u8("Café"),
                   false, u8("Evento: Año nuevo 😀 · 2 Ene 2026 · 2 Ene 2026 · Café"), true},
        // Years below 1000 and up to 9999.
        VueltaCase{"yearOne", u8("Fundación"), QDate(1, 1, 1), std::nullopt, 0, std::nullopt, false,
                   u8("Evento: Fundación · 1 Ene 1")},
        VueltaCase{"yearOneTimed", u8("Fundación"), QDate(1, 1, 1), 10, 15, u8("Roma"), false,
                   u8("Evento: Fundación · 1 Ene 1, 10:15 · Roma")},
        VueltaCase{"year999", u8("Milenio"), QDate(999, 7, 9), 8, 5, u8("1 Ene 2025"), false,
                   u8("Evento: Milenio · 9 Jul 999, 8:05 · 1 Ene 2025")},
        VueltaCase{"year9999", u8("Último"), QDate(9999, 12, 31), std::nullopt, 0, std::nullopt, false,
                   u8("Evento: Último · 31 Dic 9999")},
        VueltaCase{"year9999TitleHoldsADate", u8("Antes · 30 Dic 9999"), QDate(9999, 12, 31), 23, 59, std::nullopt,
                   false, u8("Evento: Antes · 30 Dic 9999 · 31 Dic 9999, 23:59"), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventoMap, UntrimmedTitleEndingInADotReadsBackTrimmed) {
    Evento e = Evento::desdeLocal(u8("x"), QDate(2025, 3, 5));
    // desdeLocal trims its title, so the untrimmed one is assigned afterwards. The newline hides
    // that the title ends in a dot and a joiner; once it is trimmed away that ending meets the
    // separator, and the title's own joiner must still survive the reading.
    e.title = u8("Notas ·") + kJ + u8("\n");
    const auto leido = Evento::desdeTextoDeRespaldo(tolvan::textoDeEvento(e));
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->title, u8("Notas ·") + kJ);
    EXPECT_EQ(leido->fechaCorta(), u8("5 Mar 2025"));
}

// The writer prints a five-digit year but the reader refuses it, so such an event is lost rather
// than read with a wrong date.
TEST_F(EventoMap, YearsPast9999NeverReadBackAsAnotherEvent) {
    const Evento llano = Evento::desdeLocal(u8("Entrega"), QDate(10000, 1, 1));
    EXPECT_EQ(tolvan::textoDeEvento(llano), u8("Evento: Entrega · 1 Ene 10000"));
    EXPECT_FALSE(Evento::desdeTextoDeRespaldo(tolvan::textoDeEvento(llano)));
    // Read plainly, this title would give an event on 3 March 2026.
    const Evento conFecha = Evento::desdeLocal(u8("Entrega · 3 Mar 2026"), QDate(10000, 1, 1));
    const QString texto = tolvan::textoDeEvento(conFecha);
    EXPECT_EQ(QString(texto).remove(QChar(0x2060)), u8("Evento: Entrega · 3 Mar 2026 · 1 Ene 10000"));
    EXPECT_FALSE(Evento::desdeTextoDeRespaldo(texto));
}

// The map wins when both are there, and the text is used only if the type is "event" and there is
// no map. A map that is present but invalid gives no event: the text is not tried, even though it
// would parse.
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

// Limits are 200 characters for title and place and 1000 for description, each tried at the limit
// and one past it.
TEST(EventoValido, TitlePlaceAndDescriptionLimits) {
    Evento e = Evento::desdeLocal(QString(200, QLatin1Char('t')), QDate(2025, 1, 1));
    EXPECT_TRUE(e.valido());
    // 201 letters remain even without the two leading spaces, so the title is too long however the
    // blanks are counted.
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
    // The overlong place has to go first; otherwise it would make the event invalid by itself and
    // hide the description check.
    e.place.reset();
    e.description = QString(1001, QLatin1Char('d'));
    EXPECT_FALSE(e.valido());
}

// GoogleTest builds a new fixture for each test, so advancing the clock in one does not affect
// another.
class FechaRelativa : public EnZona {
protected:
    // Wednesday 5 March 2025, 10:00 UTC.
    tolvan::ManualClock clock{1741168800000};
};

// The day word depends on the calendar day, not on the time left: 9:05 is already past at 10:00
// and still reads as today. The year shows up only in the 2026 case. An all-day event is joined
// with a dot where a timed one uses a comma.
TEST_F(FechaRelativa, NamesNearDaysAndYearsOnlyWhenDifferent) {
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2025, 3, 5), 9, 5).fechaRelativa(clock), u8("Hoy, 9:05"));
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2025, 3, 6)).fechaRelativa(clock), u8("Mañana · Todo el día"));
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2025, 3, 4), 14, 30).fechaRelativa(clock), u8("Ayer, 14:30"));
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2025, 3, 7), 8, 0).fechaRelativa(clock), u8("Vie 7 mar, 8:00"));
    EXPECT_EQ(Evento::desdeLocal(u8("x"), QDate(2026, 3, 7), 8, 0).fechaRelativa(clock), u8("Sáb 7 mar 2026, 8:00"));
}

TEST_F(FechaRelativa, EndedAnHourAfterStartOrAfterItsDay) {
    const Evento e = Evento::desdeLocal(u8("x"), QDate(2025, 3, 5), 9, 0);
    // The one-hour limit is inclusive: 9:00 to 10:00 is exactly 3600000 ms and still counts as
    // running, and the smallest step of the clock ends it.
    EXPECT_FALSE(e.terminado(clock));  // exactly one hour later
    clock.advance(1);
    EXPECT_TRUE(e.terminado(clock));
    // All-day events go by their date instead: the one on the clock's own day is still open, and
    // the one from the day before has ended.
    EXPECT_FALSE(Evento::desdeLocal(u8("x"), QDate(2025, 3, 5)).terminado(clock));
    EXPECT_TRUE(Evento::desdeLocal(u8("x"), QDate(2025, 3, 4)).terminado(clock));
}

// The title is trimmed first, and if nothing is left the colon goes too.
TEST(VistaPreviaDeEvento, TitleOrPlainLabel) {
    EXPECT_EQ(tolvan::vistaPreviaDeEvento(u8("  Cena ")), u8("📅 Evento: Cena"));
    EXPECT_EQ(tolvan::vistaPreviaDeEvento(u8("  ")), u8("📅 Evento"));
}

}  // namespace
