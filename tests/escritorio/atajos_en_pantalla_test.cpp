// The keyboard shortcuts on the main screen's wide layout, over the demo workspace: moving
// through the visible chats, opening one by position, the search field, muting, the help
// dialog, and nothing on the narrow layout.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/workspace_view.h"

#include "core/preferences.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/escritorio/iconos_de_escritorio.h"
#include "support/run_task.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// Sends made-up key presses to a real WorkspaceView and reads the effect back from its controller,
// navigation and panel state, or from the toast and dialog it puts up. SetUp prepares only the
// preferences; vista_ stays null until a test calls crear, so that call has to come before tecla,
// visibles or activo. The width given to crear decides the layout, and with it whether the
// shortcuts exist. Most tests press Ctrl + 1 or set a section first, so that the change they look
// for starts from a known state.
class AtajosEnPantalla : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        preferencias_ = std::make_unique<Preferences>(dir_.filePath("prefs.ini"));
    }
    void crear(int ancho = 1366) {
        WorkspaceView::Opciones o;
        o.preferencias = preferencias_.get();
        vista_ = std::make_unique<WorkspaceView>(o);
        vista_->resize(ancho, 800);
        vista_->show();
        // Lets the pending show and resize events arrive, so the layout has settled for this width
        // before the first key.
        QCoreApplication::processEvents();
    }
    QStringList visibles() const { return vista_->controller().idsDeChatsVisibles(); }
    // A key press on the screen; true when the screen took it.
    bool tecla(int key, Qt::KeyboardModifiers mods = Qt::ControlModifier, bool repetida = false) {
        QKeyEvent e(QEvent::KeyPress, key, mods, QString(), repetida);
        // A new event starts out accepted. Clearing the flag first means a true result can only
        // come from something that took the key.
        e.ignore();
        QApplication::sendEvent(vista_.get(), &e);
        QCoreApplication::processEvents();
        return e.isAccepted();
    }
    QString activo() const { return vista_->controller().activeChatId(); }
    // The toast after a mute shortcut: its text and bell for the chat's new state.
    void esperarAviso(bool silenciado) {
        ToastView* aviso = Toaster::enPantalla();
        // A failed ASSERT here leaves this helper only; the calling test goes on with its next
        // line.
        ASSERT_NE(aviso, nullptr);
        EXPECT_EQ(aviso->texto(),
                  silenciado ? QStringLiteral("Chat silenciado") : QStringLiteral("Notificaciones del chat activadas"));
        ASSERT_TRUE(aviso->opciones().icono.has_value());
        // QIcon has no equality operator, so both icons are drawn at 20 px and their pixels
        // compared.
        const QImage dibujo = aviso->opciones().icono->pixmap(20).toImage();
        EXPECT_EQ(dibujo, iconoDeAvisoDeSilencio(silenciado).pixmap(20).toImage());
        // Without this the check above would also pass if the two bells were drawn alike.
        EXPECT_NE(dibujo, iconoDeAvisoDeSilencio(!silenciado).pixmap(20).toImage());
    }

    // Order matters: members are destroyed from last to first, so the view goes before the
    // preferences it was given as a raw pointer, and the directory holding their file goes last.
    QTemporaryDir dir_;
    std::unique_ptr<Preferences> preferencias_;
    std::unique_ptr<WorkspaceView> vista_;
};

TEST_F(AtajosEnPantalla, RecorrerLosChatsYAbrirPorPosicion) {
    crear();
    const QStringList ids = visibles();
    // The steps below index up to ids[2], so fewer than three chats has to stop the test here.
    ASSERT_GE(ids.size(), 3);
    EXPECT_TRUE(tecla(Qt::Key_1));
    EXPECT_EQ(activo(), ids[0]);
    EXPECT_TRUE(tecla(Qt::Key_Tab));
    EXPECT_EQ(activo(), ids[1]);
    EXPECT_TRUE(tecla(Qt::Key_Tab, Qt::ControlModifier, true));  // key repeat walks on
    EXPECT_EQ(activo(), ids[2]);
    EXPECT_TRUE(tecla(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(activo(), ids[1]);
    // The first chat's previous is the last.
    tecla(Qt::Key_1);
    EXPECT_TRUE(tecla(Qt::Key_PageUp));
    EXPECT_EQ(activo(), ids.last());
    // A position past the list does nothing, and is still consumed.
    if (ids.size() < 9) {
        // With 5 chats this presses Ctrl + 6. With 9 or more no digit is left that points past the
        // list, hence the condition.
        const QString antes = activo();
        EXPECT_TRUE(tecla(Qt::Key_0 + int(ids.size()) + 1));
        EXPECT_EQ(activo(), antes);
    }
    // Ctrl + Alt + N and Ctrl + Shift + N are not shortcuts.
    EXPECT_FALSE(tecla(Qt::Key_N, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_FALSE(tecla(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier));
}

TEST_F(AtajosEnPantalla, BuscarVuelveALosChatsYSeleccionaElTexto) {
    crear();
    // Leaves the chats section first, so that the return to section 0 can be seen.
    vista_->navegacion()._selectWorkspaceSection(1);
    auto* buscar = vista_->findChild<QLineEdit*>(QStringLiteral("buscar-chat"));
    ASSERT_NE(buscar, nullptr);
    buscar->setText(QStringLiteral("ana"));
    EXPECT_TRUE(tecla(Qt::Key_F));
    EXPECT_EQ(vista_->navegacion().workspaceSection(), 0);
    EXPECT_EQ(buscar->text(), QStringLiteral("ana"));
    EXPECT_EQ(buscar->selectedText(), QStringLiteral("ana"));
}

TEST_F(AtajosEnPantalla, NuevoChatUnaSolaVezAunqueSeRepita) {
    crear();
    EXPECT_TRUE(tecla(Qt::Key_N));
    EXPECT_EQ(vista_->estado().leftPanelMode(), QStringLiteral("new_chat"));
    // Puts the panel back by hand: if the repeated key were handled, the mode would turn to
    // new_chat again.
    vista_->estado().setLeftPanelMode(QStringLiteral("chats"));
    EXPECT_FALSE(tecla(Qt::Key_N, Qt::ControlModifier, true));
    EXPECT_EQ(vista_->estado().leftPanelMode(), QStringLiteral("chats"));
}

TEST_F(AtajosEnPantalla, SilenciarYReactivar) {
    crear();
    tecla(Qt::Key_1);
    const QString chat = activo();
    // The starting state is read instead of assumed, so the test holds whether or not the demo
    // chat begins muted; two presses must bring it back.
    const bool antes = vista_->controller().chatSilenciado(chat);
    EXPECT_TRUE(tecla(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(vista_->controller().chatSilenciado(chat), !antes);
    esperarAviso(!antes);
    EXPECT_TRUE(tecla(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(vista_->controller().chatSilenciado(chat), antes);
    esperarAviso(antes);
}

TEST_F(AtajosEnPantalla, LaAyudaListaLosAtajos) {
    crear();
    EXPECT_TRUE(tecla(Qt::Key_Slash));
    QWidget* tarjeta = vista_->window()->findChild<QWidget*>(QStringLiteral("dialogo-atajos"));
    ASSERT_NE(tarjeta, nullptr);
    // Closing may delete the layer or just hide it. The QPointer turns null on deletion, so the
    // wait at the end can accept either outcome without touching a dead object.
    QPointer<CapaModal> capa(CapaModal::de(tarjeta));
    ASSERT_FALSE(capa.isNull());
    QStringList textos;
    for (QLabel* l : tarjeta->findChildren<QLabel*>()) textos << l->text();
    EXPECT_TRUE(textos.contains(QStringLiteral("Atajos de teclado")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Ver estos atajos")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Ctrl + Shift + M")));
    auto* cerrar = tarjeta->findChild<QPushButton*>(QStringLiteral("atajos-cerrar"));
    ASSERT_NE(cerrar, nullptr);
    cerrar->click();
    ASSERT_TRUE(test::waitUntil([&] { return capa.isNull() || !capa->isVisible(); }));
}

TEST_F(AtajosEnPantalla, EnLaDisposicionAngostaNoHayAtajos) {
    crear(500);
    const QString antes = activo();
    // Both halves count: the key is left unaccepted for others to handle, and the open chat does
    // not move.
    EXPECT_FALSE(tecla(Qt::Key_Tab));
    EXPECT_EQ(activo(), antes);
}

}  // namespace
}  // namespace tolvan
