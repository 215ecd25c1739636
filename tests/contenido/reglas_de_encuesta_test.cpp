// The poll's numbers and texts, and the option fields of the poll form.

#include "features/workspace/presentation/widgets/contenido/campos_de_encuesta.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_encuesta.h"

#include "core/clock.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Checks the poll's calculations and texts, and the list of option fields in its form, without
// opening a window. The builders make polls whose votes, listed voters and total are set
// independently, so uneven data can be tried against the rules. The form tests instead drive one
// object through writing, leaving, removing and reordering, and compare the keys, texts or
// controls that result. Those calls build on each other, so their order within a test matters.
OpcionDeEncuesta opcion(const char* id, int64_t count, int listados = 0) {
    OpcionDeEncuesta o;
    o.id = QString::fromUtf8(id);
    o.text = QStringLiteral("Opción ") + o.id;
    o.count = count;
    // Ids follow the listing order: five listed voters are u0 to u4. Listing fewer than count
    // leaves hidden votes.
    for (int i = 0; i < listados; ++i)
        o.voters.append({QStringLiteral("u%1").arg(i), QStringLiteral("Persona %1").arg(i), std::nullopt, 1000 + i});
    return o;
}

Encuesta encuesta(int64_t total, QList<OpcionDeEncuesta> opciones) {
    Encuesta e;
    e.question = QStringLiteral("¿Dónde?");
    // Not the sum of the options' counts: it is the divisor for the percentages and may even be
    // smaller than one option's count.
    e.totalVoters = total;
    e.options = std::move(opciones);
    return e;
}

TEST(ReglasDeEncuesta, PorcentajesYFraccionesRedondeanYNoPasanDeCien) {
    struct Caso {
        int64_t votos, total;
        int64_t porcentaje;
        double fraccion;
    };
    // Percentages round to the nearest whole, halves up: 1 of 8 is 12.5, shown as 13. The fraction
    // stays unrounded at 0.125. A total of zero gives 0 instead of a division by zero, and 5 votes
    // from 4 voters stop at 100 and 1.0.
    const Caso casos[] = {
        {1, 3, 33, 1.0 / 3}, {2, 3, 67, 2.0 / 3}, {1, 8, 13, 0.125}, {1, 2, 50, 0.5},
        {0, 0, 0, 0},        {3, 0, 0, 0},        {5, 4, 100, 1.0},  {0, 7, 0, 0},
    };
    for (const Caso& c : casos) {
        const auto o = opcion("a", c.votos);
        const auto e = encuesta(c.total, {o});
        EXPECT_EQ(e.porcentaje(o), c.porcentaje) << c.votos << "/" << c.total;
        EXPECT_DOUBLE_EQ(ReglasDeEncuesta::fraccion(e, o), c.fraccion) << c.votos << "/" << c.total;
    }
}

TEST(ReglasDeEncuesta, LosEmpatadosEnLoMasAltoGananYSinVotosNadie) {
    // The highest count is 2, so a and b both win and c, with 1, does not.
    const auto e = encuesta(5, {opcion("a", 2), opcion("b", 2), opcion("c", 1), opcion("d", 0)});
    EXPECT_TRUE(ReglasDeEncuesta::esGanadora(e, e.options[0]));
    EXPECT_TRUE(ReglasDeEncuesta::esGanadora(e, e.options[1]));
    EXPECT_FALSE(ReglasDeEncuesta::esGanadora(e, e.options[2]));
    EXPECT_FALSE(ReglasDeEncuesta::esGanadora(e, e.options[3]));
    // Here 0 is the highest count too, so being level with the top is not enough: without also
    // requiring a vote, both options would win.
    const auto vacia = encuesta(0, {opcion("a", 0), opcion("b", 0)});
    for (const auto& o : vacia.options) EXPECT_FALSE(ReglasDeEncuesta::esGanadora(vacia, o));
}

TEST(ReglasDeEncuesta, CarasSonLasUltimasTresYSuAncho) {
    const auto o = opcion("a", 5, 5);
    // The last three of u0 to u4 are u2, u3 and u4, still in listing order.
    const auto caras = ReglasDeEncuesta::caras(o);
    ASSERT_EQ(caras.size(), 3);
    EXPECT_EQ(caras[0].userId, QStringLiteral("u2"));
    EXPECT_EQ(caras[2].userId, QStringLiteral("u4"));
    // One face takes 20 and two more add 24, so each extra face adds 12 and overlaps the one
    // before: 20 + 2 × 12 = 44. No faces is a case of its own, with width 0.
    EXPECT_EQ(ReglasDeEncuesta::anchoDeCaras(3), 44);
    EXPECT_EQ(ReglasDeEncuesta::anchoDeCaras(1), 20);
    EXPECT_EQ(ReglasDeEncuesta::anchoDeCaras(0), 0);
    EXPECT_EQ(ReglasDeEncuesta::caras(opcion("b", 2, 2)).size(), 2);
}

TEST(ReglasDeEncuesta, Textos) {
    struct Caso {
        QString obtenido, esperado;
    };
    // Two voters against 1 and 3 votes: the first option gets 50 %, and the second is capped at
    // 100 % while its text still says 3 votes.
    const auto e = encuesta(2, {opcion("a", 1), opcion("b", 3)});
    // Hidden votes are the count minus the listed voters: 3 − 1 gives "+ 2 más (ocultos)", and 2 −
    // 2 gives no text. With nobody listed, the wording names the votes themselves. Option c is not
    // among the poll's options, so its label comes from the option passed in.
    const Caso casos[] = {
        {ReglasDeEncuesta::textoDeTotal(0), QStringLiteral("Todavía nadie votó")},
        {ReglasDeEncuesta::textoDeTotal(1), QStringLiteral("1 persona votó")},
        {ReglasDeEncuesta::textoDeTotal(7), QStringLiteral("7 personas votaron")},
        {ReglasDeEncuesta::resumenDeOpcion(e, e.options[0]), QStringLiteral("1 voto · 50 %")},
        {ReglasDeEncuesta::resumenDeOpcion(e, e.options[1]), QStringLiteral("3 votos · 100 %")},
        {ReglasDeEncuesta::textoDeOcultos(opcion("a", 3, 0)), QStringLiteral("3 votos ocultos")},
        {ReglasDeEncuesta::textoDeOcultos(opcion("a", 1, 0)), QStringLiteral("1 voto oculto")},
        {ReglasDeEncuesta::textoDeOcultos(opcion("a", 3, 1)), QStringLiteral("+ 2 más (ocultos)")},
        {ReglasDeEncuesta::textoDeOcultos(opcion("a", 2, 2)), QString()},
        {ReglasDeEncuesta::etiquetaDeOpcion(e, e.options[0], true),
         QStringLiteral("Opción a: 1 voto, 50 %, elegida por vos")},
        {ReglasDeEncuesta::etiquetaDeOpcion(e, opcion("c", 0), false), QStringLiteral("Opción c: 0 votos, 0 %")},
    };
    for (const Caso& c : casos) EXPECT_EQ(c.obtenido, c.esperado);
}

TEST(ReglasDeEncuesta, LineaDeEstadoPorCierreYModo) {
    // A clock fixed at 10,000 makes the closing time exact to test.
    ManualClock reloj(10'000);
    auto e = encuesta(0, {});
    EXPECT_EQ(ReglasDeEncuesta::lineaDeEstado(e, reloj), QStringLiteral("Elegí una opción"));
    e.multiple = true;
    EXPECT_EQ(ReglasDeEncuesta::lineaDeEstado(e, reloj), QStringLiteral("Elegí una o más opciones"));
    // Closing exactly now already counts as closed.
    e.closesAtMs = 10'000;
    EXPECT_EQ(ReglasDeEncuesta::lineaDeEstado(e, reloj), QStringLiteral("Encuesta cerrada"));
    // The time is now in the future, so the closed flag alone must close the poll.
    e.closesAtMs = 20'000;
    e.closed = true;
    EXPECT_EQ(ReglasDeEncuesta::lineaDeEstado(e, reloj), QStringLiteral("Encuesta cerrada"));
}

// ---- The option fields ----

QStringList claves(const CamposDeEncuesta& c) {
    // Keys in display order. As a field keeps its key while others come and go, comparing keys
    // shows which field left and which is new.
    QStringList r;
    for (const auto& f : c.campos()) r << f.clave;
    return r;
}

TEST(CamposDeEncuesta, EscribirEnElUltimoSumaUnoHastaDoce) {
    CamposDeEncuesta c;
    EXPECT_EQ(claves(c), (QStringList{"encuesta-opcion-0", "encuesta-opcion-1"}));
    // The result tells whether a field was added: writing in the first of two adds none, writing
    // in the last adds an empty one after it.
    EXPECT_FALSE(c.alEscribir(QStringLiteral("encuesta-opcion-0"), QStringLiteral("Uno")));
    EXPECT_TRUE(c.alEscribir(QStringLiteral("encuesta-opcion-1"), QStringLiteral("Dos")));
    EXPECT_EQ(c.size(), 3);
    EXPECT_TRUE(c.campos().back().vacio());
    // Spaces are not text.
    EXPECT_FALSE(c.alEscribir(QStringLiteral("encuesta-opcion-2"), QStringLiteral("   ")));
    // Writes in whichever field is last. Each write adds another until there are twelve; the next
    // fills the twelfth, and the remaining rounds just overwrite it. That is the one state here
    // without an empty field at the end.
    for (int i = 2; i < 30; ++i) c.alEscribir(c.campos().back().clave, QStringLiteral("x%1").arg(i));
    EXPECT_EQ(c.size(), CamposDeEncuesta::kMaximo) << "the 13th never appears";
    EXPECT_FALSE(c.campos().back().vacio());
}

TEST(CamposDeEncuesta, SalirDeUnoVacioLoQuitaSoloConMasDeDos) {
    CamposDeEncuesta c;
    c.alEscribir(QStringLiteral("encuesta-opcion-0"), QStringLiteral("A"));
    c.alEscribir(QStringLiteral("encuesta-opcion-1"), QStringLiteral("B"));  // adds 2
    c.alEscribir(QStringLiteral("encuesta-opcion-2"), QStringLiteral("C"));  // adds 3
    // Emptying a field does not remove it yet; it only offers the remove control. Leaving it is
    // what takes it out.
    c.alEscribir(QStringLiteral("encuesta-opcion-1"), QString());
    EXPECT_EQ(c.controlDe(1), CamposDeEncuesta::Control::quitar);
    EXPECT_TRUE(c.alSalir(QStringLiteral("encuesta-opcion-1")));
    EXPECT_EQ(claves(c), (QStringList{"encuesta-opcion-0", "encuesta-opcion-2", "encuesta-opcion-3"}));
    // The empty last slot never collapses.
    EXPECT_FALSE(c.alSalir(QStringLiteral("encuesta-opcion-3")));
    // With two fields an emptied one stays, with a drag handle.
    CamposDeEncuesta dos;
    // Field 0 is not the last, so writing there adds nothing and the form stays at its minimum of
    // two.
    dos.alEscribir(QStringLiteral("encuesta-opcion-0"), QStringLiteral("A"));
    dos.alEscribir(QStringLiteral("encuesta-opcion-0"), QString());
    ASSERT_EQ(dos.size(), 2);
    EXPECT_FALSE(dos.alSalir(QStringLiteral("encuesta-opcion-0")));
    EXPECT_EQ(dos.controlDe(0), CamposDeEncuesta::Control::arrastrar);
}

TEST(CamposDeEncuesta, QuitarReponeElHuecoYElMinimo) {
    CamposDeEncuesta c;
    c.alEscribir(QStringLiteral("encuesta-opcion-0"), QStringLiteral("A"));
    // Removing the empty last field leaves A alone, so a new empty one is added. It gets key 2,
    // not 1: the key of a removed field is not used again.
    c.quitar(QStringLiteral("encuesta-opcion-1"));
    EXPECT_EQ(claves(c), (QStringList{"encuesta-opcion-0", "encuesta-opcion-2"}));
    EXPECT_TRUE(c.campos().back().vacio());
    // Only empty field 2 is left, so field 3 is added to return to two.
    c.quitar(QStringLiteral("encuesta-opcion-0"));
    EXPECT_EQ(c.size(), 2);
    EXPECT_EQ(claves(c), (QStringList{"encuesta-opcion-2", "encuesta-opcion-3"}));
}

TEST(CamposDeEncuesta, ElHuecoQuedaAbajoAlReordenar) {
    struct Caso {
        // The target is an insertion point counted before the option is taken out: moving 0 to 2
        // puts A just before C, giving B, A, C. Moving 0 to 4 would leave A below the empty slot,
        // so the slot goes back to the bottom.
        int desde, hacia;
        QStringList textos;
    };
    // A, B, C and the empty slot.
    const Caso casos[] = {
        {3, 0, {"A", "B", "C", ""}},  // dragging the slot to the top
        {0, 4, {"B", "C", "A", ""}},  // dropping an option below the slot
        {2, 0, {"C", "A", "B", ""}},
        {0, 2, {"B", "A", "C", ""}},
    };
    for (const Caso& k : casos) {
        CamposDeEncuesta c;
        // Starting from two fields, the second and third writes each hit the last field and add
        // one, which leaves four: A, B, C and the empty slot.
        c.alEscribir(QStringLiteral("encuesta-opcion-0"), QStringLiteral("A"));
        c.alEscribir(QStringLiteral("encuesta-opcion-1"), QStringLiteral("B"));
        c.alEscribir(QStringLiteral("encuesta-opcion-2"), QStringLiteral("C"));
        c.reordenar(k.desde, k.hacia);
        EXPECT_EQ(c.textos(), k.textos) << k.desde << "→" << k.hacia;
    }
}

TEST(CamposDeEncuesta, ControlesAlFinal) {
    CamposDeEncuesta c;
    // With two fields an empty first one still has the drag handle, since removing is offered only
    // above the minimum. The empty last one has no control.
    EXPECT_EQ(c.controlDe(0), CamposDeEncuesta::Control::arrastrar);
    EXPECT_EQ(c.controlDe(1), CamposDeEncuesta::Control::ninguno);
    // Skips field 0 on purpose: it stays empty while the form grows to three, so its control
    // changes from drag to remove.
    c.alEscribir(QStringLiteral("encuesta-opcion-1"), QStringLiteral("B"));
    EXPECT_EQ(c.controlDe(0), CamposDeEncuesta::Control::quitar) << "empty, not last, three fields";
    EXPECT_EQ(c.controlDe(1), CamposDeEncuesta::Control::arrastrar);
    EXPECT_EQ(c.controlDe(2), CamposDeEncuesta::Control::ninguno);
}

}  // namespace
}  // namespace tolvan
