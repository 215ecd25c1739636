// Where the keyboard's focus goes after a step of the main screen (Escape, a page left, a
// section switched): to the control the user goes on from, never the screen itself with the
// ring around the whole window. The demo workspace, offscreen.

#include "core/preferences.h"
#include "support/run_task.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "core/ui/tactil/anillo_del_foco.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/cabecera/chat_header_mobile.h"
#include "features/workspace/presentation/widgets/info/new_chat_screen.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"
#include "features/workspace/presentation/widgets/lista/lista_de_chats_view.h"
#include "features/workspace/presentation/widgets/lista/panel_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/panel_de_nuevo_chat.h"

#include <QAbstractButton>
#include <QApplication>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class FocoTrasUnPaso : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
    }
    void crear(int ancho = 1366) {
        WorkspaceView::Opciones o;
        o.preferencias = preferencias.get();
        vista = std::make_unique<WorkspaceView>(o);
        vista->resize(ancho, 800);
        vista->show();
        vista->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(vista.get()));
    }
    // The screen as the program's root route of `navegador`, `ancho` wide, shown and active;
    // none, with the failure recorded, when the window does not become active.
    WorkspaceView* enNavegador(Navigator& navegador, int ancho) {
        navegador.resize(ancho, 800);
        WorkspaceView* pantalla = nullptr;
        navegador.push(std::make_unique<RutaRaiz>([&](QWidget* parent) -> QWidget* {
            WorkspaceView::Opciones o;
            o.preferencias = preferencias.get();
            pantalla = new WorkspaceView(o, parent);
            return pantalla;
        }));
        navegador.show();
        navegador.activateWindow();
        if (!QTest::qWaitForWindowActive(&navegador)) {
            ADD_FAILURE() << "the window did not become active";
            return nullptr;
        }
        return pantalla;
    }
    QStringList idsDeChats() const {
        QStringList ids;
        for (const Json& chat : vista->controller().chats()) ids << QString::fromStdString(chat.value("id", ""));
        return ids;
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    std::unique_ptr<WorkspaceView> vista;
};

// Escape typed where the keyboard is leaves the focus where the user goes on: hiding the right
// panel from one of its buttons gives it to the open chat's composer, closing the chat to its
// row in the chat list; the screen itself never holds it with the ring around the window.
TEST_F(FocoTrasUnPaso, EscapeDejaElFocoDondeSigueElTeclado) {
    crear();
    EXPECT_FALSE(AnilloDelFoco::loRodea(vista.get()));
    const QStringList ids = idsDeChats();
    ASSERT_GE(ids.size(), 2);
    vista->navegacion()._handleChatSelected(ids[1]);
    vista->estado().setShowRightSidebar(true);
    QCoreApplication::processEvents();
    auto* panel = vista->findChild<QWidget*>(QStringLiteral("right_panel_screen"));
    ASSERT_TRUE(panel && panel->isVisible());
    QAbstractButton* enElPanel = nullptr;
    for (auto* b : panel->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus)) {
            enElPanel = b;
            break;
        }
    }
    ASSERT_NE(enElPanel, nullptr);
    enElPanel->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), enElPanel);
    auto esc = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    };

    esc();
    ASSERT_FALSE(vista->estado().showRightSidebar());
    auto* campo = vista->findChild<QPlainTextEdit*>(QStringLiteral("compositor.texto"));
    EXPECT_EQ(QApplication::focusWidget(), campo);

    esc();
    ASSERT_TRUE(vista->controller().chatCerrado());
    auto* lista = vista->findChild<LeftSidebar*>()->panelDeChats()->lista();
    EXPECT_EQ(QApplication::focusWidget(), lista);
    EXPECT_EQ(lista->idEn(lista->currentIndex()), ids[1]);
    // The row is where the keyboard is, not a chosen chat.
    EXPECT_TRUE(lista->selectionModel()->selectedIndexes().isEmpty());
    // A second Escape from the list changes nothing more.
    esc();
    EXPECT_EQ(QApplication::focusWidget(), lista);
    EXPECT_EQ(lista->idEn(lista->currentIndex()), ids[1]);
}

// The pushed new-chat page: Escape leaves it as its back arrow does, from its search field or
// from one of its rows.
TEST_F(FocoTrasUnPaso, EscapeCierraLaPaginaDeNuevoChat) {
    Navigator navegador;
    WorkspaceView* pantalla = enNavegador(navegador, 480);
    ASSERT_NE(pantalla, nullptr);
    for (const char* donde : {"nuevo-chat-buscar", "nuevo-chat-grupo"}) {
        SCOPED_TRACE(donde);
        auto* nuevo = pantalla->findChild<QToolButton*>(QStringLiteral("lista.nuevo-chat"));
        ASSERT_TRUE(nuevo && nuevo->isVisible());
        nuevo->click();
        QCoreApplication::processEvents();
        auto* pagina = qobject_cast<NewChatScreen*>(navegador.actual()->pagina());
        ASSERT_NE(pagina, nullptr);
        auto* foco = pagina->findChild<QWidget*>(QString::fromLatin1(donde));
        ASSERT_NE(foco, nullptr);
        foco->setFocus(Qt::TabFocusReason);
        QTest::keyClick(foco, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(navegador.actual()->pagina(), pantalla);
    }
}

// Left with Escape, the new-chat page gives the keyboard back to the floating "+" it was
// opened from, whether the "+" was pressed from the keyboard or with the pointer (the keyboard
// on the screen itself), so Tab and Enter go on from there.
TEST_F(FocoTrasUnPaso, EscapeDeNuevoChatDevuelveElFocoAlBotonQueLaAbrio) {
    Navigator navegador;
    WorkspaceView* pantalla = enNavegador(navegador, 420);
    ASSERT_NE(pantalla, nullptr);
    auto* nuevo = pantalla->findChild<QToolButton*>(QStringLiteral("lista.nuevo-chat"));
    ASSERT_TRUE(nuevo && nuevo->isVisible());
    for (const bool conElTeclado : {true, false}) {
        SCOPED_TRACE(conElTeclado ? "con el teclado" : "con el puntero");
        if (conElTeclado) {
            nuevo->setFocus(Qt::TabFocusReason);
        } else {
            pantalla->setFocus(Qt::OtherFocusReason);
        }
        nuevo->click();
        QCoreApplication::processEvents();
        auto* pagina = qobject_cast<NewChatScreen*>(navegador.actual()->pagina());
        ASSERT_NE(pagina, nullptr);
        auto* campo = pagina->findChild<QWidget*>(QStringLiteral("nuevo-chat-buscar"));
        ASSERT_NE(campo, nullptr);
        campo->setFocus(Qt::TabFocusReason);
        QTest::keyClick(campo, Qt::Key_Escape);
        QCoreApplication::processEvents();
        ASSERT_EQ(navegador.actual()->pagina(), pantalla);
        EXPECT_EQ(QApplication::focusWidget(), nuevo);
    }
    // Tab goes on from the button to the list's search field.
    QTest::keyClick(nuevo, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), pantalla->findChild<QWidget*>(QStringLiteral("buscar-chat")));
}

// The new-chat panel in the list's place on a wide window, opened with the pointer from the
// sidebar's new-chat button and left with Escape: the keyboard goes on from that button, not
// from the screen itself, where typing goes nowhere.
TEST_F(FocoTrasUnPaso, EscapeDelPanelDeNuevoChatEnfocaElBotonDeNuevoChat) {
    crear(1366);
    QToolButton* boton = nullptr;
    for (auto* b : vista->findChildren<QToolButton*>(QStringLiteral("fab_new_chat"))) {
        if (b->isVisible()) boton = b;
    }
    ASSERT_NE(boton, nullptr);
    vista->setFocus(Qt::OtherFocusReason);
    boton->click();
    QCoreApplication::processEvents();
    ASSERT_EQ(vista->estado().leftPanelMode(), QStringLiteral("new_chat"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(vista->estado().leftPanelMode(), QStringLiteral("chats"));
    EXPECT_EQ(QApplication::focusWidget(), boton);
    // The keyboard opens the panel again from there.
    QTest::keyClick(boton, Qt::Key_Space);
    EXPECT_EQ(vista->estado().leftPanelMode(), QStringLiteral("new_chat"));
}

// A name typed right after opening "Nuevo chat", with the pointer or from the keyboard, goes
// whole into the contact search: the wide window's panel in the list's place, the narrow
// window's pushed page. Nothing of it is lost on the screen or on the page's back arrow.
TEST_F(FocoTrasUnPaso, LoTecleadoAlAbrirNuevoChatVaALaBusquedaDeContactos) {
    struct Caso {
        int ancho;
        const char* boton;
        const char* campo;
    };
    const Caso casos[] = {{1366, "fab_new_chat", "buscar-contactos"}, {420, "lista.nuevo-chat", "nuevo-chat-buscar"}};
    for (const Caso& caso : casos) {
        for (const bool conElTeclado : {false, true}) {
            SCOPED_TRACE(testing::Message() << caso.ancho << (conElTeclado ? " con el teclado" : " con el puntero"));
            Navigator navegador;
            WorkspaceView* pantalla = enNavegador(navegador, caso.ancho);
            ASSERT_NE(pantalla, nullptr);
            QAbstractButton* boton = nullptr;
            for (auto* b : pantalla->findChildren<QAbstractButton*>(QString::fromLatin1(caso.boton)))
                if (b->isVisible()) boton = b;
            ASSERT_NE(boton, nullptr);
            if (conElTeclado) {
                boton->setFocus(Qt::TabFocusReason);
            } else {
                pantalla->setFocus(Qt::OtherFocusReason);
            }
            boton->click();
            QCoreApplication::processEvents();
            QLineEdit* campo = nullptr;
            for (auto* c : navegador.findChildren<QLineEdit*>(QString::fromLatin1(caso.campo)))
                if (c->isVisible()) campo = c;
            ASSERT_NE(campo, nullptr);
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            QTest::keyClicks(foco, QStringLiteral("Luc"));
            EXPECT_EQ(campo->text(), QStringLiteral("Luc")) << foco->objectName().toStdString();
            EXPECT_EQ(QApplication::focusWidget(), campo);
        }
    }
}

// The open chat deleted, from its row's menu on a wide window (the keyboard stays in the list)
// or from the narrow header's menu (back to the list): the keyboard goes on from the row that
// took its place, the next one, not from the row above it.
TEST_F(FocoTrasUnPaso, TrasEliminarElChatAbiertoSigueLaFilaSiguiente) {
    for (const int ancho : {1366, 420}) {
        SCOPED_TRACE(ancho);
        crear(ancho);
        auto* lista = vista->findChild<LeftSidebar*>()->panelDeChats()->lista();
        ASSERT_GE(lista->model()->rowCount(), 3);
        const QString borrado = lista->idEn(lista->model()->index(1, 0));
        const QString siguiente = lista->idEn(lista->model()->index(2, 0));
        vista->navegacion()._handleChatSelected(borrado);
        QCoreApplication::processEvents();
        if (ancho > 900) {
            // The row's menu runs over the list, which keeps the keyboard.
            lista->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(lista->idEn(lista->currentIndex()), borrado);
            EXPECT_FALSE(runTask(vista->controller().deleteChatFromList(borrado)).has_value());
        } else {
            Q_EMIT vista->findChild<ChatHeaderMobile*>()->onDelete();
            QAbstractButton* confirmar = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                for (auto* b : vista->findChildren<QAbstractButton*>(QStringLiteral("confirmar-eliminar-chat")))
                    if (b->isVisible()) confirmar = b;
                return confirmar != nullptr;
            }));
            confirmar->click();
            ASSERT_TRUE(waitUntil([&] { return vista->navegacion().mobileLevel() == 0; }));
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(lista->idEn(lista->currentIndex()), siguiente);
        EXPECT_EQ(QApplication::focusWidget(), lista);
        vista.reset();
    }
}

// On a narrow window a step back hides the page the keyboard was on: back from the chat, the
// chat's row in the list takes the focus; back from the chat's panel, its composer.
TEST_F(FocoTrasUnPaso, AtrasEnAngostaEnfocaLoQueQuedaALaVista) {
    crear(420);
    const QStringList ids = idsDeChats();
    ASSERT_GE(ids.size(), 2);
    vista->navegacion()._handleChatSelected(ids[1]);
    vista->navegacion()._navigateToMobileLevel(2);
    QCoreApplication::processEvents();
    auto* panel = vista->findChild<QWidget*>(QStringLiteral("right_panel_screen"));
    ASSERT_TRUE(panel && panel->isVisible());
    QAbstractButton* enElPanel = nullptr;
    for (auto* b : panel->findChildren<QAbstractButton*>()) {
        if (b->isVisible() && b->isEnabled() && (b->focusPolicy() & Qt::TabFocus)) {
            enElPanel = b;
            break;
        }
    }
    ASSERT_NE(enElPanel, nullptr);
    enElPanel->setFocus(Qt::TabFocusReason);
    auto atras = [] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCoreApplication::processEvents();
    };
    atras();
    ASSERT_EQ(vista->navegacion().mobileLevel(), 1);
    EXPECT_EQ(QApplication::focusWidget(), vista->findChild<QPlainTextEdit*>(QStringLiteral("compositor.texto")));
    atras();
    ASSERT_EQ(vista->navegacion().mobileLevel(), 0);
    auto* lista = vista->findChild<LeftSidebar*>()->panelDeChats()->lista();
    EXPECT_EQ(QApplication::focusWidget(), lista);
    EXPECT_EQ(lista->idEn(lista->currentIndex()), ids[1]);
}

}  // namespace
}  // namespace tolvan::test
