// The chat list's search and the left panels in the real program, on the showcase workspace
// (a list longer than the window): what is typed with the list focused goes whole into the
// search field; Down in that field goes to the search's first result; clearing a search
// brings the list back where it was, with the current chat in view; the narrow bar's back arrow leaves the new-chat panel with its contact search
// emptied, and leaves the keyboard where Escape would; Escape from a left panel on a wide
// window leaves the keyboard on the list, and empties the contact search but not the chat
// search.

#include "recorridos/recorrido.h"

#include <QRect>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

DevServer::Options vitrina() {
    DevServer::Options o;
    o.seed = QStringLiteral("vitrina");
    return o;
}

// The ids of the chat list's rows in view, top to bottom.
std::vector<std::string> filasEnVista(ProgramaReal& p) {
    std::vector<std::string> ids;
    for (const Json& f : p.lista().value("filas", Json::array())) ids.push_back(leer(f, "id"));
    return ids;
}

// The id of the list's current row when it is in view; empty otherwise.
std::string filaActual(ProgramaReal& p) {
    for (const Json& f : p.lista().value("filas", Json::array()))
        if (f.value("actual", false)) return leer(f, "id");
    return {};
}

std::string textoDe(ProgramaReal& p, const char* clave) { return leer(p.widget(QString::fromLatin1(clave)), "texto"); }

bool listaLlena(ProgramaReal& p) {
    return hastaQue([&] { return filasEnVista(p).size() >= 4; }, 10000);
}

class RecorridosEnLaVitrina : public Recorrido {
protected:
    RecorridosEnLaVitrina() : Recorrido(vitrina()) {}

    // The demo user's program in a window of `ventana`, once its chat list is filled; none,
    // with the failure recorded, when it does not get there.
    Persona* conLaLista(QSize ventana) {
        Persona& yo = abrir(QString::fromLatin1(DevServer::kDemoInvitation), ventana);
        if (HasFatalFailure()) return nullptr;
        if (!yo.programa) {
            ADD_FAILURE() << "no desktop, no program";
            return nullptr;
        }
        if (!listaLlena(*yo.programa)) {
            ADD_FAILURE() << yo.programa->lista().dump();
            return nullptr;
        }
        return &yo;
    }
};

TEST_F(RecorridosEnLaVitrina, LoTecleadoConLaListaEnfocadaVaEnteroALaBusqueda) {
    const char* const kFrase = "Hola desde el angosto";
    for (const QSize ventana : {QSize(420, 820), QSize(1366, 820)}) {
        SCOPED_TRACE(ventana.width());
        Persona* yo = conLaLista(ventana);
        if (!yo) return;
        ProgramaReal& p = *yo->programa;
        EscritorioReal& e = *yo->escritorio;
        ASSERT_TRUE(p.activar());
        ASSERT_TRUE(tabularHasta(p, e, "lista-de-chats")) << p.foco().dump();
        Paso paso("una frase tecleada sobre la lista");
        e.teclear(QString::fromLatin1(kFrase));
        EXPECT_TRUE(hastaQue([&] { return textoDe(p, "buscar-chat") == kFrase; }))
            << p.widget(QStringLiteral("buscar-chat")).dump();
        EXPECT_EQ(leer(p.foco(), "clave"), "buscar-chat") << p.foco().dump();
        // No row was opened on the way: the search found nothing and says so.
        EXPECT_TRUE(p.esperarWidget(QStringLiteral("vacio-sin-resultados")).value("hay", false));
    }
}

TEST_F(RecorridosEnLaVitrina, BorrarLaBusquedaDevuelveLaListaADondeEstaba) {
    Persona* yo = conLaLista(QSize(420, 820));
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    const std::vector<std::string> alPrincipio = filasEnVista(p);
    // The field's own clear button, at its right end.
    const auto borrarConElCampo = [&] {
        const QRect campo = caja(p.widget(QStringLiteral("buscar-chat")));
        ASSERT_TRUE(e.clic(QPoint(campo.right() - 15, campo.center().y())));
        ASSERT_TRUE(hastaQue([&] { return textoDe(p, "buscar-chat").empty() && filasEnVista(p).size() > 1; }));
        hastaQue([] { return false; }, 300);
    };
    {
        Paso paso("un chat archivado abierto desde la busqueda, y la busqueda borrada");
        const std::string archivado = "v-d-u-joaquin";  // Joaquín Ríos: only a search lists it
        ASSERT_TRUE(p.clicEn(QStringLiteral("buscar-chat")));
        e.teclear(QStringLiteral("Joaq"));
        ASSERT_TRUE(hastaQue([&] { return filasEnVista(p) == std::vector<std::string>{archivado}; }))
            << p.lista().dump();
        ASSERT_TRUE(p.clicEnChat(QString::fromStdString(archivado)));
        ASSERT_TRUE(hastaQue([&] { return leer(p.feed(), "chat") == archivado; }));
        ASSERT_TRUE(p.clicEn(QStringLiteral("chat.atras")));
        ASSERT_TRUE(hastaQue([&] { return filasEnVista(p) == std::vector<std::string>{archivado}; }));
        borrarConElCampo();
        if (HasFatalFailure()) return;
        EXPECT_EQ(filasEnVista(p), alPrincipio) << p.lista().dump();
    }
    {
        Paso paso("una busqueda sin resultados, borrada desde su aviso");
        ASSERT_TRUE(p.clicEn(QStringLiteral("buscar-chat")));
        e.teclear(QStringLiteral("zzz"));
        ASSERT_TRUE(p.esperarWidget(QStringLiteral("vacio-sin-resultados")).value("hay", false));
        ASSERT_TRUE(p.clicEn(QStringLiteral("Borrar búsqueda")));
        ASSERT_TRUE(hastaQue([&] { return textoDe(p, "buscar-chat").empty() && !filasEnVista(p).empty(); }));
        hastaQue([] { return false; }, 300);
        EXPECT_EQ(filasEnVista(p), alPrincipio) << p.lista().dump();
        // The button that was pressed went away with the empty list: the field keeps the keyboard.
        EXPECT_EQ(leer(p.foco(), "clave"), "buscar-chat") << p.foco().dump();
    }
    {
        Paso paso("un chat de abajo abierto desde la busqueda, y la busqueda borrada");
        const std::string abajo = "v-g-8";  // "Viaje a Córdoba", far below the rows in view
        ASSERT_EQ(std::count(alPrincipio.begin(), alPrincipio.end(), abajo), 0);
        ASSERT_TRUE(p.clicEn(QStringLiteral("buscar-chat")));
        e.teclear(QStringLiteral("Viaje"));
        ASSERT_TRUE(hastaQue([&] { return filasEnVista(p) == std::vector<std::string>{abajo}; })) << p.lista().dump();
        ASSERT_TRUE(p.clicEnChat(QString::fromStdString(abajo)));
        ASSERT_TRUE(hastaQue([&] { return leer(p.feed(), "chat") == abajo; }));
        ASSERT_TRUE(p.clicEn(QStringLiteral("chat.atras")));
        ASSERT_TRUE(hastaQue([&] { return filasEnVista(p) == std::vector<std::string>{abajo}; })) << p.lista().dump();
        borrarConElCampo();
        if (HasFatalFailure()) return;
        const std::vector<std::string> ahora = filasEnVista(p);
        EXPECT_EQ(std::count(ahora.begin(), ahora.end(), abajo), 1) << p.lista().dump();
        EXPECT_EQ(filaActual(p), abajo) << p.lista().dump();
    }
}

TEST_F(RecorridosEnLaVitrina, LaFlechaDeLaBarraAngostaVaciaLaBusquedaDeContactos) {
    Persona* yo = conLaLista(QSize(420, 820));
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    // The new-chat panel in the list's place (the floating "+" opens a page of its own): from
    // a search that found nothing.
    const auto abrirElPanel = [&] {
        ASSERT_TRUE(p.clicEn(QStringLiteral("buscar-chat")));
        e.teclear(QStringLiteral("zzz"));
        ASSERT_TRUE(p.esperarWidget(QStringLiteral("vacio-sin-resultados")).value("hay", false));
        ASSERT_TRUE(p.clicEn(QStringLiteral("empty-state.accion")));
        ASSERT_TRUE(p.esperarWidget(QStringLiteral("buscar-contactos")).value("hay", false));
        EXPECT_EQ(textoDe(p, "lista.titulo"), "Nuevo chat");
    };
    abrirElPanel();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hastaQue([&] { return !p.claves(QStringLiteral("contacto-")).isEmpty(); }));
    const qsizetype contactos = p.claves(QStringLiteral("contacto-")).size();
    ASSERT_TRUE(p.clicEn(QStringLiteral("buscar-contactos")));
    e.teclear(QStringLiteral("Mat"));
    ASSERT_TRUE(hastaQue([&] { return p.claves(QStringLiteral("contacto-")).size() < contactos; }))
        << p.claves(QStringLiteral("contacto-")).join(u',').toStdString();
    ASSERT_TRUE(p.clicEn(QStringLiteral("lista.atras")));
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("pagina-chats")).value("hay", false));
    // The arrow went with the panel; the keyboard is on the list's new-chat button, as after
    // Escape on that panel.
    EXPECT_TRUE(hastaQue([&] { return leer(p.foco(), "clave") == "lista.nuevo-chat"; }, 2000)) << p.foco().dump();
    ASSERT_TRUE(p.clicEn(QStringLiteral("Borrar búsqueda")));
    ASSERT_TRUE(listaLlena(p)) << p.lista().dump();
    abrirElPanel();
    if (HasFatalFailure()) return;
    EXPECT_EQ(textoDe(p, "buscar-contactos"), "");
    EXPECT_TRUE(hastaQue([&] { return p.claves(QStringLiteral("contacto-")).size() == contactos; }))
        << p.claves(QStringLiteral("contacto-")).join(u',').toStdString();
    // Another panel, from the bar's menu: its arrow leaves the keyboard on the list.
    ASSERT_TRUE(p.clicEn(QStringLiteral("lista.atras")));
    ASSERT_TRUE(p.clicEn(QStringLiteral("Borrar búsqueda")));
    ASSERT_TRUE(listaLlena(p)) << p.lista().dump();
    ASSERT_TRUE(p.clicEn(QStringLiteral("lista.menu")));
    ASSERT_TRUE(p.clicEn(QStringLiteral("menu-settings")));
    ASSERT_TRUE(hastaQue([&] { return textoDe(p, "lista.titulo") == "Configuración"; }));
    ASSERT_TRUE(p.clicEn(QStringLiteral("lista.atras")));
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("pagina-chats")).value("hay", false));
    EXPECT_TRUE(hastaQue([&] { return leer(p.foco(), "clave") == "lista-de-chats"; }, 2000)) << p.foco().dump();
}

TEST_F(RecorridosEnLaVitrina, EscDesdeUnPanelIzquierdoDejaElTecladoEnLaLista) {
    Persona* yo = conLaLista(QSize(1366, 820));
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    ASSERT_TRUE(p.activar());
    // How each panel opens: from the main menu, or from the archived row.
    const struct {
        const char* panel;
        std::vector<const char*> clics;
    } kPaneles[] = {
        {"profile", {"menu-principal", "menu-profile"}},
        {"settings", {"menu-principal", "menu-settings"}},
        {"destacados", {"menu-principal", "menu-destacados"}},
        {"archived", {"fila-archivados"}},
    };
    for (const auto& caso : kPaneles) {
        SCOPED_TRACE(caso.panel);
        for (const char* clave : caso.clics) ASSERT_TRUE(p.clicEn(QString::fromLatin1(clave)));
        ASSERT_TRUE(p.esperarWidget(QStringLiteral("pagina-") + QString::fromLatin1(caso.panel)).value("hay", false));
        e.tecla(QStringLiteral("Escape"));
        ASSERT_TRUE(p.esperarWidget(QStringLiteral("pagina-chats")).value("hay", false));
        EXPECT_TRUE(hastaQue([&] { return leer(p.foco(), "clave") == "lista-de-chats"; }, 2000)) << p.foco().dump();
        EXPECT_FALSE(filaActual(p).empty()) << p.lista().dump();
    }
}

// Down in the search field gives the keyboard to the search's first result, which Return
// then opens.
TEST_F(RecorridosEnLaVitrina, AbajoDesdeLaBusquedaVaAlPrimerResultado) {
    for (const QSize ventana : {QSize(420, 820), QSize(1366, 820)}) {
        SCOPED_TRACE(ventana.width());
        Persona* yo = conLaLista(ventana);
        if (!yo) return;
        ProgramaReal& p = *yo->programa;
        EscritorioReal& e = *yo->escritorio;
        const std::vector<std::string> alPrincipio = filasEnVista(p);
        ASSERT_TRUE(p.clicEn(QStringLiteral("buscar-chat")));
        e.teclear(QStringLiteral("Infra"));
        ASSERT_TRUE(hastaQue([&] {
            const std::vector<std::string> f = filasEnVista(p);
            return !f.empty() && f != alPrincipio;
        })) << p.lista().dump();
        const std::string primera = filasEnVista(p).front();
        e.tecla(QStringLiteral("Down"));
        EXPECT_TRUE(hastaQue([&] { return leer(p.foco(), "clave") == "lista-de-chats"; }, 2000)) << p.foco().dump();
        EXPECT_EQ(filaActual(p), primera) << p.lista().dump();
        EXPECT_EQ(textoDe(p, "buscar-chat"), "Infra");
        e.tecla(QStringLiteral("Return"));
        EXPECT_TRUE(hastaQue([&] { return leer(p.feed(), "chat") == primera; })) << p.feed().dump();
    }
}

}  // namespace
// Escape from the new-chat panel empties its contact search and leaves the chat list's search
// as it was typed.
TEST_F(RecorridosEnLaVitrina, EscDesdeElPanelDeNuevoChatVaciaLosContactosYGuardaLaBusquedaDeChats) {
    Persona* yo = conLaLista(QSize(1366, 820));
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    ASSERT_TRUE(p.activar());
    ASSERT_TRUE(p.clicEn(QStringLiteral("buscar-chat")));
    e.teclear(QStringLiteral("zzz"));
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("vacio-sin-resultados")).value("hay", false));
    ASSERT_TRUE(p.clicEn(QStringLiteral("empty-state.accion")));
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("buscar-contactos")).value("hay", false));
    ASSERT_TRUE(p.clicEn(QStringLiteral("buscar-contactos")));
    e.teclear(QStringLiteral("Mat"));
    ASSERT_TRUE(hastaQue([&] { return textoDe(p, "buscar-contactos") == "Mat"; }));
    e.tecla(QStringLiteral("Escape"));
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("pagina-chats")).value("hay", false));
    EXPECT_EQ(textoDe(p, "buscar-chat"), "zzz") << "Escape emptied the chat search";
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("vacio-sin-resultados")).value("hay", false));
    ASSERT_TRUE(p.clicEn(QStringLiteral("empty-state.accion")));
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("buscar-contactos")).value("hay", false));
    EXPECT_EQ(textoDe(p, "buscar-contactos"), "") << "the contact search kept what was typed";
}

// A chat opened with the mouse on a narrow window leaves the keyboard on the header's back
// arrow: what is typed there goes whole into the composer (Space would press the arrow).
TEST_F(RecorridosEnLaVitrina, LoTecleadoEnLaCabeceraAngostaVaEnteroAlCompositor) {
    Persona* yo = conLaLista(QSize(420, 820));
    if (!yo) return;
    ProgramaReal& p = *yo->programa;
    EscritorioReal& e = *yo->escritorio;
    const std::vector<std::string> filas = filasEnVista(p);
    ASSERT_FALSE(filas.empty());
    ASSERT_TRUE(p.clicEnChat(QString::fromStdString(filas.front())));
    ASSERT_TRUE(p.esperarWidget(QStringLiteral("compositor.texto")).value("hay", false));
    ASSERT_TRUE(hastaQue([&] { return leer(p.foco(), "clave") != "lista-de-chats"; }, 2000)) << p.foco().dump();
    const std::string antes = leer(p.foco(), "clave");
    e.teclear(QStringLiteral("Hola desde el angosto"));
    EXPECT_TRUE(hastaQue([&] { return textoDe(p, "compositor.texto") == "Hola desde el angosto"; }, 3000))
        << "focus before typing: " << antes << "; " << p.widget(QStringLiteral("compositor.texto")).dump();
    EXPECT_EQ(leer(p.foco(), "clave"), "compositor.texto") << p.foco().dump();
}

}  // namespace tolvan::test
