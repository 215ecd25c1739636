// The main screen's outside destinations over a controller with a fake server and fake
// section sources: a notification for a group chat that is not the user's (the notice, or
// the offer to visit the team and its action), and board or task links.

#include "controller_fixture.h"
#include "core/preferences.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/auth/links/destino_del_widget.h"
#include "features/auth/push/push_targets.h"
#include "features/workspace/presentation/views/aviso_de_chat_ajeno.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "secciones/secciones_fakes.h"

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>

namespace tolvan::test {
namespace {

// Fields in extra are written last, so they add to or replace the three base ones:
// {{"visibilidad", "reservado"}} gives a team with id, nombre, chatId and visibilidad. The derived
// name, "Equipo e1" for id e1, is the text the toast tests expect.
Json equipo(const char* id, const char* chat, Json extra = Json::object()) {
    Json e = {{"id", id}, {"nombre", std::string("Equipo ") + id}, {"chatId", chat}};
    for (auto it = extra.begin(); it != extra.end(); ++it) e[it.key()] = it.value();
    return e;
}

// Goes through fromJson, so tests depend on the JSON keys being parsed as well as on the resulting
// state. The visits switch belongs to the organisation, while membership and visibility belong to
// each team.
EquiposEstado estadoCon(bool visitas, JsonList equipos) {
    return EquiposEstado::fromJson(Json{{"habilitado", true},
                                        {"organizacion", {{"nombre", "Org"}, {"permitirVisitas", visitas}}},
                                        {"equipos", equipos}});
}

TEST(EquipoParaVisitarDesdeLink, Tabla) {
    // Each refusing row breaks one condition of the first, accepted row. The last one writes its
    // JSON by hand because equipo() always sets a chatId.
    struct Caso {
        const char* nombre;
        bool visitas;
        Json equipo;
        const char* chat;
        bool ofrece;
    } casos[] = {
        {"equipo ajeno que recibe", true, equipo("e1", "g1"), "g1", true},
        {"la organización no recibe visitas", false, equipo("e1", "g1"), "g1", false},
        {"ya soy miembro", true, equipo("e1", "g1", {{"soyMiembro", true}}), "g1", false},
        {"equipo reservado", true, equipo("e1", "g1", {{"visibilidad", "reservado"}}), "g1", false},
        {"otro chat", true, equipo("e1", "g1"), "g2", false},
        {"equipo sin chat", true, Json{{"id", "e1"}, {"nombre", "E"}}, "g1", false},
    };
    for (const Caso& c : casos) {
        const auto e = equipoParaVisitarDesdeLink(estadoCon(c.visitas, {c.equipo}), QString::fromLatin1(c.chat));
        EXPECT_EQ(e.has_value(), c.ofrece) << c.nombre;
        // Refusing rows hold no value, so the id is read only when a team came back.
        if (e) {
            EXPECT_EQ(e->id, QStringLiteral("e1"));
        }
    }
}

class Destinos : public ControladorTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
    }
    // The view goes before the controller is disposed, since it was given a raw pointer to it. The
    // controller may not exist if a test stopped early. The two pending values are reached through
    // free functions rather than the fixture, so they are cleared here to keep one test's
    // destination from reaching the next.
    void TearDown() override {
        Toaster::ocultar();
        vista.reset();
        if (c) c->dispose();
        pendingPushChatId().fijar(std::nullopt);
        pendingWidgetDestino().fijar(std::nullopt);
    }
    void mostrar() {
        WorkspaceView::Opciones o;
        o.controller = c.get();
        o.preferencias = preferencias.get();
        o.secciones = &secciones;
        // Counted before the view is built, so a load started by its constructor is noticed too,
        // and compared with this starting value because the controller may already have fetched
        // chats.
        const int antes = servidor->cuantas("fetchChats");
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(1366, 800);
        vista->show();
        // A failed ASSERT here leaves only this helper; the calling test goes on with the failure
        // recorded.
        ASSERT_TRUE(waitUntil([&] { return servidor->cuantas("fetchChats") > antes; }, 3000));
        QCoreApplication::processEvents();
    }
    // The wait's result is ignored on purpose of the return value: with no toast after two seconds
    // the text is empty, so the caller's comparison fails instead of a null pointer being
    // followed.
    QString textoDelToast() {
        waitUntil([] { return Toaster::enPantalla() != nullptr; }, 2000);
        return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString();
    }

    // Members are destroyed in reverse order: the view first, then the sources and preferences it
    // points to, and last the directory holding the preferences file.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    SeccionesFalsas secciones;
    std::unique_ptr<WorkspaceView> vista;
};

TEST_F(Destinos, UnGrupoAjenoSinVisitasSoloAvisa) {
    conChats({Json{{"id", "a"}, {"name", "A"}}});
    mostrar();
    secciones.estadoDeEquipos = estadoCon(false, {equipo("e1", "g1")});
    abrirDesdeAviso(QStringLiteral("g1"));
    EXPECT_EQ(textoDelToast(), QStringLiteral("No sos parte de este grupo"));
    // The count covers the whole test, so showing the screen must not ask for the teams, and the
    // notification must ask just once.
    EXPECT_EQ(secciones.guion.veces("equipos"), 1);
    // Neither the group's own chat nor the chat a visit would lead to may become active.
    EXPECT_NE(c->activeChatId(), QStringLiteral("g1"));
    EXPECT_NE(c->activeChatId(), QStringLiteral("chat-e1"));
}

TEST_F(Destinos, UnEquipoQueRecibeVisitasOfreceEntrarYAbreElChatDeLaVisita) {
    conChats({Json{{"id", "a"}, {"name", "A"}}});
    mostrar();
    secciones.estadoDeEquipos = estadoCon(true, {equipo("e1", "g1")});
    abrirDesdeAviso(QStringLiteral("g1"));
    ASSERT_EQ(textoDelToast(), QStringLiteral("Es el grupo de Equipo e1"));
    // Not null here: the assertion above has already matched a non-empty text, which
    // textoDelToast() returns only with a toast on screen.
    ToastView* toast = Toaster::enPantalla();
    EXPECT_EQ(toast->opciones().descripcion, QStringLiteral("No sos parte del equipo, pero podés entrar de visita."));
    EXPECT_EQ(toast->opciones().duracion, 8000);
    ASSERT_NE(toast->botonDeAccion(), nullptr);
    EXPECT_EQ(toast->botonDeAccion()->text(), QStringLiteral("Entrar de visita"));

    // The visit's chat is in the list once the server took the visit.
    servidor->chats.push_back(Json{{"id", "chat-e1"}, {"name", "Equipo e1"}, {"isGroup", true}});
    toast->botonDeAccion()->click();
    // The visit ends in chat-e1, the visit's chat, and not in g1, the group the notification
    // named.
    ASSERT_TRUE(waitUntil([&] { return c->activeChatId() == QStringLiteral("chat-e1"); }, 3000));
    EXPECT_EQ(secciones.guion.veces("visitar"), 1);
}

TEST_F(Destinos, UnaVisitaRechazadaDiceElMotivo) {
    conChats({Json{{"id", "a"}, {"name", "A"}}});
    mostrar();
    secciones.estadoDeEquipos = estadoCon(true, {equipo("e1", "g1")});
    // Scripted before the notification opens, so the offer still appears and it is the later press
    // on its button that meets the 403.
    secciones.guion.siguiente("visitar", false, 403);
    abrirDesdeAviso(QStringLiteral("g1"));
    ASSERT_EQ(textoDelToast(), QStringLiteral("Es el grupo de Equipo e1"));
    Toaster::enPantalla()->botonDeAccion()->click();
    // Waiting for any toast would not do, because the offer itself may still be on screen; the
    // wait is for the text of the refusal.
    ASSERT_TRUE(waitUntil(
        [] { return Toaster::enPantalla() && Toaster::enPantalla()->texto() == "Este equipo no recibe visitas."; },
        3000));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    EXPECT_NE(c->activeChatId(), QStringLiteral("g1"));
    EXPECT_NE(c->activeChatId(), QStringLiteral("chat-e1"));
}

TEST_F(Destinos, UnDestinoDeTareaVaAMiTableroYAvisaSiLaTareaYaNoEsta) {
    // The table below relies on this setup: t1 is a milestone of chat g1, t2 is only in the user's
    // own tasks, and t9 is in neither, so only t9 brings the notice.
    conChats({Json{{"id", "g1"}, {"name", "G"}, {"isGroup", true}, {"milestones", Json::array({{{"id", "t1"}}})}}});
    secciones.misTareas = {tarea("t2")};
    mostrar();
    struct Caso {
        const char* nombre;
        std::optional<QString> tarea, chat;
        bool avisa;
    } casos[] = {
        {"solo el tablero", std::nullopt, std::nullopt, false},
        {"tarea de su grupo", "t1", "g1", false},
        {"tarea de mi tablero", "t2", "g1", false},
        {"tarea que ya no está", "t9", "g1", true},
    };
    for (const Caso& caso : casos) {
        // Clears the toast of an earlier row, so the text read below belongs to this one.
        Toaster::ocultar();
        // Back to section 0 each time; otherwise the wait for section 1 would succeed at once from
        // the second row on, without the destination having done anything.
        vista->navegacion()._selectWorkspaceSection(0);
        pendingWidgetDestino().fijar(DestinoDelWidget{caso.tarea, caso.chat});
        ASSERT_TRUE(waitUntil([&] { return vista->navegacion().workspaceSection() == 1; }, 2000)) << caso.nombre;
        QCoreApplication::processEvents();
        // The screen must consume the destination, leaving nothing pending to be followed again.
        EXPECT_EQ(pendingWidgetDestino().valor(), std::nullopt) << caso.nombre;
        // Read directly instead of through textoDelToast(), which would wait two seconds in each
        // row that expects no toast.
        const QString aviso = Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString();
        EXPECT_EQ(aviso, caso.avisa ? QStringLiteral("Esa tarea ya no está") : QString()) << caso.nombre;
    }
}

}  // namespace
}  // namespace tolvan::test
