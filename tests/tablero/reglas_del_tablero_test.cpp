// The board's arithmetic as tables: the auto-scroll zones and their arming, the smooth
// scroll's step, the panoramic column width, where a dragged card lands and the order a drop
// or a column drag makes, the colour texts of label columns and how a column is shown.

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/zonas_del_tablero.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tolvan {
namespace {

// The horizontal zone is 7.5 % of the width kept between 80 and 104: 1200 gives 90 and 1386 gives
// 103.95, while 1000 would give 75 and is raised to 80, and 2000 would give 150 and is lowered to
// 104. The intensity goes from 0 at the zone's inner limit to 1 at the edge, negative toward the
// start and positive toward the end.
TEST(ZonasDelTablero, AnchoDeZonaEIntensidades) {
    const std::pair<double, double> zonas[] = {{200, 80}, {1000, 80}, {1200, 90}, {1386, 103.95}, {2000, 104}};
    for (const auto& [ancho, zona] : zonas) EXPECT_DOUBLE_EQ(zonaPara(ancho), zona) << ancho;
    // At x = 40 of 1000 the pointer is half-way into the 80 px zone, so -0.5; beyond either edge
    // the value stays at -1 or 1. A width of 199 is under 3 x 80 = 240, so the board never scrolls
    // by its edges there.
    const struct {
        double x, ancho, esperada;
    } bordes[] = {
        {0, 200, 0},      {199, 200, 0},  // narrower than three zones: never
        {0, 1000, -1},    {-30, 1000, -1}, {40, 1000, -0.5}, {80, 1000, 0},  {500, 1000, 0},
        {960, 1000, 0.5}, {1000, 1000, 1}, {1050, 1000, 1},  {920, 1000, 0},
    };
    for (const auto& b : bordes) EXPECT_DOUBLE_EQ(intensidadEnBorde(b.x, b.ancho), b.esperada) << b.x << "/" << b.ancho;
    // A height of 39 gives a zone of 7.8 px, too small to count. At 400 a fifth would be 80, so
    // the cap of 64 applies and y = 32 gives -0.5. Unlike the horizontal edges, going too far
    // outside gives nothing: 48 px above the top still scrolls, 49 does not.
    const struct {
        double y, alto, esperada;
    } verticales[] = {
        {0, 39, 0},     {38, 39, 0},                     // a zone under 8 px
        {0, 400, -1},   {32, 400, -0.5}, {64, 400, 0},   // the zone is a fifth, at most 64
        {400, 400, 1},  {440, 400, 1},   {450, 400, 0},  // 40 below the bottom: full; 50: nothing
        {-48, 400, -1}, {-49, 400, 0},   {200, 400, 0},
    };
    for (const auto& v : verticales)
        EXPECT_DOUBLE_EQ(intensidadVertical(v.y, v.alto), v.esperada) << v.y << "/" << v.alto;
}

// Ticks of 16 ms with the pointer at a fixed place: how many px the board moved over them.
double desplazado(ZonaDeDesplazamiento& zona, int64_t& ahora, double intensidad, double posicion, int ticks,
                  bool impulso = true) {
    double total = 0;
    for (int i = 0; i < ticks; ++i) {
        // The clock is the caller's, taken by reference, so consecutive calls on the same zone go
        // on in time instead of starting over.
        ahora += 16;
        // actualizar returns a signed factor of the board's base speed; times that speed and the
        // 16 ms of the tick it gives px.
        total += zona.actualizar(ahora, impulso, intensidad, posicion, 0.016) * kVelocidadDelTablero * 0.016;
    }
    return total;
}

TEST(ZonaDeDesplazamiento, UnArrastreQueEmpiezaEnElBordeEsperaYEmpuja) {
    ZonaDeDesplazamiento zona;
    int64_t ahora = 10'000;
    // Forgets any earlier drag, so the zone has not yet seen the pointer outside the edges.
    zona.reiniciar();
    // Picked up 20 px from the right edge of a 1000 px board: held still, nothing moves.
    EXPECT_EQ(desplazado(zona, ahora, intensidadEnBorde(980, 1000), 980, 30), 0);
    // The 30 ticks are 480 ms, well past the 250 ms wait. Time alone does not arm a drag that
    // began inside the zone; it must first leave it or push toward the edge.
    EXPECT_FALSE(zona.armada());
    // 12 px further toward the edge after 250 ms: it arms and scrolls.
    EXPECT_GT(desplazado(zona, ahora, intensidadEnBorde(992, 1000), 992, 2), 0);
    EXPECT_TRUE(zona.armada());
}

TEST(ZonaDeDesplazamiento, FueraDeLasZonasYDeVueltaBastaEsperar) {
    ZonaDeDesplazamiento zona;
    int64_t ahora = 10'000;
    zona.reiniciar();
    // Called for its effect on the zone, not for its distance: three ticks at intensity 0 record
    // that the pointer has been outside.
    desplazado(zona, ahora, 0, 500, 3);
    EXPECT_TRUE(zona.estuvoFuera());
    // Back at the edge and still: nothing for 250 ms, then it scrolls.
    EXPECT_EQ(desplazado(zona, ahora, 1, 1000, 15), 0);
    // After 15 ticks only 240 ms have passed since the last tick outside; two more reach 272 ms,
    // past the wait, and the board moves without the pointer having moved.
    EXPECT_GT(desplazado(zona, ahora, 1, 1000, 2), 0);
}

TEST(ZonaDeDesplazamiento, VelocidadEnElBordeYSuImpulso) {
    for (bool impulso : {true, false}) {
        ZonaDeDesplazamiento zona;
        int64_t ahora = 0;
        zona.reiniciar();
        // One tick outside is enough to let waiting alone arm the zone in the 17 ticks that
        // follow.
        desplazado(zona, ahora, 0, 500, 1);
        desplazado(zona, ahora, 1, 1000, 17);  // armed 250 ms after entering
        ASSERT_TRUE(zona.armada());
        // At the edge: 1200 px/s.
        EXPECT_NEAR(zona.actualizar(ahora += 16, impulso, 1, 1000, 0.016) * kVelocidadDelTablero, 1200, 1e-9);
        // 1.8 s deep in the zone: 3000 px/s with the boost, still 1200 without.
        double factor = 0;
        while (zona.permanencia() < 1.8) factor = zona.actualizar(ahora += 16, impulso, 1, 1000, 0.016);
        // The loop above ends at the first 16 ms tick that reaches 1.8 s in the zone, so the
        // boosted speed is checked within 20 px/s; without the boost the speed is constant and
        // must match exactly.
        EXPECT_NEAR(factor * kVelocidadDelTablero, impulso ? 3000 : 1200, impulso ? 20 : 1e-9);
    }
    // Half-way into the zone: the square of the intensity.
    ZonaDeDesplazamiento zona;
    int64_t ahora = 0;
    // This zone is used without reiniciar, so a newly built one has to start in the same state as
    // a reset one.
    desplazado(zona, ahora, 0, 500, 1);
    desplazado(zona, ahora, -0.5, 40, 17);
    // 0.5 squared is 0.25, and the sign of the direction is kept. The boost is allowed here but
    // has not begun to count so soon after arming.
    EXPECT_DOUBLE_EQ(zona.actualizar(ahora += 16, true, -0.5, 40, 0.016), -0.25);
}

TEST(ZonaDeDesplazamiento, OtraColumnaEmpiezaDeNuevo) {
    ZonaDeDesplazamiento zona;
    int64_t ahora = 0;
    // Only the addresses matter: they stand for two scroll targets, and the values are never read.
    int a = 0, b = 0;
    zona.actualizar(ahora, true, 0, 0, 0, &a);
    for (int i = 0; i < 20; ++i) zona.actualizar(ahora += 16, true, 1, 300, 0.016, &a);
    EXPECT_TRUE(zona.armada());
    // Intensity, position and pace are those of the armed ticks before; the new target alone
    // disarms the zone, so a column does not start scrolling the moment the card passes into it.
    zona.actualizar(ahora += 16, true, 1, 300, 0.016, &b);
    EXPECT_FALSE(zona.armada());
    EXPECT_EQ(zona.objetivo(), &b);
}

// Each step covers a share of the remaining distance that depends on the elapsed time, with a time
// constant of 0.045 s. For 240 px in 1/60 s that is about 74 px, under the limit of 5400 px/s,
// which would allow 90.
TEST(PasoSuave, SeAcercaYNoPasaDelTope) {
    EXPECT_NEAR(pasoSuave(240, 1.0 / 60), 240 * (1 - std::exp(-1.0 / 60 / 0.045)), 1e-9);
    // The share of 100000 px would be close to 30000, so the limit decides: 5400 x 0.016 = 86.4
    // px. The next case shows the same limit in the other direction.
    EXPECT_DOUBLE_EQ(pasoSuave(100000, 0.016), 5400 * 0.016);
    EXPECT_DOUBLE_EQ(pasoSuave(-100000, 0.016), -5400 * 0.016);
    EXPECT_DOUBLE_EQ(pasoSuave(0, 0.016), 0);
}

// Without the panoramic flag the width is 280 for any count and space. With it, 48 px and 16 px
// for each gap are taken off before sharing: three columns in 1000 get (1000 - 48 - 32) / 3, about
// 306.67. Twelve would get under 65 and are raised to 160; none at all falls back to 280.
TEST(AnchoDeColumna, NormalYPanoramico) {
    const struct {
        bool panoramico;
        int columnas;
        double disponible, esperado;
    } casos[] = {{false, 3, 1000, 280}, {true, 3, 1000, (1000.0 - 48 - 32) / 3},
                 {true, 12, 1000, 160}, {true, 1, 1366, 1366 - 48},
                 {true, 0, 1000, 280},  {false, 12, 3000, 280}};
    for (const auto& c : casos)
        EXPECT_DOUBLE_EQ(anchoDeColumna(c.panoramico, c.columnas, c.disponible), c.esperado) << c.columnas;
}

// The card lands before the first one whose middle is below the pointer. A pointer exactly on a
// middle counts as past it, so 50 already gives the place before card 1. Beyond the last middle it
// is the tail, and a column with no cards answers with its body; both carry -1, as there is no
// card to name.
TEST(LugarDeSoltar, LaMitadDeCadaTarjetaDecide) {
    const std::vector<double> mitades = {50, 150, 250};
    using T = LugarDeSoltar::Tipo;
    const std::pair<double, LugarDeSoltar> casos[] = {{0, {T::antesDe, 0}},  {49, {T::antesDe, 0}},
                                                      {50, {T::antesDe, 1}}, {149, {T::antesDe, 1}},
                                                      {251, {T::cola, -1}},  {900, {T::cola, -1}}};
    for (const auto& [y, esperado] : casos) EXPECT_EQ(lugarDeSoltar(y, mitades), esperado) << y;
    EXPECT_EQ(lugarDeSoltar(10, {}), (LugarDeSoltar{T::cuerpo, -1}));
}

TEST(OrdenAlSoltar, DondeQuedaLaTarjeta) {
    const QStringList abcd = {"a", "b", "c", "d"};
    struct Caso {
        const char* nombre;
        QStringList columna;
        const char* tarea;
        // No value means the end of the column.
        std::optional<QString> antesDe;
        QStringList esperado;
    };
    // The task is taken out first and then put before the named one: "a" before "c" leaves b, c, d
    // and then b, a, c, d. Dropping "b" before itself needs care, since once taken out it is no
    // longer there to be found, and the rule for a missing neighbour would send it to the end.
    const Caso casos[] = {
        {"la primera sobre el lugar de la tercera: entre la segunda y la tercera",
         abcd,
         "a",
         "c",
         {"b", "a", "c", "d"}},
        {"al final", abcd, "b", std::nullopt, {"a", "c", "d", "b"}},
        {"su propio lugar: no se mueve", abcd, "b", "b", abcd},
        {"el lugar de la siguiente: no se mueve", abcd, "b", "c", abcd},
        {"la última en su lugar final: no se mueve", abcd, "d", std::nullopt, {"a", "b", "c", "d"}},
        {"hacia arriba", abcd, "d", "a", {"d", "a", "b", "c"}},
        {"de otra columna, antes de una", abcd, "x", "b", {"a", "x", "b", "c", "d"}},
        {"de otra columna a una vacía", {}, "x", std::nullopt, {"x"}},
        {"antes de una que ya no está: al final", abcd, "x", "zz", {"a", "b", "c", "d", "x"}},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ordenAlSoltar(c.columna, QString::fromLatin1(c.tarea), c.antesDe), c.esperado) << c.nombre;
}

// The second index is the place the column has in the resulting order: moving 0 to 2 gives 1, 2,
// 0, 3, 4. A destination out of range is brought to the nearest end, while an origin out of range,
// such as 5 in a list of five, gives no order at all.
TEST(ColumnasReordenadas, LaColumnaSoltadaTomaElLugarDeLaOtra) {
    const QStringList cols = {"0", "1", "2", "3", "4"};
    EXPECT_EQ(columnasReordenadas(cols, 0, 2), (QStringList{"1", "2", "0", "3", "4"}));
    EXPECT_EQ(columnasReordenadas(cols, 3, 1), (QStringList{"0", "3", "1", "2", "4"}));
    EXPECT_EQ(columnasReordenadas(cols, 1, 99), (QStringList{"0", "2", "3", "4", "1"}));
    EXPECT_EQ(columnasReordenadas(cols, 4, -3), (QStringList{"4", "0", "1", "2", "3"}));
    EXPECT_EQ(columnasReordenadas(cols, 5, 0), std::nullopt);
    EXPECT_EQ(columnasReordenadas(cols, -1, 0), std::nullopt);
}

TEST(MilestoneState, ColoresEnTexto) {
    // Exactly six hexadecimal digits are taken, with or without one "#", and the colour comes out
    // opaque. "+45ACF" has six characters too, but a sign is not a digit, even where a number
    // parser would accept it.
    const std::pair<std::optional<QString>, std::optional<QRgb>> casos[] = {
        {QStringLiteral("#45ACF7"), 0xFF45ACF7},
        {QStringLiteral("45ACF7"), 0xFF45ACF7},
        {QStringLiteral("#45acf7"), 0xFF45ACF7},
        {QStringLiteral("#45ACF"), std::nullopt},
        {QStringLiteral("#45ACF7FF"), std::nullopt},
        {QStringLiteral("#45ACG7"), std::nullopt},
        {QStringLiteral("+45ACF"), std::nullopt},
        {QStringLiteral("##45ACF7"), std::nullopt},
        {QString(), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [texto, esperado] : casos) {
        const auto c = MilestoneState::parseHex(texto);
        // Both sides are compared as optionals, so a text that was wrongly accepted and one that
        // was wrongly refused fail alike.
        EXPECT_EQ(c ? std::optional<QRgb>(c->rgba()) : std::nullopt, esperado)
            << texto.value_or("(nada)").toStdString();
    }
}

TEST(MilestoneState, ComoSeMuestraUnaColumna) {
    const TolvanColors& c = TolvanColors::light();
    // The second label's colour is a word that parseHex refuses, to exercise the fallback colour
    // below.
    const std::vector<EtiquetaDelTablero> etiquetas = {{"l1", "Revisión", QStringLiteral("#F74553"), 0},
                                                       {"l2", "Sin color", QStringLiteral("rojo"), 1}};
    // A state column takes its text, colour and icon from its state; the labels passed along play
    // no part in it.
    const ColumnaDelTablero pendiente{BoardColumn::deEstado(TaskWorkflow::pending), {}, {}, {}};
    const MilestoneState p = boardColumnState(c, pendiente, etiquetas);
    EXPECT_EQ(p.text, QStringLiteral("Pendiente"));
    EXPECT_EQ(p.colour, c.naranja);
    EXPECT_EQ(p.icon, GlifoDeTablero::reloj);
    EXPECT_EQ(MilestoneState::base(c, TaskWorkflow::active).icon, GlifoDeTablero::playCirculo);
    EXPECT_EQ(MilestoneState::base(c, TaskWorkflow::completed).colour, c.exito);
    const MilestoneState l1 = boardColumnState(c, {BoardColumn::deEtiqueta("l1"), {}, {}, {}}, etiquetas);
    EXPECT_EQ(l1.text, QStringLiteral("Revisión"));
    EXPECT_EQ(l1.colour.rgba(), 0xFFF74553);
    // Label columns carry no icon; only the states have one.
    EXPECT_FALSE(l1.icon);
    EXPECT_EQ(boardColumnState(c, {BoardColumn::deEtiqueta("l2"), {}, {}, {}}, etiquetas).colour, c.azul);
    // No label has the id "l9", so the column is still shown, as "?" in the fallback blue, instead
    // of failing.
    const MilestoneState borrada = boardColumnState(c, {BoardColumn::deEtiqueta("l9"), {}, {}, {}}, etiquetas);
    EXPECT_EQ(borrada.text, QStringLiteral("?"));
    EXPECT_EQ(borrada.colour, c.azul);
    // A task's label chip: only when it is not completed and its label exists.
    EXPECT_TRUE(MilestoneState::columnOf(c, QStringLiteral("l1"), TaskWorkflow::active, etiquetas));
    // Each of these three calls breaks one condition of the one above: the task is completed, the
    // label is unknown, or the task has no label.
    EXPECT_FALSE(MilestoneState::columnOf(c, QStringLiteral("l1"), TaskWorkflow::completed, etiquetas));
    EXPECT_FALSE(MilestoneState::columnOf(c, QStringLiteral("l9"), TaskWorkflow::active, etiquetas));
    EXPECT_FALSE(MilestoneState::columnOf(c, std::nullopt, TaskWorkflow::active, etiquetas));
}

}  // namespace
}  // namespace tolvan
