// The poll's closing time and the event form's start values and day range.

#include "features/workspace/presentation/widgets/contenido/reglas_de_fechas.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Checks the date arithmetic of ReglasDeFechas: when a poll closes, what the event form starts
// with, and which days each picker allows. Each test passes "now" or today in as a value, so no
// clock is read and awkward moments such as late evening or the end of December can be chosen
// freely. Expected values are built in local time by the same small helper. The tables favour the
// edges, where an hour wraps, a year turns or a range ends.
QDateTime local(int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi)); }

TEST(ReglasDeFechas, CierreElegido) {
    const QDateTime ahora = local(2026, 3, 5, 15, 20);
    struct Caso {
        const char* nombre;
        QDate dia;
        std::optional<QTime> hora;
        QDateTime inicial;
        QDateTime esperado;
    };
    // Now is 15:20, so the fallback an hour ahead is 16:20. A closing time equal to now counts as
    // past, hence the second row. Without a chosen hour the initial value lends only its time: 1
    // April takes 15:20 from 6 March, and in the last row 5 March at 07:00 is already past, which
    // leads to 16:20 again.
    const Caso casos[] = {
        {"hoy con una hora ya pasada: dentro de una hora", QDate(2026, 3, 5), QTime(9, 0), ahora.addDays(1),
         ahora.addSecs(3600)},
        {"hoy a esta misma hora: dentro de una hora", QDate(2026, 3, 5), QTime(15, 20), ahora.addDays(1),
         ahora.addSecs(3600)},
        {"hoy más tarde", QDate(2026, 3, 5), QTime(18, 45), ahora.addDays(1), local(2026, 3, 5, 18, 45)},
        {"otro día a la hora elegida", QDate(2026, 4, 1), QTime(8, 5), ahora.addDays(1), local(2026, 4, 1, 8, 5)},
        {"sin hora: la del valor inicial", QDate(2026, 4, 1), std::nullopt, local(2026, 3, 6, 15, 20),
         local(2026, 4, 1, 15, 20)},
        {"sin hora, hoy, con la inicial pasada", QDate(2026, 3, 5), std::nullopt, local(2026, 3, 1, 7, 0),
         ahora.addSecs(3600)},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ReglasDeFechas::cierreElegido(ahora, c.dia, c.hora, c.inicial), c.esperado) << c.nombre;
}

TEST(ReglasDeFechas, InicialYDiasDeCierre) {
    // Two days before the year ends, so both the proposal and the range have to cross into 2027.
    const QDateTime ahora = local(2026, 12, 30, 10, 0);
    // Without an earlier choice the proposal is the same time tomorrow; an earlier choice is
    // returned as it is.
    EXPECT_EQ(ReglasDeFechas::inicialDeCierre(ahora, std::nullopt), local(2026, 12, 31, 10, 0));
    EXPECT_EQ(ReglasDeFechas::inicialDeCierre(ahora, local(2027, 1, 2, 9, 0)), local(2027, 1, 2, 9, 0));
    const RangoDeDias r = ReglasDeFechas::diasDeCierre(ahora);
    EXPECT_EQ(r.primero, QDate(2026, 12, 30));
    EXPECT_EQ(r.ultimo, QDate(2027, 12, 30));
    // One day outside each end: the range runs from today to the same date a year later.
    EXPECT_FALSE(r.contiene(QDate(2026, 12, 29)));
    EXPECT_FALSE(r.contiene(QDate(2027, 12, 31)));
    // No year, even in the next calendar year.
    EXPECT_EQ(ReglasDeFechas::textoDeFecha(local(2027, 1, 2, 9, 5)), QStringLiteral("02/01 a las 09:05"));
    EXPECT_EQ(ReglasDeFechas::textoDeFecha(local(2026, 11, 25, 23, 59)), QStringLiteral("25/11 a las 23:59"));
}

TEST(ReglasDeFechas, UnEventoNuevoPropone) {
    struct Caso {
        QDateTime ahora;
        QDate dia;
        QTime hora;
    };
    // The day proposed is tomorrow and the hour is the current one plus one, with no minutes. At
    // 23:40 the hour wraps to 0 but the day still moves by one only, to 6 March and not the 7th.
    // At 22:00 sharp it is 23:00, so a full hour is not kept as it is.
    const Caso casos[] = {
        {local(2026, 3, 5, 23, 40), QDate(2026, 3, 6), QTime(0, 0)},
        {local(2026, 3, 5, 9, 15), QDate(2026, 3, 6), QTime(10, 0)},
        {local(2026, 12, 31, 22, 0), QDate(2027, 1, 1), QTime(23, 0)},
    };
    for (const Caso& c : casos) {
        const auto i = ReglasDeFechas::inicioDeEvento(c.ahora, std::nullopt);
        EXPECT_EQ(i.dia, c.dia) << c.ahora.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(i.hora, c.hora) << c.ahora.toString(Qt::ISODate).toStdString();
        EXPECT_FALSE(i.todoElDia);
        EXPECT_TRUE(i.nombre.isEmpty());
    }
}

TEST(ReglasDeFechas, EditarUnEventoTomaSuDiaYSuHora) {
    // 23:40 makes the proposed hour 00:00, which is the hour expected for the all-day event below;
    // another "now" would need another expected hour.
    const QDateTime ahora = local(2026, 3, 5, 23, 40);
    // An all-day event: its UTC date, whatever the local zone; the hour stays the proposal.
    const Evento todoElDia = Evento::desdeLocal(QStringLiteral("Feriado"), QDate(2026, 5, 1));
    const auto a = ReglasDeFechas::inicioDeEvento(ahora, todoElDia);
    EXPECT_EQ(a.dia, QDate(2026, 5, 1));
    EXPECT_TRUE(a.todoElDia);
    EXPECT_EQ(a.hora, QTime(0, 0));
    EXPECT_TRUE(a.lugar.isEmpty());
    // An event with a time keeps its own minutes, 14:30, unlike the full hour proposed for a new
    // one.
    const Evento conHora = Evento::desdeLocal(QStringLiteral("Reunión"), QDate(2026, 6, 2), 14, 30,
                                              QStringLiteral("Sala 2"), QStringLiteral("Traer notas"));
    const auto b = ReglasDeFechas::inicioDeEvento(ahora, conHora);
    EXPECT_EQ(b.dia, QDate(2026, 6, 2));
    EXPECT_EQ(b.hora, QTime(14, 30));
    EXPECT_FALSE(b.todoElDia);
    EXPECT_EQ(b.nombre, QStringLiteral("Reunión"));
    EXPECT_EQ(b.lugar, QStringLiteral("Sala 2"));
    EXPECT_EQ(b.descripcion, QStringLiteral("Traer notas"));
}

TEST(ReglasDeFechas, DiasDelEvento) {
    // From today's year, 2026, the range starts on 1 January of the year before and ends on 1
    // January five years later, 2031. Both ends belong to it, and the 14 July passed in does not
    // shift them.
    const RangoDeDias r = ReglasDeFechas::diasDeEvento(QDate(2026, 7, 14));
    struct Caso {
        QDate dia;
        bool dentro;
    };
    const Caso casos[] = {{QDate(2025, 1, 1), true},
                          {QDate(2024, 12, 31), false},
                          {QDate(2031, 1, 1), true},
                          {QDate(2031, 1, 2), false},
                          {QDate(2026, 7, 14), true}};
    for (const Caso& c : casos) EXPECT_EQ(r.contiene(c.dia), c.dentro) << c.dia.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(ReglasDeFechas::primeraMayuscula(QStringLiteral("martes 3")), QStringLiteral("Martes 3"));
    // Empty text has no first letter to raise and comes back empty.
    EXPECT_EQ(ReglasDeFechas::primeraMayuscula(QString()), QString());
}

}  // namespace
}  // namespace tolvan
