// The due date's text, the day and time it stands for, and its moment, on a fixed time zone.
#include "features/workspace/domain/models/fecha_limite.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QTime>

namespace tolvan {
namespace {

// Passed to each call that needs a zone, so the results don't depend on the machine's own. Madrid
// changes its clocks, which gives the 23-hour day used below.
const QTimeZone kMadrid("Europe/Madrid");

int64_t enMadrid(QDate dia, QTime hora) { return QDateTime(dia, hora, kMadrid).toMSecsSinceEpoch(); }
// Expected moments are written in UTC so that the offset is worked out by hand here instead of by
// the same zone conversion under test.
int64_t enUtc(QDate dia, QTime hora) { return QDateTime(dia, hora, QTimeZone::utc()).toMSecsSinceEpoch(); }

// A text without a readable time gives 12:00 with conHora false. "5 Mar" takes the year of ahora
// even though that day has passed; "31 Feb" is no real date and falls back to today; "7 Xyz" keeps
// the day and takes the current month. Blank text means no date, even when a moment is given.
TEST(FechaLimite, LeeElTexto) {
    const int64_t ahora = enMadrid(QDate(2026, 12, 20), QTime(10, 0));
    // Differs from "Mañana, 09:00" in both day and time, so the row shows which source won for
    // each.
    const int64_t dia25 = enMadrid(QDate(2026, 12, 25), QTime(9, 45));
    const struct {
        const char* texto;
        std::optional<int64_t> dueAt;
        QDate dia;
        int hora;
        int minuto;
        bool conHora;
        bool sinFecha;
    } casos[] = {
        {"Hoy", {}, QDate(2026, 12, 20), 12, 0, false, false},
        {"Hoy, 14:30", {}, QDate(2026, 12, 20), 14, 30, true, false},
        {"Mañana", {}, QDate(2026, 12, 21), 12, 0, false, false},
        {"5 Mar", {}, QDate(2026, 3, 5), 12, 0, false, false},
        {"5 Mar, 10:00", {}, QDate(2026, 3, 5), 10, 0, true, false},
        {"5 Mar 2027", {}, QDate(2027, 3, 5), 12, 0, false, false},
        {"5 Mar 2027, 08:15", {}, QDate(2027, 3, 5), 8, 15, true, false},
        {"", {}, QDate(2026, 12, 20), 12, 0, false, true},
        {"   ", {}, QDate(2026, 12, 20), 12, 0, false, true},
        {"x Foo", {}, QDate(2026, 12, 20), 12, 0, false, false},
        {"31 Feb", {}, QDate(2026, 12, 20), 12, 0, false, false},
        {"7 Xyz", {}, QDate(2026, 12, 7), 12, 0, false, false},
        // The moment wins over the text for the day and, when the text has one, the time.
        {"Mañana, 09:00", dia25, QDate(2026, 12, 25), 9, 45, true, false},
        {"Mañana", dia25, QDate(2026, 12, 25), 12, 0, false, false},
        {"", dia25, QDate(2026, 12, 20), 12, 0, false, true},
    };
    for (const auto& c : casos) {
        const FechaLimite f = _cargarFecha(QString::fromUtf8(c.texto), c.dueAt, ahora, kMadrid);
        // The text comes back untouched, so three spaces stay three spaces although they count as
        // no date.
        EXPECT_EQ(f.texto, QString::fromUtf8(c.texto)) << c.texto;
        EXPECT_EQ(f.dia, c.dia) << c.texto;
        EXPECT_EQ(f.hora, c.hora) << c.texto;
        EXPECT_EQ(f.minuto, c.minuto) << c.texto;
        EXPECT_EQ(f.conHora, c.conHora) << c.texto;
        EXPECT_EQ(f.sinFecha, c.sinFecha) << c.texto;
    }
}

TEST(FechaLimite, MananaEsLaFechaSiguienteAunqueCambieLaHora) {
    // 29 March 2025 has 24 hours, 30 March 23 in Madrid: at 23:30 of the 29th, 24 hours later
    // is already the 31st.
    const int64_t ahora = enMadrid(QDate(2025, 3, 29), QTime(23, 30));
    // Adding 24 hours to 23:30 would give 00:30 on the 31st, so the next day has to be counted on
    // the calendar.
    EXPECT_EQ(_cargarFecha(QStringLiteral("Mañana"), std::nullopt, ahora, kMadrid).dia, QDate(2025, 3, 30));
    EXPECT_EQ(textoDeDia(QDate(2025, 3, 30), QDate(2025, 3, 29)), QStringLiteral("Mañana"));
    EXPECT_EQ(textoDeDia(QDate(2025, 3, 31), QDate(2025, 3, 29)), QStringLiteral("31 Mar"));
}

// Today and tomorrow have words, yesterday doesn't. The year is written only when it differs from
// that of hoy, and midnight is a real time, distinct from having none.
TEST(FechaLimite, EscribeElTexto) {
    const QDate hoy(2026, 12, 20);
    const struct {
        QDate dia;
        std::optional<QTime> hora;
        const char* texto;
    } casos[] = {
        {hoy, {}, "Hoy"},
        {hoy, QTime(9, 5), "Hoy, 09:05"},
        {QDate(2026, 12, 21), {}, "Mañana"},
        {QDate(2026, 12, 21), QTime(0, 0), "Mañana, 00:00"},
        {QDate(2026, 12, 19), {}, "19 Dic"},
        {QDate(2027, 3, 5), QTime(10, 0), "5 Mar 2027, 10:00"},
        {QDate(2027, 1, 1), {}, "1 Ene 2027"},
    };
    for (const auto& c : casos) EXPECT_EQ(textoDeFechaLimite(c.dia, c.hora, hoy), QString::fromUtf8(c.texto));
    // What is written reads back as the same day and time.
    const int64_t ahora = enMadrid(hoy, QTime(10, 0));
    // The current year is 2026, so 2027 can only come from the text.
    const FechaLimite leida = _cargarFecha(QStringLiteral("5 Mar 2027, 10:00"), std::nullopt, ahora, kMadrid);
    EXPECT_EQ(textoDeFechaLimite(leida.dia, QTime(leida.hora, leida.minuto), hoy), QStringLiteral("5 Mar 2027, 10:00"));
}

TEST(FechaLimite, MomentoDeVencimiento) {
    FechaLimite f;
    f.sinFecha = false;
    f.dia = QDate(2025, 3, 30);  // summer time from 02:00: UTC+2
    f.conHora = true;
    f.hora = 10;
    f.minuto = 0;
    // 10:00 at UTC+2 is 08:00 UTC.
    EXPECT_EQ(momentoDeVencimiento(f, kMadrid), enUtc(QDate(2025, 3, 30), QTime(8, 0)));
    f.conHora = false;  // without a time: due once the day is over
    // The day ends at 23:59:59.999 local time, two hours earlier in UTC. The hour 10 is still set
    // but is ignored once conHora is false.
    EXPECT_EQ(momentoDeVencimiento(f, kMadrid), enUtc(QDate(2025, 3, 30), QTime(21, 59, 59, 999)));
    f.dia = QDate(2025, 3, 29);  // still winter time: UTC+1
    EXPECT_EQ(momentoDeVencimiento(f, kMadrid), enUtc(QDate(2025, 3, 29), QTime(22, 59, 59, 999)));
    f.sinFecha = true;
    // sinFecha overrides the day that is still filled in.
    EXPECT_EQ(momentoDeVencimiento(f, kMadrid), std::nullopt);
}

TEST(FechaLimite, TextoDeUnaTareaSinTexto) {
    const int64_t ahora = enMadrid(QDate(2026, 12, 20), QTime(10, 0));
    const int64_t dia25 = enMadrid(QDate(2026, 12, 25), QTime(9, 45));
    // Asking for the time makes no difference when there is no moment: the text is empty.
    EXPECT_EQ(textoSinDueDate(std::nullopt, true, ahora, kMadrid), QString());
    EXPECT_EQ(textoSinDueDate(dia25, false, ahora, kMadrid), QStringLiteral("25 Dic"));
    EXPECT_EQ(textoSinDueDate(dia25, true, ahora, kMadrid), QStringLiteral("25 Dic, 09:45"));
}

}  // namespace
}  // namespace tolvan
