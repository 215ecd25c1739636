// The left sidebar: the mode picks the panel (unknown modes show the chat list) and its title,
// headers show only on wide windows and their back button returns to the chats, panels
// cross-fade in 250 ms, the main menu's entries and choices; and the starred-messages panel
// over a fake server (the server's order, chats left out, current chat names, authors,
// removing the last star and a refused removal).

#include "controller_fixture.h"

#include "core/ui/animaciones.h"
#include "core/ui/vistas/empty_state.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"
#include "features/workspace/presentation/widgets/lista/mensajes_destacados_panel.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

#include <algorithm>

namespace tolvan::test {
namespace {

// Fixture for the tests that drive one LeftSidebar over a demo controller with one chat (Ana) and
// one contact (Beto). There is no SetUp: each test calls crear() itself, so it can first choose
// the width or turn animations on. The tests change the mode through estado, read the page on
// screen back from barra, and move time by hand through clock.
class BarraLateral : public ::testing::Test {
protected:
    // Builds the controller before the sidebar, which takes references to it and to estado. The
    // widget is really shown and the events are run because cabeceraVisible() relies on
    // isVisible(), which is false for any child of a window that was never shown.
    void crear(bool ancha = true) {
        WorkspaceController::Opciones o;
        o.clock = &clock;
        o.chatsDeMuestra = JsonList{Json{{"id", "a"}, {"name", "Ana"}, {"lastMessageAtMs", 1000}}};
        o.contactosDeMuestra = JsonList{Json{{"id", "u1"}, {"name", "Beto"}}};
        c = std::make_unique<WorkspaceController>(std::move(o));
        barra = std::make_unique<LeftSidebar>(*c, estado);
        barra->setAncha(ancha);
        barra->resize(380, 700);
        barra->show();
        QCoreApplication::processEvents();
    }
    // The header of the panel on screen, or null when it is hidden.
    CabeceraDePanel* cabeceraVisible() {
        // Looks only inside the page on screen, so the header of another page can't be taken for
        // the current one.
        for (auto* cab : barra->panelMostrado()->findChildren<CabeceraDePanel*>())
            if (cab->isVisible()) return cab;
        return nullptr;
    }
    QMenu* menuAbierto() {
        for (auto* m : barra->findChildren<QMenu*>())
            if (m->isVisible()) return m;
        return nullptr;
    }

    // The order of these members matters: they are destroyed from last to first, so the sidebar
    // goes before the controller and the state it refers to, and the controller before the clock
    // it points at.
    ManualClock clock;
    EstadoDePantallaPrincipal estado;
    std::unique_ptr<WorkspaceController> c;
    std::unique_ptr<LeftSidebar> barra;
};

TEST_F(BarraLateral, ElModoEligeElPanelYSuTitulo) {
    crear();
    struct Caso {
        const char* modo;
        const char* pagina;
        const char* titulo;  // none: the chat list has no panel title
    };
    // The last two rows are the fallback: an empty mode and one that names no panel both give the
    // chat page and no title, exactly like "chats".
    const Caso casos[] = {
        {"new_chat", "pagina-new_chat", "Nuevo chat"},
        {"archived", "pagina-archived", "Archivados"},
        {"settings", "pagina-settings", "Configuración"},
        {"profile", "pagina-profile", "Perfil"},
        {"destacados", "pagina-destacados", "Mensajes destacados"},
        {"chats", "pagina-chats", nullptr},
        {"", "pagina-chats", nullptr},
        {"contactos", "pagina-chats", nullptr},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.modo);
        estado.setLeftPanelMode(QString::fromLatin1(k.modo));
        EXPECT_EQ(barra->panelMostrado()->objectName(), QString::fromLatin1(k.pagina));
        const std::optional<QString> titulo = LeftSidebar::panelTitle(QString::fromLatin1(k.modo));
        if (k.titulo) {
            // The titles are decoded as UTF-8, unlike the modes and page names, which are plain
            // ASCII. Read as Latin-1, the "ó" of "Configuración" would become two characters and
            // the comparison would fail.
            EXPECT_EQ(titulo, QString::fromUtf8(k.titulo));
        } else {
            EXPECT_EQ(titulo, std::nullopt);
        }
    }
    // The panels' own root keys are inside their pages.
    estado.setLeftPanelMode(QStringLiteral("destacados"));
    EXPECT_NE(barra->panelMostrado()->findChild<QWidget*>(QStringLiteral("left_destacados_panel")), nullptr);
    estado.setLeftPanelMode(QStringLiteral("chats"));
    EXPECT_NE(barra->panelMostrado()->findChild<QWidget*>(QStringLiteral("left_chats_panel")), nullptr);
}

TEST_F(BarraLateral, LasCabecerasSoloEnVentanasAnchasYAtrasVuelveALosChats) {
    // Starts narrow and is widened later on the same sidebar, with the settings panel already
    // open. The header must therefore appear in the page that is showing, without a change of
    // mode.
    crear(false);
    estado.setLeftPanelMode(QStringLiteral("settings"));
    EXPECT_EQ(cabeceraVisible(), nullptr);
    barra->setAncha(true);
    ASSERT_NE(cabeceraVisible(), nullptr);
    cabeceraVisible()->atras()->click();
    EXPECT_EQ(estado.leftPanelMode(), QStringLiteral("chats"));
    // The chat list keeps its search text and filter across panels.
    barra->searchController()->setText(QStringLiteral("an"));
    // The search text is set on the sidebar and the filter on the controller, so the round trip
    // through the profile panel covers both places where the chat list's state is kept.
    c->setChatFilter(QStringLiteral("grupos"));
    estado.setLeftPanelMode(QStringLiteral("profile"));
    estado.setLeftPanelMode(QStringLiteral("chats"));
    EXPECT_EQ(barra->searchController()->text(), QStringLiteral("an"));
    // The text typed in the sidebar is also the controller's query; checking only the field would
    // miss a list that is no longer filtered by what the field shows.
    EXPECT_EQ(c->chatSearchQuery(), QStringLiteral("an"));
    EXPECT_EQ(c->chatFilter(), QStringLiteral("grupos"));
    // Back from the new-chat panel empties its search.
    estado.setLeftPanelMode(QStringLiteral("new_chat"));
    barra->panelDeNuevoChat()->busqueda()->setText(QStringLiteral("be"));
    EXPECT_EQ(c->searchContactQuery(), QStringLiteral("be"));
    // Going back must empty the query on both sides, in the controller and in the field. If only
    // one were emptied, the panel would reopen with a text that doesn't match its results.
    cabeceraVisible()->atras()->click();
    EXPECT_EQ(estado.leftPanelMode(), QStringLiteral("chats"));
    EXPECT_EQ(c->searchContactQuery(), QString());
    EXPECT_EQ(barra->panelDeNuevoChat()->busqueda()->text(), QString());
}

TEST_F(BarraLateral, ElCambioDePanelSeFundeEnDoscientosCincuentaMs) {
    // Animations are a global switch, so it is turned on before the sidebar is built and off again
    // further down, before the last change of panel.
    setAnimacionesActivas(true);
    crear();
    estado.setLeftPanelMode(QStringLiteral("settings"));
    auto* fundido = barra->findChild<FundidoDePaneles*>();
    ASSERT_NE(fundido, nullptr);
    // The new page already counts as the one shown while the fade is still running; callers of
    // panelMostrado() don't have to wait for the animation.
    EXPECT_EQ(barra->panelMostrado()->objectName(), QStringLiteral("pagina-settings"));
    // The fade follows the manual clock, so no real time is waited. After 128 of its 250 ms it is
    // about 51% done, and the tolerance accepts an opacity from 0.42 to 0.58.
    clock.advance(128);
    EXPECT_NEAR(fundido->opacidad(), 0.5, 0.08);
    EXPECT_TRUE(fundido->isVisible());
    // 128 + 130 = 258 ms, just past the 250 ms, so the fade must have hidden itself.
    clock.advance(130);
    EXPECT_FALSE(fundido->isVisible());
    setAnimacionesActivas(false);
    estado.setLeftPanelMode(QStringLiteral("chats"));
    // Deferred deletions are delivered explicitly here because they wait for an event loop the
    // test isn't running. Without this, a finished fade could still be found as a child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(barra->findChild<FundidoDePaneles*>(), nullptr);
}

TEST_F(BarraLateral, ElMenuPrincipal) {
    crear();
    auto* boton = barra->findChild<QToolButton*>(QStringLiteral("menu-principal"));
    ASSERT_NE(boton, nullptr);
    struct Caso {
        bool vincular;
        QStringList entradas;
    };
    const QStringList sinVincular = {"menu-new_group", "menu-profile", "menu-destacados",
                                     "menu-settings",  "menu-agentes", "menu-logout"};
    QStringList conVincular = sinVincular;
    // Index 5 is where "menu-logout" stands, so the new entry lands between "menu-agentes" and the
    // logout, which stays last.
    conVincular.insert(5, QStringLiteral("menu-link_device"));
    for (const Caso& k : {Caso{false, sinVincular}, Caso{true, conVincular}}) {
        barra->setVincularDispositivo(k.vincular);
        // The call returns with the menu still open, so its entries and position can be read
        // before it is closed at the end of each round.
        QMenu* menu = barra->showMainMenu(boton);
        ASSERT_NE(menu, nullptr);
        QStringList claves;
        for (QAction* a : menu->actions()) claves << a->objectName();
        EXPECT_EQ(claves, k.entradas);
        EXPECT_TRUE(menu->findChild<QAction*>(QStringLiteral("menu-logout"))->property("peligro").toBool());
        // Under the button from its left edge, moved left only as far as it takes to stay 8 px
        // inside the window (the button sits near the sidebar's right edge).
        const QPoint pie = boton->mapToGlobal(QPoint(0, boton->height()));
        const QRect ventana(barra->window()->mapToGlobal(QPoint(0, 0)), barra->window()->size());
        // QRect::right() is the last pixel inside, one less than the edge, hence the + 1. In a
        // window from x = 0 and 380 wide, right() is 379, so a 200 px menu goes no further right
        // than 380 - 8 - 200 = 172. Its own right() is then 371, which is the limit the next check
        // allows.
        EXPECT_EQ(menu->pos(), QPoint(std::min(pie.x(), ventana.right() + 1 - 8 - menu->width()), pie.y()));
        EXPECT_LE(menu->geometry().right(), ventana.right() - 8);
        menu->close();
    }
    // A panel entry switches the mode; the others are signals for the main screen.
    QSignalSpy grupos(barra.get(), &LeftSidebar::grupoPedido);
    QSignalSpy agentes(barra.get(), &LeftSidebar::agentesPedidos);
    // The starred entry goes first on purpose of the checks below: the mode is still "destacados"
    // after the other two, so they don't switch panels, and each signal is counted once over the
    // three entries.
    for (const char* clave : {"menu-destacados", "menu-new_group", "menu-agentes"}) {
        QMenu* menu = barra->showMainMenu(boton);
        menu->findChild<QAction*>(QString::fromLatin1(clave))->trigger();
        menu->close();
    }
    EXPECT_EQ(estado.leftPanelMode(), QStringLiteral("destacados"));
    EXPECT_EQ(grupos.count(), 1);
    EXPECT_EQ(agentes.count(), 1);
}

TEST_F(BarraLateral, CerrarSesionPreguntaPrimero) {
    crear();
    // Only the controller made by crear() is kept. The sidebar is built again as a child of a
    // larger window, which owns it, and the buttons of the question are then searched for from
    // that window.
    barra.reset();
    QWidget ventana;
    ventana.resize(1000, 800);
    auto* enVentana = new LeftSidebar(*c, estado, {}, &ventana);
    ventana.show();
    QCoreApplication::processEvents();
    QSignalSpy salidas(enVentana, &LeftSidebar::sesionCerrada);
    auto* boton = enVentana->findChild<QToolButton*>(QStringLiteral("menu-principal"));
    for (const char* respuesta : {"confirmar-cancelar", "confirmar-accion"}) {
        SCOPED_TRACE(respuesta);
        QMenu* menu = enVentana->showMainMenu(boton);
        menu->findChild<QAction*>(QStringLiteral("menu-logout"))->trigger();
        menu->close();
        QPushButton* b = nullptr;
        // The question appears some time after the menu entry is triggered, so it is waited for.
        // The visibility test skips a button left over from an earlier question that hasn't been
        // deleted yet.
        ASSERT_TRUE(waitUntil([&] {
            for (auto* x : ventana.findChildren<QPushButton*>(QString::fromLatin1(respuesta)))
                if (x->isVisible()) b = x;
            return b != nullptr;
        }));
        // Checked before each answer. In the first round it shows that the entry alone doesn't
        // close the session; in the second, that cancelling the first question didn't either.
        EXPECT_EQ(salidas.count(), 0);
        b->click();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(salidas.count(), 1);
}

// ---- Starred messages ----

class Destacados : public ControladorTest {
protected:
    void SetUp() override {
        // The chat "a" has a newer name than the "Ana" its starred entries carry, and there is no
        // chat "x". These two differences let the tests tell the chat's current data from what the
        // entry stored.
        conChats({Json{{"id", "a"}, {"name", "Ana nueva"}}, Json{{"id", "g"}, {"name", "Obra"}, {"isGroup", true}}});
    }
    // One starred entry in the server's form. The message id goes in twice, beside the chat id and
    // inside the message; the message is taken by value, so the caller's object isn't changed.
    static Json entrada(const char* chatId, const char* chatName, const char* messageId, Json mensaje) {
        mensaje["id"] = messageId;
        return Json{{"chatId", chatId}, {"chatName", chatName}, {"messageId", messageId}, {"message", mensaje}};
    }
    // Runs the pending events first, so that rows still to be built or removed are settled. The
    // order is that of the panel's children, which the tests compare by position. The panel owns
    // the rows, so fetch them again after a change to the list.
    std::vector<FilaDestacado*> filas(MensajesDestacadosPanel& panel) {
        QCoreApplication::processEvents();
        std::vector<FilaDestacado*> r;
        for (auto* f : panel.findChildren<FilaDestacado*>()) r.push_back(f);
        return r;
    }
};

TEST_F(Destacados, LaListaDelServidorSinChatsQueSeFueron) {
    // Five entries go in and four rows come out, because "m9" belongs to the absent chat "x". The
    // rest keep the order given here.
    servidor->destacados = {
        entrada("g", "Obra", "m2", {{"text", "planos"}, {"sender", "  Caro "}, {"createdAtMs", 2000}}),
        entrada("x", "Viejo", "m9", {{"text", "ya no"}, {"sender", "Zoe"}}),
        entrada("a", "Ana", "m1", {{"text", "hola"}, {"isMe", true}, {"createdAtMs", 1000}}),
        entrada("a", "Ana", "m3", {{"text", "sin autor"}}),
        // The preview reads without its markdown marks, as in the chat list.
        entrada("g", "Obra", "m4", {{"text", "**Importante:** _mañana_ a las `9`"}, {"sender", "Caro"}}),
    };
    MensajesDestacadosPanel panel(*c);
    panel.resize(380, 600);
    runTask(c->cargarDestacados());
    const auto f = filas(panel);
    ASSERT_EQ(f.size(), 4u);
    struct Caso {
        const char* clave;
        const char* nombre;
        const char* autor;
    };
    // The author part has three cases: a sender's name is trimmed ("  Caro " gives "Caro"), the
    // user's own message says "Vos", and a message with no sender says "Alguien".
    const Caso casos[] = {{"destacado-m2", "Obra", "Caro: planos"},
                          {"destacado-m1", "Ana nueva", "Vos: hola"},
                          {"destacado-m3", "Ana nueva", "Alguien: sin autor"},
                          {"destacado-m4", "Obra", "Caro: Importante: mañana a las 9"}};
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i]->objectName(), QString::fromLatin1(casos[i].clave));
        EXPECT_EQ(f[i]->textoDelNombre(), QString::fromUtf8(casos[i].nombre));
        EXPECT_EQ(f[i]->textoDelAutor(), QString::fromUtf8(casos[i].autor));
    }
    QSignalSpy abiertos(&panel, &MensajesDestacadosPanel::abrirPedido);
    Q_EMIT f[1]->tocada();
    ASSERT_EQ(abiertos.count(), 1);
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(abiertos.at(0), (QList<QVariant>{QStringLiteral("a"), QStringLiteral("m1")}));
}

// A long preview shows in at most two lines, its end cut with an ellipsis; a short one,
// and a long one in a row wide enough, whole.
TEST_F(Destacados, UnaVistaLargaSeCortaEnDosLineasConPuntosSuspensivos) {
    const std::string largo =
        "Checklist del lanzamiento: viernes 10 h salimos. Dejo la lista de pendientes en el tablero del "
        "grupo y las notas de la version en el canal; avisen si falta algo antes del jueves.";
    servidor->destacados = {entrada("g", "Obra", "m1", {{"text", largo}, {"sender", "Caro"}}),
                            entrada("g", "Obra", "m2", {{"text", "planos"}, {"sender", "Caro"}})};
    MensajesDestacadosPanel panel(*c);
    panel.resize(340, 600);
    panel.show();
    runTask(c->cargarDestacados());
    auto f = filas(panel);
    ASSERT_EQ(f.size(), 2u);
    const QString entero = QString::fromStdString(largo);
    const QString cortada = f[0]->vistaMostrada();
    EXPECT_TRUE(cortada.endsWith(QChar(0x2026))) << cortada.toStdString();
    // Without the ellipsis and any space before it, what is left must be the start of the
    // original: the cut only drops the end and rewrites nothing.
    EXPECT_TRUE(entero.startsWith(cortada.chopped(1).trimmed())) << cortada.toStdString();
    EXPECT_LT(cortada.size(), entero.size());
    auto* etiqueta = f[0]->findChildren<QLabel*>().last();
    const int linea = QFontMetrics(etiqueta->font()).lineSpacing();
    // The 4 px are slack for the label's own rounding. With a line spacing of 17 px the limit is
    // 38, while a third line would need about 51.
    EXPECT_LE(etiqueta->heightForWidth(etiqueta->width()), 2 * linea + 4) << "more than two lines";
    EXPECT_EQ(f[0]->textoDelAutor(), QStringLiteral("Caro: ") + entero) << "the whole text is still read out";
    EXPECT_EQ(f[1]->vistaMostrada(), QStringLiteral("planos"));

    panel.resize(4000, 600);
    QCoreApplication::processEvents();
    // The rows are cut again when the width changes, and from the whole text: a row that kept only
    // its shortened version couldn't grow back.
    EXPECT_EQ(filas(panel)[0]->vistaMostrada(), entero);
}

TEST_F(Destacados, QuitarElUltimoMuestraElVacioYUnRechazoLoDevuelve) {
    servidor->destacados = {entrada("a", "Ana", "m1", {{"text", "hola"}})};
    MensajesDestacadosPanel panel(*c);
    runTask(c->cargarDestacados());
    ASSERT_EQ(filas(panel).size(), 1u);
    auto* pila = panel.findChild<QStackedWidget*>();
    struct Caso {
        int fallar;  // the server's answer to the removal (0: accepted)
        size_t filasAlFinal;
    };
    // The refusal has to come first. It leaves the row in place, so the second round still has
    // something to remove.
    for (const Caso& k : {Caso{500, 1}, Caso{0, 0}}) {
        SCOPED_TRACE(k.fallar);
        if (k.fallar) {
            servidor->fallar["quitarDestacado"] = k.fallar;
        } else {
            servidor->fallar.erase("quitarDestacado");
        }
        // The removal is run to its end before looking, so the count is the settled one, after the
        // server's answer.
        runTask(panel._quitar(QStringLiteral("a"), QStringLiteral("m1")));
        EXPECT_EQ(filas(panel).size(), k.filasAlFinal);
        if (k.filasAlFinal == 0) {
            EXPECT_EQ(pila->currentWidget()->objectName(), QStringLiteral("vacio-destacados"));
        } else {
            EXPECT_EQ(pila->currentWidget()->objectName(), QStringLiteral("lista-destacados"));
        }
    }
}

}  // namespace
}  // namespace tolvan::test
