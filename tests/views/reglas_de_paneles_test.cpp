/*
 * Checks the rules that divide the main screen's window and those that choose what Escape, back
 * and the back swipe undo, without building a widget. Most tests walk a table of inputs and
 * expected answers, with rows placed on both sides of a limit so that a moved threshold shows. The
 * width rules feed one another: window and rail give the chat panel's width, from which come the
 * list's width and whether the right panel fits. The drafts are the one part with state between
 * calls, so the order of the calls matters there. Two smaller groups at the end cover the preview
 * text without markup and the positions of two pages during a slide.
 */
#include "features/workspace/presentation/views/reglas_de_paneles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tolvan {
namespace {

// The first five fields are passed in this order to EntradaDeDisposicion; the last is the layout
// expected for them.
struct CasoDeDisposicion {
    double ancho;
    int seccion;
    const char* panel;
    bool chat;
    bool derecho;
    Disposicion esperada;
};

TEST(ReglasDePaneles, LaDisposicionSigueElAnchoYElEstado) {
    // The limits are 600 and 900, both inside the tablet range: 599 is narrow, 600 and 900 are
    // tablet, 900.5 is already wide. From there up, section and panel no longer matter, as the
    // 1366 row shows.
    const CasoDeDisposicion casos[] = {
        {599, 0, "chats", false, false, Disposicion::angosta},
        {600, 0, "chats", false, false, Disposicion::tableta},
        {900, 0, "chats", true, false, Disposicion::tableta},
        {900.5, 0, "chats", false, false, Disposicion::ancha},
        {1366, 1, "profile", true, true, Disposicion::ancha},
        // The side-by-side layout only for the chat list in the chats section, without
        // the right panel open.
        {700, 1, "chats", false, false, Disposicion::angosta},
        {700, 0, "profile", false, false, Disposicion::angosta},
        {700, 0, "chats", true, true, Disposicion::angosta},
        {700, 0, "chats", false, true, Disposicion::tableta},
    };
    for (const auto& c : casos) {
        // At 700 the right-panel flag counts only together with an open chat: both true gives the
        // narrow layout, the flag alone still gives the tablet one.
        EntradaDeDisposicion e{c.ancho, c.seccion, QString::fromLatin1(c.panel), c.chat, c.derecho};
        EXPECT_EQ(disposicionPara(e), c.esperada) << c.ancho << " " << c.seccion << " " << c.panel;
    }
}

TEST(ReglasDePaneles, NivelAngostoDeLasDosBanderas) {
    // The first flag opens the chat level and the second adds the right panel's. Without the first
    // the second is ignored, so (false, true) stays at level 0.
    EXPECT_EQ(nivelAngosto(false, false), 0);
    EXPECT_EQ(nivelAngosto(false, true), 0);
    EXPECT_EQ(nivelAngosto(true, false), 1);
    EXPECT_EQ(nivelAngosto(true, true), 2);
}

TEST(ReglasDePaneles, AnchoDeLaListaEnTableta) {
    // The expected widths are 40 % of the window held between 280 and 360: 800 gives 320, 600
    // would give 240 and is raised to 280, 1200 would give 480 and is cut to 360.
    const std::pair<double, double> casos[] = {{600, 280}, {700, 280}, {800, 320}, {900, 360}, {1200, 360}};
    for (const auto& [ventana, lista] : casos) EXPECT_DOUBLE_EQ(anchoListaTablet(ventana), lista) << ventana;
}

// Here w is the width left for the chat panel, not the window's. An empty delUsuario means that
// the user has chosen no width, and lista is the width finally used.
struct CasoDeAnchos {
    double w;
    std::optional<double> delUsuario;
    double panel;
    double maximo, automatico, lista;
    bool cabe;
};

TEST(ReglasDePaneles, AnchosDelPanelDeChats) {
    // The largest list is w − 366 held between 280 and 560: 759 gives 393, 760 gives 394, 1000
    // would give 634 and stays at 560. The automatic width goes from 280 to 340 at w = 760. The
    // right panel fits when panel + list + 366 is at most w, so 380 + 340 + 366 = 1086 fits
    // exactly at 1086.
    const CasoDeAnchos casos[] = {
        // 1366 window with a 64 px rail: W = 1294.
        {1294, std::nullopt, 380, 560, 340, 340, true},
        // W = 1000: the right panel needs 1086.
        {1000, std::nullopt, 380, 560, 340, 340, false},
        {1086, std::nullopt, 380, 560, 340, 340, true},
        // W = 600: the list is 280 whatever the user chose.
        {600, 500.0, 380, 280, 280, 280, false},
        {759, std::nullopt, 380, 393, 280, 280, false},
        {760, std::nullopt, 380, 394, 340, 340, false},
        // A user width above the largest is cut to it (and then the right panel no longer
        // fits: 380 + 560 + 366 > 1294); below the smallest raised to it.
        {1294, 700.0, 380, 560, 340, 560, false},
        {1294, 100.0, 380, 560, 340, 280, true},
        // A wider right panel needs more room.
        {1294, 560.0, 600, 560, 340, 560, false},
    };
    for (const auto& c : casos) {
        const auto a = anchosDelPanelDeChats(c.w, c.delUsuario, c.panel);
        EXPECT_DOUBLE_EQ(a.maximo, c.maximo) << c.w;
        EXPECT_DOUBLE_EQ(a.automatico, c.automatico) << c.w;
        // This is the width after the user's choice has been limited, and the one that decides the
        // fit: a choice of 100 becomes 280, and 380 + 280 + 366 = 1026 fits in 1294.
        EXPECT_DOUBLE_EQ(a.lista, c.lista) << c.w;
        EXPECT_EQ(a.panelDerechoCabe, c.cabe) << c.w;
    }
    // A width that is not a number takes the automatic 340.
    EXPECT_DOUBLE_EQ(anchosDelPanelDeChats(std::nan(""), std::nullopt).automatico, 340);
}

TEST(ReglasDePaneles, ElPanelDeChatsCuentaElRielSalvoEnModoPanoramico) {
    struct Caso {
        double ventana, riel;
        bool panoramico;
        double w;
    };
    // Outside panoramic mode w is window − rail − 8: 1366 − 216 − 8 = 1142 and 901 − 64 − 8 = 829.
    // In panoramic mode the rail's width has no effect, so 64 and 216 both give 1358.
    const Caso casos[] = {
        {1366, 64, false, 1294},
        {1366, 216, false, 1142},
        // The rail folds away: only its divider's 8 px are left out.
        {1366, 64, true, 1358},
        {1366, 216, true, 1358},
        {901, 64, false, 829},
        {901, 64, true, 893},
    };
    for (const auto& c : casos) {
        EXPECT_DOUBLE_EQ(anchoDelPanelDeChats(c.ventana, c.riel, c.panoramico), c.w)
            << c.ventana << " " << c.riel << " " << c.panoramico;
    }
    // With the rail gone the right panel fits on a window where it did not.
    EXPECT_FALSE(anchosDelPanelDeChats(anchoDelPanelDeChats(1280, 216, false), std::nullopt).panelDerechoCabe);
    // 1280 − 216 − 8 = 1056 falls short of the 1086 that a 380 panel beside a 340 list needs,
    // while 1280 − 8 = 1272 is enough.
    EXPECT_TRUE(anchosDelPanelDeChats(anchoDelPanelDeChats(1280, 216, true), std::nullopt).panelDerechoCabe);
}

TEST(ReglasDePaneles, ElModoPanoramicoSoloConUnTableroALaVistaEnVentanaAncha) {
    struct CasoDeTablero {
        int seccion;
        bool showBoard, grupo, aLaVista;
    };
    // In section 0 a board is in view only when showBoard is set and the chat is a group. Section
    // 1 counts as a board even with both flags off, and section 2 does not count even with both
    // on.
    const CasoDeTablero tableros[] = {
        {0, true, true, true}, {0, true, false, false}, {0, false, true, false},  {1, false, false, true},
        {1, true, true, true}, {2, true, true, false},  {2, false, false, false},
    };
    for (const auto& c : tableros) {
        EXPECT_EQ(hayTableroALaVista(c.seccion, c.showBoard, c.grupo), c.aLaVista)
            << c.seccion << " " << c.showBoard << " " << c.grupo;
    }
    struct CasoDeModo {
        bool panoramico;
        Disposicion disposicion;
        bool tablero, enEfecto;
    };
    // The mode takes effect only when all three conditions hold: the stored preference, the wide
    // layout and a board in view. Each of the other rows breaks exactly one of them.
    const CasoDeModo modos[] = {
        {true, Disposicion::ancha, true, true},    {false, Disposicion::ancha, true, false},
        {true, Disposicion::ancha, false, false},  {true, Disposicion::tableta, true, false},
        {true, Disposicion::angosta, true, false},
    };
    for (const auto& c : modos) {
        EXPECT_EQ(panoramicoEnEfecto(c.panoramico, c.disposicion, c.tablero), c.enEfecto)
            << c.panoramico << " " << static_cast<int>(c.disposicion) << " " << c.tablero;
    }
}

TEST(ReglasDePaneles, LosAnchosGuardadosSeAcotanOSeIgnoran) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Caso {
        std::optional<double> guardado;
        double minimo, maximo;
        std::optional<double> esperado;
    };
    // A finite width outside its range is cut to the nearest limit: 900 becomes 560 and 20 becomes
    // 64. Infinity and NaN are not cut but dropped, the same as having nothing stored, so that no
    // limit is mistaken for a choice of the user.
    const Caso casos[] = {
        {900.0, kAnchoDeListaMinimo, kAnchoDeListaMaximo, 560.0},
        {100.0, kAnchoDeListaMinimo, kAnchoDeListaMaximo, 280.0},
        {20.0, kAnchoDelRielMinimo, kAnchoDelRielMaximo, 64.0},
        {300.0, kAnchoDelRielMinimo, kAnchoDelRielMaximo, 216.0},
        {120.0, kAnchoDelRielMinimo, kAnchoDelRielMaximo, 120.0},
        {inf, kAnchoDeListaMinimo, kAnchoDeListaMaximo, std::nullopt},
        {-inf, kAnchoDelRielMinimo, kAnchoDelRielMaximo, std::nullopt},
        {std::nan(""), kAnchoDeListaMinimo, kAnchoDeListaMaximo, std::nullopt},
        {std::nullopt, kAnchoDeListaMinimo, kAnchoDeListaMaximo, std::nullopt},
    };
    for (const auto& c : casos) {
        // Both sides are optionals, so an expected "nothing" must match "nothing". The −1 is only
        // printed in the failure message.
        EXPECT_EQ(anchoGuardado(c.guardado, c.minimo, c.maximo), c.esperado) << c.guardado.value_or(-1);
    }
}

TEST(ReglasDePaneles, ArrastrarLosDivisores) {
    // The arguments are the starting width, the distance dragged and the largest width allowed
    // now. 340 + 500 = 840 is cut to that third value, 400, and 340 − 500 stops at 280.
    EXPECT_DOUBLE_EQ(anchoDeListaArrastrado(340, 50, 560), 390);
    EXPECT_DOUBLE_EQ(anchoDeListaArrastrado(340, 500, 400), 400);
    EXPECT_DOUBLE_EQ(anchoDeListaArrastrado(340, -500, 560), 280);
    // Dragging the right panel's divider to the left widens the panel.
    EXPECT_DOUBLE_EQ(anchoDePanelDerechoArrastrado(380, -40), 420);
    // The distance is subtracted: 380 − 40 = 340. The limits are 280 and 600, so −400 would give
    // 780 and is cut to 600, and +400 would give −20 and is raised to 280.
    EXPECT_DOUBLE_EQ(anchoDePanelDerechoArrastrado(380, 40), 340);
    EXPECT_DOUBLE_EQ(anchoDePanelDerechoArrastrado(380, -400), 600);
    EXPECT_DOUBLE_EQ(anchoDePanelDerechoArrastrado(380, 400), 280);
}

TEST(ReglasDePaneles, CadenaDeEsc) {
    EstadoDeNavegacion todo;
    // Everything that Escape can undo is on at once, so each answer below shows which one goes
    // first, not merely that it is possible.
    todo.busquedaAbierta = todo.haySeleccion = todo.respondiendo = todo.tableroVisible = true;
    todo.panelDerechoVisible = todo.chatAbierto = true;
    // Each press undoes the first that applies; taking each away walks the chain.
    EstadoDeNavegacion e = todo;
    EXPECT_EQ(pasoDeEsc(e), PasoDeEsc::cerrarBusqueda);
    e.busquedaAbierta = false;
    EXPECT_EQ(pasoDeEsc(e), PasoDeEsc::limpiarSeleccion);
    e.haySeleccion = false;
    EXPECT_EQ(pasoDeEsc(e), PasoDeEsc::cancelarRespuesta);
    e.respondiendo = false;
    EXPECT_EQ(pasoDeEsc(e), PasoDeEsc::ocultarTablero);
    e.tableroVisible = false;
    EXPECT_EQ(pasoDeEsc(e), PasoDeEsc::ocultarPanelDerecho);
    // The panel is still visible and now shows a task's details, so the details are closed before
    // the panel itself.
    e.panelDerechoEnDetalles = true;
    EXPECT_EQ(pasoDeEsc(e), PasoDeEsc::cerrarDetallesDeTarea);
    // The details flag stays on, yet with the panel hidden it no longer counts and the chain moves
    // on to the chat.
    e.panelDerechoVisible = false;
    EXPECT_EQ(pasoDeEsc(e), PasoDeEsc::cerrarChat);
    // chatAbierto is still true here, so this also shows that returning to the list goes before
    // closing the chat.
    e.panelIzquierdoEsLista = false;
    EXPECT_EQ(pasoDeEsc(e), PasoDeEsc::volverALaLista);
    // The right panel without an open chat is not closed by Escape.
    EstadoDeNavegacion sinChat;
    sinChat.panelDerechoVisible = true;
    EXPECT_EQ(pasoDeEsc(sinChat), PasoDeEsc::cerrarChat);
}

TEST(ReglasDePaneles, AtrasDeshaceUnSoloPaso) {
    struct Caso {
        const char* nombre;
        EstadoDeNavegacion estado;
        PasoAtras esperado;
    };
    // The default state is the wide one, where back undoes nothing. This builder starts from a
    // narrow state, and each row sets only what it is about.
    auto angosta = [](auto&& ajustar) {
        EstadoDeNavegacion e;
        e.ancha = false;
        ajustar(e);
        return e;
    };
    const Caso casos[] = {
        {"ancha", EstadoDeNavegacion{}, PasoAtras::salir},
        {"ancha con selección",
         [] {
             // On the wide layout even a selection does not hold back; the same flag on a narrow
             // one gives limpiarSeleccion.
             EstadoDeNavegacion e;
             e.haySeleccion = true;
             return e;
         }(),
         PasoAtras::salir},
        {"lista sin nada", angosta([](auto&) {}), PasoAtras::salir},
        {"selección y búsqueda", angosta([](auto& e) {
             // Two reasons at once fix their order: the selection is cleared before the search is
             // closed.
             e.nivel = 1;
             e.haySeleccion = e.busquedaAbierta = true;
         }),
         PasoAtras::limpiarSeleccion},
        {"búsqueda", angosta([](auto& e) {
             e.nivel = 1;
             e.busquedaAbierta = true;
         }),
         PasoAtras::cerrarBusqueda},
        {"nota", angosta([](auto& e) {
             e.nivel = 1;
             e.notaEsperando = true;
         }),
         PasoAtras::descartarNota},
        {"tablero", angosta([](auto& e) { e.tableroVisible = true; }), PasoAtras::ocultarTablero},
        {"panel de inicio", angosta([](auto& e) { e.panelIzquierdoEsLista = false; }), PasoAtras::volverALaLista},
        {"detalles", angosta([](auto& e) {
             // Level 2 with details open closes the details first; the next row, level 2 alone,
             // returns to the chat.
             e.nivel = 2;
             e.panelDerechoEnDetalles = true;
         }),
         PasoAtras::cerrarDetallesDeTarea},
        {"panel derecho", angosta([](auto& e) { e.nivel = 2; }), PasoAtras::cerrarInfoYVolverAlChat},
        {"chat", angosta([](auto& e) { e.nivel = 1; }), PasoAtras::volverALaListaDeChats},
        {"mi tablero", angosta([](auto& e) { e.seccion = 1; }), PasoAtras::irASeccionDeChats},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(pasoAtras(c.estado), c.esperado) << c.nombre;
        // The two functions have to agree: back is held exactly when there is a step to take.
        // Otherwise a press would either be swallowed with no effect or leave the screen while
        // something was still open.
        EXPECT_EQ(interceptaAtras(c.estado), c.esperado != PasoAtras::salir) << c.nombre;
    }
}

TEST(ReglasDePaneles, CuandoPuedeEmpezarElDeslizamientoAtras) {
    struct Caso {
        const char* nombre;
        // Lambdas without captures convert to this plain function pointer, so each row carries its
        // own change to the starting state.
        void (*ajustar)(EstadoDeNavegacion&);
        bool puede;
    };
    // The swipe needs somewhere to return to: level 1 with no chats refuses it. Selection, search,
    // recording and a waiting voice note refuse it too, although the level alone would allow it.
    const Caso casos[] = {
        {"lista sin panel", [](EstadoDeNavegacion&) {}, false},
        {"panel de inicio", [](EstadoDeNavegacion& e) { e.panelIzquierdoEsLista = false; }, true},
        {"chat", [](EstadoDeNavegacion& e) { e.nivel = 1; }, true},
        {"chat sin chats", [](EstadoDeNavegacion& e) { e.nivel = 1, e.hayChats = false; }, false},
        {"panel derecho", [](EstadoDeNavegacion& e) { e.nivel = 2; }, true},
        {"selección", [](EstadoDeNavegacion& e) { e.nivel = 1, e.haySeleccion = true; }, false},
        {"búsqueda", [](EstadoDeNavegacion& e) { e.nivel = 1, e.busquedaAbierta = true; }, false},
        {"grabando", [](EstadoDeNavegacion& e) { e.nivel = 1, e.grabando = true; }, false},
        {"nota esperando", [](EstadoDeNavegacion& e) { e.nivel = 2, e.notaEsperando = true; }, false},
        {"ancha", [](EstadoDeNavegacion& e) { e.nivel = 1, e.ancha = true; }, false},
    };
    for (const auto& c : casos) {
        // The common start is narrow and with chats, so a refusal comes from what the row changes;
        // the "ancha" row switches the width back.
        EstadoDeNavegacion e;
        e.ancha = false;
        e.hayChats = true;
        c.ajustar(e);
        EXPECT_EQ(puedeVolverDeslizando(e), c.puede) << c.nombre;
    }
}

TEST(ReglasDePaneles, ElBorradorVuelveAlRegresarAlChat) {
    // Each call gives the chat being left, the one being entered and the composer's text, and
    // answers with the text the composer should show. The first finds nothing kept for "b", so it
    // answers an empty string.
    Borradores b;
    // A word and a space in A, then B, then back to A.
    EXPECT_EQ(b.alCambiarDeChat(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("hola ")), QString());
    // The trailing space comes back too: a draft is kept as typed, not trimmed.
    EXPECT_EQ(b.alCambiarDeChat(QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("otro")),
              QStringLiteral("hola "));
    EXPECT_EQ(b.de(QStringLiteral("b")), QStringLiteral("otro"));
    // Only blanks drop what was kept for the chat.
    b.alCambiarDeChat(QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("   "));
    // "hola " was still kept for "a" until the call above replaced it with three blanks, which
    // count as no draft.
    EXPECT_FALSE(b.tiene(QStringLiteral("a")));
    // Choosing the chat already open keeps the composer's text as it is.
    EXPECT_EQ(b.alCambiarDeChat(QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("x")), QStringLiteral("x"));
}

}  // namespace
}  // namespace tolvan

#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"

namespace tolvan {
namespace {

TEST(VistaPrevia, SinMarcasDeMarkdown) {
    // Each pair is the raw text and the preview expected from it. The marks go only where they
    // wrap a fragment; the text between them stays, as does punctuation right after the closing
    // mark.
    const std::pair<const char*, const char*> casos[] = {
        {"**Importante:** mañana", "Importante: mañana"},
        {"_Recordatorio_: completar", "Recordatorio: completar"},
        {"la rama `feature/lista`, revisen", "la rama feature/lista, revisen"},
        // Underscores inside words and names stay.
        {"@usuario_demo genial", "@usuario_demo genial"},
        {"archivo_final_v2.txt", "archivo_final_v2.txt"},
    };
    for (const auto& [texto, esperado] : casos) {
        // Converted from UTF-8 because the cases contain letters outside ASCII, such as the ñ of
        // "mañana".
        EXPECT_EQ(textoSinMarcas(QString::fromUtf8(texto)), QString::fromUtf8(esperado)) << texto;
    }
}

}  // namespace
}  // namespace tolvan

#include "features/workspace/presentation/views/deslizamiento_de_nivel.h"

namespace tolvan {
namespace {

TEST(DeslizamientoDeNivel, LasPaginasEntranYSalenPorElLadoDeLaDireccion) {
    struct Caso {
        double t;
        bool avanzando;
        double saliente, entrante;
    };
    // The positions are left edges for a width of 400. Going forward both pages move left, going
    // back both move right, and in each row the edges stay 400 apart, so the pages touch without
    // overlapping. At t = 0.5 exactly half the way is done.
    const Caso casos[] = {
        {0, true, 0, 400},
        {1, true, -400, 0},
        {0.5, true, -200, 200},
        {0, false, 0, -400},
        {1, false, 400, 0},
        {0.5, false, 200, -200},
        // Out of range: held at the ends.
        {-1, true, 0, 400},
        {2, false, 400, 0},
    };
    for (const auto& c : casos) {
        const auto [saliente, entrante] = bordesDelDeslizamiento(c.t, c.avanzando, 400);
        // A small tolerance, because the positions come out of a curve in floating point.
        EXPECT_NEAR(saliente, c.saliente, 1e-9) << c.t << " " << c.avanzando;
        EXPECT_NEAR(entrante, c.entrante, 1e-9) << c.t << " " << c.avanzando;
    }
    // The curve eases in: a quarter of the time covers less than a quarter of the way.
    EXPECT_GT(bordesDelDeslizamiento(0.25, true, 400).first, -100);
}

}  // namespace
}  // namespace tolvan
