// The open chat's headers over a controller with a fake server and socket: the subtitle
// rules, the narrow header's menu entries, the wide header's live subtitle (typing) and the
// fine listeners that rebuild only the subtitle and the ring, and the menu's actions.

#include "controller_fixture.h"
#include "core/lectura_de_mapas.h"
#include "core/net/api_config.h"
#include "core/ui/controles/avatar_de_grupo.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/cabecera/cabecera_del_chat.h"
#include "features/workspace/presentation/widgets/cabecera/chat_header_desktop.h"
#include "features/workspace/presentation/widgets/cabecera/chat_header_mobile.h"
#include "features/workspace/presentation/widgets/cabecera/datos_de_cabecera.h"
#include "features/workspace/presentation/widgets/cabecera/partes_de_cabecera.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

namespace tolvan::test {
namespace {

// Checks the chat headers at two levels. The free functions that derive subtitles and menu entries
// run on hand-built DatosDeCabecera values, without widgets, while the other tests drive real
// headers through the Cabeceras fixture. There a change enters as a controller call, a socket
// frame or a menu choice, and the result is read back from the widgets, the fake server's call
// count, the clipboard or the toast. Both layouts belong to one CabeceraDelChat, so a test picks
// the layout with setAngosta and the chat with abrir, which also rebuilds the header.
TEST(SubtituloDeCabecera, Tabla) {
    const struct {
        const char* nombre;
        bool grupo;
        std::optional<QString> disponibilidad;
        std::optional<QString> escribiendo;
        const char* presencia;  // the narrow header's
        const char* vivo;       // the wide header's
        bool enAcento;
    } casos[] = {
        {"grupo", true, std::nullopt, std::nullopt, "Grupo de trabajo", "Grupo de trabajo", false},
        {"grupo con alguien escribiendo", true, std::nullopt, QStringLiteral("Ana"), "Grupo de trabajo",
         "Ana está escribiendo…", true},
        {"directo sin disponibilidad", false, std::nullopt, std::nullopt, "Chat directo", "Chat directo", false},
        {"directo con disponibilidad vacía", false, QString(), std::nullopt, "Chat directo", "Chat directo", false},
        {"directo ocupado", false, QStringLiteral("Ocupada"), std::nullopt, "Ocupada", "Ocupada", false},
        {"directo escribiendo", false, QStringLiteral("Ocupada"), QStringLiteral("Beto"), "Ocupada",
         "Beto está escribiendo…", true},
    };
    for (const auto& c : casos) {
        DatosDeCabecera d;
        d.esGrupo = c.grupo;
        // The typing name is not an argument here, so this text cannot depend on it; only
        // subtituloVivo, which takes the whole struct, can. With "Ocupada" and Beto typing,
        // subtitulo stays "Ocupada" while the live text becomes "Beto está escribiendo…". An empty
        // availability counts as none and gives "Chat directo".
        d.subtitulo = subtituloDeCabecera(c.grupo, c.disponibilidad);
        d.escribiendo = c.escribiendo;
        EXPECT_EQ(d.subtitulo, QString::fromUtf8(c.presencia)) << c.nombre;
        const SubtituloVivo vivo = subtituloVivo(d);
        EXPECT_EQ(vivo.texto, QString::fromUtf8(c.vivo)) << c.nombre;
        EXPECT_EQ(vivo.escribiendo, c.enAcento) << c.nombre;
    }
    EXPECT_EQ(textoNuevaTarea(true), QStringLiteral("Nueva tarea"));
    EXPECT_EQ(textoNuevaTarea(false), QStringLiteral("Nueva tarea para un grupo"));
}

TEST(MenuDeCabecera, EntradasSegunElChat) {
    DatosDeCabecera grupo;
    grupo.esGrupo = true;
    grupo.conServidor = true;
    DatosDeCabecera directo;
    directo.conServidor = true;
    directo.personaId = QStringLiteral("u-b");
    directo.textoNuevaTarea = QStringLiteral("Nueva tarea");
    // Copied once directo is filled in, so it keeps the server flag and the person's id; the
    // blocked and muted flags are its only differences. sinServidor is made the same way, which
    // pins the missing "bloquear" in its row on the server flag alone.
    DatosDeCabecera bloqueado = directo;
    bloqueado.bloqueado = true;
    bloqueado.silenciado = true;
    DatosDeCabecera sinServidor = directo;
    sinServidor.conServidor = false;
    const struct {
        const char* nombre;
        DatosDeCabecera datos;
        bool seleccionar;
        // One flag with two effects: for a group it adds "tablero", for a direct chat
        // "nueva-tarea". With it off, neither entry appears.
        bool tareas;
        QStringList valores;
    } casos[] = {
        {"grupo",
         grupo,
         true,
         true,
         {"info", "buscar", "silenciar", "tablero", "copiar-link", "seleccionar", "eliminar"}},
        {"grupo sin tablero ni mensajes",
         grupo,
         false,
         false,
         {"info", "buscar", "silenciar", "copiar-link", "eliminar"}},
        {"directo",
         directo,
         true,
         true,
         {"info", "buscar", "silenciar", "nueva-tarea", "seleccionar", "bloquear", "eliminar"}},
        {"directo sin servidor", sinServidor, false, true, {"info", "buscar", "silenciar", "nueva-tarea", "eliminar"}},
        {"directo bloqueado y silenciado",
         bloqueado,
         false,
         false,
         {"info", "buscar", "silenciar", "bloquear", "eliminar"}},
    };
    for (const auto& c : casos) {
        const auto entradas = entradasDelMenuDeCabecera(c.datos, c.seleccionar, c.tareas);
        QStringList valores;
        for (const auto& e : entradas) valores << e.valor;
        // Comparing whole lists checks the order as well as the presence of entries. The narrow
        // menu test further down depends on that order when it takes index 2 as the mute entry.
        EXPECT_EQ(valores, c.valores) << c.nombre;
    }
    // Looks up one entry's label and danger flag with both options on, so that an entry is not
    // missing merely because its option was off.
    auto etiqueta = [](const DatosDeCabecera& d, const char* valor) {
        for (const auto& e : entradasDelMenuDeCabecera(d, true, true))
            if (e.valor == QLatin1String(valor)) return std::make_pair(e.etiqueta, e.peligro);
        // A missing entry gives an empty label, so the comparison fails on the text. The flag
        // alone would not show it, since false is also the right value for "Desbloquear".
        return std::make_pair(QString(), false);
    };
    EXPECT_EQ(etiqueta(grupo, "info").first, QStringLiteral("Info del grupo"));
    EXPECT_EQ(etiqueta(directo, "info").first, QStringLiteral("Info del contacto"));
    EXPECT_EQ(etiqueta(grupo, "eliminar"), std::make_pair(QStringLiteral("Salir del grupo de trabajo"), true));
    EXPECT_EQ(etiqueta(directo, "eliminar"), std::make_pair(QStringLiteral("Eliminar chat"), true));
    EXPECT_EQ(etiqueta(directo, "silenciar").first, QStringLiteral("Silenciar notificaciones"));
    EXPECT_EQ(etiqueta(bloqueado, "silenciar").first, QStringLiteral("Reactivar notificaciones"));
    // Blocking is the dangerous one; unblocking is not.
    EXPECT_EQ(etiqueta(directo, "bloquear"), std::make_pair(QStringLiteral("Bloquear"), true));
    EXPECT_EQ(etiqueta(bloqueado, "bloquear"), std::make_pair(QStringLiteral("Desbloquear"), false));
}

// Fixture with a direct chat "d", whose other person is "u-b", and a group "g" that starts out
// muted. The tests lean on both facts: availability frames are matched against "u-b", and choosing
// "silenciar" on "g" has to unmute it.
class Cabeceras : public ControladorTest {
protected:
    void SetUp() override {
        crear();
        servidor->me = {{"id", "u-yo"}, {"name", "Yo"}};
        servidor->chats = {
            Json{{"id", "d"}, {"name", "Beto"}, {"peerUserId", "u-b"}},
            Json{{"id", "g"}, {"name", "Ventas"}, {"isGroup", true}, {"isMuted", true}, {"equipoColor", "#45ACF7"}}};
        // The fake server's user and chats have to be in place before this load, and the header is
        // built after it, over chats that are already there.
        runTask(c->loadFromBackend());
        dentro(c)._initWebSocket();
        ventana.resize(900, 300);
        cabecera = new CabeceraDelChat(*c, &ventana);
        cabecera->setGeometry(0, 0, 900, 60);
        // The window must really be shown, because isVisible() is false for a child of a hidden
        // window and the info button test relies on it.
        ventana.show();
    }
    void TearDown() override {
        // The toast is reached through static calls and does not belong to the fixture, so it is
        // hidden here to keep one test's message from showing up in the next.
        Toaster::ocultar();
        if (c) c->dispose();
    }
    // Opens the chat, rebuilds the header explicitly and then lets pending events run, so a test
    // can read the widgets straight afterwards. A test that needs a header not yet rebuilt calls
    // openChat itself instead.
    void abrir(const char* id) {
        c->openChat(QString::fromLatin1(id));
        cabecera->actualizar();
        QCoreApplication::processEvents();
    }
    // Both headers name their subtitle label alike, so the search has to start from the header in
    // use and not from the window. It reads the label's accessible name, not its displayed text.
    QString subtitulo(QWidget* cabeceraEnUso) {
        return cabeceraEnUso->findChild<QLabel*>(QStringLiteral("chat-header-subtitulo"))->accessibleName();
    }
    // Delivers a person's new availability as a socket frame. The colour is the same for every
    // call, and the ring test expects exactly that one.
    void disponibilidad(const char* userId, const char* nombre) {
        frame(Json{{"type", "availability.updated"},
                   {"payload",
                    {{"userId", userId},
                     {"availability", {{"id", "x"}, {"name", nombre}, {"color", "#E53935"}, {"updatedAt", 5}}}}}});
        QCoreApplication::processEvents();
    }

    // Parent of the header, and so its owner. Being a member of the derived fixture, it is
    // destroyed with its children before the members inherited from ControladorTest.
    QWidget ventana;
    CabeceraDelChat* cabecera = nullptr;
};

TEST_F(Cabeceras, LaAnchaDiceQuienEscribeYLaAngostaNo) {
    abrir("d");
    ChatHeaderDesktop* ancha = cabecera->escritorio();
    EXPECT_EQ(subtitulo(ancha), QStringLiteral("Chat directo"));
    frame({{"type", "typing"}, {"chatId", "d"}, {"payload", {{"name", "Beto"}}}});
    QCoreApplication::processEvents();
    EXPECT_EQ(subtitulo(ancha), QStringLiteral("Beto está escribiendo…"));
    EXPECT_TRUE(ancha->findChild<QLabel*>(QStringLiteral("chat-header-subtitulo"))->property("escribiendo").toBool());

    // The narrow header follows presence only.
    cabecera->setAngosta(true);
    // The clock has not moved since the typing frame, so Beto is still typing at this point; the
    // narrow header leaves it out by rule, not because it ended.
    EXPECT_EQ(subtitulo(cabecera->telefono()), QStringLiteral("Chat directo"));

    // When the typing ends the wide subtitle comes back.
    cabecera->setAngosta(false);
    // No frame announces the end of the typing: advancing the fixture's clock by 6000 is enough
    // for it to expire.
    clock.advance(6000);
    QCoreApplication::processEvents();
    EXPECT_EQ(subtitulo(ancha), QStringLiteral("Chat directo"));
    EXPECT_FALSE(ancha->findChild<QLabel*>(QStringLiteral("chat-header-subtitulo"))->property("escribiendo").toBool());
}

// A change of theme colours the subtitle again, in both headers (it kept the old theme's grey).
TEST_F(Cabeceras, UnCambioDeTemaColoreaDeNuevoElSubtitulo) {
    AppTheme::light().aplicar(*qApp);
    abrir("d");
    for (const bool angosta : {false, true}) {
        SCOPED_TRACE(angosta);
        cabecera->setAngosta(angosta);
        // The cast gives both branches a common type; the two header classes are unrelated
        // pointers to the conditional operator otherwise.
        QWidget* enUso = angosta ? static_cast<QWidget*>(cabecera->telefono()) : cabecera->escritorio();
        auto* sub = enUso->findChild<QLabel*>(QStringLiteral("chat-header-subtitulo"));
        ASSERT_NE(sub, nullptr);
        EXPECT_EQ(sub->palette().color(QPalette::WindowText), TolvanColors::light().textoSecundario);
        AppTheme::dark().aplicar(*qApp);
        QCoreApplication::processEvents();
        EXPECT_EQ(sub->palette().color(QPalette::WindowText), TolvanColors::dark().textoSecundario);
        // The theme is applied to the whole application, so it goes back to light for the second
        // layout's first check and for the tests that follow.
        AppTheme::light().aplicar(*qApp);
        QCoreApplication::processEvents();
    }
}

// A group's header shows the team's square; a direct chat's, the person's avatar with its ring.
TEST_F(Cabeceras, ElGrupoMuestraElAvatarDeSuEquipoYElDirectoElDeLaPersona) {
    for (const bool angosta : {false, true}) {
        cabecera->setAngosta(angosta);
        TituloDeCabecera* titulo = angosta ? cabecera->telefono()->titulo() : cabecera->escritorio()->titulo();
        // Opening the group and then the direct chat on the same title widget proves that each
        // avatar is hidden again when the other takes over. isVisibleTo(titulo) asks only about
        // the widgets up to the title, whatever the state of the window.
        abrir("g");
        EXPECT_TRUE(titulo->avatarDeGrupo()->isVisibleTo(titulo));
        EXPECT_FALSE(titulo->avatar()->isVisibleTo(titulo));
        EXPECT_EQ(titulo->avatarDeGrupo()->objectName(), QStringLiteral("avatar-grupo-equipo"));
        EXPECT_EQ(titulo->avatarDeGrupo()->datos().nombre, QStringLiteral("Ventas"));
        abrir("d");
        EXPECT_FALSE(titulo->avatarDeGrupo()->isVisibleTo(titulo));
        EXPECT_TRUE(titulo->avatar()->isVisibleTo(titulo));
        EXPECT_EQ(titulo->avatar()->datos().inicial, QStringLiteral("B"));
    }
    // The loop ended on the direct chat, so this avatar is hidden by now, but its data can still
    // be read.
    EXPECT_DOUBLE_EQ(cabecera->escritorio()->titulo()->avatarDeGrupo()->datos().radio, 20);
}

TEST_F(Cabeceras, SoloLaPresenciaDelOtroReconstruyeElSubtituloYElAnillo) {
    abrir("d");
    TituloDeCabecera* titulo = cabecera->escritorio()->titulo();
    // Taken after the chat is open, so that rebuilds made while opening it do not count. Someone
    // else's frame must leave the number as it is, and the peer's must add exactly one, covering
    // the subtitle and the ring together.
    const int antes = titulo->reconstruccionesFinas();
    disponibilidad("u-z", "Ausente");  // someone else
    EXPECT_EQ(titulo->reconstruccionesFinas(), antes);
    EXPECT_EQ(subtitulo(cabecera->escritorio()), QStringLiteral("Chat directo"));
    disponibilidad("u-b", "Ocupada");
    EXPECT_EQ(titulo->reconstruccionesFinas(), antes + 1);
    EXPECT_EQ(subtitulo(cabecera->escritorio()), QStringLiteral("Ocupada"));
    ASSERT_TRUE(titulo->avatar()->datos().statusColor);
    EXPECT_EQ(*titulo->avatar()->datos().statusColor, QColor(QStringLiteral("#E53935")));
}

TEST_F(Cabeceras, LaAnchaOcultaElBotonDeInfoMientrasElPanelSeVe) {
    abrir("g");
    ChatHeaderDesktop* ancha = cabecera->escritorio();
    QToolButton* info = ancha->botonInfo();
    EXPECT_EQ(info->objectName(), QStringLiteral("chat.info"));
    EXPECT_EQ(info->toolTip(), QStringLiteral("Tareas"));
    EXPECT_TRUE(info->isVisible());
    ancha->setHideInfo(true);
    EXPECT_FALSE(info->isVisible());
    // The chat changes while the button is hidden, so the tooltip checked below shows that it
    // follows the open chat and is not left at the group's "Tareas".
    abrir("d");
    ancha->setHideInfo(false);
    EXPECT_EQ(info->toolTip(), QStringLiteral("Info del contacto"));
    EXPECT_TRUE(info->isVisible());
    // Board and new task wait for their screens.
    EXPECT_FALSE(ancha->findChild<QWidget*>(QStringLiteral("chat-header-board"))->isVisible());
}

TEST_F(Cabeceras, ElMenuAngostoReactivaUnChatSilenciadoYCopiaElLinkDelGrupo) {
    cabecera->setAngosta(true);
    abrir("g");
    ChatHeaderMobile* angosta = cabecera->telefono();
    const auto entradas = angosta->entradasDelMenu();
    // Guards the index and the back() below, which would be undefined on a shorter list.
    ASSERT_GE(entradas.size(), 3u);
    EXPECT_EQ(entradas[2].etiqueta, QStringLiteral("Reactivar notificaciones"));
    EXPECT_EQ(entradas.back().etiqueta, QStringLiteral("Salir del grupo de trabajo"));

    // The same value serves both directions: "g" starts muted, so this choice unmutes it, and the
    // server still counts it as a "muteChat" call.
    runTask(angosta->elegir(QStringLiteral("silenciar")));
    EXPECT_EQ(servidor->cuantas("muteChat"), 1);
    EXPECT_FALSE(esVerdadero(c->activeChat(), "isMuted"));

    runTask(angosta->elegir(QStringLiteral("copiar-link")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ApiConfig::linkDeChat(QStringLiteral("g")));
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("Link copiado"));
    EXPECT_EQ(Toaster::enPantalla()->opciones().descripcion, QStringLiteral("Abre el grupo solo a quien es parte."));
}

// The narrow menu opened after the open chat changed, before the header was rebuilt (or while
// it was hidden), is the open chat's: a group's entries, and its choice acts on the group.
TEST_F(Cabeceras, ElMenuAngostoEsDelChatAbiertoAunqueLaCabeceraNoSeHayaRehecho) {
    cabecera->setAngosta(true);
    abrir("d");
    ChatHeaderMobile* angosta = cabecera->telefono();
    c->openChat(QStringLiteral("g"));  // no rebuild of the header
    QMenu* menu = angosta->_menu();
    ASSERT_TRUE(menu);
    QStringList valores;
    // Each action carries its entry's value as data, the same string that elegir takes, so the
    // menu can be checked by value and not by its visible text.
    for (QAction* a : menu->actions()) valores << a->data().toString();
    EXPECT_TRUE(valores.contains(QStringLiteral("copiar-link"))) << valores.join(u',').toStdString();
    EXPECT_FALSE(valores.contains(QStringLiteral("bloquear"))) << valores.join(u',').toStdString();
    EXPECT_EQ(menu->actions().back()->text(), QStringLiteral("Salir del grupo de trabajo"));
    menu->close();
    runTask(angosta->elegir(QStringLiteral("copiar-link")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), ApiConfig::linkDeChat(QStringLiteral("g")));
}

TEST_F(Cabeceras, SeleccionarMensajesFaltaSinMensajeParaSeleccionar) {
    cabecera->setAngosta(true);
    abrir("d");
    ChatHeaderMobile* angosta = cabecera->telefono();
    // Asks the header for its entries on every call, so each check sees the effect of the
    // setPuedeSeleccionar just before it.
    auto valores = [&] {
        QStringList r;
        for (const auto& e : angosta->entradasDelMenu()) r << e.valor;
        return r;
    };
    angosta->setPuedeSeleccionar(false);
    EXPECT_FALSE(valores().contains(QStringLiteral("seleccionar")));
    angosta->setPuedeSeleccionar(true);
    EXPECT_TRUE(valores().contains(QStringLiteral("seleccionar")));
    // Choosing "seleccionar" is announced through a signal, so the spy has to be listening before
    // elegir runs; one choice must emit it once.
    QSignalSpy pedida(angosta, &ChatHeaderMobile::onSelect);
    runTask(angosta->elegir(QStringLiteral("seleccionar")));
    EXPECT_EQ(pedida.count(), 1);
}

}  // namespace
}  // namespace tolvan::test
