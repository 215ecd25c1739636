// The main road of the program as a person walks it, on a desktop of its own: signing in with
// the keyboard, finding and writing in chats, the message menu, attachments, a new group, the
// themes, the window's sizes, signing out and in.

#include "recorridos/recorrido.h"
#include "recorridos/servicios_de_escritorio_falsos.h"

#include <QDirIterator>
#include <QFile>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

using Recorridos = Recorrido;

// An absent key gives "", so a widget that is not there yet compares as different and a waiting
// loop tries again. A key that holds something other than a string makes value() throw instead.
std::string texto(const Json& j, const char* clave) { return j.value(clave, std::string()); }

// Whether the program's stored preferences under `datos` hold a key ending in `clave`.
bool preferenciaGuardada(const QString& datos, const QByteArray& clave) {
    // Looks at every preferencias.ini at any depth below `datos` and searches its raw bytes. A hit
    // says that the name has reached the disk, not which value it has. The files are opened anew
    // at each call, so a waiting loop can call this until the program has written.
    QDirIterator it(datos, {QStringLiteral("preferencias.ini")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        // A file that cannot be opened counts as one without the key, and the search goes on with
        // the next.
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(clave)) return true;
    }
    return false;
}

// Signs in from the welcome page with the keyboard alone: the code, Enter, Enter on "Entrar".
void entrarConElTeclado(ProgramaReal& p, EscritorioReal& e, const char* codigo) {
    // A failed ASSERT leaves only this function, not the test that called it. Each caller has to
    // look at HasFatalFailure() afterwards and return, or the flow would go on without a session.
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("bienvenida.codigo"), 10000).value("hay", false));
    // Typing goes to whatever control has the keyboard, since teclear names none. Without this
    // wait the first letters of the code could be lost.
    ASSERT_TRUE(hastaQue([&] { return texto(p.foco(), "clave") == "bienvenida.codigo"; }))
        << "the code field has the keyboard: " << p.foco().dump();
    e.teclear(QString::fromLatin1(codigo));
    e.tecla(QStringLiteral("Return"));
    // The second Enter must not be pressed before the button has the focus, or it would land on
    // the page with the code once more.
    ASSERT_TRUE(hastaQue([&] { return texto(p.foco(), "clave") == "activacion.boton"; }, 10000))
        << "the form starts on \"Entrar\": " << p.foco().dump();
    EXPECT_EQ(texto(p.widget(QStringLiteral("activacion.boton")), "texto"), "Entrar");
    e.tecla(QStringLiteral("Return"));
    // Being signed in is read from the chat list having at least one row, so this helper only
    // suits an invitation whose person has chats.
    ASSERT_TRUE(hastaQue([&] { return !p.lista().value("filas", Json::array()).empty(); }, 10000));
}

// Types into the composer and sends with Enter; the server's id of the message once the feed
// shows it under that id.
QString enviar(ProgramaReal& p, EscritorioReal& e, const QString& mensaje) {
    // The composer must already have the keyboard and be empty: nothing here clicks on it, and the
    // next check compares its whole content with the message, so a leftover draft would show as a
    // difference.
    e.teclear(mensaje);
    EXPECT_EQ(texto(p.widget(QStringLiteral("compositor.texto")), "texto"), mensaje.toStdString());
    e.tecla(QStringLiteral("Return"));
    QString id;
    // The row is found by its text and its id is read again at each try, because it changes: first
    // a temporary one such as 1760000000000, then the server's. Epoch milliseconds start with 1
    // until 2033, which is what the test on the first character rests on; a server id starting
    // with 1 would be taken for a temporary one.
    hastaQue([&] {
        id = p.idEnElFeed(mensaje);
        return !id.isEmpty() && !id.startsWith(u'1');  // a temporary id is epoch milliseconds
    });
    return id;
}

// One long flow: each block starts from the screen the block before it left, with the same chat
// open and the same messages in it. Blocks cannot be reordered or run alone without redoing that
// state. A failed ASSERT ends the whole flow, while an EXPECT lets it go on where later steps do
// not depend on the result.
TEST_F(Recorridos, DeLaInvitacionAlChatConElTeclado) {
    Persona& yo = abrir(QString());
    ASSERT_TRUE(yo.programa != nullptr) << "no desktop, no program";
    // This reference is to the program that yo.programa owns now. Once reiniciar has run, further
    // down, the flow takes a new reference from yo.programa; the desktop `e` stays the same
    // throughout.
    ProgramaReal& p = *yo.programa;
    EscritorioReal& e = *yo.escritorio;
    {
        Paso paso("entrar con el teclado");
        entrarConElTeclado(p, e, DevServer::kDemoInvitation);
        if (HasFatalFailure()) return;
    }
    {
        Paso paso("buscar en la lista");
        e.tecla(QStringLiteral("ctrl+f"));
        ASSERT_TRUE(hastaQue([&] { return texto(p.foco(), "clave") == "buscar-chat"; })) << p.foco().dump();
        e.teclear(QStringLiteral("Contacto H"));
        ASSERT_TRUE(hastaQue([&] { return texto(p.widget(QStringLiteral("buscar-chat")), "texto") == "Contacto H"; }))
            << p.widget(QStringLiteral("buscar-chat")).dump();
        // Filtering the list must not take the keyboard away from the search field, or a person
        // could not go on typing.
        EXPECT_EQ(texto(p.foco(), "clave"), "buscar-chat");
        // Exactly one row has to remain. Checking only that chat 3 is among the rows would also
        // pass with the list not filtered yet.
        ASSERT_TRUE(hastaQue([&] {
            const Json filas = p.lista().value("filas", Json::array());
            return filas.size() == 1 && texto(filas[0], "id") == "3";
        })) << p.lista().dump();
    }
    {
        Paso paso("abrir el chat y escribir tres mensajes seguidos");
        ASSERT_TRUE(p.clicEnChat(QStringLiteral("3")));
        ASSERT_TRUE(hastaQue([&] { return texto(p.feed(), "chat") == "3"; }));
        // Opening a chat puts the keyboard in the composer by itself, which is why enviar can type
        // straight away in the loop below.
        ASSERT_TRUE(hastaQue([&] { return texto(p.foco(), "clave") == "compositor.texto"; })) << p.foco().dump();
        for (const char* t : {"Hola H", "Te escribo tres", "Sin tocar el mouse"}) {
            const QString id = enviar(p, e, QString::fromUtf8(t));
            ASSERT_FALSE(id.isEmpty()) << t;
            // The pattern is matched as a part of the frame, so other fields of the payload do not
            // matter. The text tells the three messages apart.
            EXPECT_TRUE(
                frameRecibido(Json{{"type", "message.send"}, {"chatId", "3"}, {"payload", {{"text", t}}}}).is_object())
                << t;
            // The focus is checked after each message because the next round types without
            // clicking.
            EXPECT_EQ(texto(p.foco(), "clave"), "compositor.texto") << "after sending " << t;
        }
    }
    {
        Paso paso("mencionar desde la lista de sugerencias");
        e.tecla(QStringLiteral("ctrl+f"));
        e.teclear(QStringLiteral("Workspace"));
        ASSERT_TRUE(hastaQue([&] {
            const Json filas = p.lista().value("filas", Json::array());
            return filas.size() == 1 && texto(filas[0], "id") == "1";
        })) << p.lista().dump();
        ASSERT_TRUE(p.clicEnChat(QStringLiteral("1")));
        ASSERT_TRUE(hastaQue([&] { return texto(p.feed(), "chat") == "1"; }));
        ASSERT_TRUE(hastaQue([&] { return texto(p.foco(), "clave") == "compositor.texto"; })) << p.foco().dump();
        // What is typed is only the start of a name, enough to bring up the suggestions; Tab then
        // takes one of them and the program completes the text.
        e.teclear(QStringLiteral("@Contacto"));
        ASSERT_TRUE(p.esperarWidget(QStringLiteral("sugerencias-de-mencion")).value("hay", false));
        e.tecla(QStringLiteral("Tab"));
        std::string elegido;
        ASSERT_TRUE(hastaQue([&] {
            elegido = texto(p.widget(QStringLiteral("compositor.texto")), "texto");
            // rfind with position 0 asks whether the text starts with the prefix. "@Contacto" as
            // typed has no space and fails; "@Contacto H. " passes both tests. The prefix also
            // makes sure that the text is not empty before back() reads its last character.
            return elegido.rfind("@Contacto ", 0) == 0 && elegido.back() == ' ';
        })) << elegido;
        EXPECT_FALSE(p.widget(QStringLiteral("sugerencias-de-mencion")).value("visible", false));
        e.teclear(QStringLiteral("mira esto"));
        e.tecla(QStringLiteral("Return"));
        // The text sent is built from what the program itself put in the composer, so the flow
        // does not depend on which person was suggested. The mention must travel as an entry of
        // its own in `mentions`, not just as words in the text.
        const Json frame = frameRecibido(
            Json{{"type", "message.send"}, {"chatId", "1"}, {"payload", {{"text", elegido + "mira esto"}}}});
        ASSERT_TRUE(frame.is_object()) << servidor.received().dump();
        EXPECT_EQ(frame["frame"]["payload"].value("mentions", Json::array()).size(), 1u) << frame.dump();
    }
    // Declared outside the blocks because the next ones act on this same message: it is answered,
    // edited, reacted to, pinned and deleted, each time found by its id.
    QString propio;
    {
        Paso paso("responder con doble clic");
        propio = enviar(p, e, QStringLiteral("Un mensaje mio"));
        ASSERT_FALSE(propio.isEmpty());
        // The last two arguments are the button and the number of clicks: 1 and 2 make the double
        // click that starts a reply. The later calls with 3 open the message's menu.
        ASSERT_TRUE(p.clicEnFila(propio, -60, 1, 2));
        ASSERT_TRUE(hastaQue([&] { return texto(p.foco(), "clave") == "compositor.texto"; })) << p.foco().dump();
        enviar(p, e, QStringLiteral("Respondo al mio"));
        // The frame must carry the id of the message that was double-clicked. A plain message with
        // the same text would not match, so this tells a reply from an ordinary sending.
        const Json frame = frameRecibido(Json{
            {"type", "message.send"}, {"payload", {{"text", "Respondo al mio"}, {"replyToId", propio.toStdString()}}}});
        EXPECT_TRUE(frame.is_object()) << servidor.received().dump();
    }
    {
        Paso paso("editar desde el menu del mensaje");
        ASSERT_TRUE(p.clicEnFila(propio, -60, 3));
        ASSERT_TRUE(p.clicEn(QStringLiteral("menu-mensaje-editar")));
        ASSERT_TRUE(p.esperarWidget(QStringLiteral("editar-mensaje-campo")).value("hay", false));
        // Selects the old text so that what is typed replaces it; otherwise the new words would be
        // added to the old ones and the PATCH body would differ.
        e.tecla(QStringLiteral("ctrl+a"));
        e.teclear(QStringLiteral("Un mensaje corregido"));
        ASSERT_TRUE(p.clicEn(QStringLiteral("editar-guardar")));
        // The id is part of the path's ending, so an edit of another message does not count. The
        // feed is looked at only after the request has come.
        const Json pedido = pedidoRecibido("PATCH", "/messages/" + propio.toStdString());
        ASSERT_TRUE(pedido.is_object());
        EXPECT_EQ(texto(pedido["body"], "text"), "Un mensaje corregido");
        ASSERT_TRUE(hastaQue([&] { return texto(p.filaDelFeed(propio), "texto") == "Un mensaje corregido"; }));
        EXPECT_TRUE(p.filaDelFeed(propio).value("editado", false));
        // The dialog gives the keyboard back to the feed: what is typed next goes to the composer.
        e.teclear(QStringLiteral("Sigo escribiendo"));
        EXPECT_TRUE(hastaQue([&] {
            return texto(p.widget(QStringLiteral("compositor.texto")), "texto") == "Sigo escribiendo";
        })) << "focus: "
            << p.foco().dump();
        EXPECT_EQ(texto(p.foco(), "clave"), "compositor.texto");
        // The line typed above only proved where the keyboard was. It is removed without being
        // sent, so that no draft is left in the composer for the steps that follow.
        e.tecla(QStringLiteral("ctrl+a"));
        e.tecla(QStringLiteral("BackSpace"));
        ASSERT_TRUE(hastaQue([&] { return texto(p.widget(QStringLiteral("compositor.texto")), "texto").empty(); }));
    }
    {
        Paso paso("reaccionar");
        ASSERT_TRUE(p.clicEnFila(propio, -60, 3));
        ASSERT_TRUE(p.clicEn(QStringLiteral("menu-reaccion-0")));
        ASSERT_TRUE(pedidoRecibido("POST", "/messages/" + propio.toStdString() + "/react").is_object());
        // Two things are needed: the request reached the server, and the row shows at least one
        // reaction. Which one it is does not matter here.
        ASSERT_TRUE(hastaQue([&] { return !p.filaDelFeed(propio).value("reacciones", Json::array()).empty(); }))
            << p.filaDelFeed(propio).dump();
    }
    {
        Paso paso("fijar y eliminar el mensaje fijado");
        ASSERT_TRUE(p.clicEnFila(propio, -60, 3));
        ASSERT_TRUE(p.clicEn(QStringLiteral("menu-mensaje-fijar")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("plazo-fijado-24h")));
        // The bar has to be seen before the message is deleted. Without that, the later check that
        // it is gone would also pass if the pin had never worked.
        ASSERT_TRUE(p.esperarWidget(QStringLiteral("barra-fijado-1")).value("hay", false));
        ASSERT_TRUE(p.clicEnFila(propio, -60, 3));
        ASSERT_TRUE(p.clicEn(QStringLiteral("menu-mensaje-eliminar")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("eliminar-para-todos")));
        ASSERT_TRUE(pedidoRecibido("DELETE", "/messages/" + propio.toStdString()).is_object());
        // The row stays in the feed marked as deleted; it is still found under the same id.
        ASSERT_TRUE(hastaQue([&] { return p.filaDelFeed(propio).value("eliminado", false); }));
        // A bar that is hidden and one that no longer exists both count as gone, because an absent
        // "visible" reads as false.
        ASSERT_TRUE(hastaQue([&] { return !p.widget(QStringLiteral("barra-fijado-1")).value("visible", false); }))
            << "the pin bar leaves with the pinned message";
    }
    {
        Paso paso("adjuntar un archivo desde el selector de archivos");
        // The file is written and closed before the dialog opens, so its content is complete on
        // disk when the program reads it.
        const QString ruta = yo.datos + QStringLiteral("/informe.txt");
        QFile archivo(ruta);
        ASSERT_TRUE(archivo.open(QIODevice::WriteOnly));
        archivo.write("Informe de la semana\n");
        archivo.close();
        ASSERT_TRUE(p.clicEn(QStringLiteral("compositor.adjuntar")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("adjuntar-documento")));
        // fileNameEdit is the name Qt gives to the file name field of its own dialog. Typing the
        // full path there makes the step independent of the folder the dialog opens on.
        ASSERT_TRUE(hastaQue([&] { return texto(p.foco(), "clave") == "fileNameEdit"; })) << p.foco().dump();
        // Qt's own dialog speaks Spanish too.
        EXPECT_EQ(texto(p.widget(QStringLiteral("lookInLabel")), "texto"), "Ver en:");
        e.tecla(QStringLiteral("ctrl+a"));
        e.teclear(ruta);
        e.tecla(QStringLiteral("Return"));
        // The file goes up by REST and the message follows over the socket. Both waits return the
        // first match since the test began, so they need something no earlier step sent: this is
        // the flow's first upload and its first message of type "file".
        ASSERT_TRUE(pedidoRecibido("POST", "/api/upload", 10000).is_object());
        ASSERT_TRUE(
            frameRecibido(Json{{"type", "message.send"}, {"chatId", "1"}, {"payload", {{"type", "file"}}}}, 10000)
                .is_object());
    }
    {
        Paso paso("compartir un contacto");
        ASSERT_TRUE(p.clicEn(QStringLiteral("compositor.adjuntar")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("adjuntar-contacto")));
        ASSERT_TRUE(hastaQue([&] { return texto(p.foco(), "clave") == "contactos-buscar"; })) << p.foco().dump();
        e.teclear(QStringLiteral("contacto_h"));
        ASSERT_TRUE(p.clicEn(QStringLiteral("contacto-u-contacto-h")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("contactos-enviar")));
        const Json frame = frameRecibido(Json{{"type", "message.send"}, {"payload", {{"type", "contact"}}}});
        ASSERT_TRUE(frame.is_object());
        // The whole object is compared: the program sends the person's id and nothing else, no
        // name or user name.
        EXPECT_EQ(frame["frame"]["payload"]["contact"], Json({{"userId", "u-contacto-h"}}));
        // The bubble names the person, with their user name, once the server's copy is in.
        ASSERT_TRUE(hastaQue([&] {
            // The first contact row under a server id decides. A row still under its temporary id
            // is passed over, so the wait goes on until the server's copy has replaced it.
            for (const Json& fila : p.feed().value("filas", Json::array())) {
                const Json c = fila.value("contacto", Json::object());
                if (texto(fila, "tipo") == "contact" && !QString::fromStdString(texto(fila, "id")).startsWith(u'1'))
                    return texto(c, "nombre") == "Contacto H." && texto(c, "usuario") == "contacto_h";
            }
            return false;
        })) << p.feed().dump();
    }
    {
        Paso paso("crear un grupo y escribir en el");
        ASSERT_TRUE(p.clicEn(QStringLiteral("menu-principal")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("menu-new_group")));
        ASSERT_TRUE(hastaQue([&] { return texto(p.foco(), "clave") == "grupo-nombre-campo"; })) << p.foco().dump();
        e.teclear(QStringLiteral("Equipo nuevo"));
        // The first two people the list offers.
        const QStringList miembros = p.claves(QStringLiteral("grupo-miembro-"));
        // The members are taken from what the screen offers, so the step needs two people in the
        // list but does not fix who they are.
        ASSERT_GE(miembros.size(), 2) << miembros.join(u',').toStdString();
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(p.clicEn(miembros[i])) << miembros[i].toStdString();
        ASSERT_TRUE(p.clicEn(QStringLiteral("grupo-crear")));
        const Json creado = pedidoRecibido("POST", "/api/chats");
        ASSERT_TRUE(creado.is_object());
        std::string nuevo;
        // The new chat's id is not known beforehand; it is read from the feed once that leaves
        // chat "1", open since the mention. An empty id is left out because it would also differ
        // from "1".
        ASSERT_TRUE(hastaQue([&] {
            nuevo = texto(p.feed(), "chat");
            return !nuevo.empty() && nuevo != "1";
        })) << p.feed().dump();
        EXPECT_EQ(texto(p.widget(QStringLiteral("chat.titulo")), "texto"), "Equipo nuevo");
        // Nothing of the previous chat shows under the new group's header.
        for (const Json& fila : p.feed().value("filas", Json::array()))
            EXPECT_NE(texto(fila, "texto"), "Respondo al mio") << p.feed().dump();
        ASSERT_TRUE(p.clicEn(QStringLiteral("compositor.texto")));
        EXPECT_FALSE(enviar(p, e, QStringLiteral("Primer mensaje del grupo")).isEmpty()) << p.feed().dump();
        EXPECT_TRUE(frameRecibido(Json{{"type", "message.send"}, {"chatId", nuevo}}).is_object());
    }
    {
        Paso paso("los tres temas, dos veces");
        ASSERT_TRUE(p.clicEn(QStringLiteral("desktop-navigation-settings")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("ajustes-tema")));
        // The second value is the background expected on the screen; the high contrast theme has
        // none here and only its name is checked. The name comes from the key without its first
        // five characters: "tema-dark" gives "dark".
        const std::pair<const char*, const char*> temas[] = {
            {"tema-dark", "#171d17"}, {"tema-high_contrast", nullptr}, {"tema-light", "#f4f5f5"}};
        // The second round reaches the dark theme from the light one, a change the first round
        // does not make, and applies each theme again to widgets that have already been through
        // all three.
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            for (const auto& [clave, fondo] : temas) {
                ASSERT_TRUE(p.clicEn(QString::fromLatin1(clave))) << clave;
                const std::string esperado = std::string(clave).substr(5);
                ASSERT_TRUE(hastaQue([&] { return texto(p.pantalla(), "tema") == esperado; })) << clave;
                if (fondo) {
                    ASSERT_TRUE(hastaQue([&] { return texto(p.pantalla(), "fondo") == fondo; })) << clave;
                }
                ASSERT_TRUE(p.corriendo()) << "the program ended on " << clave;
            }
        }
        // The flow has to go back to the chats: the next step waits for the composer to be visible
        // again.
        ASSERT_TRUE(p.clicEn(QStringLiteral("tema-listo")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("desktop-navigation-chats")));
    }
    {
        Paso paso("angosta y ancha");
        // The same window is narrowed and then given back its first size, 1366 by 820. The
        // composer showing again at the end tells that the open chat survived both changes.
        ASSERT_TRUE(e.tamanoDeVentana(p.idDeVentana(), QSize(420, 820)));
        ASSERT_TRUE(hastaQue([&] { return !p.widget(QStringLiteral("desktop-navigation")).value("visible", false); }))
            << "the rail leaves a narrow window";
        ASSERT_TRUE(e.tamanoDeVentana(p.idDeVentana(), QSize(1366, 820)));
        ASSERT_TRUE(hastaQue([&] { return p.widget(QStringLiteral("desktop-navigation")).value("visible", false); }));
        ASSERT_TRUE(hastaQue([&] { return p.widget(QStringLiteral("compositor.texto")).value("visible", false); }));
    }
    {
        Paso paso("cerrar la sesion y volver a entrar");
        ASSERT_TRUE(p.clicEn(QStringLiteral("menu-principal")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("menu-logout")));
        ASSERT_TRUE(p.clicEn(QStringLiteral("confirmar-accion")));
        ASSERT_TRUE(pedidoRecibido("POST", "/api/auth/logout").is_object());
        // The same invitation signs in a second time, through the same welcome page as at the
        // start.
        entrarConElTeclado(p, e, DevServer::kDemoInvitation);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(p.clicEnChat(QStringLiteral("1")));
        ASSERT_TRUE(hastaQue([&] { return texto(p.feed(), "chat") == "1" && !p.feed()["filas"].empty(); }));
        // The pin deleted for everyone stays gone in the new session.
        hastaQue([] { return false; }, 500);
        // The half second before this gives a bar that should not be there the time to appear.
        // Checked at once, it could pass only because the chat was still being drawn.
        EXPECT_FALSE(p.widget(QStringLiteral("barra-fijado-1")).value("visible", false));
    }
    {
        Paso paso("el ancho de la lista queda al volver a abrir");
        const QString divisor = QStringLiteral("desktop-chat-list-resizer");
        const Json antes = p.esperarWidget(divisor);
        ASSERT_TRUE(antes.value("hay", false));
        // The press has to land on the divider itself, so it starts from the middle of its box:
        // with x 400 and a width of 8, at x 404.
        const QPoint desde(antes.value("x", 0) + antes.value("ancho", 0) / 2,
                           antes.value("y", 0) + antes.value("alto", 0) / 2);
        ASSERT_TRUE(e.arrastrar(desde, desde + QPoint(96, 0)));
        int movido = 0;
        ASSERT_TRUE(hastaQue([&] {
            // Keeps the place the divider really reached, which is compared after the restart. The
            // drag asks for 96 and 90 is enough here: from x 400, anything from 490 on is
            // accepted.
            movido = p.widget(divisor).value("x", 0);
            return movido >= antes.value("x", 0) + 90;
        })) << "the divider follows the drag: "
            << p.widget(divisor).dump();
        // The width is stored when the press ends, and the program reads the release on its
        // own time: a restart before that would start from the old width.
        ASSERT_TRUE(hastaQue([&] { return preferenciaGuardada(yo.datos, "chatListWidth"); }, 10000))
            << "the width was stored";
        ASSERT_TRUE(reiniciar(yo));
        ProgramaReal& otraVez = *yo.programa;
        // Without a keyring here the session may not outlive the program: sign in again then.
        ASSERT_TRUE(hastaQue(
            [&] {
                // One of the two has to show before choosing: the welcome page, or a list with
                // rows. Looking at the list alone would take a program still loading its chats for
                // one that is signed out.
                return otraVez.widget(QStringLiteral("bienvenida.codigo")).value("visible", false) ||
                       !otraVez.lista().value("filas", Json::array()).empty();
            },
            10000));
        if (otraVez.lista().value("filas", Json::array()).empty()) {
            entrarConElTeclado(otraVez, e, DevServer::kDemoInvitation);
            if (HasFatalFailure()) return;
        }
        // The divider must be exactly where it was left. Had it no box, x would read as 0 and the
        // check would fail.
        EXPECT_TRUE(hastaQue([&] { return otraVez.widget(divisor).value("x", 0) == movido; }))
            << "dragged to x " << movido << ", after the restart: " << otraVez.widget(divisor).dump();
    }
    {
        Paso paso("conectar un asistente por link, elegir dos chats y aprobar un codigo");
        ProgramaReal& q = *yo.programa;
        ASSERT_TRUE(q.clicEn(QStringLiteral("menu-principal")));
        ASSERT_TRUE(q.clicEn(QStringLiteral("menu-agentes")));
        ASSERT_TRUE(q.clicEn(QStringLiteral("conectar-asistente"), 1, 1, 10000));
        ASSERT_TRUE(q.clicEn(QStringLiteral("etiqueta-agente"), 1, 1, 10000));
        e.teclear(QStringLiteral("Mi asistente"));
        // The link is created only once the field shows the full label, because the label is sent
        // in the request and comes back in the question about the chats.
        ASSERT_TRUE(hastaQue([&] {
            return texto(q.widget(QStringLiteral("etiqueta-agente")), "texto") == "Mi asistente";
        })) << q.widget(QStringLiteral("etiqueta-agente")).dump();
        ASSERT_TRUE(q.clicEn(QStringLiteral("crear-link")));
        const Json creado = pedidoRecibido("POST", "/api/me/agentes");
        ASSERT_TRUE(creado.is_object());
        EXPECT_EQ(creado["body"].value("etiqueta", std::string()), "Mi asistente") << creado.dump();
        ASSERT_TRUE(q.esperarWidget(QStringLiteral("tarjeta-link")).value("hay", false));
        // Which chats it reads is asked at once: two are chosen on the chooser.
        ASSERT_TRUE(hastaQue([&] {
            return texto(q.widget(QStringLiteral("acciones-titulo")), "texto") ==
                   "¿Qué chats puede leer «Mi asistente»?";
        })) << q.widget(QStringLiteral("acciones-titulo")).dump();
        ASSERT_TRUE(q.clicEn(QStringLiteral("accion-1")));  // "Elegir…"
        const Json lista = q.esperarWidget(QStringLiteral("lista-de-chats-elegibles"), 10000);
        ASSERT_TRUE(lista.value("hay", false));
        ASSERT_TRUE(hastaQue([&] { return !q.widget(QStringLiteral("sin-chats-visibles")).value("visible", false); }));
        hastaQue([] { return false; }, 300);  // the rows are painted once the chats are in
        // The rows are clicked by position, 56 apart and starting half of that below the top of
        // the list: with the list at y 200, the clicks fall on y 228 and 284. The list's box was
        // read before, so it must not move in between.
        for (int fila = 0; fila < 2; ++fila)
            ASSERT_TRUE(e.clic(QPoint(lista.value("x", 0) + 80, lista.value("y", 0) + 28 + 56 * fila)));
        // The counter confirms that the two clicks chose two different rows. Only the start of its
        // name is compared, so more words may follow.
        ASSERT_TRUE(hastaQue([&] {
            return texto(q.widget(QStringLiteral("contador-elegidos")), "nombre").rfind("2 elegidos", 0) == 0;
        })) << q.widget(QStringLiteral("contador-elegidos")).dump();
        ASSERT_TRUE(q.clicEn(QStringLiteral("guardar-chats")));
        const Json guardado = pedidoRecibido("PUT", "/chats");
        ASSERT_TRUE(guardado.is_object()) << servidor.received().dump();
        EXPECT_EQ(guardado["body"].value("chatIds", Json::array()).size(), 2u) << guardado.dump();
        ASSERT_TRUE(hastaQue([&] { return !q.widget(QStringLiteral("elegir-chats")).value("visible", false); }));
        // The dev server's pending connection, approved with write access. Its entry lies
        // below the sheet's fold: the wheel brings it up, as a person scrolls.
        const auto alaVista = [&](const char* clave) {
            // The wheel turns over a point inside the sheet, halfway across and 200 below its top,
            // so that the sheet is what scrolls.
            const Json hoja = q.widget(QStringLiteral("conectar-agente"));
            const QPoint medio(hoja.value("x", 0) + hoja.value("ancho", 0) / 2, hoja.value("y", 0) + 200);
            return hastaQue([&] {
                const Json w = q.widget(QString::fromLatin1(clave));
                // The entry has to lie wholly above y 800, close to the bottom of the 820 high
                // window. With y 760 and a height of 48 it ends at 808 and the wheel turns again;
                // with y 700 it ends at 748 and can be clicked.
                if (w.value("visible", false) && w.value("y", 0) + w.value("alto", 0) < 800) return true;
                e.rueda(medio, 3);
                return false;
            });
        };
        ASSERT_TRUE(alaVista("otras-formas-cabecera")) << q.widget(QStringLiteral("otras-formas-cabecera")).dump();
        ASSERT_TRUE(q.clicEn(QStringLiteral("otras-formas-cabecera")));
        // The entry is inside the section just opened, so it is looked for again with the wheel;
        // it may lie further down than the header did.
        ASSERT_TRUE(alaVista("abrir-aprobar-conexion")) << q.widget(QStringLiteral("abrir-aprobar-conexion")).dump();
        ASSERT_TRUE(q.clicEn(QStringLiteral("abrir-aprobar-conexion")));
        ASSERT_TRUE(q.clicEn(QStringLiteral("codigo-conexion")));
        e.teclear(QStringLiteral("QWER-7788"));
        ASSERT_TRUE(q.clicEn(QStringLiteral("ver-conexion")));
        // The client's name has to be on the screen before approving: the buttons that follow
        // belong to the connection found for that code.
        ASSERT_TRUE(q.esperarWidget(QStringLiteral("cliente-conexion-texto")).value("hay", false));
        ASSERT_TRUE(q.clicEn(QStringLiteral("conexion-escritura")));
        ASSERT_TRUE(q.clicEn(QStringLiteral("aprobar-conexion")));
        const Json aprobado = pedidoRecibido("POST", "/api/me/agentes/aprobar");
        ASSERT_TRUE(aprobado.is_object());
        // The comparison is of the whole body: the code as it was typed and the write access
        // chosen just before, with no other field.
        EXPECT_EQ(aprobado["body"], (Json{{"codigo", "QWER-7788"}, {"escritura", true}}));
        // Approving a connection leads to the same question as creating a link, now with this
        // assistant's name. The name tells it from the earlier question.
        ASSERT_TRUE(hastaQue([&] {
            return texto(q.widget(QStringLiteral("acciones-titulo")), "texto") ==
                   "¿Qué chats puede leer «Asistente de prueba»?";
        })) << q.widget(QStringLiteral("acciones-titulo")).dump();
        ASSERT_TRUE(q.clicEn(QStringLiteral("accion-0")));  // "Ninguno"
    }
}

}  // namespace
}  // namespace tolvan::test
