// The feed's extras as pure rules: when the to-bottom button shows and what it counts, the
// typing dots' opacities, and the double click that answers a message.

#include "features/workspace/presentation/widgets/feed/extras_del_feed.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Drives three feed rules with tables of input and expected output, with no widget or real clock:
// the to-bottom button, the typing dots' opacity and the double click. The button's steps share
// one state object, so each row starts from what the rows above left and their order matters. The
// double-click cases each get a fresh detector, but the presses within a case build on one
// another.
TEST(BotonAlFondo, CuandoApareceYQueCuenta) {
    // Each step: a scroll to a distance, or new inputs (messages, unread count).
    struct Paso {
        const char* que;
        double desdeAbajo;  // < 0: not a scroll
        int mensajes = 0, noLeidos = 0;
        bool visible;
        // The badge holds the unread count on the first climb (5), grows by arrivals (40 to 42
        // messages gives 7) and ignores deletions. Going down clears it, so the next climb shows 0
        // although the unread input is still 5, until a message arrives or that input changes.
        int contador;
    } pasos[] = {
        {"abre con 5 sin leer", -1, 40, 5, false, 0},
        {"300 px no alcanza", 300, 0, 0, false, 0},
        {"sube pasando 300 px", 301, 0, 0, true, 5},
        {"sigue arriba", 900, 0, 0, true, 5},
        {"llegan dos mensajes", -1, 42, 5, true, 7},
        {"se borra uno: no resta", -1, 41, 5, true, 7},
        {"baja", 120, 0, 0, false, 0},
        {"vuelve a subir: sin insignia", 600, 0, 0, true, 0},
        {"llega uno", -1, 42, 5, true, 1},
        {"baja otra vez", 0, 0, 0, false, 0},
        {"cambia la cuenta de no leídos", -1, 42, 3, false, 0},
        {"sube: cuenta los nuevos no leídos", 500, 0, 0, true, 3},
    };
    EstadoDelBotonAlFondo e;
    for (const Paso& p : pasos) {
        if (p.desdeAbajo >= 0)
            e.alDesplazar(p.desdeAbajo);
        else
            e.alCambiarEntradas(p.mensajes, p.noLeidos);
        EXPECT_EQ(e.visible(), p.visible) << p.que;
        EXPECT_EQ(e.contador(), p.contador) << p.que;
    }
}

// The expected values follow a triangle wave from 0.3 up to 1.0 and back, each dot a third of a
// cycle behind the one before. At t = 1/6 dot 0 is a third of the way up, 0.3 + 0.7/3 = 0.533,
// while dot 2 is at its peak.
TEST(PuntitosAnimados, OpacidadesPorPunto) {
    struct Caso {
        double t;
        double esperadas[3];
    } casos[] = {
        {0.0, {0.3, 0.767, 0.767}},
        {0.5, {1.0, 0.533, 0.533}},
        {1.0 / 6, {0.533, 0.533, 1.0}},
    };
    for (const Caso& c : casos)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(PuntitosAnimados::opacidad(i, c.t), c.esperadas[i], 0.001) << c.t << " " << i;
}

TEST(DobleClic, DosPresionesCercanasEnTiempoYLugar) {
    struct Presion {
        int64_t ms;
        QPointF pos;
        bool primario;
        bool responde;
    };
    struct Caso {
        const char* nombre;
        std::vector<Presion> presiones;
    } casos[] = {
        {"250 ms y 30 px", {{1000, {10, 10}, true, false}, {1250, {40, 10}, true, true}}},
        {"350 ms", {{1000, {10, 10}, true, false}, {1350, {10, 10}, true, false}}},
        {"lejos", {{1000, {10, 10}, true, false}, {1100, {10, 120}, true, false}}},
        {"un tercer clic empieza otro par",
         {{1000, {10, 10}, true, false},
          {1100, {10, 10}, true, true},
          {1200, {10, 10}, true, false},
          {1300, {10, 10}, true, true}}},
        {"el botón derecho no cuenta ni borra",
         {{1000, {10, 10}, true, false}, {1100, {10, 10}, false, false}, {1200, {10, 10}, true, true}}},
        {"el par lento deja la segunda como primera",
         {{1000, {10, 10}, true, false}, {1400, {10, 10}, true, false}, {1600, {10, 10}, true, true}}},
    };
    for (const Caso& c : casos) {
        DobleClic d;
        for (size_t i = 0; i < c.presiones.size(); ++i) {
            const Presion& p = c.presiones[i];
            // The call both answers and updates the detector, so it must run once per press, in
            // order. In the slow case 1400 comes 400 ms after 1000 and fails, yet it stays as a
            // first press and pairs with 1600.
            EXPECT_EQ(d.presion(p.ms, p.pos, p.primario), p.responde) << c.nombre << " #" << i;
        }
    }
}

}  // namespace
}  // namespace tolvan
