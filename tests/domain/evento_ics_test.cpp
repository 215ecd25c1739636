#include "features/workspace/domain/models/evento.h"

#include "core/clock.h"
#include "message_test_util.h"

using tolvan::Evento;
using tolvan::test::u8;

namespace {

class Ics : public tolvan::test::EnZona {
protected:
    void SetUp() override {
        EnZona::SetUp();
        usarZona("<-03>3");  // three hours behind UTC
    }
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

TEST_F(Ics, TimedEventInUtcWithThirteenLines) {
    const Evento e = Evento::desdeLocal(u8("Cena"), QDate(2025, 3, 5), 23, 30);
    EXPECT_EQ(lineas(e), (QStringList{"BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Tolvan//Evento//ES",
                                      "CALSCALE:GREGORIAN", "METHOD:PUBLISH", "BEGIN:VEVENT", "UID:m1@tolvan",
                                      "DTSTAMP:20250102T030405Z", "DTSTART:20250306T023000Z", "DTEND:20250306T033000Z",
                                      "SUMMARY:Cena", "END:VEVENT", "END:VCALENDAR"}));
}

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
