// The voice note's rules (time label, waveform bars and thumb, the throttled drag, the
// play/pause icon's morph), the file name shortening, the document card's labels and which
// files it only offers to download, and the contact card's texts.

#include "core/ui/animaciones.h"
#include "features/workspace/presentation/widgets/contenido/burbuja_de_contacto.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/contenido/tarjeta_de_documento.h"

#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>

namespace tolvan::test {
namespace {

// Counts this thread's allocations while it points somewhere.
thread_local int* reservasContadas = nullptr;

}  // namespace
}  // namespace tolvan::test

// Replaces the global allocator for the whole test binary, so the counter also sees allocations
// made inside the code under test. Array new is counted too, because its default form calls this
// one. The count goes up only while this thread's pointer is set. A size of zero asks for one
// byte, since malloc(0) may return null, which would be mistaken here for running out of memory.
void* operator new(std::size_t n) {
    if (tolvan::test::reservasContadas) ++*tolvan::test::reservasContadas;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so it has to go back through free. The
// sized form is replaced as well, so that whichever form the language picks for a delete ends in
// the same place.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tolvan::test {
namespace {

// ---- Voice note ----

TEST(NotaDeVoz, TheTimeLabelFollowsPlaybackPauseAndDrag) {
    // The state is filled by position: whether it plays, a second flag that is false in these
    // rows, the progress as a fraction, the player's seconds, and the drag's fraction if there is
    // one. The icon's morph is left at its default.
    struct Caso {
        const char* nombre;
        EstadoDeNota estado;
        int duracion;
        const char* texto;
    };
    // The order of precedence is drag, then player, then stored progress, then length. A drag at
    // 0.25 of 40 s gives 10 s even while the player says 7. While playing, the player's 7 s win
    // over the progress, which would give 36 s. A progress of 3.0 is held to 1, so it shows 40 s.
    // Minutes do not roll over into hours: 3725 s is 62 minutes and 5 seconds.
    const Caso casos[] = {
        {"pausada a la mitad de 40 s", {false, false, 0.5, 0, std::nullopt}, 40, "00:20"},
        {"sin empezar: el largo", {false, false, 0, 0, std::nullopt}, 40, "00:40"},
        {"sonando: la posición del reproductor", {true, false, 0.9, 7, std::nullopt}, 40, "00:07"},
        {"arrastrando: la posición del dedo", {true, false, 0.9, 7, 0.25}, 40, "00:10"},
        {"progreso fuera de rango se acota", {false, false, 3.0, 0, std::nullopt}, 40, "00:40"},
        {"más de una hora", {false, false, 0, 0, std::nullopt}, 3725, "62:05"},
    };
    for (const Caso& c : casos) EXPECT_EQ(NotaDeVoz::etiqueta(c.estado, c.duracion), c.texto) << c.nombre;
}

TEST(NotaDeVoz, APositionBecomesAFractionClampedToTheWaveform) {
    struct Caso {
        double x, ancho, fraccion;
    };
    // The result is x over the width, held between 0 and 1: 50 of 200 is 0.25, -30 gives 0 and 260
    // gives 1. A zero or negative width gives 0, so a note not yet laid out neither divides by
    // zero nor yields a negative fraction.
    for (const Caso& c : {Caso{0, 200, 0}, Caso{200, 200, 1}, Caso{50, 200, 0.25}, Caso{-30, 200, 0}, Caso{260, 200, 1},
                          Caso{10, 0, 0}, Caso{10, -5, 0}})
        EXPECT_DOUBLE_EQ(NotaDeVoz::fraccion(c.x, c.ancho), c.fraccion) << c.x << " de " << c.ancho;
}

// What a playing note's frame repaints is worked out at every pixel the note plays on:
// without asking for memory.
TEST(NotaDeVoz, WorkingOutWhatAFrameRepaintsAllocatesNothing) {
    // The two states are one step of playback apart. The progress moves by a hundredth and the
    // seconds go from 16 to 17, so both the waveform and the label have something to repaint.
    const EstadoDeNota antes{true, false, 0.40, 16, std::nullopt};
    const EstadoDeNota ahora{true, false, 0.41, 17, std::nullopt};
    int reservas = 0;
    // The window is open just for the two calls being measured. It must close before the
    // expectations, which may allocate for their own messages, and before the local counter it
    // points to goes out of scope.
    reservasContadas = &reservas;
    const NotaDeVoz::Cambio cambio = NotaDeVoz::cambioEnLaOnda(298, antes, ahora);
    const auto barras = NotaDeVoz::barras(298, 0.41);
    reservasContadas = nullptr;
    EXPECT_FALSE(cambio.onda.isEmpty());
    EXPECT_FALSE(cambio.etiqueta.isEmpty());
    // 0.41 of 25 bars is 10.25, so bar 10 is the one under the position, about a quarter blended.
    EXPECT_GT(barras[10].mezcla, 0);
    EXPECT_EQ(reservas, 0);
}

TEST(NotaDeVoz, TheWaveformHas25FixedBarsAndBlendsTheOneUnderThePosition) {
    // 298 is the width that gives round numbers: 25 bars of 10 px plus 24 gaps of 2 px. That is
    // why each bar starts 12 px after the previous one in the checks below.
    const auto barras = NotaDeVoz::barras(298, 0.5);
    ASSERT_EQ(barras.size(), 25u);
    const double alturas[] = {0.3,  0.55, 0.75, 0.4, 0.65, 1.0, 0.55, 0.3,  0.45, 0.85, 0.65, 0.4, 0.55,
                              0.75, 0.45, 0.9,  0.6, 0.35, 0.5, 0.7,  0.42, 0.62, 0.3,  0.55, 0.8};
    for (size_t i = 0; i < barras.size(); ++i) {
        const QRectF& r = barras[i].rect;
        EXPECT_DOUBLE_EQ(r.width(), 10) << i;
        EXPECT_DOUBLE_EQ(r.left(), 12.0 * static_cast<double>(i)) << i;
        // The table holds fractions of a 26 px waveform, so the bar at 1.0 fills the height and
        // one at 0.3 is 7.8 px tall. Each bar is centred on the middle line, at 13.
        EXPECT_NEAR(r.height(), alturas[i] * 26, 1e-9) << i;
        EXPECT_NEAR(r.center().y(), 13, 1e-9) << "centred " << i;
    }
    // 0.5 of 25 bars: twelve played, the thirteenth half blended, the rest unplayed.
    for (size_t i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(barras[i].mezcla, 1) << i;
    EXPECT_NEAR(barras[12].mezcla, 0.5, 1e-9);
    for (size_t i = 13; i < 25; ++i) EXPECT_DOUBLE_EQ(barras[i].mezcla, 0) << i;
    // The last bar ends exactly at the right edge.
    EXPECT_NEAR(barras.back().rect.right(), 298, 1e-9);

    // At 48 px the 24 gaps of 2 px take up all the width. The bars shrink to exactly zero and
    // still come back as rectangles, so callers need no special case for a narrow note.
    for (const auto& b : NotaDeVoz::barras(48, 0.3)) EXPECT_DOUBLE_EQ(b.rect.width(), 0) << "no room for bars";
}

TEST(NotaDeVoz, TheThumbStaysInsideAndCentresWhenThereIsNoRoom) {
    struct Caso {
        double ancho, fraccion;
        bool arrastrando;
        double x, radio;
    };
    // The radius is 5 at rest and 7 while dragging, and the centre stays at least one radius away
    // from both ends. At 200 px and fraction 1 that gives 195 at rest and 193 in a drag. Widths 10
    // and 14 are exactly one thumb wide, so the centre is the one place left, whatever the
    // fraction. At 11 and 15 there is a single pixel of travel: fraction 1 gives 11 - 5 = 6 and
    // fraction 0 gives 7.
    const Caso casos[] = {
        {200, 0.5, false, 100, 5}, {200, 0, false, 5, 5}, {200, 1, false, 195, 5}, {200, 1, true, 193, 7},
        {10, 1, false, 5, 5},      {14, 0, true, 7, 7},   {11, 1, false, 6, 5},    {15, 0, true, 7, 7},
    };
    for (const Caso& c : casos) {
        const auto [x, radio] = NotaDeVoz::pulgar(c.ancho, c.fraccion, c.arrastrando);
        EXPECT_DOUBLE_EQ(x, c.x) << c.ancho << " " << c.fraccion;
        EXPECT_DOUBLE_EQ(radio, c.radio);
    }
}

TEST(NotaDeVoz, TheFooterOverTheWaveformTakesTheTapAndTheSendControlHidesThePlayButton) {
    const TolvanColors colores = TolvanColors::light();
    NotaDeVoz::Entrada e{QStringLiteral("n1"),
                         true,
                         false,
                         QStringLiteral("Ana"),
                         std::nullopt,
                         40,
                         300,
                         std::nullopt,
                         Parte{QSizeF(60, 14), false, [](QPainter&, const QRectF&) {}},
                         nullptr,
                         colores,
                         QFont()};
    const Parte nota = NotaDeVoz::parte(e);
    // Searches the zones from the last to the first, so where two overlap the one added later
    // wins. The footer relies on this order to take the tap from the waveform it lies over. An
    // empty string means that no zone holds the point.
    const auto accionEn = [&nota](QPointF punto) {
        const auto z = std::find_if(nota.zonas.rbegin(), nota.zonas.rend(),
                                    [&](const ZonaDeToque& zona) { return zona.rect.contains(punto); });
        return z == nota.zonas.rend() ? QString() : z->accion;
    };
    EXPECT_EQ(accionEn({66, 26}), NotaDeVoz::accionReproducir());
    EXPECT_EQ(accionEn({120, 20}), NotaDeVoz::accionOnda());
    EXPECT_EQ(accionEn({295, nota.tamano.height() - 4}), NotaDeVoz::accionPie()) << "a tap on the time does not seek";
    EXPECT_EQ(accionEn({10, 26}), QString()) << "the face does nothing";

    // The same entry is used again with a control in place and without a footer, as for a note
    // that is still being sent. The control takes the play button's place, so no zone may offer to
    // play.
    e.control = Parte{QSizeF(34, 34), false, [](QPainter&, const QRectF&) {}};
    e.pie.reset();
    const Parte enviando = NotaDeVoz::parte(e);
    EXPECT_TRUE(std::none_of(enviando.zonas.begin(), enviando.zonas.end(),
                             [](const ZonaDeToque& z) { return z.accion == NotaDeVoz::accionReproducir(); }));
}

// The footer (time and ticks) is drawn only when the painted area reaches it: a frame of
// the bars alone, above it, does not lay its text out again.
TEST(NotaDeVoz, TheFooterIsDrawnOnlyWhenThePaintedAreaReachesIt) {
    const TolvanColors colores = TolvanColors::light();
    // The footer's paint function adds to this counter by reference, so the counter has to outlive
    // the note built from it below.
    int pies = 0;
    NotaDeVoz::Entrada e{QStringLiteral("n1"),
                         true,
                         false,
                         QStringLiteral("Ana"),
                         std::nullopt,
                         40,
                         300,
                         std::nullopt,
                         Parte{QSizeF(60, 14), false, [&pies](QPainter&, const QRectF&) { ++pies; }},
                         nullptr,
                         colores,
                         QFont()};
    const Parte nota = NotaDeVoz::parte(e);
    const double alto = nota.tamano.height();
    // Top of the strip where the bars are drawn: 4 px down, then half of what is left over when
    // the waveform is centred in a height of kLado. The clips below start here so that they cover
    // the bars and nothing under them.
    const double bandaDeOnda = 4 + (NotaDeVoz::kLado - NotaDeVoz::kAltoDeOnda) / 2;
    struct Caso {
        const char* nombre;
        std::optional<QRectF> recorte;
        bool conPie;
    };
    // The thumb's clip, from x = 255 to 267, lies above the columns of a 60 px footer at the right
    // end of a 300 px note, so the height has to tell them apart too. The label's row spans the
    // whole width and so touches the footer, and a corner of 6 px is enough to draw it.
    const Caso casos[] = {
        {"the whole note", std::nullopt, true},
        {"bars in the middle of the waveform", QRectF(150, bandaDeOnda, 20, NotaDeVoz::kAltoDeOnda), false},
        {"the thumb near the end", QRectF(255, bandaDeOnda, 12, NotaDeVoz::kAltoDeOnda), false},
        {"the label's row", QRectF(0, alto - 16, 300, 16), true},
        {"the footer's corner alone", QRectF(290, alto - 6, 6, 6), true},
    };
    for (const Caso& caso : casos) {
        pies = 0;
        QImage lienzo(300, static_cast<int>(std::ceil(alto)), QImage::Format_ARGB32_Premultiplied);
        lienzo.fill(Qt::white);
        QPainter p(&lienzo);
        // The note gets no separate argument for the area to repaint, so the clip has to be set on
        // the painter before pintar runs. With no clip the whole note is drawn, footer included.
        if (caso.recorte) p.setClipRect(*caso.recorte);
        nota.pintar(p, QRectF(QPointF(0, 0), nota.tamano));
        p.end();
        EXPECT_EQ(pies, caso.conPie ? 1 : 0) << caso.nombre;
    }
}

class ArrastreDeOnda : public ::testing::Test {
protected:
    // The declaration order matters. The notes are built on the clock and the spy on the notes,
    // and members are destroyed in reverse, so nothing outlives what it depends on. Time moves
    // only when a test advances the clock.
    ManualClock reloj;
    NotasDelFeed notas{reloj};
    QSignalSpy saltos{&notas, &NotasDelFeed::saltarA};
};

TEST_F(ArrastreDeOnda, ADragOfOneSecondSeeksAboutNineTimesThenOnceAtTheRelease) {
    notas.presionar(QStringLiteral("n1"), 0, 250);
    // A move every 16 ms (a frame) from x = 5 to x = 250 for one second.
    double x = 5;
    // The loop makes 63 moves, the last at t = 992, where x is 248.04. Moving before advancing
    // lets the first move seek at time zero. With one seek per 120 ms over about a second that
    // makes around nine, and the bounds leave one of room on either side.
    for (int t = 0; t <= 1000; t += 16) {
        x = 5 + 245.0 * t / 1000;
        notas.mover(x);
        // The thumb follows the finger on every move. Only the seeks are throttled, so the state
        // has to hold the new fraction before any time passes.
        EXPECT_EQ(notas.de(QStringLiteral("n1")).arrastre, NotaDeVoz::fraccion(x, 250));
        reloj.advance(16);
    }
    const int durante = static_cast<int>(saltos.count());
    EXPECT_GE(durante, 8);
    EXPECT_LE(durante, 10) << "at most one seek per 120 ms";
    // The release is at 200 on purpose, which would be 0.8. After a drag the release position is
    // ignored and the last move decides: 248.04 / 250, about 0.992.
    notas.soltar(200);
    ASSERT_EQ(saltos.count(), durante + 1);
    EXPECT_EQ(saltos.last().at(0).toString(), "n1");
    EXPECT_DOUBLE_EQ(saltos.last().at(1).toDouble(), NotaDeVoz::fraccion(x, 250)) << "the dragged position";
    // The drag has to be cleared at the release, because while it is set it takes precedence over
    // the player's position in the time label.
    EXPECT_FALSE(notas.de(QStringLiteral("n1")).arrastre.has_value());
    // Nothing fires later from a throttle left running.
    reloj.advance(1000);
    EXPECT_EQ(saltos.count(), durante + 1);
}

TEST_F(ArrastreDeOnda, TheThrottleSeeksTheLatestPendingPositionWhenItEnds) {
    // Pressing does not seek by itself: after the press and three moves there has been a single
    // seek, the one from the first move.
    notas.presionar(QStringLiteral("n1"), 0, 100);
    notas.mover(20);  // seeks 0.2 at once
    notas.mover(30);
    notas.mover(40);  // replaces 0.3
    ASSERT_EQ(saltos.count(), 1);
    EXPECT_DOUBLE_EQ(saltos.at(0).at(1).toDouble(), 0.2);
    // The limit is checked on both sides: nothing at 119 ms, and one seek at 120 ms. It carries
    // 0.4, the last position left waiting, and 0.3 is never sent.
    reloj.advance(119);
    EXPECT_EQ(saltos.count(), 1);
    reloj.advance(1);
    ASSERT_EQ(saltos.count(), 2);
    EXPECT_DOUBLE_EQ(saltos.at(1).at(1).toDouble(), 0.4);
}

TEST_F(ArrastreDeOnda, ATapSeeksOnceToWhereItWasReleasedAndClamps) {
    // With no move between press and release, the release position is the one used. It is clamped
    // as in a drag, so -20 gives 0 and 140 of 100 gives 1. The clock stands still between the
    // taps, so a seek at release does not wait for the throttle of an earlier one.
    for (const auto& [x, f] : {std::pair{0.0, 0.0}, std::pair{100.0, 1.0}, std::pair{-20.0, 0.0}, std::pair{140.0, 1.0},
                               std::pair{25.0, 0.25}}) {
        saltos.clear();
        notas.presionar(QStringLiteral("n2"), x, 100);
        notas.soltar(x);
        ASSERT_EQ(saltos.count(), 1) << x;
        EXPECT_DOUBLE_EQ(saltos.at(0).at(1).toDouble(), f) << x;
    }
}

TEST_F(ArrastreDeOnda, TheSnapshotNamesOnlyTheNotesWhoseRowsChanged) {
    QSignalSpy cambios(&notas, &NotasDelFeed::cambio);
    NotasDelFeed::Reproduccion r;
    r.sonando = QStringLiteral("a");
    r.segundos = 3;
    r.progreso = 0.1;
    // A snapshot is compared with the one before it, and the signal carries the ids of the notes
    // whose state differs. Setting the same snapshot again therefore emits nothing.
    notas.fijar(r);
    ASSERT_EQ(cambios.count(), 1);
    EXPECT_EQ(cambios.last().at(0).toStringList(), QStringList{"a"});
    notas.fijar(r);
    EXPECT_EQ(cambios.count(), 1) << "the same snapshot repaints nothing";
    // The note goes from playing to paused within one snapshot and is named because its state
    // changed. Its paused fraction then feeds the label: 0.5 of 40 s is 00:20. A note that the
    // snapshot does not mention keeps the default state.
    r.sonando.reset();
    r.enPausa = QStringLiteral("a");
    r.fraccionEnPausa = 0.5;
    notas.fijar(r);
    EXPECT_EQ(cambios.last().at(0).toStringList(), QStringList{"a"});
    EXPECT_EQ(NotaDeVoz::etiqueta(notas.de(QStringLiteral("a")), 40), "00:20");
    EXPECT_EQ(notas.de(QStringLiteral("b")), EstadoDeNota{}) << "another note shows its length";
}

// ---- The play/pause button's morph ----

TEST(NotaDeVoz, TheIconTurnsFromTheTriangleIntoTheTwoBars) {
    // Points in fractions of the icon's side, and whether each is covered at the triangle
    // (0), halfway (0.5) and at the bars (1).
    const struct {
        // The left bar runs from 0.25 to 0.42 across and from 0.2 to 0.8 down, as the scaled check
        // at the end shows. That is why (0.33, 0.3) is covered at the bars, while the middle at
        // 0.5 falls in the gap.
        const char* nombre;
        QPointF punto;
        bool triangulo, mitad, barras;
    } casos[] = {
        {"inside the left half and the left bar", {0.33, 0.3}, true, true, true},
        {"the triangle's middle, then the gap between the halves", {0.5, 0.5}, true, false, false},
        {"near the tip: only the triangle", {0.78, 0.5}, true, true, false},
        {"top of the right bar, above the triangle", {0.7, 0.25}, false, false, true},
        {"left of the triangle, inside the left bar", {0.28, 0.5}, false, true, true},
        {"outside both", {0.9, 0.1}, false, false, false},
    };
    // The icon is made of separate polygons, so a point counts as covered when any one of them
    // holds it. A side of 1 lets the table's fractions be used as coordinates directly.
    const auto cubierto = [](double morfo, QPointF p) {
        for (const QPolygonF& forma : NotaDeVoz::formaDelBoton(morfo, 1))
            if (forma.containsPoint(p, Qt::OddEvenFill)) return true;
        return false;
    };
    for (const auto& c : casos) {
        EXPECT_EQ(cubierto(0, c.punto), c.triangulo) << c.nombre;
        EXPECT_EQ(cubierto(0.5, c.punto), c.mitad) << c.nombre;
        EXPECT_EQ(cubierto(1, c.punto), c.barras) << c.nombre;
    }
    // Scaled to the side; values beyond the ends are the ends.
    const auto grande = NotaDeVoz::formaDelBoton(1, 32);
    // At a side of 32 the left bar starts at 0.25 * 32 = 8 and 0.2 * 32 = 6.4. A morph beyond 0 or
    // 1 gives the same shape as the nearest end.
    EXPECT_EQ(grande[0].boundingRect(), QRectF(8, 6.4, 0.17 * 32, 0.6 * 32));
    EXPECT_EQ(NotaDeVoz::formaDelBoton(1.7, 32), grande);
    EXPECT_EQ(NotaDeVoz::formaDelBoton(-1, 32), NotaDeVoz::formaDelBoton(0, 32));
}

class MorfoDelBoton : public ::testing::Test {
protected:
    // The animation switch is shared by the whole process. These tests turn it on whatever it was
    // before, and TearDown puts the old value back so that later tests are not affected.
    void SetUp() override {
        antes_ = animacionesActivas();
        setAnimacionesActivas(true);
    }
    void TearDown() override { setAnimacionesActivas(antes_); }
    // Sets a snapshot with at most this one note playing and nothing paused. An empty id stops
    // whatever was playing, which starts the way back to the triangle.
    void sonando(std::optional<QString> id) {
        NotasDelFeed::Reproduccion r;
        r.sonando = std::move(id);
        notas.fijar(r);
    }
    double morfo(const char* id) const { return notas.de(QString::fromLatin1(id)).morfo; }

    ManualClock reloj;
    NotasDelFeed notas{reloj};
    QSignalSpy cuadros{&notas, &NotasDelFeed::cambioDelBoton};

private:
    bool antes_ = false;
};

TEST_F(MorfoDelBoton, PlayingMorphsTowardsPauseOver220MsEasedInAndOut) {
    sonando(QStringLiteral("a"));
    EXPECT_EQ(morfo("a"), 0) << "it starts from the triangle";
    // The 220 ms are walked in quarters. A linear morph would stand at 0.25, 0.5 and 0.75; the
    // eased one is below the line at the first quarter, on it at the middle and above it at the
    // third.
    reloj.advance(55);
    EXPECT_GT(morfo("a"), 0);
    EXPECT_LT(morfo("a"), 0.25) << "slow at the start";
    reloj.advance(55);
    EXPECT_NEAR(morfo("a"), 0.5, 1e-6);
    reloj.advance(55);
    EXPECT_GT(morfo("a"), 0.75) << "slow at the end";
    reloj.advance(55);
    EXPECT_EQ(morfo("a"), 1);
    // The icon's value comes from the clock and is already 1 at 220 ms, but the frame timer may
    // still have one tick to go. That tick takes the note off the list of running morphs and lets
    // the timer stop.
    reloj.advance(NotaDeVoz::kCuadroMs);  // its last frame
    EXPECT_TRUE(notas.enMorfo().isEmpty());
    // One repaint of the button per frame, naming only that note; then none.
    EXPECT_GE(cuadros.count(), 220 / NotaDeVoz::kCuadroMs);
    for (const auto& c : cuadros) EXPECT_EQ(c.at(0).toStringList(), QStringList{"a"});
    // No timer may stay behind once the icon is still, or an idle conversation would keep waking
    // up.
    EXPECT_EQ(reloj.pendingTimers(), 0u);
    cuadros.clear();
    reloj.advance(1000);
    EXPECT_EQ(cuadros.count(), 0);
    EXPECT_EQ(morfo("b"), 0) << "another note keeps its triangle";
}

TEST_F(MorfoDelBoton, PausingMidwayGoesBackFromWhereTheIconIs) {
    sonando(QStringLiteral("a"));
    reloj.advance(110);
    // Turning back at 110 ms starts from 0.5, the value shown at that moment, and takes the 110 ms
    // already travelled instead of a full 220. Restarting from 1 would make the icon jump.
    sonando(std::nullopt);
    EXPECT_NEAR(morfo("a"), 0.5, 1e-6) << "no jump when it turns around";
    reloj.advance(55);
    EXPECT_GT(morfo("a"), 0);
    EXPECT_LT(morfo("a"), 0.5);
    reloj.advance(55);
    EXPECT_EQ(morfo("a"), 0) << "the way back is as long as the way there was";
    reloj.advance(NotaDeVoz::kCuadroMs);
    EXPECT_EQ(reloj.pendingTimers(), 0u);
    // Playing another note: the old one morphs back to play while the new one goes to pause.
    sonando(QStringLiteral("a"));
    // The first note has to finish its morph before the switch, so that both start from an end.
    // Each note keeps its own progress: halfway through, one is coming down and the other going
    // up, and both read 0.5.
    reloj.advance(220);
    sonando(QStringLiteral("b"));
    reloj.advance(110);
    EXPECT_NEAR(morfo("a"), 0.5, 1e-6);
    EXPECT_NEAR(morfo("b"), 0.5, 1e-6);
    reloj.advance(110);
    EXPECT_EQ(morfo("a"), 0);
    EXPECT_EQ(morfo("b"), 1);
}

TEST_F(MorfoDelBoton, WithoutAnimationsTheIconJumpsAtOnce) {
    // The switch goes off after the notes were built and still takes effect, so it is read when a
    // snapshot arrives and not at construction.
    setAnimacionesActivas(false);
    sonando(QStringLiteral("a"));
    EXPECT_EQ(morfo("a"), 1);
    EXPECT_EQ(reloj.pendingTimers(), 0u);
    sonando(std::nullopt);
    EXPECT_EQ(morfo("a"), 0);
    EXPECT_EQ(cuadros.count(), 0) << "nothing to repaint frame by frame";
}

// ---- File name ----

TEST(NombreDeArchivo, TheExtensionNeedsAShortPartWithoutSpacesAfterAnInnerDot) {
    struct Caso {
        const char* nombre;
        const char* extension;
    };
    // Only what follows the last dot counts, so copia.tar.gz gives .gz. A leading dot is not an
    // inner one, a trailing dot leaves nothing after it, and a space rules the part out. Five
    // characters, as in json1, are accepted; seven, as in geojson, are too many.
    for (const Caso& c :
         {Caso{"informe.pdf", ".pdf"}, Caso{".bashrc", ""}, Caso{"notas.final version", ""}, Caso{"archivo.", ""},
          Caso{"copia.tar.gz", ".gz"}, Caso{"datos.geojson", ""}, Caso{"datos.json1", ".json1"}, Caso{"sin punto", ""}})
        EXPECT_EQ(NombreDeArchivo::extension(QString::fromUtf8(c.nombre)), QString::fromUtf8(c.extension)) << c.nombre;
}

TEST(NombreDeArchivo, CuttingKeepsTheStartTheTailAndTheExtension) {
    // The two numbers are how many characters to keep at the start and at the end of the name, not
    // counting the extension: 4 and 3 leave "pres" and "024" around the ellipsis.
    EXPECT_EQ(NombreDeArchivo::recortar("presupuesto2024.xlsx", 4, 3), "pres…024.xlsx");
    EXPECT_EQ(NombreDeArchivo::recortar("presupuesto2024.xlsx", 0, 0), "….xlsx");
    // The name without its extension has 15 characters, and 12 + 3 covers them all, so no ellipsis
    // is put in. Asking for more than there is, as with 1 + 9 of "abc", also returns the name
    // whole.
    EXPECT_EQ(NombreDeArchivo::recortar("presupuesto2024.xlsx", 12, 3), "presupuesto2024.xlsx") << "nothing to cut";
    EXPECT_EQ(NombreDeArchivo::recortar("abc.pdf", 1, 9), "abc.pdf");
    EXPECT_EQ(NombreDeArchivo::recortar("notas.final version", 3, 2), "not…on") << "no extension: cut as a whole";
}

TEST(NombreDeArchivo, FittingShortensInTheMiddleAndKeepsTheExtensionInView) {
    // Every character 10 px wide.
    const auto medir = [](const QString& t) { return 10.0 * static_cast<double>(t.size()); };
    const QString largo = QStringLiteral("Presupuesto anual de mantenimiento 2024 revisado.xlsx");
    EXPECT_EQ(NombreDeArchivo::ajustar("corto.pdf", medir, 200), "corto.pdf") << "fits: unchanged";
    // An infinite or NaN width sets no usable limit, so the name comes back whole. NaN needs care
    // because every ordered comparison with it is false.
    EXPECT_EQ(NombreDeArchivo::ajustar(largo, medir, std::numeric_limits<double>::infinity()), largo);
    EXPECT_EQ(NombreDeArchivo::ajustar(largo, medir, std::nan("")), largo);
    const QString corto = NombreDeArchivo::ajustar(largo, medir, 200);
    // 9 characters at the start, the ellipsis, 5 at the end and the 5 of ".xlsx" make exactly 20,
    // the most that fits in 200 px.
    EXPECT_EQ(corto, "Presupues…isado.xlsx");
    EXPECT_LE(medir(corto), 200);
    // Too narrow for more than three leading characters with any tail: the start, "…" and
    // the extension; then "…" and the extension alone.
    EXPECT_EQ(NombreDeArchivo::ajustar(largo, medir, 80), "Pr….xlsx");
    EXPECT_EQ(NombreDeArchivo::ajustar(largo, medir, 60), "….xlsx");
    // The result is 60 px wide, more than the 20 asked for. Callers cannot count on the text
    // fitting at very small widths.
    EXPECT_EQ(NombreDeArchivo::ajustar(largo, medir, 20), "….xlsx") << "the last resort";
    // A name whose last part is too long for an extension is cut as a whole.
    EXPECT_EQ(NombreDeArchivo::ajustar("informe_trimestral.borrador", medir, 150), "informe_t…rador");
}

// ---- Document card ----

TEST(TarjetaDeDocumento, LabelsShowTheKindAndSizeAndTheWayItOpens) {
    struct Caso {
        const char* nombre;
        std::optional<QString> detalle;
        const char* mostrado;
        const char* linea;
        const char* accesible;
        ClaseDeArchivo clase;
    };
    // The detail is trimmed, and the separator appears only when there are both a kind and a size,
    // so an empty size leaves just "Excel" and a file with neither leaves an empty line. An empty
    // name is replaced by "Archivo adjunto" in the accessible label too. The verb follows the way
    // of opening: "Ver" for the app's own viewers, "Abrir" for other files and "Descargar" for
    // those only offered for download.
    const Caso casos[] = {
        {"informe.pdf", QStringLiteral(" 1.2 MB "), "informe.pdf", "PDF · 1.2 MB", "Ver informe.pdf",
         ClaseDeArchivo::pdf},
        {"foto.jpeg", std::nullopt, "foto.jpeg", "JPG", "Ver foto.jpeg", ClaseDeArchivo::imagen},
        {"acta.docx", QStringLiteral("30 KB"), "acta.docx", "Word · 30 KB", "Abrir acta.docx",
         ClaseDeArchivo::documento},
        {"cuentas.xlsx", QStringLiteral(""), "cuentas.xlsx", "Excel", "Abrir cuentas.xlsx", ClaseDeArchivo::hoja},
        {"", QStringLiteral("5 KB"), "Archivo adjunto", "5 KB", "Abrir Archivo adjunto", ClaseDeArchivo::otro},
        {"LEEME", std::nullopt, "LEEME", "", "Abrir LEEME", ClaseDeArchivo::otro},
        {"setup.exe", QStringLiteral("2 MB"), "setup.exe", "EXE · 2 MB", "Descargar setup.exe", ClaseDeArchivo::otro},
    };
    for (const Caso& c : casos) {
        const auto v = TarjetaDeDocumento::vista(QString::fromUtf8(c.nombre), c.detalle, QStringLiteral("/uploads/x"),
                                                 false, true);
        EXPECT_EQ(v.nombre, QString::fromUtf8(c.mostrado)) << c.nombre;
        EXPECT_EQ(v.detalle, QString::fromUtf8(c.linea)) << c.nombre;
        EXPECT_EQ(v.etiquetaAccesible, QString::fromUtf8(c.accesible)) << c.nombre;
        EXPECT_EQ(v.clase, c.clase) << c.nombre;
        EXPECT_TRUE(v.usable) << c.nombre;
    }
}

TEST(TarjetaDeDocumento, ACardStillUploadingOrWithoutAddressCannotBeTapped) {
    // The last two arguments are whether the file is still uploading and whether the caller offers
    // a download button. Here the address is already known, and uploading alone is enough to
    // disable the card.
    const auto subiendo = TarjetaDeDocumento::vista("a.pdf", std::nullopt, QStringLiteral("/uploads/a"), true, false);
    EXPECT_FALSE(subiendo.usable);
    EXPECT_FALSE(subiendo.conAbrirEnOtraApp);
    EXPECT_FALSE(subiendo.conDescarga);
    const auto sinDireccion = TarjetaDeDocumento::vista("a.pdf", std::nullopt, std::nullopt, false, true);
    EXPECT_FALSE(sinDireccion.usable);
    EXPECT_FALSE(sinDireccion.conAbrirEnOtraApp);
    EXPECT_TRUE(sinDireccion.conDescarga) << "its button says the file did not finish uploading";

    const TolvanColors colores = TolvanColors::light();
    TarjetaDeDocumento::Entrada e{"a.pdf",
                                  std::nullopt,
                                  QStringLiteral("/uploads/a"),
                                  Parte{QSizeF(40, 40), false, [](QPainter&, const QRectF&) {}},
                                  false,
                                  std::nullopt,
                                  280,
                                  colores,
                                  QFont()};
    // The same rule holds in the built card. With an upload control in the icon's place there are
    // no zones at all, so a tap has nothing to land on.
    EXPECT_TRUE(TarjetaDeDocumento::parte(e).zonas.empty()) << "an uploading card does not react";
}

TEST(TarjetaDeDocumento, ProgramsAndScriptsAreOnlyOfferedForDownload) {
    // The check ignores case, as X.EXE shows. It also has to recognise .desktop and .AppImage,
    // whose endings are at least as long as the .geojson that NombreDeArchivo::extension refuses,
    // so it cannot rest on that function alone. Web and help pages are in the list along with the
    // executables.
    const char* programas[] = {"setup.exe",  "run.bat",        "x.ps1",           "app.js",    "paquete.msi",
                               "atajo.lnk",  "lanzar.desktop", "instalar.sh",     "script.py", "orden.cmd",
                               "macro.vbs",  "juego.jar",      "Editor.AppImage", "X.EXE",     "datos.reg",
                               "pagina.hta", "pagina.html",    "ayuda.chm",       "disco.iso"};
    const char* documentos[] = {"informe.pdf", "acta.docx", "foto.png",       "tabla.csv",
                                "notas.txt",   "audio.ogg", "comprimido.zip", "sin extension"};
    const TolvanColors colores = TolvanColors::light();
    // Builds the whole card for a name and lists the actions of its zones. This checks what can
    // really be tapped, and not just the flags that vista returns.
    const auto acciones = [&colores](const QString& nombre) {
        TarjetaDeDocumento::Entrada e{nombre,       std::nullopt, QStringLiteral("/uploads/f"),
                                      std::nullopt, true,         std::nullopt,
                                      280,          colores,      QFont()};
        QStringList r;
        for (const ZonaDeToque& z : TarjetaDeDocumento::parte(e).zonas) r << z.accion;
        return r;
    };
    for (const char* n : programas) {
        const QString nombre = QString::fromUtf8(n);
        EXPECT_EQ(TarjetaDeDocumento::comoAbrir(nombre), TarjetaDeDocumento::Apertura::soloDescarga) << n;
        const auto v = TarjetaDeDocumento::vista(nombre, std::nullopt, QStringLiteral("/uploads/f"), false, false);
        EXPECT_TRUE(v.soloDescarga) << n;
        EXPECT_FALSE(v.conAbrirEnOtraApp) << n;
        EXPECT_TRUE(v.conDescarga) << n << ": offered even when the caller gave no button";
        EXPECT_FALSE(acciones(nombre).contains(TarjetaDeDocumento::accionAbrirEnOtraApp())) << n;
        EXPECT_TRUE(acciones(nombre).contains(TarjetaDeDocumento::accionDescargar())) << n;
    }
    for (const char* n : documentos) {
        const QString nombre = QString::fromUtf8(n);
        // A name without an extension is not taken for a program and may still go to another app.
        EXPECT_NE(TarjetaDeDocumento::comoAbrir(nombre), TarjetaDeDocumento::Apertura::soloDescarga) << n;
        EXPECT_TRUE(acciones(nombre).contains(TarjetaDeDocumento::accionAbrirEnOtraApp())) << n;
    }
    EXPECT_EQ(TarjetaDeDocumento::comoAbrir("informe.PDF"), TarjetaDeDocumento::Apertura::visorPdf);
    // Being an image is not enough for the app's own viewer: webp opens there, while heic is
    // handed to the system.
    EXPECT_EQ(TarjetaDeDocumento::comoAbrir("foto.webp"), TarjetaDeDocumento::Apertura::visorDeImagen);
    EXPECT_EQ(TarjetaDeDocumento::comoAbrir("foto.heic"), TarjetaDeDocumento::Apertura::appDelSistema);
}

TEST(TarjetaDeDocumento, AnAudioFileCarriesItsPlayerBelowWithItsZones) {
    const TolvanColors colores = TolvanColors::light();
    // The player is built as for an attached file: no sender's name, no footer and a width of 260,
    // which the card has to make room for.
    NotaDeVoz::Entrada nota{QStringLiteral("f1"), false,        true,    {},      std::nullopt, 0, 260,
                            std::nullopt,         std::nullopt, nullptr, colores, QFont()};
    TarjetaDeDocumento::Entrada e{"cancion.ogg",
                                  QStringLiteral("3 MB"),
                                  QStringLiteral("/uploads/c"),
                                  std::nullopt,
                                  true,
                                  NotaDeVoz::parte(nota),
                                  280,
                                  colores,
                                  QFont()};
    const Parte tarjeta = TarjetaDeDocumento::parte(e);
    // The card is at least the player's 260 px plus 16 px around it, so the waveform is not cut
    // off at the sides.
    EXPECT_GE(tarjeta.tamano.width(), 260 + 16);
    const auto onda = std::find_if(tarjeta.zonas.begin(), tarjeta.zonas.end(),
                                   [](const ZonaDeToque& z) { return z.accion == NotaDeVoz::accionOnda(); });
    ASSERT_NE(onda, tarjeta.zonas.end());
    // The player's zones start out relative to the player, so the card has to shift them along
    // with it. A zone left where it was would sit over the icon's row and take its taps.
    EXPECT_GT(onda->rect.top(), TarjetaDeDocumento::kRelleno + TarjetaDeDocumento::kLadoDeIcono) << "below the row";
    EXPECT_TRUE(std::none_of(tarjeta.zonas.begin(), tarjeta.zonas.end(), [](const ZonaDeToque& z) {
        return z.accion == NotaDeVoz::accionPie();
    })) << "an audio file's player has no footer";
}

TEST(TarjetaDeDocumento, EachKindHasItsColourSlot) {
    const TolvanColors c = TolvanColors::light();
    // The expected values go through legible because colorDeClase returns the colour after that
    // step and not the raw slot of the theme.
    EXPECT_EQ(TarjetaDeDocumento::colorDeClase(ClaseDeArchivo::pdf, c), c.legible(c.rojo));
    EXPECT_EQ(TarjetaDeDocumento::colorDeClase(ClaseDeArchivo::audio, c), c.legible(c.magenta));
    EXPECT_EQ(TarjetaDeDocumento::colorDeClase(ClaseDeArchivo::hoja, c), c.legible(c.verde));
    EXPECT_EQ(TarjetaDeDocumento::colorDeClase(ClaseDeArchivo::comprimido, c), c.legible(c.amarillo));
    EXPECT_EQ(TarjetaDeDocumento::colorDeClase(ClaseDeArchivo::otro, c), c.legible(c.acento));
}

// ---- Contact card ----

TEST(BurbujaDeContacto, OnlyPeopleOneCanWriteToGetTheButton) {
    ContactoCompartido ana;
    ana.userId = QStringLiteral("u1");
    ana.name = QStringLiteral("Ana");
    ana.username = QStringLiteral("ana");
    ana.phone = QStringLiteral("+54 11 5555");
    // The user name gets its "@" here and is joined to the phone with a dot. With neither of them,
    // as for Beto below, the comma goes too.
    EXPECT_EQ(BurbujaDeContacto::etiquetaAccesible(ana), "Contacto: Ana, @ana · +54 11 5555");
    const TolvanColors colores = TolvanColors::light();
    const Parte conBoton = BurbujaDeContacto::parte(ana, 256, colores, QFont());
    ASSERT_EQ(conBoton.zonas.size(), 1u);
    EXPECT_EQ(conBoton.zonas[0].accion, BurbujaDeContacto::accionEscribir());
    // The zone carries the user's id as its data, so whoever handles the tap knows whom to write
    // to without looking at the card again.
    EXPECT_EQ(conBoton.zonas[0].dato, "u1");
    EXPECT_GE(conBoton.zonas[0].rect.height(), 44);

    // Each copy breaks one condition and leaves the others met, so any one of them is enough to
    // remove the button: being oneself, not being available or having no id.
    ContactoCompartido yo = ana;
    yo.isMe = true;
    ContactoCompartido ausente = ana;
    ausente.available = false;
    ContactoCompartido sinId = ana;
    sinId.userId.clear();
    for (const auto& c : {yo, ausente, sinId}) {
        const Parte p = BurbujaDeContacto::parte(c, 256, colores, QFont());
        EXPECT_TRUE(p.zonas.empty());
        // The card also loses the height of the button, so no empty strip is left where it would
        // have been.
        EXPECT_LT(p.tamano.height(), conBoton.tamano.height());
    }
    ContactoCompartido soloNombre;
    soloNombre.name = QStringLiteral("Beto");
    EXPECT_EQ(BurbujaDeContacto::etiquetaAccesible(soloNombre), "Contacto: Beto");
    // The three widths fit the room less 24 px, held between 0 and 280: 400 reaches the cap, 200
    // gives 176, and 10 would give -14 and stays at 0.
    EXPECT_DOUBLE_EQ(BurbujaDeContacto::anchoPara(400), 280);
    EXPECT_DOUBLE_EQ(BurbujaDeContacto::anchoPara(200), 176);
    EXPECT_DOUBLE_EQ(BurbujaDeContacto::anchoPara(10), 0);
}

}  // namespace
}  // namespace tolvan::test
