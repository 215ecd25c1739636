// The settings dialogs of the workspace over a window: the wallpaper for one chat and for all
// chats (kept in the local store across a new controller), the theme choice, the desktop
// notification switch and the help's sections.

#include "features/workspace/presentation/widgets/info/workspace_dialogs.h"

#include "controllers/con_servidor.h"
#include "core/preferences.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/theme_controller.h"
#include "escritorio/avisos_falsos.h"
#include "features/escritorio/atajos.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "support/run_task.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Polls the window for a child with that object name until it exists and is visible, for up to 3
// seconds. The result of the wait is not returned: on a timeout the caller gets what the last
// lookup found, which is null when no such child exists, so callers assert on the pointer before
// using it.
template <typename T>
T* esperarHijo(QWidget& ventana, const QString& clave) {
    T* w = nullptr;
    waitUntil([&] { return (w = ventana.findChild<T*>(clave)) != nullptr && w->isVisible(); }, 3000);
    return w;
}

// Looks through the modal layers at any depth and compares the name of the card inside each, not
// of the layer itself, so one dialog can be told from another. A layer without a card, or one that
// is hidden, does not count as open.
bool dialogoAbierto(QWidget& ventana, const char* clave) {
    for (auto* capa : ventana.findChildren<CapaModal*>())
        if (capa->tarjeta() && capa->tarjeta()->objectName() == QLatin1String(clave) && capa->isVisible()) return true;
    return false;
}

// ---- Wallpapers, with the real store and a new controller over it ----

class FondosDesdeElDialogo : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        abrir();
        // The tests index the first two chats, so fewer than two stops here; a fatal failure in
        // SetUp keeps the test body from running.
        ASSERT_GE(c->chats().size(), 2u);
        a = QString::fromStdString(c->chats()[0]["id"].get<std::string>());
        b = QString::fromStdString(c->chats()[1]["id"].get<std::string>());
        ventana.resize(900, 700);
        ventana.show();
    }
    // The views go before the controller they show (its teardown still runs the event loop).
    void TearDown() override {
        // Only direct children are listed because deleting a widget also deletes its descendants;
        // a recursive list would go on to delete pointers that are already gone.
        for (auto* w : ventana.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) delete w;
        ConServidorDePrueba::TearDown();
    }
    // A controller over the same store, as after a restart of the program.
    void abrir() {
        // With no controller yet there is nothing to close. On a later call the old one is
        // disposed and released before the new one is built, so two controllers never work over
        // the store at once.
        if (c) {
            c->dispose();
            c.reset();
            runTask(almacen->loadChats());  // lets the last writes finish
        }
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
    }
    // Opens the dialog, taps the control with that key and waits for the dialog's work.
    void elegir(const QString& scope, const std::optional<QString>& chatId, const QString& clave) {
        // The task is kept rather than awaited here, because the dialog cannot finish until a
        // control is clicked. The click comes first and runTask then waits for the end. The ASSERT
        // below leaves only this helper, not the test that called it.
        auto dialogo = WorkspaceDialogs::showChatWallpaperSettings(&ventana, *c, scope, chatId);
        QAbstractButton* boton = esperarHijo<QAbstractButton>(ventana, clave);
        ASSERT_TRUE(boton) << clave.toStdString();
        boton->click();
        runTask(std::move(dialogo));
        EXPECT_FALSE(dialogoAbierto(ventana, "dialogo-fondo"));
    }
    // Reads the store directly instead of asking the controller, so a test can tell what was saved
    // from what is merely in memory. The keys are chat ids, or "*" for the setting of all chats.
    std::map<QString, Json> guardados() {
        runTask(almacen->loadChats());
        return runTask(almacen->loadAllWallpapers());
    }

    QString a, b;
    QWidget ventana;
};

// The expected values are compared as whole JSON objects, so a missing or additional field fails
// as much as a wrong colour.
const Json kAzul = {{"type", "color"}, {"value", "azul"}};
const Json kVerde = {{"type", "color"}, {"value", "verde"}};

TEST_F(FondosDesdeElDialogo, ElFondoDeTodosLosChatsReemplazaLosPropiosTambienTrasReiniciar) {
    elegir(QStringLiteral("chat"), a, QStringLiteral("fondo-azul"));
    EXPECT_EQ(c->wallpaperFor(a), kAzul);
    EXPECT_EQ(c->wallpaperFor(b), std::nullopt);

    // The global scope needs no chat id. Chat a has its own blue at this point, which makes the
    // next check meaningful: green must win over it.
    elegir(QStringLiteral("global"), std::nullopt, QStringLiteral("fondo-verde"));
    EXPECT_EQ(c->wallpaperFor(a), kVerde);
    // The whole map is compared, so the entry for chat a has to be erased from the store, not just
    // outranked by the global one.
    EXPECT_EQ(guardados(), (std::map<QString, Json>{{"*", kVerde}}));

    // After a restart the chat's own wallpaper does not come back.
    abrir();
    EXPECT_EQ(c->wallpaperFor(a), kVerde);
    EXPECT_EQ(c->wallpaperFor(b), kVerde);
}

TEST_F(FondosDesdeElDialogo, PredeterminadoYQuitarFondoBorranElDelAlcance) {
    struct Caso {
        const char* control;
        const char* scope;
        const char* clave;  // where the setting lives; empty: under the chat's id
    } casos[] = {
        {"fondo-predeterminado", "chat", ""},
        {"fondo-quitar", "chat", ""},
        {"fondo-predeterminado", "global", "*"},
        {"fondo-quitar", "global", "*"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(std::string(caso.control) + " " + caso.scope);
        const bool global = QLatin1String(caso.scope) == QLatin1String("global");
        // An empty key has the terminating zero as its first character, which is false, so the
        // chat's id is used. For example, "fondo-quitar" with "chat" looks under a, and with
        // "global" it looks under "*".
        const QString clave = *caso.clave ? QString::fromLatin1(caso.clave) : a;
        runTask(c->setChatWallpaper(a, global, kAzul));
        // Proves that there is something to delete; otherwise the check for an empty store at the
        // end of the round would pass even if the control did nothing.
        ASSERT_EQ(guardados().count(clave), 1u);
        elegir(QString::fromLatin1(caso.scope), a, QString::fromLatin1(caso.control));
        EXPECT_EQ(c->wallpaperFor(a), std::nullopt);
        EXPECT_TRUE(guardados().empty());
    }
}

TEST_F(FondosDesdeElDialogo, CerrarNoCambiaNada) {
    runTask(c->setChatWallpaper(a, false, kAzul));
    // The close button goes through the same helper as the choices, which also checks that the
    // dialog has gone away.
    elegir(QStringLiteral("chat"), a, QStringLiteral("fondo-cerrar"));
    EXPECT_EQ(c->wallpaperFor(a), kAzul);
}

// ---- Theme and notifications ----

class AjustesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The preferences live in a file inside the test's own temporary folder, so each test
        // starts with no saved choice.
        preferencias = std::make_unique<Preferences>(dir.filePath("prefs.ini"));
        ventana.resize(900, 700);
        ventana.show();
    }
    // Members are destroyed in reverse order, so the preferences go before the folder that holds
    // their file. Keep dir declared first.
    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    QWidget ventana;
};

TEST_F(AjustesTest, ElegirUnTemaLoAplicaYElDialogoSigueAbierto) {
    ThemeController temas(preferencias.get());
    temas.load();
    // Nothing is stored yet, so loading has to give the system theme; the checks on the two rows
    // below start from that.
    ASSERT_EQ(temas.tema(), TemaTolvan::sistema);
    auto dialogo = WorkspaceDialogs::showThemeSettings(&ventana, &temas);
    auto* oscuro = esperarHijo<FilaDeAccion>(ventana, QStringLiteral("tema-dark"));
    auto* sistema = esperarHijo<FilaDeAccion>(ventana, QStringLiteral("tema-system"));
    ASSERT_TRUE(oscuro && sistema);
    EXPECT_TRUE(sistema->property("elegido").toBool());
    EXPECT_FALSE(oscuro->property("elegido").toBool());

    // The checks after the click do not wait, so the theme, both rows and the stored value must
    // all change within the click itself.
    oscuro->click();
    EXPECT_EQ(temas.tema(), TemaTolvan::oscuro);
    EXPECT_TRUE(oscuro->property("elegido").toBool());
    EXPECT_FALSE(sistema->property("elegido").toBool());
    EXPECT_EQ(preferencias->getString(QString::fromLatin1(ThemeController::kClave)), QStringLiteral("dark"));
    // The current choice again keeps it; the dialog stays open until "Listo".
    oscuro->click();
    EXPECT_EQ(temas.tema(), TemaTolvan::oscuro);
    EXPECT_TRUE(dialogoAbierto(ventana, "dialogo-tema"));
    auto* listo = esperarHijo<QPushButton>(ventana, QStringLiteral("tema-listo"));
    ASSERT_TRUE(listo);
    listo->click();
    runTask(std::move(dialogo));
    EXPECT_FALSE(dialogoAbierto(ventana, "dialogo-tema"));
}

TEST_F(AjustesTest, ElInterruptorDeNotificacionesSoloSiElSistemaLasAcepta) {
    for (const bool acepta : {true, false}) {
        SCOPED_TRACE(acepta ? "aceptadas" : "rechazadas");
        AvisosFalsos servicio;
        servicio.acepta = acepta;
        EntornoFalso entorno;
        // The notifier receives plain pointers to the service, the environment and the
        // preferences. The first two are declared before it in the same round, so they outlive it.
        DesktopNotifier notificador(DesktopNotifier::Opciones{&servicio, &entorno, preferencias.get(), dir.path()});
        runTask(notificador.init());
        auto dialogo = WorkspaceDialogs::showNotificationsSettings(&ventana, &notificador);
        // The closing button is present in both rounds, so waiting for it tells that the dialog is
        // built. The switch and the notice can then be looked up without waiting, and a null
        // result means absent rather than late.
        ASSERT_TRUE(esperarHijo<QPushButton>(ventana, QStringLiteral("notificaciones-listo")));
        auto* interruptor = ventana.findChild<QAbstractButton*>(QStringLiteral("notificaciones-escritorio"));
        auto* aviso = ventana.findChild<QLabel*>(QStringLiteral("notificaciones-no-disponibles"));
        if (acepta) {
            ASSERT_TRUE(interruptor);
            EXPECT_FALSE(aviso);
            EXPECT_TRUE(interruptor->isChecked());
            interruptor->click();
            ASSERT_TRUE(waitUntil([&] { return !notificador.activadas(); }));
            EXPECT_FALSE(interruptor->isChecked());
            // A missing preference would read as true and fail here, so this checks that false was
            // really written.
            EXPECT_FALSE(preferencias->getBool(QString::fromLatin1(DesktopNotifier::kClaveActivadas)).value_or(true));
            // Both rounds share the same preferences, so the switch is turned on again before the
            // next one.
            interruptor->click();
            ASSERT_TRUE(waitUntil([&] { return notificador.activadas(); }));
        } else {
            EXPECT_FALSE(interruptor);
            ASSERT_TRUE(aviso);
            EXPECT_TRUE(aviso->text().startsWith(QStringLiteral("Este equipo no está mostrando")));
        }
        ventana.findChild<QPushButton*>(QStringLiteral("notificaciones-listo"))->click();
        runTask(std::move(dialogo));
        // The next round looks up the same names in the same window, so the old layer has to be
        // gone first or its widgets could be found instead.
        ASSERT_TRUE(waitUntil([&] { return !ventana.findChild<CapaModal*>(); }));
    }
}

TEST_F(AjustesTest, LaAyudaAbreCadaSeccionAlTocarSuTitulo) {
    auto dialogo = WorkspaceDialogs::showHelp(&ventana);
    auto* atajos = esperarHijo<QPushButton>(ventana, QStringLiteral("ayuda-atajos"));
    ASSERT_TRUE(atajos);
    // The table exists from the start and is only hidden, so it can be looked up before the
    // section is opened.
    auto* tabla = ventana.findChild<QWidget*>(QStringLiteral("ayuda-atajos-tabla"));
    ASSERT_TRUE(tabla);
    EXPECT_FALSE(tabla->isVisible());
    atajos->click();
    EXPECT_TRUE(tabla->isVisible());
    // Every shortcut shows its keys beside its description.
    const auto etiquetas = tabla->findChildren<QLabel*>();
    // The expected rows come from the program's own shortcut list, so a shortcut added there must
    // also appear in the help. Each label has to match the whole text.
    for (const auto& [teclas, descripcion] : listaDeAtajos()) {
        SCOPED_TRACE(descripcion.toStdString());
        EXPECT_TRUE(std::any_of(etiquetas.begin(), etiquetas.end(), [&](QLabel* l) { return l->text() == teclas; }));
        EXPECT_TRUE(
            std::any_of(etiquetas.begin(), etiquetas.end(), [&](QLabel* l) { return l->text() == descripcion; }));
    }
    atajos->click();
    EXPECT_FALSE(tabla->isVisible());
    esperarHijo<QPushButton>(ventana, QStringLiteral("ayuda-cerrar"))->click();
    runTask(std::move(dialogo));
}

}  // namespace
}  // namespace tolvan::test
