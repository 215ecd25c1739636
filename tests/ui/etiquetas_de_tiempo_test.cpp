/*
 * Checks the labels made from timestamps (message times, due dates, activity) against a fixed
 * "now" in the Europe/Madrid zone, so the results depend on neither the machine's date nor its
 * zone. madrid() turns a wall-clock time into epoch milliseconds, ahoraEn() pairs such a value
 * with the zone, and the two parameterised suites feed tables of these pairs to the label
 * functions. The rows gather around midnight, the week limit, the change of year and the two clock
 * changes, where dividing milliseconds by 24 hours would give the wrong day. Plain tests cover
 * absent values, same-day comparison and values read from JSON maps.
 */
#include "core/json.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"

#include <QDateTime>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Passed to each label function instead of the system zone, so that the expected texts hold on a
// machine set to another one.
const QTimeZone kMadrid("Europe/Madrid");

// The offset is the zone's own for that date: noon is 11:00 UTC on 2024-03-12 but 10:00 UTC on
// 2024-06-10. The default of noon keeps date-only calls far from midnight and from the hour the
// clock change removes.
int64_t madrid(int y, int mo, int d, int h = 12, int mi = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), kMadrid).toMSecsSinceEpoch();
}

RelojLocal ahoraEn(int64_t ms) { return {ms, kMadrid}; }

struct CasoDeEtiqueta {
    // Becomes the end of the test's name, so it must be unique in its table and hold just ASCII
    // letters, digits and underscores; GoogleTest rejects other names.
    const char* nombre;
    int64_t ahora;
    int64_t hora;
    // Today, yesterday, then the weekday up to six days back, then the full date: seen from 12
    // March 2024, the 6th is "Miércoles" and the 5th is "05/03/2024".
    const char* dia;      // dayLabel
    // Follows the day label, except that today's messages show their time and the date has a
    // two-digit year.
    const char* lista;    // chatListLabel
    // Keeps the time in each case; the year appears when it differs from the current one. A
    // message three minutes ahead, past midnight, is "Hoy" as a day but "13 Mar, 0:01" here.
    const char* momento;  // momentoLabel
};

// The plain tests below can share this name because the parameterised ones register under
// "Tabla/EtiquetasDeMensaje".
class EtiquetasDeMensaje : public ::testing::TestWithParam<CasoDeEtiqueta> {};

TEST_P(EtiquetasDeMensaje, DanElTextoDelDiaEnLaZonaFijada) {
    const auto& c = GetParam();
    // Without time zone data the zone is invalid and the rows would fail with misleading texts, so
    // the test stops here.
    ASSERT_TRUE(kMadrid.isValid());
    const RelojLocal r = ahoraEn(c.ahora);
    EXPECT_EQ(dayLabel(c.hora, r), QString::fromUtf8(c.dia));
    EXPECT_EQ(chatListLabel(c.hora, {}, r), QString::fromUtf8(c.lista));
    EXPECT_EQ(momentoLabel(c.hora, {}, r), QString::fromUtf8(c.momento));
}

// 2025-03-30 lasts 23 hours in Madrid (02:00 → 03:00); 2025-10-26 lasts 25.
INSTANTIATE_TEST_SUITE_P(
    Tabla, EtiquetasDeMensaje,
    ::testing::Values(CasoDeEtiqueta{"hoy", madrid(2024, 3, 12, 18), madrid(2024, 3, 12, 0, 5), "Hoy", "0:05", "0:05"},
                      CasoDeEtiqueta{"ayer_casi_medianoche", madrid(2024, 3, 12, 0, 10), madrid(2024, 3, 11, 23, 59),
                                     "Ayer", "Ayer", "Ayer 23:59"},
                      CasoDeEtiqueta{"seis_dias", madrid(2024, 3, 12, 9), madrid(2024, 3, 6, 14, 30), "Miércoles",
                                     "Miércoles", "6 Mar, 14:30"},
                      CasoDeEtiqueta{"siete_dias", madrid(2024, 3, 12, 9), madrid(2024, 3, 5, 14, 30), "05/03/2024",
                                     "05/03/24", "5 Mar, 14:30"},
                      CasoDeEtiqueta{"otro_anio", madrid(2025, 1, 2, 9), madrid(2024, 12, 20, 8, 7), "20/12/2024",
                                     "20/12/24", "20 Dic 2024, 8:07"},
                      CasoDeEtiqueta{"un_poco_en_el_futuro", madrid(2024, 3, 12, 23, 58), madrid(2024, 3, 13, 0, 1),
                                     "Hoy", "0:01", "13 Mar, 0:01"},
                      // Yesterday was the 23-hour day: midnight to midnight is 23 hours.
                      CasoDeEtiqueta{"ayer_dia_de_23_horas", madrid(2025, 3, 31, 10), madrid(2025, 3, 30, 1, 30),
                                     "Ayer", "Ayer", "Ayer 1:30"},
                      CasoDeEtiqueta{"hoy_dia_de_23_horas", madrid(2025, 3, 30, 23, 30), madrid(2025, 3, 30, 0, 15),
                                     "Hoy", "0:15", "0:15"},
                      CasoDeEtiqueta{"antes_del_cambio", madrid(2025, 3, 30, 10), madrid(2025, 3, 29, 23, 30), "Ayer",
                                     "Ayer", "Ayer 23:30"},
                      CasoDeEtiqueta{"ayer_dia_de_25_horas", madrid(2025, 10, 27, 0, 30), madrid(2025, 10, 26, 23, 50),
                                     "Ayer", "Ayer", "Ayer 23:50"},
                      CasoDeEtiqueta{"semana_cruzando_el_cambio", madrid(2025, 4, 2, 9), madrid(2025, 3, 27, 9),
                                     "Jueves", "Jueves", "27 Mar, 9:00"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// Zero counts as an absent time, like the empty optional, and must not turn into a label for 1970.
TEST(EtiquetasDeMensaje, CeroONadaDanElRespaldo) {
    const RelojLocal r = ahoraEn(madrid(2025, 3, 30));
    for (const std::optional<int64_t> sin : {std::optional<int64_t>{}, std::optional<int64_t>{0}}) {
        EXPECT_EQ(clockLabel(sin, QStringLiteral("—"), r), QStringLiteral("—"));
        EXPECT_EQ(chatListLabel(sin, QStringLiteral("x"), r), QStringLiteral("x"));
        EXPECT_EQ(momentoLabel(sin, QStringLiteral("y"), r), QStringLiteral("y"));
        // The fallback is not marked overdue, although an instant of zero would lie before now.
        EXPECT_EQ(fechaLimiteParaMostrar(true, sin, QStringLiteral("z"), r), (FechaLimiteVista{"z", false}));
    }
    EXPECT_EQ(clockLabel(madrid(2025, 3, 30, 9, 5), {}, r), QStringLiteral("9:05"));
}

TEST(EtiquetasDeMensaje, MismoDiaLocal) {
    EXPECT_TRUE(sameLocalDay(madrid(2025, 3, 30, 0, 1), madrid(2025, 3, 30, 23, 59), kMadrid));
    // Two minutes apart, yet on different days: the calendar date decides, not the distance.
    EXPECT_FALSE(sameLocalDay(madrid(2025, 3, 29, 23, 59), madrid(2025, 3, 30, 0, 1), kMadrid));
    // 23:30 UTC on the 29th is already the 30th in Madrid.
    const int64_t utc = QDateTime(QDate(2025, 3, 29), QTime(23, 30), QTimeZone::utc()).toMSecsSinceEpoch();
    EXPECT_TRUE(sameLocalDay(utc, madrid(2025, 3, 30, 8), kMadrid));
    // The same two instants fall on the 29th and the 30th in UTC, so the answer depends on the
    // zone passed.
    EXPECT_FALSE(sameLocalDay(utc, madrid(2025, 3, 30, 8), QTimeZone::utc()));
}

struct CasoDeVencimiento {
    const char* nombre;
    int64_t ahora;
    // An absent flag counts as true: the row without it expects "Venció hoy, 09:05".
    std::optional<bool> conHora;
    int64_t vence;
    const char* texto;
    // Set by comparing instants, not days: at noon, a due time of 09:00 today is overdue and one
    // of 18:00 is not.
    bool vencida;
};

class FechasLimite : public ::testing::TestWithParam<CasoDeVencimiento> {};

TEST_P(FechasLimite, DanElTextoYSiVencio) {
    const auto& c = GetParam();
    const auto vista = fechaLimiteParaMostrar(c.conHora, c.vence, QStringLiteral("respaldo"), ahoraEn(c.ahora));
    EXPECT_EQ(vista.texto, QString::fromUtf8(c.texto));
    EXPECT_EQ(vista.vencida, c.vencida);
}

// The hour appears for today, tomorrow and later dates, padded to two digits, but is dropped once
// the due day has passed: yesterday at 18:00 gives just "Venció ayer". Midnight belongs to the day
// it starts, so 11 June 00:00 is "Mañana" on the 10th.
INSTANTIATE_TEST_SUITE_P(
    Tabla, FechasLimite,
    ::testing::Values(
        CasoDeVencimiento{"hoy_antes_sin_hora", madrid(2024, 6, 10, 12), false, madrid(2024, 6, 10, 0), "Venció hoy",
                          true},
        CasoDeVencimiento{"hoy_antes_con_hora", madrid(2024, 6, 10, 12), true, madrid(2024, 6, 10, 9),
                          "Venció hoy, 09:00", true},
        CasoDeVencimiento{"sin_bandera_cuenta_con_hora", madrid(2024, 6, 10, 12), std::nullopt,
                          madrid(2024, 6, 10, 9, 5), "Venció hoy, 09:05", true},
        CasoDeVencimiento{"ayer_con_hora", madrid(2024, 6, 10, 12), true, madrid(2024, 6, 9, 18), "Venció ayer", true},
        CasoDeVencimiento{"ayer_sin_hora", madrid(2024, 6, 10, 12), false, madrid(2024, 6, 9, 0), "Venció ayer", true},
        CasoDeVencimiento{"hace_dias", madrid(2024, 6, 10, 12), false, madrid(2024, 6, 5, 0), "Venció el 5 Jun", true},
        CasoDeVencimiento{"hoy_despues", madrid(2024, 6, 10, 12), false, madrid(2024, 6, 10, 18), "Hoy", false},
        CasoDeVencimiento{"hoy_despues_con_hora", madrid(2024, 6, 10, 12), true, madrid(2024, 6, 10, 18), "Hoy, 18:00",
                          false},
        CasoDeVencimiento{"manana", madrid(2024, 6, 10, 12), false, madrid(2024, 6, 11, 0), "Mañana", false},
        CasoDeVencimiento{"medianoche_de_hoy_es_manana", madrid(2024, 6, 10, 12), true, madrid(2024, 6, 11, 0),
                          "Mañana, 00:00", false},
        CasoDeVencimiento{"otro_anio", madrid(2026, 12, 20, 12), false, madrid(2027, 1, 3, 0), "3 Ene 2027", false},
        CasoDeVencimiento{"hora_rellena", madrid(2024, 6, 10, 12), true, madrid(2024, 6, 12, 0, 5), "12 Jun, 00:05",
                          false},
        // Today is the 23-hour day: tomorrow's midnight is only 23 hours after today's.
        CasoDeVencimiento{"manana_tras_dia_de_23_horas", madrid(2025, 3, 30, 10), true, madrid(2025, 3, 31, 9),
                          "Mañana, 09:00", false},
        CasoDeVencimiento{"ayer_fue_dia_de_23_horas", madrid(2025, 3, 31, 10), false, madrid(2025, 3, 30, 0),
                          "Venció ayer", true},
        CasoDeVencimiento{"manana_es_dia_de_23_horas", madrid(2025, 3, 29, 20), false, madrid(2025, 3, 30, 0), "Mañana",
                          false},
        CasoDeVencimiento{"manana_tras_dia_de_25_horas", madrid(2025, 10, 26, 10), true, madrid(2025, 10, 27, 8),
                          "Mañana, 08:00", false}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(FechasLimite, DesdeElMapaDeLaTarea) {
    const RelojLocal r = ahoraEn(madrid(2024, 6, 10, 12));
    // Numbers with a fraction are accepted; the extra 0.7 ms must not change the label.
    const Json conTodo = {{"dueAt", static_cast<double>(madrid(2024, 6, 11, 9)) + 0.7}, {"dueHasTime", true}};
    EXPECT_EQ(fechaLimiteDeTarea(conTodo, r), (FechaLimiteVista{"Mañana, 09:00", false}));
    // Without dueHasTime the hour is shown, even when it is midnight.
    const Json sinHora = {{"dueAt", madrid(2024, 6, 11, 0)}};
    EXPECT_EQ(fechaLimiteDeTarea(sinHora, r).texto, QStringLiteral("Mañana, 00:00"));
    // With no dueAt, the dueDate text is passed through unformatted and is not judged overdue.
    const Json soloTexto = {{"dueDate", "2024-06-11"}};
    EXPECT_EQ(fechaLimiteDeTarea(soloTexto, r), (FechaLimiteVista{"2024-06-11", false}));
    EXPECT_EQ(fechaLimiteDeTarea(Json::object(), r), (FechaLimiteVista{"", false}));
}

TEST(EtiquetasDeMensaje, HoraDeActividadLeeElMapa) {
    const RelojLocal r = ahoraEn(madrid(2024, 6, 10, 12));
    // The timestamp wins over the ready-made text in "time" when both are present.
    const Json conHora = {{"createdAtMs", static_cast<double>(madrid(2024, 6, 9, 7, 3)) + 0.9}, {"time", "antes"}};
    EXPECT_EQ(horaDeActividad(conHora, r), QStringLiteral("Ayer 7:03"));
    const Json sinHora = {{"time", "hace un rato"}};
    EXPECT_EQ(horaDeActividad(sinHora, r), QStringLiteral("hace un rato"));
    // A "time" that is not a string gives an empty text instead of a JSON type error.
    const Json nada = {{"time", 5}};
    EXPECT_EQ(horaDeActividad(nada, r), QString());
}

}  // namespace
}  // namespace tolvan
