/*
 * Checks the iCalendar text written for an event, in two ways. Some tests compare the physical
 * lines literally, covering time zones, escaping and the exact fold points. Others pass the text
 * through a small reader that undoes the writer's steps in reverse: split and check the lines,
 * unfold them, separate names from values, then unescape texts and parse dates. The fixture fixes
 * both the local zone and the clock, which the expected UTC times and stamps depend on. Events or
 * clocks whose dates do not fit four-digit years must give an empty text.
 */
#include "features/workspace/domain/models/evento.h"

#include "core/clock.h"
#include "message_test_util.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringDecoder>

#include <vector>

using tolvan::Evento;
using tolvan::test::u8;
using tolvan::test::unidades;

namespace {

class Ics : public tolvan::test::EnZona {
protected:
    void SetUp() override {
        EnZona::SetUp();
        // POSIX zones give the offset to add to local time to reach UTC, so the 3 is positive for
        // a zone shown as -03.
        usarZona("<-03>3");  // three hours behind UTC
    }
    // Returns physical lines, still folded. Because the text ends in CRLF, the split leaves an
    // empty last piece, which is removed. A CR or LF surviving inside a line means a value broke
    // out unescaped.
    QStringList lineas(const Evento& e, const QString& uid = u8("m1")) {
        const QString ics = e.aIcs(uid, clock);
        EXPECT_TRUE(ics.endsWith(u8("\r\n")));
        QStringList out = ics.split(u8("\r\n"));
        out.removeLast();
        for (const auto& l : out) {
            EXPECT_FALSE(l.contains(QLatin1Char('\r')) || l.contains(QLatin1Char('\n'))) << l.toStdString();
        }
        return out;
    }
    // 2025-01-02 03:04:05 UTC.
    tolvan::ManualClock clock{1735787045000};
};

// 23:30 on 5 March plus three hours is 02:30 on 6 March in UTC, so the date moves too. The end,
// which the event does not give, is one hour after the start. Without place and description the
// text has thirteen lines.
TEST_F(Ics, TimedEventInUtcWithThirteenLines) {
    const Evento e = Evento::desdeLocal(u8("Cena"), QDate(2025, 3, 5), 23, 30);
    EXPECT_EQ(lineas(e), (QStringList{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tolvan//Evento//ES",
                                      "CALSCALE:GREGORIAN", "METHOD:PUBLISH", "BEGIN:VEVENT", "UID:m1@tolvan",
                                      "DTSTAMP:20250102T030405Z", "DTSTART:20250306T023000Z", "DTEND:20250306T033000Z",
                                      "SUMMARY:Cena", "END:VEVENT", "END:VCALENDAR"}));
}

// DTEND is exclusive for dates, so a single day ends on the next one, here in the next year. Place
// and description add two lines to the thirteen, after SUMMARY at index 10.
TEST_F(Ics, AllDayAcrossYearEnd) {
    const Evento e = Evento::desdeLocal(u8("Fin de año"), QDate(2025, 12, 31), std::nullopt, std::nullopt, u8("Casa"),
                                        u8("Traer algo"));
    const QStringList l = lineas(e, u8("1767182400000"));
    ASSERT_EQ(l.size(), 15);
    EXPECT_EQ(l[6], u8("UID:1767182400000@tolvan"));
    EXPECT_EQ(l[8], u8("DTSTART;VALUE=DATE:20251231"));
    EXPECT_EQ(l[9], u8("DTEND;VALUE=DATE:20260101"));
    EXPECT_EQ(l[11], u8("LOCATION:Casa"));
    EXPECT_EQ(l[12], u8("DESCRIPTION:Traer algo"));
}

struct EscapeCase {
    const char* name;
    QString text;
    QString escaped;
    friend void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }
};

class IcsEscape : public Ics, public ::testing::WithParamInterface<EscapeCase> {};

// The same hostile text goes into the uid and the three text fields, assigned directly so that it
// reaches the writer as it stands. The size check matters as much as the values: an unescaped line
// break would produce more than 15 lines.
TEST_P(IcsEscape, TextValuesCannotBreakTheLine) {
    const auto& c = GetParam();
    Evento e = Evento::desdeLocal(u8("t"), QDate(2025, 3, 5), 10, 0);
    e.title = c.text;
    e.place = c.text;
    e.description = c.text;
    const QStringList l = lineas(e, c.text);
    ASSERT_EQ(l.size(), 15);
    EXPECT_EQ(l[6], u8("UID:") + c.escaped + u8("@tolvan"));
    EXPECT_EQ(l[10], u8("SUMMARY:") + c.escaped);
    EXPECT_EQ(l[11], u8("LOCATION:") + c.escaped);
    EXPECT_EQ(l[12], u8("DESCRIPTION:") + c.escaped);
}

// CRLF, LF and a lone CR each become one escaped line break, so CR CR LF gives two. A colon is not
// escaped, and control characters vanish except the tab.
INSTANTIATE_TEST_SUITE_P(Cases, IcsEscape,
                         ::testing::Values(EscapeCase{"specials", u8("a;b,c\\d:e"), u8("a\\;b\\,c\\\\d:e")},
                                           EscapeCase{"crlf", u8("uno\r\ndos"), u8("uno\\ndos")},
                                           EscapeCase{"lf", u8("uno\ndos"), u8("uno\\ndos")},
                                           EscapeCase{"loneCr", u8("uno\rATTENDEE:x"), u8("uno\\nATTENDEE:x")},
                                           EscapeCase{"crCrLf", u8("a\r\r\nb"), u8("a\\n\\nb")},
                                           EscapeCase{"controlsDroppedTabKept", u8("a\x01\tb\x7f"), u8("a\tb")},
                                           EscapeCase{"unicode", u8("Año ñandú 😀"), u8("Año ñandú 😀")}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- Reading the text back: unfolding, properties, TEXT values and dates ----

namespace ics {

// The text as UTF-8 physical lines, each checked: at most 75 octets, well-formed UTF-8
// (no fold inside a multi-byte sequence), no stray CR or LF.
std::vector<QByteArray> fisicas(const QString& texto) {
    // The 75 limit counts octets, so the work is done on UTF-8 bytes and not on QString
    // characters.
    const QByteArray utf8 = texto.toUtf8();
    EXPECT_TRUE(utf8.endsWith("\r\n"));
    std::vector<QByteArray> out;
    qsizetype desde = 0;
    while (desde < utf8.size()) {
        const qsizetype fin = utf8.indexOf("\r\n", desde);
        // Leftover bytes without a CRLF end the loop; the check above has already failed in that
        // case.
        if (fin < 0) break;
        out.push_back(utf8.mid(desde, fin - desde));
        desde = fin + 2;
    }
    for (const QByteArray& l : out) {
        EXPECT_LE(l.size(), 75) << l.toStdString();
        EXPECT_FALSE(l.contains('\r') || l.contains('\n')) << l.toStdString();
        // Every line is decoded on its own. Stateless makes a sequence cut off at the end of the
        // line an error instead of a state waiting for more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() is lazy and runs on conversion to QString, so hasError() says nothing useful
        // until this variable has been built.
        const QString decoded = decoder.decode(l);
        EXPECT_FALSE(decoder.hasError()) << "fold inside a UTF-8 sequence: " << l.toHex().toStdString();
    }
    return out;
}

// Content lines: a physical line starting with one space continues the line before it.
QStringList desplegar(const QString& texto) {
    QStringList lineas;
    for (const QByteArray& l : fisicas(texto)) {
        if (l.startsWith(' ')) {
            EXPECT_FALSE(lineas.isEmpty());
            // One space belongs to the fold; any further space is part of the value. The condition
            // repeats the check because EXPECT does not stop the function, and last() needs a
            // non-empty list.
            if (!lineas.isEmpty()) lineas.last() += QString::fromUtf8(l.mid(1));
        } else {
            lineas << QString::fromUtf8(l);
        }
    }
    return lineas;
}

// Property name (with its parameters) to value; each name appears once in one VEVENT.
QMap<QString, QString> propiedades(const QString& texto) {
    QMap<QString, QString> out;
    for (const QString& l : desplegar(texto)) {
        // Splitting at the first colon keeps later colons in the value, while parameters stay with
        // the name, as in "DTSTART;VALUE=DATE".
        const qsizetype dosPuntos = l.indexOf(QLatin1Char(':'));
        EXPECT_GT(dosPuntos, 0) << l.toStdString();
        const QString nombre = l.left(dosPuntos);
        // These two appear twice, for the calendar and for the event, so they would trip the
        // duplicate check.
        if (nombre == u8("BEGIN") || nombre == u8("END")) continue;
        EXPECT_FALSE(out.contains(nombre)) << nombre.toStdString();
        out.insert(nombre, l.mid(dosPuntos + 1));
    }
    return out;
}

// Undoes TEXT escaping in one pass from left to right. Consuming both characters of a pair
// matters: an escaped backslash followed by the letter n must give a backslash and an n, not a
// line break, which separate replacements could get wrong.
QString desescapar(const QString& valor) {
    QString out;
    for (qsizetype i = 0; i < valor.size(); ++i) {
        const QChar c = valor.at(i);
        if (c != QLatin1Char('\\')) {
            out += c;
            continue;
        }
        EXPECT_LT(i + 1, valor.size()) << "dangling backslash";
        // A backslash with nothing after it has been reported above; stopping here avoids reading
        // past the end.
        if (i + 1 >= valor.size()) break;
        const QChar s = valor.at(++i);
        if (s == QLatin1Char('n') || s == QLatin1Char('N')) {
            out += QLatin1Char('\n');
        } else {
            EXPECT_TRUE(s == QLatin1Char('\\') || s == QLatin1Char(';') || s == QLatin1Char(','))
                << valor.toStdString();
            out += s;
        }
    }
    return out;
}

// YYYYMMDD with a four-digit year.
QDate fecha(const QString& v) {
    // The anchors reject a year of three or five digits. On a mismatch the captures are empty and
    // convert to 0, which gives an invalid date.
    static const QRegularExpression re(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const auto m = re.match(v);
    EXPECT_TRUE(m.hasMatch()) << v.toStdString();
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

// YYYYMMDD "T" HHMMSS "Z".
QDateTime instante(const QString& v) {
    static const QRegularExpression re(QStringLiteral("^(\\d{8})T(\\d{2})(\\d{2})(\\d{2})Z$"));
    const auto m = re.match(v);
    EXPECT_TRUE(m.hasMatch()) << v.toStdString();
    if (!m.hasMatch()) return {};
    // The eight date digits go through the same parser as whole-day dates, so the four-digit year
    // rule applies to both.
    return QDateTime(fecha(m.captured(1)), QTime(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt()),
                     Qt::UTC);
}

}  // namespace ics

struct VueltaCase {
    const char* name;
    QString title;
    std::optional<QString> place;
    std::optional<QString> description;
    QDate dia;
    std::optional<int> hora = std::nullopt;  // local time, three hours behind UTC; all-day without it
    int minuto = 0;
    friend void PrintTo(const VueltaCase& c, std::ostream* os) { *os << c.name; }
};

class IcsVuelta : public Ics, public ::testing::WithParamInterface<VueltaCase> {};

// Compares meaning and not layout: the values read back must equal the ones put in, wherever the
// lines were folded. An absent place or description must leave no property at all, not an empty
// one.
TEST_P(IcsVuelta, ReadsBackWhatWasWritten) {
    const auto& c = GetParam();
    const Evento e = Evento::desdeLocal(c.title, c.dia, c.hora, c.minuto, c.place, c.description);
    const QString texto = e.aIcs(u8("m1"), clock);
    ASSERT_FALSE(texto.isEmpty());
    const auto p = ics::propiedades(texto);

    EXPECT_EQ(ics::desescapar(p.value(u8("SUMMARY"))), c.title);
    EXPECT_EQ(p.contains(u8("LOCATION")), c.place.has_value());
    if (c.place) {
        EXPECT_EQ(ics::desescapar(p.value(u8("LOCATION"))), *c.place);
    }
    EXPECT_EQ(p.contains(u8("DESCRIPTION")), c.description.has_value());
    if (c.description) {
        EXPECT_EQ(ics::desescapar(p.value(u8("DESCRIPTION"))), *c.description);
    }
    // The stamp has whole seconds, so this equality holds because the clock's time is a multiple
    // of 1000 ms.
    EXPECT_EQ(ics::instante(p.value(u8("DTSTAMP"))).toMSecsSinceEpoch(), clock.now());

    if (c.hora) {
        const QDateTime inicio = ics::instante(p.value(u8("DTSTART")));
        EXPECT_EQ(inicio.toMSecsSinceEpoch(), e.startsAt.toMSecsSinceEpoch());
        // An end time and a duration are both accepted, but not together. The duration is needed
        // when the end has no four-digit year: 20:30 local on the last day of 9999 starts at 23:30
        // UTC and ends in the year 10000.
        if (p.contains(u8("DTEND"))) {
            EXPECT_FALSE(p.contains(u8("DURATION")));
            EXPECT_EQ(inicio.secsTo(ics::instante(p.value(u8("DTEND")))), 3600);
        } else {
            EXPECT_EQ(p.value(u8("DURATION")), u8("PT1H"));
        }
    } else {
        const QDate dia = ics::fecha(p.value(u8("DTSTART;VALUE=DATE")));
        EXPECT_EQ(dia, c.dia);
        // The same choice for whole days: the exclusive end of 31 December 9999 would be 1 January
        // 10000, whereas 30 December still has a valid end date.
        if (p.contains(u8("DTEND;VALUE=DATE"))) {
            EXPECT_FALSE(p.contains(u8("DURATION")));
            EXPECT_EQ(ics::fecha(p.value(u8("DTEND;VALUE=DATE"))), c.dia.addDays(1));
        } else {
            EXPECT_EQ(p.value(u8("DURATION")), u8("P1D"));
        }
    }
}

// "SUMMARY:" takes 8 octets, so a title of 67 octets fills the first physical line.
const QString k66 = QString(66, QLatin1Char('a'));

// With k66 the SUMMARY line stands at 74 octets, so a character of two or three octets cannot fit
// and must move whole. The emoji needs four, and 65 letters leave it at 73. In escapeAtFold a fold
// may fall between a backslash and its partner, which is why lines are unfolded before they are
// unescaped.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcsVuelta,
    ::testing::Values(
        VueltaCase{"yearOneTimed", u8("Fundación"), u8("Roma"), std::nullopt, QDate(1, 1, 1), 10, 15},
        VueltaCase{"yearOneAllDay", u8("Año uno"), std::nullopt, std::nullopt, QDate(1, 1, 1)},
        VueltaCase{"year999PaddedToFourDigits", u8("Milenio"), std::nullopt, std::nullopt, QDate(999, 7, 9), 8, 5},
        VueltaCase{"year999AllDay", u8("Milenio"), std::nullopt, std::nullopt, QDate(999, 12, 31)},
        VueltaCase{"year9999TimedEndPastTheYear", u8("Último"), std::nullopt, std::nullopt, QDate(9999, 12, 31), 20,
                   30},
        VueltaCase{"year9999AllDayLastDay", u8("Último día"), std::nullopt, std::nullopt, QDate(9999, 12, 31)},
        VueltaCase{"year9999AllDayBeforeLastDay", u8("Víspera"), std::nullopt, std::nullopt, QDate(9999, 12, 30)},
        VueltaCase{"titleWithSeparatorAndDates", u8("Entrega · 3 Mar 2026; v2, final"), u8("Sala · 10 Mar 2026"),
                   std::nullopt, QDate(2026, 3, 10)},
        VueltaCase{"twoByteCharAtFold", k66 + u8("ñandú"), std::nullopt, std::nullopt, QDate(2025, 3, 5), 9, 0},
        VueltaCase{"threeByteCharAtFold", k66 + u8("€€€"), std::nullopt, std::nullopt, QDate(2025, 3, 5), 9, 0},
        VueltaCase{"emojiAtFold", QString(65, QLatin1Char('a')) + u8("😀😀"), std::nullopt, std::nullopt,
                   QDate(2025, 3, 5), 9, 0},
        VueltaCase{"escapeAtFold", k66 + u8("\\;,\n") + k66, std::nullopt, std::nullopt, QDate(2025, 3, 5), 9, 0},
        VueltaCase{"longTextsFoldManyTimes", QString(200, QChar(0x00E9)), QString(150, QChar(0x20AC)),
                   QString(120, QChar(0x4E2D)) + u8("😀 ") + QString(300, QLatin1Char('x')) + u8("\nfin"),
                   QDate(2025, 3, 5)}),
    [](const auto& info) { return std::string(info.param.name); });

struct PliegueCase {
    const char* name;
    QString title;
    QStringList fisicas;  // the SUMMARY line as written
    friend void PrintTo(const PliegueCase& c, std::ostream* os) { *os << c.name; }
};

class IcsPliegue : public Ics, public ::testing::WithParamInterface<PliegueCase> {};

// The first expected piece is searched for as a whole line, so a line folded too early or too late
// is not found. The line after the last piece must not begin with a space, or the value would have
// gone on beyond what was expected.
TEST_P(IcsPliegue, FoldsAtSeventyFiveOctetsAndNotBefore) {
    const auto& c = GetParam();
    Evento e = Evento::desdeLocal(u8("t"), QDate(2025, 3, 5), 10, 0);
    e.title = c.title;
    const QStringList l = lineas(e);
    const qsizetype desde = l.indexOf(c.fisicas.first());
    ASSERT_GE(desde, 0) << l.join(u8("|")).toStdString();
    EXPECT_EQ(l.mid(desde, c.fisicas.size()), c.fisicas);
    if (desde + c.fisicas.size() < l.size()) {
        EXPECT_FALSE(l.at(desde + c.fisicas.size()).startsWith(QLatin1Char(' ')));
    }
}

// The 8 octets of "SUMMARY:" count towards the limit: 65 letters and a two-octet letter make
// exactly 75 and stay, while 64 letters and a four-octet emoji make 76. A lone surrogate is
// written as U+FFFD, which takes three octets, so 8 + 65 + 3 is 76 and it moves to the next line.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcsPliegue,
    ::testing::Values(
        PliegueCase{"exactly75", QString(67, QLatin1Char('a')), {u8("SUMMARY:") + QString(67, QLatin1Char('a'))}},
        PliegueCase{"76", QString(68, QLatin1Char('a')), {u8("SUMMARY:") + QString(67, QLatin1Char('a')), u8(" a")}},
        // 74 octets, then a two-octet letter that would end at 76.
        PliegueCase{"twoByteMovesWhole", k66 + u8("ñ"), {u8("SUMMARY:") + k66, u8(" ñ")}},
        PliegueCase{"twoByteFitsAt75",
                    QString(65, QLatin1Char('a')) + u8("ñb"),
                    {u8("SUMMARY:") + QString(65, QLatin1Char('a')) + u8("ñ"), u8(" b")}},
        PliegueCase{"surrogatePairMovesWhole",
                    QString(64, QLatin1Char('a')) + u8("😀"),
                    {u8("SUMMARY:") + QString(64, QLatin1Char('a')), u8(" 😀")}},
        // A continuation holds 74 octets after its space.
        PliegueCase{
            "continuationsHold74",
            QString(67 + 74 + 1, QLatin1Char('a')),
            {u8("SUMMARY:") + QString(67, QLatin1Char('a')), u8(" ") + QString(74, QLatin1Char('a')), u8(" a")}},
        PliegueCase{"loneSurrogateCountsAsReplacement",
                    QString(65, QLatin1Char('a')) + unidades({0xD800}),
                    {u8("SUMMARY:") + QString(65, QLatin1Char('a')), u8(" ") + unidades({0xFFFD})}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FueraCase {
    const char* name;
    QDateTime startsAt;
    bool allDay;
    friend void PrintTo(const FueraCase& c, std::ostream* os) { *os << c.name; }
};

class IcsFueraDeRango : public Ics, public ::testing::WithParamInterface<FueraCase> {};

// Start and kind are overwritten after the event is built, so the writer itself has to notice the
// range. It gives up the whole text, not just the date.
TEST_P(IcsFueraDeRango, WritesNothingRatherThanAnInvalidDate) {
    const auto& c = GetParam();
    Evento e = Evento::desdeLocal(u8("Lejano"), QDate(2025, 3, 5), 10, 0, u8("Sala"));
    e.startsAt = c.startsAt;
    e.allDay = c.allDay;
    EXPECT_EQ(e.aIcs(u8("m1"), clock), QString());
}

// The extreme starts lie 100,000,000 days either side of 1970, far outside the years 1 to 9999.
// QDate has no year zero, so 31 December of year -1 is the day before year 1 begins.
INSTANTIATE_TEST_SUITE_P(
    Cases, IcsFueraDeRango,
    ::testing::Values(
        // The largest start a message may carry.
        FueraCase{"farFutureTimed", QDateTime::fromMSecsSinceEpoch(8'640'000'000'000'000, Qt::LocalTime), false},
        FueraCase{"farFutureAllDay", QDateTime::fromMSecsSinceEpoch(8'640'000'000'000'000, Qt::UTC), true},
        FueraCase{"farPastTimed", QDateTime::fromMSecsSinceEpoch(-8'640'000'000'000'000, Qt::LocalTime), false},
        FueraCase{"year10000", QDateTime(QDate(10000, 1, 1), QTime(12, 0), Qt::UTC), false},
        FueraCase{"year10000AllDay", QDateTime(QDate(10000, 1, 1), QTime(12, 0), Qt::UTC), true},
        // Still 9999 on the local clock, already 10000 in UTC.
        FueraCase{"localYear9999IsUtc10000", QDateTime(QDate(9999, 12, 31), QTime(22, 0), Qt::LocalTime), false},
        FueraCase{"yearBeforeOne", QDateTime(QDate(-1, 12, 31), QTime(12, 0), Qt::UTC), false},
        FueraCase{"yearBeforeOneAllDay", QDateTime(QDate(-1, 12, 31), QTime(12, 0), Qt::UTC), true},
        FueraCase{"invalidStart", QDateTime(), false}),
    [](const auto& info) { return std::string(info.param.name); });

// The event's own dates are fine here. The stamp alone, taken from the clock at the first instant
// of the year 10000, is enough to leave the text empty.
TEST_F(Ics, ClockPastTheYear9999WritesNothing) {
    const Evento e = Evento::desdeLocal(u8("Cena"), QDate(2025, 3, 5), 23, 30);
    clock.setNow(QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch());
    EXPECT_EQ(e.aIcs(u8("m1"), clock), QString());
}
