// Two people, each on a desktop of their own with the real program, in their direct chat:
// what one does the other sees at once (presence, typing, messages, read ticks, reactions,
// edits, deletes, a new profile name); then the window of one goes away and comes back the
// ways a desktop offers (minimised and a notification, the close button and the tray).

#include "recorridos/recorrido.h"
#include "recorridos/servicios_de_escritorio_falsos.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

using Recorridos = Recorrido;

// A text field of an answer of the program (empty when it lacks it).
std::string campo(const Json& j, const char* clave) { return j.value(clave, std::string()); }

// Kept as text because it is compared with the ids the program reports and is joined into the path
// of the read request.
const char* const kDirecto = "3";  // Usuario Demo and Contacto H.

// Asks the program afresh on each call, so it can be polled inside a wait; a header without that
// text gives an empty string.
QString subtitulo(ProgramaReal& p) {
    return QString::fromStdString(campo(p.widget(QStringLiteral("chat-header-subtitulo")), "texto"));
}

// The steps run in order and stop at the first that fails: the click, then up to 5 s for the feed
// to show this chat, then up to 5 s for the composer to hold the keyboard. Callers type straight
// after this, and keys go to whatever has the keyboard at that moment.
bool abrirElDirecto(ProgramaReal& p) {
    return p.clicEnChat(QString::fromLatin1(kDirecto)) &&
           hastaQue([&] { return campo(p.feed(), "chat") == kDirecto; }, 5000) &&
           hastaQue([&] { return campo(p.foco(), "clave") == "compositor.texto"; }, 5000);
}

// One long road whose steps lean on each other: the message sent first is the one later read,
// reacted to, edited and deleted, and the card that is dragged is the one then opened. A step
// moved or taken out has to leave the state that the next one starts from.
TEST_F(Recorridos, DosPersonasSeVenAlMomento) {
    Persona* conA = abrirConLaLista(QString::fromLatin1(DevServer::kDemoInvitation));
    if (!conA) return;
    Persona& a = *conA;
    ProgramaReal& pa = *a.programa;
    EscritorioReal& ea = *a.escritorio;
    ASSERT_TRUE(abrirElDirecto(pa)) << pa.foco().dump();
    // Taken while B is not yet connected. It is the reference for both ends of the road: presence
    // is the subtitle becoming different from this, and B's leaving is the subtitle becoming equal
    // to it again.
    const QString solo = subtitulo(pa);

    Persona* conB = abrirConLaLista(QString::fromLatin1(DevServer::kPeerInvitation));
    if (!conB) return;
    Persona& b = *conB;
    ProgramaReal& pb = *b.programa;
    EscritorioReal& eb = *b.escritorio;
    {
        Paso paso("presencia");
        EXPECT_TRUE(loVe("que el otro entró", [&] { return subtitulo(pa) != solo; })) << solo.toStdString();
    }
    // B needs the chat open before A types: its header is where the typing shows, and an open chat
    // is what makes the message count as read further on.
    ASSERT_TRUE(abrirElDirecto(pb)) << pb.foco().dump();

    // Declared outside the steps because the same id finds the message in both programs until it
    // is deleted.
    QString id;
    {
        Paso paso("escribiendo y el mensaje");
        ASSERT_TRUE(pa.activar());
        ea.teclear(QStringLiteral("Hola H"));
        // Return has not been pressed yet, so what B sees here can only come from the typing and
        // not from a message that arrived.
        EXPECT_TRUE(loVe("que escribe", [&] { return subtitulo(pb).contains(QStringLiteral("escribiendo")); }))
            << subtitulo(pb).toStdString();
        ea.tecla(QStringLiteral("Return"));
        // The wait also stores the id it finds. A failed EXPECT lets the test go on, so the
        // assertion after it stops the road before later steps look for a message with an empty
        // id.
        EXPECT_TRUE(loVe("el mensaje", [&] {
            id = pb.idEnElFeed(QStringLiteral("Hola H"));
            return !id.isEmpty();
        })) << pb.feed().dump();
        ASSERT_FALSE(id.isEmpty());
        EXPECT_TRUE(loVe("que ya no escribe", [&] { return !subtitulo(pb).contains(QStringLiteral("escribiendo")); }));
    }
    {
        // The request is checked at the server before the tick is checked in A's feed, so a
        // failure shows which half is absent: B not reporting the read, or A not hearing of it.
        Paso paso("leido");
        // B has the chat open in front: it reads at once, and A's ticks rise to read.
        EXPECT_TRUE(pedidoRecibido("POST", std::string("/api/chats/") + kDirecto + "/read").is_object());
        EXPECT_TRUE(loVe("que lo leyó", [&] { return campo(pa.filaDelFeed(id), "estado") == "read"; }))
            << pa.filaDelFeed(id).dump();
    }
    {
        Paso paso("reaccion");
        ASSERT_TRUE(pb.activar());
        ASSERT_TRUE(pb.clicEnFila(id, 60, 3));
        ASSERT_TRUE(pb.clicEn(QStringLiteral("menu-reaccion-0")));
        // A row without reactions, or no row yet, reads as an empty object, so the wait goes on
        // until one really arrives.
        EXPECT_TRUE(loVe("la reacción", [&] {
            return !pa.filaDelFeed(id).value("reacciones", Json::object()).empty();
        })) << pa.filaDelFeed(id).dump();
    }
    {
        Paso paso("edicion");
        ASSERT_TRUE(pa.activar());
        ASSERT_TRUE(pa.clicEnFila(id, -60, 3));
        ASSERT_TRUE(pa.clicEn(QStringLiteral("menu-mensaje-editar")));
        ASSERT_TRUE(pa.esperarWidget(QStringLiteral("editar-mensaje-campo")).value("hay", false));
        // The field opens with the old text in it; selecting all makes the typed text replace it
        // instead of joining it.
        ea.tecla(QStringLiteral("ctrl+a"));
        ea.teclear(QStringLiteral("Hola H, corregido"));
        ASSERT_TRUE(pa.clicEn(QStringLiteral("editar-guardar")));
        // Text and edited mark are read from one copy of the row, so both must hold in the same
        // answer.
        EXPECT_TRUE(loVe("la edición", [&] {
            const Json f = pb.filaDelFeed(id);
            return campo(f, "texto") == "Hola H, corregido" && f.value("editado", false);
        })) << pb.filaDelFeed(id).dump();
    }
    {
        Paso paso("borrado para todos");
        ASSERT_TRUE(pa.clicEnFila(id, -60, 3));
        ASSERT_TRUE(pa.clicEn(QStringLiteral("menu-mensaje-eliminar")));
        ASSERT_TRUE(pa.clicEn(QStringLiteral("eliminar-para-todos")));
        EXPECT_TRUE(loVe("el borrado", [&] { return pb.filaDelFeed(id).value("eliminado", false); }))
            << pb.filaDelFeed(id).dump();
    }
    {
        Paso paso("nombre nuevo");
        // The change goes straight to the server with B's token, not through B's window, so A can
        // learn of it only from the server.
        const auto r = servidor.request("PATCH", QStringLiteral("/api/me"), R"({"name":"Héctor H."})", b.sesion.token);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        EXPECT_TRUE(loVe("el nombre nuevo", [&] {
            // The chat's own row decides the answer; while it is not among the rows the result is
            // false and the wait continues.
            for (const Json& fila : pa.lista().value("filas", Json::array()))
                if (campo(fila, "id") == kDirecto) return campo(fila, "nombre") == "Héctor H.";
            return false;
        })) << pa.lista().dump();
    }
    {
        Paso paso("una tarjeta arrastrada a otra columna del tablero");
        const QString t1 = QStringLiteral("t1");
        const char* const activas = "status:active";
        const char* const pendientes = "status:pending";
        // Both programs must show the same board with the card still in the active column, or
        // finding it in the pending one later would prove nothing.
        for (ProgramaReal* p : {&pa, &pb}) {
            ASSERT_TRUE(p->activar());
            ASSERT_TRUE(p->clicEnChat(QStringLiteral("1")));
            ASSERT_TRUE(hastaQue([&] { return campo(p->feed(), "chat") == "1"; }));
            ASSERT_TRUE(p->clicEn(QStringLiteral("chat-header-board")))
                << p->widget(QStringLiteral("chat-header-board")).dump()
                << p->claves(QStringLiteral("chat")).join(u',').toStdString();
            ASSERT_TRUE(hastaQue([&] { return campo(p->tarjetaDelTablero(t1), "columna") == activas; }))
                << p->tablero().dump();
        }
        ASSERT_TRUE(pa.activar());
        // Stays null when no column has the wanted key, which the assertion after the loop catches
        // before its coordinates are used.
        Json destino;
        for (const Json& c : pa.tablero().value("columnas", Json::array()))
            if (campo(c, "clave") == pendientes) destino = c;
        ASSERT_TRUE(destino.is_object()) << pa.tablero().dump();
        const Json tarjeta = pa.tarjetaDelTablero(t1);
        // The middle of the card: with x 300 and width 200 the pointer presses at 400.
        const QPoint desde(tarjeta.value("x", 0) + tarjeta.value("ancho", 0) / 2,
                           tarjeta.value("y", 0) + tarjeta.value("alto", 0) / 2);
        // Held by the pointer and let go over the top of the other column: its first place.
        ASSERT_TRUE(ea.arrastrar(desde, QPoint(destino.value("x", 0) + 60, destino.value("y", 0) + 6)));
        // Seeing the request first tells a drag that the program never took as a move from a move
        // that the boards did not show.
        const Json pedido = pedidoRecibido("PATCH", "/api/milestones/t1");
        ASSERT_TRUE(pedido.is_object()) << servidor.received().dump();
        EXPECT_TRUE(hastaQue([&] { return campo(pa.tarjetaDelTablero(t1), "columna") == pendientes; }))
            << pa.tablero().dump();
        // The key of a column's first card, or an empty string when the column is absent or has no
        // cards. The check for an empty list comes before index 0 is read, since a constant JSON
        // array must not be indexed past its end.
        const auto primeraDe = [](ProgramaReal& p, const char* columna) {
            for (const Json& c : p.tablero().value("columnas", Json::array()))
                if (campo(c, "clave") == columna && !c.value("tarjetas", Json::array()).empty())
                    return campo(c["tarjetas"][0], "clave");
            return std::string();
        };
        // B must show the card first in the column, not just somewhere in it: it was dropped 6
        // pixels below the column's top, and that place has to travel too.
        EXPECT_TRUE(loVe("la tarjeta en su columna nueva", [&] { return primeraDe(pb, pendientes) == "t1"; }))
            << pb.tablero().dump();
        EXPECT_EQ(campo(pb.tarjetaDelTablero(t1), "columna"), pendientes);
    }
    {
        Paso paso("una tarea abierta desde su tarjeta, editada con el teclado y guardada con Ctrl+S");
        const QString t1 = QStringLiteral("t1");
        // Counted before the change, so the later check asks for exactly one more whatever the
        // workspace starts with: 2 must become 3.
        const int subtareas = pb.tarjetaDelTablero(t1).value("subtareas", 0);
        ASSERT_TRUE(pa.activar());
        // Read again because the drag moved the card; the earlier coordinates point at its old
        // column.
        const Json tarjeta = pa.tarjetaDelTablero(t1);
        ASSERT_TRUE(ea.clic(QPoint(tarjeta.value("x", 0) + tarjeta.value("ancho", 0) / 2,
                                   tarjeta.value("y", 0) + tarjeta.value("alto", 0) / 2)));
        ASSERT_TRUE(pa.clicEn(QStringLiteral("ticket-lapiz"), 1, 1, 10000))
            << pa.claves(QStringLiteral("ticket")).join(u',').toStdString();
        ASSERT_TRUE(pa.clicEn(QStringLiteral("tarea-titulo-campo")));
        ea.tecla(QStringLiteral("ctrl+a"));
        ea.teclear(QStringLiteral("Revisar el presupuesto"));
        ea.tecla(QStringLiteral("ctrl+s"));
        ASSERT_TRUE(pa.esperarWidget(QStringLiteral("tarea-titulo"), 10000).value("hay", false))
            << "Ctrl+S saves and leaves edit mode";
        ASSERT_TRUE(pa.clicEn(QStringLiteral("subtarea-campo")));
        ea.teclear(QStringLiteral("Pedir la factura"));
        ea.tecla(QStringLiteral("Return"));
        EXPECT_TRUE(loVe("el título y la subtarea nuevos", [&] {
            const Json t = pb.tarjetaDelTablero(t1);
            return campo(t, "titulo") == "Revisar el presupuesto" && t.value("subtareas", 0) == subtareas + 1;
        })) << pb.tablero().dump();
        ASSERT_TRUE(pa.clicEn(QStringLiteral("ticket-cerrar")));
        // A control that is no longer there reads as not visible, so a destroyed ticket counts as
        // closed as well.
        ASSERT_TRUE(hastaQue([&] { return !pa.widget(QStringLiteral("ticket-cerrar")).value("visible", false); }));
        // Back to the direct chat, where the rest of the road goes on.
        for (ProgramaReal* p : {&pa, &pb}) {
            ASSERT_TRUE(p->activar());
            ASSERT_TRUE(abrirElDirecto(*p)) << p->foco().dump();
        }
    }
    {
        Paso paso("minimizada y de vuelta desde el aviso");
        const qulonglong ventana = pa.idDeVentana();
        ASSERT_TRUE(ea.minimizar(ventana));
        // "Iconic" is the window manager's word for a minimised window. B writes only after this,
        // so that the message reaches a window already out of sight.
        ASSERT_TRUE(hastaQue([&] { return ea.estadoDeVentana(ventana) == QLatin1String("Iconic"); }));
        ServicioDeAvisosFalso& avisos = ea.servicios().avisos();
        // Earlier steps may have raised notifications already, so only growth beyond this count is
        // taken as the new one.
        const int antes = avisos.avisos.size();
        ASSERT_TRUE(pb.activar());
        ASSERT_TRUE(pb.clicEn(QStringLiteral("compositor.texto")));
        eb.teclear(QStringLiteral("Estas ahi"));
        eb.tecla(QStringLiteral("Return"));
        // Makes sure the message reached the server, so that a failure in the next wait is about
        // the notification and not about the sending.
        ASSERT_TRUE(frameRecibido(Json{{"type", "message.send"}, {"payload", {{"text", "Estas ahi"}}}}).is_object())
            << pb.widget(QStringLiteral("compositor.texto")).dump();
        ASSERT_TRUE(hastaQue([&] { return avisos.avisos.size() > antes; }, 5000)) << "no notification came";
        const auto aviso = avisos.avisos.last();
        EXPECT_TRUE(aviso.cuerpo.contains(QStringLiteral("Estas ahi"))) << aviso.cuerpo.toStdString();
        // A person clicks a notification once it is on screen: by then the program has the
        // answer to its request, with the id the click names.
        hastaQue([] { return false; }, 500);
        ea.servicios().clicEnAviso(aviso.id);
        EXPECT_TRUE(hastaQue([&] { return ea.estadoDeVentana(ventana) == QLatin1String("Normal"); }))
            << ea.estadoDeVentana(ventana).toStdString();
        // The defaults are the failing values, so an answer that lacks a field never passes for a
        // restored window.
        EXPECT_TRUE(hastaQue([&] {
            const Json v = pa.ventana();
            return v.value("visible", false) && !v.value("minimizada", true) && v.value("activa", false);
        })) << pa.ventana().dump();
        EXPECT_EQ(campo(pa.feed(), "chat"), kDirecto);
    }
    {
        Paso paso("el otro se va");
        // B's program is over from here on; the remaining steps use only A and its desktop.
        pb.terminar();
        EXPECT_TRUE(loVe("que el otro se fue", [&] { return subtitulo(pa) == solo; })) << subtitulo(pa).toStdString();
    }
    {
        Paso paso("la X la deja en la bandeja");
        // The icon has to be registered before the window is closed, since the tray is the way
        // back that the following steps use.
        ASSERT_TRUE(hastaQue([&] { return ea.servicios().hayIcono(); }, 5000)) << "no tray icon registered";
        ASSERT_TRUE(pa.activar());
        ea.tecla(QStringLiteral("alt+F4"));
        // Here an absent field counts as visible, so an incomplete answer is not mistaken for a
        // hidden window.
        ASSERT_TRUE(hastaQue([&] { return !pa.ventana().value("visible", true); })) << pa.ventana().dump();
        EXPECT_TRUE(pa.corriendo()) << "the close button ended the program";
        bool avisado = false;
        // Looks through all the notifications on each turn, because the notice need not be the
        // last; the flag is judged after the wait.
        hastaQue([&] {
            for (const auto& av : ea.servicios().avisos().avisos)
                avisado |= av.titulo == QLatin1String("Tolvan sigue abierto");
            return avisado;
        });
        EXPECT_TRUE(avisado) << "the one-time notice about the tray";
        ASSERT_TRUE(ea.servicios().elegirEnElMenu(QStringLiteral("Abrir Tolvan")))
            << ea.servicios().entradasDelMenu().join(u',').toStdString();
        // Shown again, not minimised, in front with the keyboard: the next keys reach it.
        EXPECT_TRUE(hastaQue([&] {
            const Json v = pa.ventana();
            return v.value("visible", false) && !v.value("minimizada", true) && v.value("activa", false);
        })) << pa.ventana().dump();
        // The window manager writes the window's state on its own turn, after the map.
        EXPECT_TRUE(hastaQue([&] { return ea.estadoDeVentana(pa.idDeVentana()) == QLatin1String("Normal"); }))
            << ea.estadoDeVentana(pa.idDeVentana()).toStdString();
        // Compares the X server's own view of the focus with the program's window, not only what
        // the program says of itself.
        EXPECT_EQ(ea.ventanaConFoco(), pa.idDeVentana());
        EXPECT_TRUE(hastaQue([&] { return pa.foco().value("hay", false); })) << "a control has the keyboard";
        // Hidden a second time to try the other way back, a click on the icon instead of the menu
        // entry.
        ea.tecla(QStringLiteral("alt+F4"));
        ASSERT_TRUE(hastaQue([&] { return !pa.ventana().value("visible", true); }));
        ASSERT_TRUE(ea.servicios().clicEnIcono());
        EXPECT_TRUE(hastaQue([&] { return pa.ventana().value("visible", false); })) << "a click on the icon";
        ASSERT_TRUE(ea.servicios().elegirEnElMenu(QStringLiteral("Salir de Tolvan")));
        // Unlike the close button, this entry must end the process, with exit code 0 within 10 s.
        EXPECT_EQ(pa.esperarFin(10000), 0)
            << "quitting from the tray ends the program: " << pa.comoTermino().toStdString();
    }
}

}  // namespace
}  // namespace tolvan::test
