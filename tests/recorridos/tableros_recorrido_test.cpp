// A group's board in the real program, on the showcase workspace: a task opened from the
// board and closed with Escape gives the keyboard back to that task's card, also after the
// task changed state on its page (its card is then in another column of the board built
// again), on a wide window with the mouse and the keyboard and on a narrow one; Tab on the
// narrow board goes down the state's page in view; a task completed and closed from its page
// leaves the keyboard on the card that took its place.

#include "recorridos/recorrido.h"

#include <QRect>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace tolvan::test {
namespace {

DevServer::Options semillaDeLosTableros() {
    DevServer::Options o;
    o.seed = QStringLiteral("vitrina");
    return o;
}

const char* const kGrupoDelTablero = "v-producto";  // "Equipo Producto", a board of many tasks
const char* const kTareaDelTablero = "v-producto-t1";

class TablerosEnLaVitrina : public Recorrido {
protected:
    TablerosEnLaVitrina() : Recorrido(semillaDeLosTableros()) {}

    // The demo user's program in a window of `ventana` with the group's board open; none, with
    // the failure recorded, when it does not get there.
    Persona* conElTablero(QSize ventana) {
        Persona& yo = abrir(QString::fromLatin1(DevServer::kDemoInvitation), ventana);
        if (HasFatalFailure()) return nullptr;
        if (!yo.programa) {
            ADD_FAILURE() << "no desktop, no program";
            return nullptr;
        }
        ProgramaReal& p = *yo.programa;
        if (!hastaQue([&] { return !p.lista().value("filas", Json::array()).empty(); }, 10000) ||
            !p.clicEnChat(QString::fromLatin1(kGrupoDelTablero)) ||
            !hastaQue([&] { return leer(p.feed(), "chat") == kGrupoDelTablero; }) ||
            !p.clicEn(QStringLiteral("chat-header-board"))) {
            ADD_FAILURE() << p.lista().dump() << p.feed().dump();
            return nullptr;
        }
        return &yo;
    }

    // The same on a narrow window (the board one state's page at a time), once the board is
    // built and the window has the keyboard.
    Persona* conElTableroAngosto() {
        Persona* yo = conElTablero(QSize(420, 820));
        if (!yo) return nullptr;
        ProgramaReal& p = *yo->programa;
        if (!p.esperarWidget(QStringLiteral("fab_group_board_new_task"), 8000).value("hay", false) || !p.activar()) {
            ADD_FAILURE() << "the narrow board did not show or the window did not take the keyboard";
            return nullptr;
        }
        return yo;
    }
};

bool paginaAbierta(ProgramaReal& p) {
    const Json w = p.widget(QStringLiteral("tarea-titulo"));
    return w.value("hay", false) && w.value("visible", false);
}

// The nearest named ancestor of the control with the keyboard (a narrow board's card row:
// "task-swipe-<id>").
std::string filaDelFoco(const Json& foco) {
    const Json cadena = foco.value("cadena", Json::array());
    return cadena.empty() ? std::string() : cadena.front().get<std::string>();
}

// The column of the wide board whose card has the keyboard, and that card ("" when none).
std::pair<std::string, std::string> tarjetaConElTeclado(ProgramaReal& p) {
    for (const Json& c : p.tablero().value("columnas", Json::array()))
        for (const Json& t : c.value("tarjetas", Json::array()))
            if (t.value("foco", false)) return {leer(c, "clave"), leer(t, "clave")};
    return {};
}

TEST_F(TablerosEnLaVitrina, EscDesdeUnaTareaDelTableroAnchoDevuelveElTecladoASuTarjeta) {
    Persona* yo = conElTablero(QSize(1366, 820));
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    const std::pair<std::string, std::string> enPendientes{"status:pending", kTareaDelTablero};
    const std::pair<std::string, std::string> enActivas{"status:active", kTareaDelTablero};
    ASSERT_TRUE(hastaQue([&] { return leer(p.tarjetaDelTablero(kTareaDelTablero), "estado") == "pending"; }, 8000))
        << p.tablero().dump();
    {
        Paso paso("una tarea abierta con el mouse y cerrada con Escape");
        const QRect tarjeta = caja(p.tarjetaDelTablero(kTareaDelTablero));
        ASSERT_FALSE(tarjeta.isEmpty());
        ASSERT_TRUE(e.clic(tarjeta.center()));
        ASSERT_TRUE(hastaQue([&] { return paginaAbierta(p); }, 8000));
        e.tecla(QStringLiteral("Escape"));
        ASSERT_TRUE(hastaQue([&] { return !paginaAbierta(p); }));
        EXPECT_TRUE(hastaQue([&] { return tarjetaConElTeclado(p) == enPendientes; }, 2000)) << p.foco().dump();
    }
    {
        Paso paso("abierta con Return, pasada a Activa en su pagina y cerrada con Escape");
        ASSERT_EQ(tarjetaConElTeclado(p), enPendientes);
        e.tecla(QStringLiteral("Return"));
        ASSERT_TRUE(hastaQue([&] { return paginaAbierta(p); }, 8000));
        ASSERT_TRUE(p.clicEn(QStringLiteral("chip-de-estado")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("selector-estado-active")));
        ASSERT_TRUE(pedidoRecibido("PATCH", std::string("/api/milestones/") + kTareaDelTablero).is_object())
            << servidor.received().dump();
        ASSERT_TRUE(hastaQue([&] { return leer(p.widget(QStringLiteral("chip-de-estado")), "texto") == "Activa"; }));
        ASSERT_TRUE(p.activar());
        e.tecla(QStringLiteral("Escape"));
        ASSERT_TRUE(hastaQue([&] { return !paginaAbierta(p); }));
        // The card left the pending column: the keyboard is on it in the active one.
        EXPECT_TRUE(hastaQue([&] { return tarjetaConElTeclado(p) == enActivas; }, 2000))
            << p.foco().dump() << p.tablero().dump();
    }
}

// "Completar y cerrar tarea" takes the task off the board: the keyboard goes to the card that
// took its place in the column, not to the window.
TEST_F(TablerosEnLaVitrina, CompletarYCerrarDejaElTecladoEnLaTarjetaVecina) {
    Persona* yo = conElTablero(QSize(1366, 820));
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    ASSERT_TRUE(hastaQue([&] { return leer(p.tarjetaDelTablero(kTareaDelTablero), "estado") == "pending"; }, 8000))
        << p.tablero().dump();
    const QRect tarjeta = caja(p.tarjetaDelTablero(kTareaDelTablero));
    ASSERT_FALSE(tarjeta.isEmpty());
    ASSERT_TRUE(e.clic(tarjeta.center()));
    ASSERT_TRUE(hastaQue([&] { return paginaAbierta(p); }, 8000));
    ASSERT_TRUE(p.clicEn(QStringLiteral("hito-completar"))) << p.widget(QStringLiteral("hito-completar")).dump();
    ASSERT_TRUE(hastaQue([&] { return !paginaAbierta(p); }, 8000));
    ASSERT_TRUE(hastaQue([&] { return caja(p.tarjetaDelTablero(kTareaDelTablero)).isEmpty(); }, 8000))
        << p.tablero().dump();
    EXPECT_TRUE(hastaQue(
        [&] {
            const auto [columna, clave] = tarjetaConElTeclado(p);
            return columna == "status:pending" && !clave.empty() && clave != kTareaDelTablero;
        },
        2000))
        << p.foco().dump() << p.tablero().dump();
}

TEST_F(TablerosEnLaVitrina, EscDesdeUnaTareaDelTableroAngostoDevuelveElTecladoASuTarjeta) {
    Persona* yo = conElTableroAngosto();
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    ASSERT_TRUE(tabularHasta(p, e, "tarjeta-de-tarea")) << p.foco().dump();
    // The card's row carries the task's key ("task-swipe-<id>").
    const Json tarjeta = p.foco();
    const std::string fila = filaDelFoco(tarjeta);
    ASSERT_EQ(fila.rfind("task-swipe-", 0), 0u) << tarjeta.dump();
    e.tecla(QStringLiteral("Return"));
    ASSERT_TRUE(hastaQue([&] { return paginaAbierta(p); }, 8000));
    e.tecla(QStringLiteral("Escape"));
    ASSERT_TRUE(hastaQue([&] { return !paginaAbierta(p); }));
    EXPECT_TRUE(hastaQue(
        [&] {
            const Json f = p.foco();
            return leer(f, "clave") == "tarjeta-de-tarea" && filaDelFoco(f) == fila;
        },
        2000))
        << "before: " << tarjeta.dump() << "\nafter: " << p.foco().dump();
}

// The same on the narrow board, opened from the keyboard: the keyboard goes to the card that
// moved up into the completed one's place.
TEST_F(TablerosEnLaVitrina, CompletarYCerrarEnElTableroAngostoDejaElTecladoEnLaQueOcupaSuLugar) {
    Persona* yo = conElTableroAngosto();
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    ASSERT_TRUE(tabularHasta(p, e, "tarjeta-de-tarea")) << p.foco().dump();
    const std::string fila = filaDelFoco(p.foco());
    ASSERT_EQ(fila.rfind("task-swipe-", 0), 0u) << p.foco().dump();
    // The card under it moves up into its place.
    std::string siguiente;
    {
        const QStringList filas = p.claves(QStringLiteral("task-swipe-"));
        const auto i = filas.indexOf(QString::fromStdString(fila));
        for (auto j = i + 1; i >= 0 && j < filas.size() && siguiente.empty(); ++j)
            if (filas[j] != filas[i]) siguiente = filas[j].toStdString();
    }
    ASSERT_FALSE(siguiente.empty()) << p.claves(QStringLiteral("task-swipe-")).join(u',').toStdString();
    e.tecla(QStringLiteral("Return"));
    ASSERT_TRUE(hastaQue([&] { return paginaAbierta(p); }, 8000));
    // The button is at the foot of the page, below the window: the wheel brings it up.
    const QRect ventana = caja(p.ventana());
    ASSERT_FALSE(ventana.isEmpty()) << p.ventana().dump();
    for (int i = 0; i < 20 && !ventana.contains(caja(p.widget(QStringLiteral("hito-completar")))); ++i) {
        e.rueda(ventana.center(), 3);
        hastaQue([] { return false; }, 80);
    }
    ASSERT_TRUE(p.clicEn(QStringLiteral("hito-completar"))) << p.widget(QStringLiteral("hito-completar")).dump();
    ASSERT_TRUE(hastaQue([&] { return !paginaAbierta(p); }, 8000)) << p.widget(QStringLiteral("hito-completar")).dump();
    EXPECT_TRUE(hastaQue(
        [&] {
            const Json f = p.foco();
            return leer(f, "clave") == "tarjeta-de-tarea" && filaDelFoco(f) == siguiente;
        },
        2000))
        << "completed: " << fila << ", expected: " << siguiente << "\nafter: " << p.foco().dump();
}

// The narrow board shows one state's page at a time, its neighbours beside it beyond the
// window's edges: Tab walks the cards of the page in view, top to bottom across its sections,
// and never leaves the keyboard on a card out of sight.
TEST_F(TablerosEnLaVitrina, TabEnElTableroAngostoRecorreLaPaginaALaVistaDeArribaAAbajo) {
    Persona* yo = conElTableroAngosto();
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    const QRect ventana = caja(p.ventana());
    ASSERT_FALSE(ventana.isEmpty()) << p.ventana().dump();
    // The rows of the page in view, top to bottom (a row and its swipe frame share the key).
    std::vector<std::string> filas;
    for (const QString& c : p.claves(QStringLiteral("task-swipe-")))
        if (filas.empty() || filas.back() != c.toStdString()) filas.push_back(c.toStdString());
    ASSERT_GE(filas.size(), 6u) << p.claves(QStringLiteral("task-swipe-")).join(u',').toStdString();
    filas.resize(6);
    std::vector<std::string> recorridas;
    for (int i = 0; i < 16 && recorridas.size() < filas.size(); ++i) {
        e.tecla(QStringLiteral("Tab"));
        hastaQue([] { return false; }, 60);
        const Json f = p.foco();
        const QRect r = caja(f);
        EXPECT_TRUE(r.center().x() >= ventana.left() && r.center().x() <= ventana.right())
            << "Tab " << i + 1 << ": " << f.dump();
        if (leer(f, "clave") == "tarjeta-de-tarea") recorridas.push_back(filaDelFoco(f));
    }
    EXPECT_EQ(recorridas, filas);
}

}  // namespace
}  // namespace tolvan::test
