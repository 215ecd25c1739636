// The event bubble's texts and control, and what the attendance sheet shows.

#include "features/workspace/presentation/widgets/contenido/reglas_de_evento.h"

#include "core/clock.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Checks the texts, the choice of control and the contents of the attendance sheet that
// ReglasDeEvento derives from an event, its attendance and a clock. Small builders make the
// attendance lists and place events relative to the fixture's fixed noon, so "Hoy", "Mañana" and
// the ended state do not depend on the day the tests run. The tests hand those values straight to
// the rules and compare what comes back, without building a widget. Where many combinations
// matter, a table of named rows is walked and the name is printed on failure.
PersonaDeAsistencia persona(int i) {
    return {QStringLiteral("u%1").arg(i), QStringLiteral("Persona %1").arg(i), std::nullopt, 1000 + i};
}

// The offsets 100 and 200 keep the ids of the three lists apart: asistencia(2, 0, 1) gives u0 and
// u1 going and u200 not going. `counts` stays empty, so any number shown has to come from the
// lists.
AsistenciaDeEvento asistencia(int van, int talVez = 0, int noVan = 0) {
    AsistenciaDeEvento a;
    for (int i = 0; i < van; ++i) a.going.append(persona(i));
    for (int i = 0; i < talVez; ++i) a.maybe.append(persona(100 + i));
    for (int i = 0; i < noVan; ++i) a.notGoing.append(persona(200 + i));
    return a;
}

class EventoTest : public ::testing::Test {
protected:
    // Thursday 5 March 2026, 12:00 local time.
    ManualClock reloj{QDateTime(QDate(2026, 3, 5), QTime(12, 0)).toMSecsSinceEpoch()};
    // The default is an attendance nobody has answered; pass std::nullopt for an event that has no
    // attendance at all, which the rules treat differently. The base date repeats the day of
    // `reloj`, so both must change together. Negative days give the past: evento(-2, 10) is 3
    // March at 10:00.
    Evento evento(int diasDesdeHoy, int hora, std::optional<AsistenciaDeEvento> a = AsistenciaDeEvento{}) {
        Evento e = Evento::desdeLocal(QStringLiteral("Reunión"), QDate(2026, 3, 5).addDays(diasDesdeHoy), hora, 0,
                                      QStringLiteral("Sala 2"));
        e.attendance = std::move(a);
        return e;
    }
};

TEST_F(EventoTest, QuienesVan) {
    EXPECT_EQ(ReglasDeEvento::textoDeQuienesVan(asistencia(0)), QStringLiteral("Nadie respondió todavía"));
    // With nobody going but some answers, the text falls back on the attendance's own summary; one
    // person going is enough to leave the maybes out, as the next case shows.
    EXPECT_EQ(ReglasDeEvento::textoDeQuienesVan(asistencia(0, 2)), asistencia(0, 2).resumen());
    EXPECT_EQ(ReglasDeEvento::textoDeQuienesVan(asistencia(1, 3)), QStringLiteral("1 va"));
    EXPECT_EQ(ReglasDeEvento::textoDeQuienesVan(asistencia(5)), QStringLiteral("5 van"));
    // No list here, only a number: the count stands in for the missing names.
    AsistenciaDeEvento soloCuenta;
    soloCuenta.counts.insert(QStringLiteral("going"), 4);
    EXPECT_EQ(ReglasDeEvento::textoDeQuienesVan(soloCuenta), QStringLiteral("4 van"));
    // Five are going but three faces is the limit, taken from the front of the list.
    const auto caras = ReglasDeEvento::caras(asistencia(5));
    ASSERT_EQ(caras.size(), 3);
    EXPECT_EQ(caras.front().userId, QStringLiteral("u0"));
}

TEST_F(EventoTest, FechaConEstado) {
    Evento cancelado = evento(1, 10);
    cancelado.cancelled = true;
    EXPECT_EQ(ReglasDeEvento::fechaConEstado(cancelado, reloj), QStringLiteral("Cancelado · Mañana, 10:00"));
    // 10:00 is two hours before the clock's noon, so the event is over. The 11:00 case below sits
    // exactly on the limit, 11:00 + 1 h = 12:00, and pins that the limit itself still counts as
    // not ended.
    EXPECT_EQ(ReglasDeEvento::fechaConEstado(evento(0, 10), reloj), QStringLiteral("Finalizó · Hoy, 10:00"));
    // Within the hour after the start it has not ended yet.
    EXPECT_EQ(ReglasDeEvento::fechaConEstado(evento(0, 11), reloj), QStringLiteral("Hoy, 11:00"));
    // The attendance is read out only for the event that stands: the cancelled one below drops
    // that part, even though it carries an attendance.
    EXPECT_EQ(ReglasDeEvento::etiquetaDeTarjeta(evento(1, 10, asistencia(1)), reloj),
              QStringLiteral("Evento: Reunión. Mañana, 10:00. en Sala 2. 1 va. Ver detalle"));
    EXPECT_EQ(ReglasDeEvento::etiquetaDeTarjeta(cancelado, reloj),
              QStringLiteral("Evento: Reunión. Cancelado · Mañana, 10:00. en Sala 2. Ver detalle"));
}

TEST_F(EventoTest, ControlBajoLaTarjeta) {
    using C = ReglasDeEvento::Control;
    Evento cancelado = evento(1, 10);
    cancelado.cancelled = true;
    struct Caso {
        const char* nombre;
        Evento e;
        bool esMio, enviado;
        C control;
    };
    // The rows show which condition wins: cancelled beats everything, then a missing attendance
    // leaves only the calendar button, and only once sent. With an attendance, the owner keeps the
    // edit control even when the event is over or pending, while others can answer only until it
    // ends.
    const Caso casos[] = {
        {"cancelado", cancelado, false, true, C::ninguno},
        {"cancelado, mío", cancelado, true, true, C::ninguno},
        {"sin asistencia, enviado", evento(1, 10, std::nullopt), false, true, C::agregarAlCalendario},
        {"sin asistencia, mío y enviado", evento(1, 10, std::nullopt), true, true, C::agregarAlCalendario},
        {"sin asistencia, pendiente", evento(1, 10, std::nullopt), false, false, C::ninguno},
        {"mío", evento(1, 10), true, true, C::editar},
        {"mío terminado", evento(-2, 10), true, true, C::editar},
        {"mío pendiente (el botón se muestra apagado)", evento(1, 10), true, false, C::editar},
        {"de otro", evento(1, 10), false, true, C::respuestas},
        {"de otro terminado", evento(0, 10), false, true, C::ninguno},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ReglasDeEvento::controlDe(c.e, c.esMio, c.enviado, reloj), c.control) << c.nombre;
}

TEST_F(EventoTest, LoQueMuestraElDetalle) {
    struct Caso {
        const char* nombre;
        Evento e;
        bool esMio;
        bool calendario, nota, respuestas, creador, grupos;
    };
    Evento cancelado = evento(1, 10, asistencia(2));
    cancelado.cancelled = true;
    // The flags after esMio follow the order of the struct's fields. An ended event takes the
    // answer row away but leaves its creator the buttons; a cancelled one keeps nothing but the
    // groups.
    const Caso casos[] = {
        {"sin asistencia", evento(1, 10, std::nullopt), true, true, true, false, false, false},
        {"cancelado con asistencia", cancelado, true, false, false, false, false, true},
        {"terminado, creador", evento(-1, 10), true, true, false, false, true, true},
        {"próximo, creador", evento(1, 10), true, true, false, true, true, true},
        {"próximo, de otro", evento(1, 10), false, true, false, true, false, true},
    };
    for (const Caso& c : casos) {
        const auto v = ReglasDeEvento::detalleDe(c.e, c.esMio, reloj);
        EXPECT_EQ(v.agregarAlCalendario, c.calendario) << c.nombre;
        EXPECT_EQ(v.notaSinAsistencia, c.nota) << c.nombre;
        EXPECT_EQ(v.filaDeRespuestas, c.respuestas) << c.nombre;
        EXPECT_EQ(v.botonesDeCreador, c.creador) << c.nombre;
        EXPECT_EQ(v.grupos, c.grupos) << c.nombre;
    }
    EXPECT_EQ(ReglasDeEvento::detalleDe(cancelado, false, reloj).resumen, QStringLiteral("Evento cancelado · 2 van"));
}

TEST_F(EventoTest, GruposConAlMenosUno) {
    // Nobody answered maybe, so that section is skipped and the "No van" group moves up to index
    // 1.
    AsistenciaDeEvento a = asistencia(2, 0, 1);
    a.counts.insert(QStringLiteral("pending"), 3);
    const auto s = ReglasDeEvento::secciones(a);
    // Stops the test here on a wrong size, since the lines below index the sections directly.
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].titulo, QStringLiteral("Van"));
    EXPECT_EQ(s[0].cuantos, 2);
    EXPECT_EQ(s[0].clave, QStringLiteral("asistencia-seccion-yes"));
    EXPECT_EQ(s[1].titulo, QStringLiteral("No van"));
    EXPECT_EQ(s[2].titulo, QStringLiteral("No respondieron"));
    EXPECT_EQ(s[2].cuantos, 3);
    EXPECT_TRUE(s[2].personas.isEmpty()) << "a count from the server only lists nobody";
    EXPECT_FALSE(s[2].conHora);
    EXPECT_TRUE(ReglasDeEvento::secciones(AsistenciaDeEvento{}).empty());
    // The card and the detail use different prefixes, so the same answer has a distinct key in
    // each place.
    EXPECT_EQ(ReglasDeEvento::claveDeRespuesta(RespuestaDeAsistencia::talVez),
              QStringLiteral("evento-responder-maybe"));
    EXPECT_EQ(ReglasDeEvento::claveDeRespuestaEnDetalle(RespuestaDeAsistencia::noVoy),
              QStringLiteral("detalle-responder-no"));
    EXPECT_EQ(ReglasDeEvento::accionDe(RespuestaDeAsistencia::noVoy), AccionDeEvento::noVoy);
}

}  // namespace
}  // namespace tolvan
