// The contact and group information panels against tolvan-devserver: the contact record of
// a direct chat whose name another person shares, the block row, and the group panel's
// administration flows with their confirmations and failures.

#include "features/workspace/presentation/widgets/info/contact_info_sidebar.h"
#include "features/workspace/presentation/widgets/info/group_info_dialog.h"

#include "controllers/con_servidor.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "support/menu_del_programa.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Counts the requests the server has recorded with exactly this method and path. The count covers
// the whole record, so a test that already made such a request has to compare with an earlier
// count.
int pedidos(DevServer& server, const std::string& metodo, const std::string& ruta) {
    int n = 0;
    const Json recibido = server.received();
    for (const auto& r : recibido["requests"])
        if (r.value("method", std::string()) == metodo && r.value("path", std::string()) == ruta) ++n;
    return n;
}

// Clicks the button with that key once it shows in the window.
bool pulsar(QWidget& ventana, const QString& clave) {
    QPushButton* b = nullptr;
    // The wait ends as soon as the button exists; visibility is not checked. A timeout gives
    // false, so that the caller's ASSERT reports it instead of clicking a null pointer.
    if (!waitUntil([&] { return (b = ventana.findChild<QPushButton*>(clave)) != nullptr; }, 3000)) return false;
    b->click();
    return true;
}

QString textoDe(QWidget& w, const char* clave) {
    auto* l = w.findChild<QLabel*>(QString::fromLatin1(clave));
    // A missing label gives a text that no real label is expected to have, so the comparison fails
    // with a readable message.
    return l ? l->text() : QStringLiteral("<sin etiqueta>");
}

class PanelesTest : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        ventana.resize(1200, 800);
    }
    // The views go before the controller they show (its teardown still runs the event loop).
    void TearDown() override {
        // Deletes the direct children only, since each one takes its own descendants with it.
        for (auto* w : ventana.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
        ConServidorDePrueba::TearDown();
    }
    // This is apart from SetUp so that a test can first prepare data on the server and have the
    // controller's first load bring it in.
    void cargarControlador() {
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
    }
    // Finds the direct chat by the other person's id, because names may repeat. The result is
    // empty when there is no such chat.
    QString chatCon(const std::string& userId) const {
        for (const auto& chat : c->chats())
            if (chat.value("peerUserId", std::string()) == userId) return QString::fromStdString(chat["id"]);
        return {};
    }

    QWidget ventana;
};

TEST_F(PanelesTest, ElContactoEsElDeLaPersonaDelChatAunqueOtraTengaSuNombre) {
    // Someone else who is also called "Contacto H.", with a direct chat of that name.
    const Json alta = server
                          .post(QStringLiteral("/__control/invitations"),
                                Json{{"code", "HOMONIMO-1"}, {"displayName", "Contacto H."}})
                          .json();
    const std::string otro = alta["userId"];
    const auto creado =
        server.post(QStringLiteral("/api/chats"),
                    Json{{"name", "Contacto H."}, {"isGroup", false}, {"memberIds", {otro}}}, session.token);
    ASSERT_EQ(creado.status, 200) << creado.body.toStdString();
    // Loaded only now, so that the chat with the second "Contacto H." is already on the server.
    cargarControlador();
    const QString conOtro = chatCon(otro);
    const QString conH = chatCon(DevServer::kPeerUserId);
    ASSERT_FALSE(conOtro.isEmpty());
    ASSERT_FALSE(conH.isEmpty());

    // One panel is kept for the whole test and the chat is switched under it, so the checks also
    // cover its update when the active chat changes.
    auto* panel = new ContactInfoSidebar(*c, true, &ventana);
    ventana.show();
    c->openChat(conOtro);
    // Runs the event loop briefly so that the panel can redraw for the chat just opened before its
    // labels are read.
    QTest::qWait(20);
    EXPECT_EQ(textoDe(*panel, "contacto-nombre"), QStringLiteral("Contacto H."));
    // The name is the same for both people, so the phone and the user name are what tell them
    // apart. A lookup by name could show the other person's number here.
    EXPECT_EQ(textoDe(*panel, "contacto-telefono"), QStringLiteral("Sin número"));
    EXPECT_FALSE(panel->findChild<QLabel*>(QStringLiteral("contacto-usuario")));

    c->openChat(conH);
    QTest::qWait(20);
    EXPECT_EQ(textoDe(*panel, "contacto-telefono"), QStringLiteral("+54 9 11 8901-2345"));
    EXPECT_EQ(textoDe(*panel, "contacto-usuario"), QStringLiteral("@contacto_h"));
    auto* bloqueo = panel->findChild<FilaDeAccion*>(QStringLiteral("contacto-bloquear"));
    ASSERT_TRUE(bloqueo);
    EXPECT_EQ(bloqueo->accessibleName(), QStringLiteral("Bloquear a Contacto H."));

    // The own notes chat offers no block row (it would block the user's own id).
    c->openChat(QStringLiteral("self-u-demo"));
    QTest::qWait(20);
    // Confirms that the notes chat is really the active one; otherwise the missing block row could
    // come from having opened nothing.
    EXPECT_TRUE(c->activeChat().value("isSelf", false));
    EXPECT_FALSE(panel->findChild<FilaDeAccion*>(QStringLiteral("contacto-bloquear")));
}

class GrupoTest : public PanelesTest {
protected:
    void SetUp() override {
        PanelesTest::SetUp();
        // The group panel is built over a loaded controller with chat "1" already active. The
        // window owns the panel, so the base TearDown deletes it before the controller goes.
        cargarControlador();
        c->openChat(QStringLiteral("1"));
        panel = new GroupInfoDialog(*c, true, true, &ventana);
        panel->resize(400, 800);
        ventana.show();
    }
    // Asks the controller and not the panel, so a change in the data can be checked apart from the
    // redraw of the rows.
    bool esMiembro(const char* id) const {
        for (const auto& m : c->activeMembers())
            if (m.value("id", std::string()) == id) return true;
        return false;
    }
    // Gives an empty text when no toast is on screen, so a comparison fails instead of reading a
    // null pointer.
    QString toast() const { return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString(); }

    GroupInfoDialog* panel = nullptr;
};

TEST_F(GrupoTest, QuitarAUnMiembroPreguntaYSoloAlConfirmarLoQuita) {
    ASSERT_TRUE(esMiembro("u-contacto-a"));
    auto* opciones = panel->findChild<QToolButton*>(QStringLiteral("opciones-miembro-u-contacto-a"));
    ASSERT_TRUE(opciones);
    // The member's options are the program's menu; leaving the group is its danger entry.
    opciones->click();
    QMenu* menu = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (menu = panel->findChild<QMenu*>(QStringLiteral("menu-miembro-u-contacto-a"))); }));
    EXPECT_TRUE(esMenuDelPrograma(menu));
    QAction* quitar = menu->findChild<QAction*>(QStringLiteral("miembro-quitar"));
    ASSERT_TRUE(quitar);
    EXPECT_EQ(quitar->text(), QStringLiteral("Quitar del grupo de trabajo"));
    EXPECT_TRUE(quitar->property("peligro").toBool());
    EXPECT_EQ(quitar->data().toString(), QStringLiteral("remove"));
    // The menu is closed without choosing anything. The test then calls the handler directly with
    // "remove", the same value the menu entry carries, and so gets a task it can wait for.
    menu->close();

    auto cancelada = panel->_opcionDeMiembro(QStringLiteral("u-contacto-a"), QStringLiteral("remove"));
    // The flow stops at the confirmation, so its task is still pending here. Only once this button
    // exists can the Cancel button be searched for.
    ASSERT_TRUE(waitUntil([&] { return ventana.findChild<QPushButton*>(QStringLiteral("confirmar-quitar")); }));
    QPushButton* cancelar = nullptr;
    // The cancel button is found by its text among all the buttons of the window.
    for (auto* b : ventana.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Cancelar")) cancelar = b;
    ASSERT_TRUE(cancelar);
    cancelar->click();
    runTask(std::move(cancelada));
    EXPECT_TRUE(esMiembro("u-contacto-a"));
    // Cancelling must send nothing at all; checking the member list alone would miss a request
    // that was sent and failed.
    EXPECT_EQ(pedidos(server, "DELETE", "/api/chats/1/members/u-contacto-a"), 0);

    auto quitada = panel->_opcionDeMiembro(QStringLiteral("u-contacto-a"), QStringLiteral("remove"));
    ASSERT_TRUE(pulsar(ventana, QStringLiteral("confirmar-quitar")));
    runTask(std::move(quitada));
    EXPECT_FALSE(esMiembro("u-contacto-a"));
    EXPECT_EQ(pedidos(server, "DELETE", "/api/chats/1/members/u-contacto-a"), 1);
    // The controller's list is already up to date at this point, but the panel may redraw later,
    // so the row is waited for before the count is read.
    ASSERT_TRUE(waitUntil([&] { return !panel->findChild<QWidget*>(QStringLiteral("miembro-u-contacto-a")); }));
    EXPECT_EQ(textoDe(*panel, "miembros-cuenta"), QStringLiteral("4 MIEMBROS"));
}

TEST_F(GrupoTest, LaFilaPropiaDiceVosYNoSeToca) {
    auto* propia = panel->findChild<FilaDePersona*>(QStringLiteral("miembro-u-demo"));
    auto* otra = panel->findChild<FilaDePersona*>(QStringLiteral("miembro-u-contacto-a"));
    ASSERT_TRUE(propia && otra);
    // The suffix is part of the name given to the row, so the other person's row is checked as
    // well to show that it is not added to everyone.
    EXPECT_TRUE(propia->datos().nombre.endsWith(QStringLiteral(" (vos)")));
    EXPECT_FALSE(otra->datos().nombre.endsWith(QStringLiteral(" (vos)")));
    EXPECT_FALSE(panel->findChild<QWidget*>(QStringLiteral("opciones-miembro-u-demo")));
    // The spy is attached before the clicks. The own row must emit nothing, and the other row
    // exactly one signal whose first argument is the member's id.
    QSignalSpy tocado(panel, &GroupInfoDialog::alTocarMiembro);
    propia->click();
    EXPECT_EQ(tocado.size(), 0);
    otra->click();
    ASSERT_EQ(tocado.size(), 1);
    EXPECT_EQ(tocado[0][0].toString(), QStringLiteral("u-contacto-a"));
}

// Role tags stand in one column whether the row has an options button or not (the own row
// has none), and "Agregar" carries the icon set's person-add icon, no text sign. The panel is
// dressed with the theme's style sheet, which sizes the icon buttons as the program shows them.
TEST_F(GrupoTest, LasEtiquetasDeRolQuedanEnUnaColumna) {
    ventana.setStyleSheet(AppTheme::light().styleSheet());
    // Makes the other member an admin so that both rows carry the same kind of tag and their
    // positions can be compared.
    auto hecho = panel->_opcionDeMiembro(QStringLiteral("u-contacto-a"), QStringLiteral("admin"));
    runTask(std::move(hecho));
    QLabel* propia = nullptr;
    QLabel* otra = nullptr;
    // Both labels are looked up again on each try, because the panel may rebuild its rows after
    // the role changes and an older pointer would no longer be valid.
    ASSERT_TRUE(waitUntil([&] {
        propia = panel->findChild<QLabel*>(QStringLiteral("rol-admin-u-demo"));
        otra = panel->findChild<QLabel*>(QStringLiteral("rol-admin-u-contacto-a"));
        return propia && otra;
    }));
    // Handles the pending layout events first; otherwise the positions could be those from before
    // the rows were arranged.
    QCoreApplication::processEvents();
    // These two checks hold up the comparison: one row has the options button and the other does
    // not, which is the case where the tags could drift apart.
    ASSERT_TRUE(panel->findChild<QWidget*>(QStringLiteral("opciones-miembro-u-contacto-a")));
    ASSERT_FALSE(panel->findChild<QWidget*>(QStringLiteral("opciones-miembro-u-demo")));
    // Maps each label's right edge into the panel's coordinates, since the labels sit in different
    // rows. A label that starts at x 300 and is 40 wide gives 340.
    const int bordePropio = propia->mapTo(panel, QPoint(propia->width(), 0)).x();
    const int bordeOtro = otra->mapTo(panel, QPoint(otra->width(), 0)).x();
    EXPECT_EQ(bordePropio, bordeOtro);

    auto* agregar = panel->findChild<QPushButton*>(QStringLiteral("grupo-agregar"));
    ASSERT_TRUE(agregar);
    EXPECT_EQ(agregar->text(), QStringLiteral("Agregar"));
    EXPECT_EQ(nombreDeIcono(agregar->icon()), NombreDeIcono("person_add"));
}

TEST_F(GrupoTest, UnNombreRechazadoVuelveAlAnteriorConElTextoDelServidor) {
    const Json cuerpo = {{"error", "Ya hay un grupo con ese nombre"}};
    // Makes the next PATCH to this chat fail with 409 and the body above. It is set before the
    // flow starts, so the rename is the request that meets it.
    server.failNext(QStringLiteral("/api/chats/1"), 409, 1, &cuerpo, QStringLiteral("PATCH"));
    auto renombrar = panel->_editNameFlow();
    QLineEdit* campo = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (campo = ventana.findChild<QLineEdit*>(QStringLiteral("renombrar-campo"))); }));
    // The field starts with the current name, which also confirms which group is being edited.
    EXPECT_EQ(campo->text(), QStringLiteral("Workspace Alpha"));
    campo->setText(QStringLiteral("  Equipo Beta "));
    ASSERT_TRUE(pulsar(ventana, QStringLiteral("renombrar-guardar")));
    runTask(std::move(renombrar));
    EXPECT_EQ(toast(), QStringLiteral("Ya hay un grupo con ese nombre"));
    // The rejected name must not stay in the controller. The label is checked separately with a
    // wait, because the panel may redraw a moment later.
    EXPECT_EQ(QString::fromStdString(c->activeChat().value("name", std::string())), QStringLiteral("Workspace Alpha"));
    ASSERT_TRUE(waitUntil([&] { return textoDe(*panel, "grupo-nombre") == QStringLiteral("Workspace Alpha"); }));

    // A blank name is not sent.
    const int antes = pedidos(server, "PATCH", "/api/chats/1");
    auto enBlanco = panel->_editNameFlow();
    ASSERT_TRUE(waitUntil([&] { return (campo = ventana.findChild<QLineEdit*>(QStringLiteral("renombrar-campo"))); }));
    campo->setText(QStringLiteral("   "));
    ASSERT_TRUE(pulsar(ventana, QStringLiteral("renombrar-guardar")));
    runTask(std::move(enBlanco));
    // Compared with the earlier count and not with zero, because the rename above used the same
    // method and path.
    EXPECT_EQ(pedidos(server, "PATCH", "/api/chats/1"), antes);
}

TEST_F(GrupoTest, QuitarLaFotoQueFallaLoDice) {
    // The photo is set directly on the server, without the controller, so the chats have to be
    // refreshed before the panel's menu can act on it.
    const auto puesta =
        server.request("PATCH", QStringLiteral("/api/chats/1"), R"({"avatarUrl":"/uploads/grupo.png"})", session.token);
    ASSERT_EQ(puesta.status, 200) << puesta.body.toStdString();
    runTask(c->refreshChats());
    ASSERT_TRUE(waitUntil([&] { return c->activeChat().value("avatarUrl", std::string()) == "/uploads/grupo.png"; }));
    // The failure is prepared only after the photo is in place. Set any earlier, it would hit the
    // PATCH that puts the photo there, which has the same path.
    server.failNext(QStringLiteral("/api/chats/1"), 500, 1, nullptr, QStringLiteral("PATCH"));
    auto menu = panel->_groupAvatarMenu();
    ASSERT_TRUE(pulsar(ventana, QStringLiteral("accion-3")));  // "Quitar foto"
    runTask(std::move(menu));
    // No error body was given this time, so the toast shows the program's own text, unlike the
    // rejected rename, which shows the server's.
    EXPECT_EQ(toast(), QStringLiteral("No se pudo quitar la foto del grupo"));
    // The photo stays in the controller's data, since the server did not remove it.
    EXPECT_EQ(c->activeChat().value("avatarUrl", std::string()), "/uploads/grupo.png");
}

}  // namespace
}  // namespace tolvan::test
