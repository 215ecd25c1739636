// The right sidebar of a group in the real program, walked with the pointer: the group's task
// list beside the chat, a card opening its task, and the way back to the same list.

#include "recorridos/recorrido.h"

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

using Recorridos = Recorrido;

std::string campoDeLaRespuesta(const Json& j, const char* clave) { return j.value(clave, std::string()); }

// The card of the sidebar's list in view for that task id ({} when none shows).
Json tarjetaDeLaBarra(ProgramaReal& p, const std::string& id) {
    const Json barra = p.barra();
    if (campoDeLaRespuesta(barra, "modo") != "lista") return {};
    for (const Json& t : barra.value("tarjetas", Json::array()))
        if (campoDeLaRespuesta(t, "id") == id) return t;
    return {};
}

QPoint centroDeLaCaja(const Json& caja) {
    return {caja.value("x", 0) + caja.value("ancho", 0) / 2, caja.value("y", 0) + caja.value("alto", 0) / 2};
}

TEST_F(Recorridos, LaBarraDerechaDeLaListaALaTareaYDeVuelta) {
    Persona* yo = abrirConLaLista(QString::fromLatin1(DevServer::kDemoInvitation));
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    Json tarjeta;
    std::string titulo;
    {
        Paso paso("la lista de tareas del grupo al lado del chat");
        ASSERT_TRUE(p.clicEnChat(QStringLiteral("1")));
        ASSERT_TRUE(hastaQue([&] { return campoDeLaRespuesta(p.feed(), "chat") == "1"; }));
        ASSERT_TRUE(p.clicEn(QStringLiteral("chat.info")));
        ASSERT_TRUE(hastaQue([&] { return (tarjeta = tarjetaDeLaBarra(p, "t1")).is_object(); }, 10000))
            << p.barra().dump();
        titulo = campoDeLaRespuesta(tarjeta, "titulo");
        EXPECT_FALSE(titulo.empty()) << tarjeta.dump();
        EXPECT_EQ(campoDeLaRespuesta(p.widget(QStringLiteral("barra-derecha-titulo")), "texto"), "Tareas del grupo");
        const std::string encabezado =
            campoDeLaRespuesta(p.widget(QStringLiteral("barra-derecha-titulo-de-tareas")), "texto");
        EXPECT_EQ(encabezado, "TAREAS · " + std::to_string(p.barra()["tarjetas"].size()))
            << "every open task of the demo group fits in view";
    }
    {
        Paso paso("la tarjeta abre su tarea");
        ASSERT_TRUE(e.clic(centroDeLaCaja(tarjeta)));
        ASSERT_TRUE(p.esperarWidget(QStringLiteral("ticket-cerrar"), 10000).value("hay", false))
            << p.claves(QStringLiteral("ticket")).join(u',').toStdString();
        ASSERT_TRUE(hastaQue([&] {
            return campoDeLaRespuesta(p.widget(QStringLiteral("tarea-titulo")), "texto") == titulo;
        })) << p.widget(QStringLiteral("tarea-titulo")).dump();
    }
    {
        Paso paso("de vuelta a la misma lista");
        ASSERT_TRUE(p.clicEn(QStringLiteral("ticket-cerrar")));
        ASSERT_TRUE(hastaQue([&] { return !p.widget(QStringLiteral("ticket-cerrar")).value("visible", false); }));
        Json otra;
        ASSERT_TRUE(hastaQue([&] { return (otra = tarjetaDeLaBarra(p, "t1")).is_object(); })) << p.barra().dump();
        EXPECT_EQ(centroDeLaCaja(otra), centroDeLaCaja(tarjeta)) << "the list stays where it was";
        EXPECT_EQ(campoDeLaRespuesta(p.feed(), "chat"), "1");
    }
}

}  // namespace
}  // namespace tolvan::test
