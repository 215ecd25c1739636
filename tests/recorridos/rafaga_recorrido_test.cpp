// Writing in a chat while a flood of messages comes into it, as a person meets a busy chat:
// every key typed meanwhile reaches the composer, in order, the keyboard stays there, the
// message goes out, and the feed catches up with the flood's last message.

#include "recorridos/recorrido.h"

#include <nlohmann/json.hpp>

#include <string>

namespace tolvan::test {
namespace {

using Recorridos = Recorrido;

const char* const kChatDeLaRafaga = "3";  // Usuario Demo and Contacto H.
const char* const kQuienLaManda = "u-contacto-h";

TEST_F(Recorridos, EscribirMientrasLlegaUnaRafaga) {
    Persona* yo = abrirConLaLista(QString::fromLatin1(DevServer::kDemoInvitation));
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    ASSERT_TRUE(p.clicEnChat(QString::fromLatin1(kChatDeLaRafaga)));
    ASSERT_TRUE(hastaQue([&] { return leer(p.feed(), "chat") == kChatDeLaRafaga; }));
    ASSERT_TRUE(hastaQue([&] { return leer(p.foco(), "clave") == "compositor.texto"; })) << p.foco().dump();

    const QString frase = QStringLiteral("Escribo mientras llegan miles de mensajes, sin perder ni una letra");
    {
        Paso paso("escribir durante la rafaga");
        // 500 messages a second for 6 s (a chat far busier than any person's); the typing
        // (25 ms a key) falls well inside it.
        const DevServer::Response r =
            servidor.flood(QString::fromLatin1(kChatDeLaRafaga), QString::fromLatin1(kQuienLaManda), 500, 6);
        ASSERT_EQ(r.status, 200) << r.body.toStdString();
        ASSERT_TRUE(hastaQue([&] { return servidor.floodState().value("sent", int64_t(0)) >= 500; }));
        e.teclear(frase);
        EXPECT_TRUE(servidor.floodState().value("running", false)) << "the typing ended after the flood";
        ASSERT_TRUE(hastaQue(
            [&] { return leer(p.widget(QStringLiteral("compositor.texto")), "texto") == frase.toStdString(); }, 20000))
            << p.widget(QStringLiteral("compositor.texto")).dump();
        EXPECT_EQ(leer(p.foco(), "clave"), "compositor.texto") << p.foco().dump();
        e.tecla(QStringLiteral("Return"));
        EXPECT_TRUE(frameRecibido(Json{{"type", "message.send"},
                                       {"chatId", kChatDeLaRafaga},
                                       {"payload", {{"text", frase.toStdString()}}}},
                                  20000)
                        .is_object());
        EXPECT_TRUE(hastaQue([&] { return leer(p.widget(QStringLiteral("compositor.texto")), "texto").empty(); }));
        EXPECT_EQ(leer(p.foco(), "clave"), "compositor.texto") << p.foco().dump();
    }
    {
        Paso paso("la rafaga entera en el feed");
        ASSERT_TRUE(hastaQue([&] { return !servidor.floodState().value("running", true); }, 20000));
        const int64_t enviados = servidor.floodState().value("sent", int64_t(0));
        ASSERT_GT(enviados, 500);
        const QString ultimo = QStringLiteral("Mensaje %1 de la ráfaga").arg(enviados);
        EXPECT_TRUE(hastaQue([&] { return !p.idEnElFeed(ultimo).isEmpty(); }, 60000))
            << ultimo.toStdString() << " " << p.feed().dump();
        EXPECT_EQ(leer(p.foco(), "clave"), "compositor.texto") << p.foco().dump();
    }
}

}  // namespace
}  // namespace tolvan::test
