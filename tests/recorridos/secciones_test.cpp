// The sections and My board in the real program: on a window 420 wide the bottom navigation
// is walked with the mouse and with the keyboard, and a task of My board opens as its group
// shows it; on a wide window a task of My board dragged to another state's column with the
// mouse moves on its group's board on the other person's screen.

#include "recorridos/recorrido.h"

#include <QRect>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

using Recorridos = Recorrido;

bool visible(ProgramaReal& p, const QString& clave) {
    const Json w = p.widget(clave);
    return w.value("hay", false) && w.value("visible", false);
}

// The destination of the bottom bar that says it is the chosen one.
std::string destinoElegido(ProgramaReal& p) {
    for (const char* d : {"inferior.chats", "inferior.mi-tablero", "inferior.equipo"})
        if (leer(p.widget(QString::fromLatin1(d)), "descripcion") == "elegido") return d;
    return {};
}

// Whether the section's body shows My board (with the demo user's task), the people or
// teams section, or the chat list.
bool muestraMiTablero(ProgramaReal& p) {
    return visible(p, QStringLiteral("mi-tablero")) && visible(p, QStringLiteral("task-t2"));
}
bool muestraLaGente(ProgramaReal& p) {
    return !visible(p, QStringLiteral("mi-tablero")) && visible(p, QStringLiteral("inicio-de-seccion"));
}
bool muestraLosChats(ProgramaReal& p) {
    return !visible(p, QStringLiteral("inicio-de-seccion")) && !p.lista().value("filas", Json::array()).empty();
}

const char* const kTarea = "t2";  // Usuario Demo's task in "Workspace Alpha" (chat "1"), pending
const char* const kTitulo = "Testeo de flujo OTP con bypass";

TEST_F(Recorridos, LasSeccionesAngostasConElMouseYElTecladoYUnaTareaDeMiTablero) {
    Persona& yo = abrir(QString::fromLatin1(DevServer::kDemoInvitation), QSize(420, 820));
    ASSERT_TRUE(yo.programa != nullptr) << "no desktop, no program";
    if (HasFatalFailure()) return;
    ProgramaReal& p = *yo.programa;
    EscritorioReal& e = *yo.escritorio;
    ASSERT_TRUE(hastaQue([&] { return !p.lista().value("filas", Json::array()).empty(); }, 10000));
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("navegacion-inferior")).value("hay", false))
        << p.claves(QStringLiteral("inferior")).join(u',').toStdString();
    EXPECT_EQ(destinoElegido(p), "inferior.chats");
    {
        Paso paso("las secciones con el mouse");
        ASSERT_TRUE(p.clicEn(QStringLiteral("inferior.mi-tablero")));
        ASSERT_TRUE(hastaQue([&] { return muestraMiTablero(p); }, 8000))
            << p.claves(QStringLiteral("mi-tablero")).join(u',').toStdString();
        EXPECT_EQ(destinoElegido(p), "inferior.mi-tablero");
        EXPECT_TRUE(p.lista().value("filas", Json::array()).empty()) << "the chat list gave way to the section";
        ASSERT_TRUE(p.clicEn(QStringLiteral("inferior.equipo")));
        ASSERT_TRUE(hastaQue([&] { return muestraLaGente(p); }, 8000));
        EXPECT_EQ(destinoElegido(p), "inferior.equipo");
        // The demo organisation has teams: the third destination is "Equipo".
        EXPECT_EQ(leer(p.widget(QStringLiteral("inferior.equipo")), "texto"), "Equipo");
        ASSERT_TRUE(p.clicEn(QStringLiteral("inferior.chats")));
        ASSERT_TRUE(hastaQue([&] { return muestraLosChats(p); }, 8000));
        EXPECT_EQ(destinoElegido(p), "inferior.chats");
    }
    {
        Paso paso("las secciones con el teclado");
        ASSERT_TRUE(p.activar());
        ASSERT_TRUE(tabularHasta(p, e, "inferior.mi-tablero")) << p.foco().dump();
        e.tecla(QStringLiteral("space"));
        ASSERT_TRUE(hastaQue([&] { return muestraMiTablero(p); }, 8000)) << p.foco().dump();
        EXPECT_EQ(destinoElegido(p), "inferior.mi-tablero");
        ASSERT_TRUE(tabularHasta(p, e, "inferior.equipo")) << p.foco().dump();
        e.tecla(QStringLiteral("Return"));
        ASSERT_TRUE(hastaQue([&] { return muestraLaGente(p); }, 8000)) << p.foco().dump();
        EXPECT_EQ(destinoElegido(p), "inferior.equipo");
        ASSERT_TRUE(tabularHasta(p, e, "inferior.chats", "shift+Tab")) << p.foco().dump();
        e.tecla(QStringLiteral("space"));
        ASSERT_TRUE(hastaQue([&] { return muestraLosChats(p); }, 8000));
        EXPECT_EQ(destinoElegido(p), "inferior.chats");
    }
    {
        Paso paso("una tarea de mi tablero abierta como en su grupo");
        // Another chat was open and was left: it stays the active one, closed.
        ASSERT_TRUE(p.clicEnChat(QStringLiteral("3")));
        ASSERT_TRUE(hastaQue([&] { return leer(p.feed(), "chat") == "3" && !p.feed()["filas"].empty(); }));
        ASSERT_TRUE(p.clicEn(QStringLiteral("chat.atras")));
        ASSERT_TRUE(hastaQue([&] { return muestraLosChats(p) && p.feed()["filas"].empty(); })) << p.feed().dump();
        ASSERT_EQ(leer(p.feed(), "chat"), "3");

        ASSERT_TRUE(p.clicEn(QStringLiteral("inferior.mi-tablero")));
        ASSERT_TRUE(hastaQue([&] { return muestraMiTablero(p); }, 8000));
        ASSERT_TRUE(p.clicEn(QString::fromLatin1("task-") + kTarea));
        ASSERT_TRUE(hastaQue([&] { return leer(p.widget(QStringLiteral("tarea-titulo")), "texto") == kTitulo; }, 10000))
            << p.widget(QStringLiteral("tarea-titulo")).dump()
            << p.claves(QStringLiteral("t")).join(u',').toStdString();
        // The task's chat is selected while its details show, behind them.
        EXPECT_EQ(leer(p.feed(), "chat"), "1");
        ASSERT_TRUE(p.activar());
        e.tecla(QStringLiteral("Escape"));
        ASSERT_TRUE(hastaQue([&] { return !visible(p, QStringLiteral("tarea-titulo")); }, 5000))
            << "Escape closes the details";
        // Back where the person was: My board, the other chat active again and closed.
        EXPECT_TRUE(hastaQue([&] { return muestraMiTablero(p); }, 5000));
        EXPECT_EQ(destinoElegido(p), "inferior.mi-tablero");
        EXPECT_TRUE(hastaQue([&] { return leer(p.feed(), "chat") == "3"; }, 5000)) << p.feed().dump();
        EXPECT_TRUE(p.feed()["filas"].empty()) << p.feed().dump();
    }
}

// The column of the desktop My board whose box holds the row's middle; empty when none.
std::string columnaDeLaFila(ProgramaReal& p, const QString& fila) {
    const QRect r = caja(p.widget(fila));
    if (r.isEmpty()) return {};
    for (const char* c : {"task-column-pending", "task-column-active", "task-column-completed"})
        if (caja(p.widget(QString::fromLatin1(c))).contains(r.center())) return c;
    return {};
}

TEST_F(Recorridos, UnaTareaArrastradaEnMiTableroSeMueveEnElTableroDelGrupoDelOtro) {
    Persona& a = abrir(QString::fromLatin1(DevServer::kDemoInvitation));
    ASSERT_TRUE(a.programa != nullptr) << "no desktop, no program";
    if (HasFatalFailure()) return;
    ProgramaReal& pa = *a.programa;
    EscritorioReal& ea = *a.escritorio;
    Persona& b = abrir(QString::fromLatin1(DevServer::kPeerInvitation));
    ASSERT_TRUE(b.programa != nullptr) << "no desktop, no program";
    if (HasFatalFailure()) return;
    ProgramaReal& pb = *b.programa;
    const QString fila = QString::fromLatin1("task-") + kTarea;
    {
        Paso paso("el otro en el tablero del grupo, yo en mi tablero");
        ASSERT_TRUE(hastaQue([&] { return !pb.lista().value("filas", Json::array()).empty(); }, 10000));
        ASSERT_TRUE(pb.clicEnChat(QStringLiteral("1")));
        ASSERT_TRUE(hastaQue([&] { return leer(pb.feed(), "chat") == "1"; }));
        ASSERT_TRUE(pb.clicEn(QStringLiteral("chat-header-board")));
        // Its label keeps the card in the label's column; the card shows its state.
        ASSERT_TRUE(hastaQue([&] { return leer(pb.tarjetaDelTablero(kTarea), "estado") == "pending"; }))
            << pb.tablero().dump();

        ASSERT_TRUE(hastaQue([&] { return !pa.lista().value("filas", Json::array()).empty(); }, 10000));
        ASSERT_TRUE(pa.activar());
        ASSERT_TRUE(pa.clicEn(QStringLiteral("desktop-navigation-board")));
        ASSERT_TRUE(pa.esperarWidget(QStringLiteral("mi-tablero-escritorio"), 8000).value("hay", false))
            << pa.claves(QStringLiteral("mi-tablero")).join(u',').toStdString();
        ASSERT_TRUE(hastaQue([&] { return columnaDeLaFila(pa, fila) == "task-column-pending"; }, 8000))
            << pa.widget(fila).dump() << pa.widget(QStringLiteral("task-column-pending")).dump();
    }
    {
        Paso paso("arrastrada a la columna de las activas");
        const QRect desde = caja(pa.widget(fila));
        const QRect destino = caja(pa.widget(QStringLiteral("task-column-active")));
        ASSERT_FALSE(destino.isEmpty());
        ASSERT_TRUE(ea.arrastrar(desde.center(), QPoint(destino.center().x(), destino.top() + 80)));
        const Json pedido = pedidoRecibido("PATCH", std::string("/api/milestones/") + kTarea);
        ASSERT_TRUE(pedido.is_object()) << servidor.received().dump();
        EXPECT_EQ(leer(pedido.value("body", Json::object()), "workflowState"), "active") << pedido.dump();
        EXPECT_TRUE(hastaQue([&] { return columnaDeLaFila(pa, fila) == "task-column-active"; }, 5000))
            << pa.widget(fila).dump();
        EXPECT_TRUE(loVe("la tarea en su estado nuevo", [&] {
            return leer(pb.tarjetaDelTablero(kTarea), "estado") == "active";
        })) << pb.tablero().dump();
    }
}

}  // namespace
}  // namespace tolvan::test
