// The PDF zoom stops, the trim strip's arithmetic and the image viewer's gestures.

#include "core/media/geometria_de_tira.h"
#include "core/media/gestos_del_visor.h"
#include "core/media/reglas_de_envio_de_video.h"
#include "core/media/zoom_de_pdf.h"

#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// Pins the viewers' pure rules with tables of inputs and expected results: PDF zoom stops, trim
// strip geometry, image gestures and the limits for sending a video. No window or server is
// needed, since the calls take plain numbers, points and matrices. The zoom tests chain functions,
// feeding the list from pasosDeZoom into the step and double-tap rules, so an error in the list
// shows up in several tests. The gallery and the backdrop click are the stateful parts, and there
// the order of calls decides the result.
void esperarLista(const std::vector<double>& real, const std::vector<double>& esperada) {
    // A size mismatch leaves only this helper, which keeps the loop from indexing past the shorter
    // list.
    ASSERT_EQ(real.size(), esperada.size());
    for (size_t i = 0; i < real.size(); ++i) EXPECT_NEAR(real[i], esperada[i], 1e-9) << i;
}

TEST(PasosDeZoom, FitsReplaceNearbyStandardStops) {
    struct Caso {
        const char* nombre;
        std::vector<double> ajustes;
        // The lower bound is itself the first stop of the result, even when it is no standard one,
        // as 0.4 shows.
        double minimo;
        std::vector<double> pasos;
    } casos[] = {
        {"1.25 falls to the fit 1.3",
         {0.55, 1.3},
         0.4,
         {0.4, 0.5, 0.55, 0.67, 0.75, 0.9, 1.0, 1.1, 1.3, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}},
        {"repeats of the minimum go",
         {1.0, 1.003},
         1.0,
         {1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}},
        {"a fit on a standard stop is kept once",
         {2.0},
         0.5,
         {0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}},
        {"a fit above 8.001 is ignored",
         {9.0},
         0.5,
         {0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}},
        {"a fit just under the minimum is clamped and merges",
         {0.3995},
         0.4,
         {0.4, 0.5, 0.67, 0.75, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 8.0}},
    };
    // A gap of 0.05 removes 1.25 beside 1.3 but leaves 0.5 beside 0.55, which fits a relative
    // tolerance and not a fixed one. A fit below the minimum is raised to it, while one above the
    // top is dropped instead of lowered to 8.0.
    for (const auto& caso : casos) {
        // The list helper prints only an index on failure, so the trace supplies the case's name.
        SCOPED_TRACE(caso.nombre);
        esperarLista(pasosDeZoom(caso.ajustes, caso.minimo), caso.pasos);
    }
}

TEST(ZoomDePdf, FitWidthDoubleTapAndRefit) {
    // With a fit of 1.0, a zoom of 1.019 still counts as fitted and 1.02 no longer does. Without a
    // known fit nothing counts as fitted.
    EXPECT_TRUE(estaAjustado(1.019, 1.0));
    EXPECT_FALSE(estaAjustado(1.02, 1.0));
    EXPECT_FALSE(estaAjustado(1.0, std::nullopt));

    // The fit is view width over page width, and it stays empty when either is unknown or the page
    // width is zero.
    EXPECT_EQ(anchoDeAjuste(800, std::nullopt, 0.25), std::nullopt);
    EXPECT_EQ(anchoDeAjuste(800, 0.0, 0.25), std::nullopt);
    EXPECT_EQ(anchoDeAjuste(std::nullopt, 600.0, 0.25), std::nullopt);
    // 800 / 640 gives 1.25. The next two hit the bounds: 80 / 640 is 0.125 and rises to the
    // minimum 0.25, and 8000 / 640 is 12.5 and drops to 8.
    EXPECT_DOUBLE_EQ(*anchoDeAjuste(800, 640, 0.25), 1.25);
    EXPECT_DOUBLE_EQ(*anchoDeAjuste(80, 640, 0.25), 0.25);
    EXPECT_DOUBLE_EQ(*anchoDeAjuste(8000, 640, 0.25), 8.0);

    struct Caso {
        double ajuste;
        double actual;
        bool ajustar;
        double zoom;
    } casos[] = {
        {0.6, 0.6, false, 1.0},    // a narrow window goes to 100 %
        {0.95, 0.95, false, 1.1},  // a wide one to the next stop (0.9 and 1.0 lie near 0.95)
        {1.3, 1.3, false, 1.5},
        {0.9, 1.5, true, 0.9},  // zoomed: back to the page width
    };
    // At a fit of 0.6 the next stop would be 0.67, yet the tap goes straight to 1.0; from 1.3 it
    // takes the next stop, 1.5. The fit is part of the stop list here, as the double tap expects
    // to find its neighbours in it.
    for (const auto& caso : casos) {
        const auto pasos = pasosDeZoom({caso.ajuste}, 0.25);
        const auto toque = dobleToqueDePdf(caso.actual, caso.ajuste, pasos);
        ASSERT_TRUE(toque.has_value());
        EXPECT_EQ(toque->ajustarAlAncho, caso.ajustar) << caso.ajuste << " at " << caso.actual;
        EXPECT_NEAR(toque->zoom, caso.zoom, 1e-9) << caso.ajuste << " at " << caso.actual;
    }
    // With no fit there is nothing to toggle against, so the tap yields no action even though
    // stops exist.
    EXPECT_FALSE(dobleToqueDePdf(1.0, std::nullopt, pasosDeZoom({}, 0.25)).has_value());

    // A 640-wide document in an 800 px view sits at 1.25; widening keeps the width only then.
    EXPECT_TRUE(reajustarAlCambiarTamano(800, 640, 1.25));
    const auto pasos = pasosDeZoom({1.25}, 0.25);
    // The stop after 1.25 is 1.5, which is not the fit of 800 / 640, so a resize must leave the
    // user's own zoom alone. A view width of zero gives no fit to compare with.
    EXPECT_FALSE(reajustarAlCambiarTamano(800, 640, pasoSiguiente(pasos, 1.25)));
    EXPECT_FALSE(reajustarAlCambiarTamano(0, 640, 1.25));
}

TEST(ZoomDePdf, StepsMoveToTheNeighbouringStops) {
    const auto pasos = pasosDeZoom({1.3}, 0.4);
    struct Caso {
        double actual;
        double arriba;
        double abajo;
    } casos[] = {{1.0, 1.1, 0.9}, {1.2, 1.3, 1.1}, {0.4, 0.5, 0.4}, {8.0, 8.0, 6.0}};
    // A zoom between stops moves to the nearest one on each side, so 1.2 goes up to 1.3 and down
    // to 1.1. At either end of the list the step returns the same value instead of running off it.
    for (const auto& caso : casos) {
        EXPECT_DOUBLE_EQ(pasoSiguiente(pasos, caso.actual), caso.arriba) << caso.actual;
        EXPECT_DOUBLE_EQ(pasoAnterior(pasos, caso.actual), caso.abajo) << caso.actual;
    }
}

TEST(GeometriaDeTira, TapsDragsAndSteps) {
    const GeometriaDeTira tira(432, 10'000);
    // The track is the width less 16 px on each side: 432 - 32 = 400. Positions from x() include
    // that left margin, so 0 ms lies at 16.
    EXPECT_DOUBLE_EQ(tira.anchoDePista(), 400);
    EXPECT_DOUBLE_EQ(tira.x(0), 16);
    EXPECT_DOUBLE_EQ(tira.x(10'000), 416);
    // A tap is measured from the start of the track, not of the widget: 100 / 400 of 10,000 ms is
    // 2500. Taps outside the track are clamped to the ends of the video.
    EXPECT_EQ(tira.msDelToque(100), 2500);
    EXPECT_EQ(tira.msDelToque(-30), 0);
    EXPECT_EQ(tira.msDelToque(450), 10'000);
    // A drag is a signed difference and may be negative; clamping is left to mover.
    EXPECT_DOUBLE_EQ(tira.msDelArrastre(-40), -1000);

    struct Caso {
        const char* nombre;
        bool laDeInicio;
        double delta;
        qint64 inicio;
        qint64 fin;
        double nuevoInicio;
        double nuevoFin;
    } casos[] = {
        {"Left on the start at 0", true, -1000, 0, 6000, 0, 6000},
        {"Right on the end at the end", false, 1000, 2000, 10'000, 2000, 10'000},
        {"start dragged past the end", true, 9000, 2000, 6000, 6000, 6000},
        {"end dragged before the start", false, -9000, 2000, 6000, 2000, 2000},
        {"end dragged 40 px left", false, tira.msDelArrastre(-40), 2000, 6000, 2000, 5000},
    };
    // The start is held between 0 and the end, and the end between the start and the length. Thus
    // 2000 + 9000 stops at 6000, and 6000 - 9000 stops at 2000. The two handles may meet here; the
    // one-second gap is kept by alMoverManijas.
    for (const auto& caso : casos) {
        const auto nuevo = tira.mover(caso.laDeInicio, caso.delta, caso.inicio, caso.fin);
        ASSERT_TRUE(nuevo.has_value()) << caso.nombre;
        EXPECT_DOUBLE_EQ(nuevo->first, caso.nuevoInicio) << caso.nombre;
        EXPECT_DOUBLE_EQ(nuevo->second, caso.nuevoFin) << caso.nombre;
    }

    // A length of zero stands for an unknown one: taps and moves give no value, and x() falls back
    // to the left margin instead of dividing by zero.
    const GeometriaDeTira sinLargo(432, 0);
    EXPECT_EQ(sinLargo.msDelToque(100), std::nullopt);
    EXPECT_EQ(sinLargo.mover(true, 1000, 0, 0), std::nullopt);
    EXPECT_DOUBLE_EQ(sinLargo.x(5000), 16);
    // 10 - 32 would be negative, so the track is held at 1 px and remains usable as a divisor.
    EXPECT_DOUBLE_EQ(GeometriaDeTira(10, 1000).anchoDePista(), 1);

    // Both limits belong to the range, so the playhead shows at exactly 2000 and 6000 and hides
    // one millisecond outside.
    EXPECT_TRUE(GeometriaDeTira::cabezalVisible(3000, 2000, 6000));
    EXPECT_TRUE(GeometriaDeTira::cabezalVisible(6000, 2000, 6000));
    EXPECT_FALSE(GeometriaDeTira::cabezalVisible(1999, 2000, 6000));
    EXPECT_FALSE(GeometriaDeTira::cabezalVisible(6001, 2000, 6000));
}

TEST(GaleriaDelVisor, PagesWithinTheGallery) {
    const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    GaleriaDelVisor galeria(ids, QStringLiteral("a"));
    EXPECT_FALSE(galeria.hayAnterior());
    // A refused step returns false and leaves the index where it was; the gallery does not wrap
    // round.
    EXPECT_FALSE(galeria.pasar(-1));
    EXPECT_EQ(galeria.indice(), 0);
    EXPECT_TRUE(galeria.pasar(+1));
    EXPECT_TRUE(galeria.hayAnterior());
    EXPECT_TRUE(galeria.haySiguiente());
    EXPECT_TRUE(galeria.pasar(+1));
    EXPECT_FALSE(galeria.haySiguiente());
    EXPECT_FALSE(galeria.pasar(+1));
    EXPECT_EQ(galeria.indice(), 2);

    // An id missing from the list, an empty list and a null id all give index -1. Stepping forward
    // must be refused too, because -1 + 1 would otherwise land on the first picture.
    for (const auto& [lista, id] : {std::pair{ids, QStringLiteral("zz")}, std::pair{QStringList{}, QStringLiteral("a")},
                                    std::pair{ids, QString()}}) {
        GaleriaDelVisor sola(lista, id);
        EXPECT_EQ(sola.indice(), -1);
        EXPECT_FALSE(sola.hayAnterior());
        EXPECT_FALSE(sola.haySiguiente());
        EXPECT_FALSE(sola.pasar(+1));
        EXPECT_FALSE(sola.pasar(-1));
    }
}

TEST(GestosDelVisor, SwipesPageOnlyUnzoomedWithOneFinger) {
    const QTransform identidad;
    const QTransform ampliada = QTransform::fromScale(1.5, 1.5);
    struct Caso {
        const char* nombre;
        QPointF delta;
        int punteros;
        QTransform matriz;
        int pagina;
    } casos[] = {
        {"60 left, 59 down", QPointF(-60, 59), 1, identidad, +1},
        {"59 left", QPointF(-59, 0), 1, identidad, 0},
        {"60 left, 60 down", QPointF(-60, 60), 1, identidad, 0},
        {"80 right", QPointF(80, -10), 1, identidad, -1},
        {"zoomed to 1.5", QPointF(-100, 0), 1, ampliada, 0},
        {"a pinch", QPointF(-100, 0), 2, identidad, 0},
        {"scale 1.01 counts as unzoomed", QPointF(-100, 0), 1, QTransform::fromScale(1.01, 1.01), +1},
    };
    // A swipe needs at least 60 px sideways and more sideways than vertical movement, so 60 by 59
    // pages and 60 by 60 does not. Moving left gives +1, the next picture.
    for (const auto& caso : casos) {
        const QPointF inicio(300, 300);
        EXPECT_EQ(paginaDelGesto(inicio, inicio + caso.delta, caso.punteros, caso.matriz), caso.pagina) << caso.nombre;
    }
}

TEST(GestosDelVisor, DoubleTapZoomsAboutThePoint) {
    const QTransform m = matrizDeDobleToque(QPointF(100, 200));
    EXPECT_DOUBLE_EQ(escalaDe(m), 2.5);
    // Keeping the tapped point still at scale 2.5 needs a shift of 100 - 2.5 * 100 = -150, and 200
    // - 2.5 * 200 = -300 vertically.
    EXPECT_DOUBLE_EQ(m.dx(), -150);
    EXPECT_DOUBLE_EQ(m.dy(), -300);
    EXPECT_EQ(m.map(QPointF(100, 200)), QPointF(100, 200));
    EXPECT_FALSE(sinZoom(m));
    // The scale is the larger of the two axis lengths, and the rotation does not affect it.
    EXPECT_DOUBLE_EQ(escalaDe(QTransform().rotate(30).scale(2, 3)), 3);
}

TEST(GestosDelVisor, BackdropClicks) {
    struct Caso {
        const char* nombre;
        bool primario;
        bool sobreLaImagen;
        bool cierrePendiente;
        QPointF movimiento;
        qint64 duracionUs;
        bool clic;
    } casos[] = {
        {"a quick click", true, false, false, QPointF(), 100'000, true},
        {"on the picture", true, true, false, QPointF(), 100'000, false},
        {"held 500 ms", true, false, false, QPointF(), 500'000, false},
        {"held 499,999 µs", true, false, false, QPointF(), 499'999, true},
        {"moved 19 px", true, false, false, QPointF(19, 0), 100'000, false},
        {"moved exactly 18 px", true, false, false, QPointF(0, 18), 100'000, true},
        {"a right click", false, false, false, QPointF(), 100'000, false},
        {"the second tap of a double tap", true, false, true, QPointF(), 100'000, false},
    };
    for (const auto& caso : casos) {
        ClicEnElFondo fondo;
        fondo.presionar(QPointF(50, 50), 1'000'000, caso.primario, caso.sobreLaImagen, caso.cierrePendiente);
        // Movement has to be reported before the release, since soltar receives only a time. Times
        // are in microseconds, and 18 px is still a click while 500 ms is already a hold.
        fondo.mover(QPointF(50, 50) + caso.movimiento);
        EXPECT_EQ(fondo.soltar(1'000'000 + caso.duracionUs), caso.clic) << caso.nombre;
    }

    ClicEnElFondo dosDedos;
    dosDedos.presionar(QPointF(50, 50), 0, true, false, false);
    dosDedos.presionar(QPointF(90, 50), 10, true, false, false);
    // A second finger spoils the whole gesture: neither release counts, though both are quick and
    // still.
    EXPECT_FALSE(dosDedos.soltar(20));
    EXPECT_FALSE(dosDedos.soltar(30));

    // A cancelled pointer clears the press on the picture, so the next click counts.
    ClicEnElFondo cancelado;
    cancelado.presionar(QPointF(10, 10), 0, true, true, false);
    cancelado.cancelar();
    cancelado.presionar(QPointF(10, 10), 1000, true, false, false);
    EXPECT_TRUE(cancelado.soltar(2000));
}

TEST(ReglasDeEnvioDeVideo, LimitsAndFormats) {
    struct Peso {
        std::optional<qint64> bytes;
        bool demasiado;
    } pesos[] = {{62'914'560, false}, {62'914'561, true}, {std::nullopt, false}, {0, false}};
    // The limit of 60 * 1024 * 1024 bytes is itself allowed, and an unknown size is let through.
    // The -1 only labels that case in a failure message.
    for (const auto& p : pesos) EXPECT_EQ(pesaDemasiado(p.bytes), p.demasiado) << p.bytes.value_or(-1);

    struct Texto {
        qint64 valor;
        const char* duracion;
        const char* peso;
    } textos[] = {{512, "0:00", "0.5 KB"},
                  {59'900, "0:59", "58.5 KB"},
                  {1'048'576, "17:28", "1024.0 KB"},
                  {1'048'577, "17:28", "1.0 MB"},
                  {3'600'000, "1:00:00", "3.4 MB"},
                  {62'914'560, "17:28:34", "60.0 MB"},
                  {-5, "0:00", ""}};
    // Each value is read once as milliseconds and once as bytes. Seconds are cut, not rounded, so
    // 59,900 ms reads 0:59, and MB starts one byte above 1,048,576. Negative values are checked as
    // durations only.
    for (const auto& t : textos) {
        EXPECT_EQ(formatoDeDuracion(t.valor), QString::fromLatin1(t.duracion)) << t.valor;
        if (t.valor >= 0) {
            EXPECT_EQ(formatoDePeso(t.valor), QString::fromLatin1(t.peso)) << t.valor;
        }
    }
}

TEST(ReglasDeEnvioDeVideo, ThumbnailCellsAndHandleMoves) {
    struct Caso {
        double ancho;
        double proporcion;
        int celdas;
    } casos[] = {{1000, 16.0 / 9, 8}, {720, 0, 8}, {100, 16.0 / 9, 4}, {720, 0.5, 14}, {300, 1, 6}};
    // A proportion of 0 still yields a usable count, and 100 px still gets 4 cells. Narrower
    // frames need more of them: at 720 px a proportion of 0.5 gives 14.
    for (const auto& c : casos)
        EXPECT_EQ(cuantosCuadros(c.ancho, c.proporcion), c.celdas) << c.ancho << " " << c.proporcion;

    struct Mov {
        qint64 inicioActual;
        double inicio;
        double fin;
        qint64 nuevoInicio;
        qint64 nuevoFin;
        bool movioInicio;
    } movs[] = {
        {0, 2000.4, 8000, 2000, 8000, true},
        {0, 7500, 8000, 7000, 8000, true},      // the start pushed back a second before the end
        {2000, 2000, 2500, 2000, 3000, false},  // the end pushed a second past the start
        {2000, 2000, 9999.6, 2000, 10'000, false},
    };
    for (const auto& m : movs) {
        // The handle that moved is found by comparing the new start with the current one, and only
        // that handle gives way to keep a second between them. Results are rounded to whole
        // milliseconds, so 9999.6 becomes 10,000.
        const auto r = alMoverManijas(m.inicioActual, m.inicio, m.fin);
        EXPECT_EQ(r.inicio, m.nuevoInicio);
        EXPECT_EQ(r.fin, m.nuevoFin);
        EXPECT_EQ(r.movioInicio, m.movioInicio);
    }
}

}  // namespace
}  // namespace tolvan::test
