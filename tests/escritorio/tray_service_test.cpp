// The tray service against a fake tray and a fake window: the close button hides the
// window while the tray is there, the notice shows once per installation, the menu's quit
// ends the program, and without a tray nothing is intercepted.

#include "features/escritorio/tray_service.h"

#include "avisos_falsos.h"
#include "core/log.h"
#include "core/preferences.h"
#include "features/escritorio/bandeja_del_sistema.h"
#include "features/escritorio/entorno_de_escritorio.h"
#include "features/escritorio/ventana_principal.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tolvan {
namespace {

using test::AvisosFalsos;
using test::runTask;

// Records what the service asks of the tray and raises the tray's signals on demand. Two switches
// make it fail the way a desktop without a tray, or without tooltips, would.
class BandejaFalsa : public BandejaDelSistema {
public:
    bool hayBandeja = true;
    bool tooltipFalla = false;
    // A history, not just the current icon: its last element is the one on display, and its length
    // shows how often the icon was set.
    QStringList iconos;
    QString tooltip;
    std::vector<ItemDeBandeja> menu;
    bool quitada = false;

    void ponerIcono(const QString& recurso) override {
        // Thrown before the icon is recorded, so a failed attempt leaves no trace in the list. The
        // text matters: the service's log line repeats it in parentheses.
        if (!hayBandeja) throw std::runtime_error("no hay bandeja del sistema");
        iconos.append(recurso);
    }
    void ponerTooltip(const QString& texto) override {
        if (tooltipFalla) throw std::runtime_error("sin tooltip");
        tooltip = texto;
    }
    void ponerMenu(const std::vector<ItemDeBandeja>& items) override { menu = items; }
    void quitar() override { quitada = true; }
    void clic() { Q_EMIT clicEnElIcono(); }
    void elegir(const QString& clave) { Q_EMIT itemElegido(clave); }
};

// A window made of flags: the service changes them through the interface and the tests read them
// back, with no real widget involved.
class VentanaFalsa : public VentanaPrincipal {
public:
    bool visible = true, enfocadaAhora = true, destruida = false, cerrada = false;
    bool intercepta = false;

    bool estaEnfocada() override { return enfocadaAhora; }
    bool estaVisible() override { return visible; }
    void mostrar() override { visible = true; }
    // Hiding leaves the focus flag as it was, so a test that wants to see the focus return has to
    // lower it first.
    void ocultar() override { visible = false; }
    void enfocar() override { enfocadaAhora = true; }
    void destruir() override { destruida = true; }
    void setInterceptarCierre(bool i) override { intercepta = i; }
    bool interceptaCierre() const override { return intercepta; }
    // The close button: intercepted, or the window closes.
    void apretarCerrar() {
        // Mirrors the two outcomes of a real close: while intercepted the window only asks, and it
        // is up to the service to hide it.
        if (intercepta) {
            Q_EMIT cierrePedido();
        } else {
            cerrada = true;
        }
    }
};

class Bandeja : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        preferencias_ = std::make_unique<Preferences>(dir_.filePath("prefs.ini"));
        setLogSink([this](const std::string& linea) { log_.push_back(linea); });
    }
    // The log sink is global and its lambda points at this fixture, so it has to be cleared before
    // the fixture dies. Doing it here also means that nothing the members log while being
    // destroyed reaches a vector that is already gone.
    void TearDown() override { setLogSink({}); }

    // Kept out of SetUp because each test first prepares its fakes: the missing tray, the refused
    // notices or the stored flag must be in place before the service starts. The notifier is
    // handed to the tray service before that service initialises.
    void iniciar() {
        notificador_ = std::make_unique<DesktopNotifier>(
            DesktopNotifier::Opciones{&avisos_, &entorno_, preferencias_.get(), QString()});
        runTask(notificador_->init());
        tray_ = std::make_unique<TrayService>(TrayService::Opciones{&bandeja_, &ventana_, preferencias_.get()});
        tray_->setNotificador(notificador_.get());
        runTask(tray_->init());
    }

    QTemporaryDir dir_;
    std::unique_ptr<Preferences> preferencias_;
    BandejaFalsa bandeja_;
    VentanaFalsa ventana_;
    // Built from the two fakes above, so it must stay declared after them: members are initialised
    // in declaration order.
    EntornoDeEscritorio entorno_{ventana_, bandeja_};
    AvisosFalsos avisos_;
    std::unique_ptr<DesktopNotifier> notificador_;
    // Holds a plain pointer to the notifier, so it is declared after it and destroyed before it.
    std::unique_ptr<TrayService> tray_;
    std::vector<std::string> log_;
};

TEST_F(Bandeja, IconoTooltipYMenu) {
    iniciar();
    EXPECT_TRUE(tray_->conBandeja());
    // Comparing the whole list also proves that starting up sets the icon just once.
    EXPECT_EQ(bandeja_.iconos, QStringList{"assets/logo/app_icon.ico"});
    EXPECT_EQ(bandeja_.tooltip, QStringLiteral("Tolvan"));
    ASSERT_EQ(bandeja_.menu.size(), 3u);
    EXPECT_EQ(bandeja_.menu[0].clave, QStringLiteral("show"));
    EXPECT_EQ(bandeja_.menu[0].etiqueta, QStringLiteral("Abrir Tolvan"));
    EXPECT_TRUE(bandeja_.menu[1].clave.isEmpty());
    EXPECT_EQ(bandeja_.menu[2].clave, QStringLiteral("quit"));
    EXPECT_EQ(bandeja_.menu[2].etiqueta, QStringLiteral("Salir de Tolvan"));
    EXPECT_TRUE(ventana_.interceptaCierre());
}

TEST_F(Bandeja, ElSegundoCierreNoAvisa) {
    iniciar();
    ventana_.apretarCerrar();
    EXPECT_FALSE(ventana_.visible);
    EXPECT_FALSE(ventana_.cerrada);
    // Fatal because the notice is read by index right after.
    ASSERT_EQ(avisos_.mostrados.size(), 1);
    EXPECT_EQ(avisos_.mostrados[0].id, 0);
    EXPECT_EQ(avisos_.mostrados[0].titulo, QStringLiteral("Tolvan sigue abierto"));
    // The flag is stored with the first close; it is what keeps the later close in this test
    // silent.
    EXPECT_EQ(preferencias_->getBool(TrayService::kClaveAvisoMostrado), true);
    // A left click on the icon brings it back; closing again only hides it.
    ventana_.enfocadaAhora = false;
    bandeja_.clic();
    EXPECT_TRUE(ventana_.visible);
    EXPECT_TRUE(ventana_.enfocadaAhora);
    ventana_.apretarCerrar();
    EXPECT_FALSE(ventana_.visible);
    EXPECT_EQ(avisos_.mostrados.size(), 1);
}

TEST_F(Bandeja, ConElAvisoYaMostradoNoAvisa) {
    // Set before the start, as an earlier run would have left it.
    preferencias_->setBool(TrayService::kClaveAvisoMostrado, true);
    iniciar();
    ventana_.apretarCerrar();
    EXPECT_FALSE(ventana_.visible);
    EXPECT_TRUE(avisos_.mostrados.isEmpty());
}

TEST_F(Bandeja, SinNotificacionesAceptadasOcultaYAnotaElAviso) {
    avisos_.acepta = false;
    iniciar();
    ventana_.apretarCerrar();
    EXPECT_FALSE(ventana_.visible);
    EXPECT_TRUE(avisos_.mostrados.isEmpty());
    // The notice counts as given even though it could not be shown, so accepting notifications
    // later does not bring it back.
    EXPECT_EQ(preferencias_->getBool(TrayService::kClaveAvisoMostrado), true);
}

TEST_F(Bandeja, SalirTerminaAunqueElCierreSeIntercepte) {
    iniciar();
    // The other menu entry must leave the window alive, which shows that the service tells the two
    // keys apart.
    bandeja_.elegir("show");
    EXPECT_FALSE(ventana_.destruida);
    bandeja_.elegir("quit");
    // The three checks look at the state after quitting, not at the order of the steps: the close
    // is no longer held, the icon is gone and the window destroyed.
    EXPECT_FALSE(ventana_.interceptaCierre());
    EXPECT_TRUE(bandeja_.quitada);
    EXPECT_TRUE(ventana_.destruida);
}

TEST_F(Bandeja, SinBandejaLaXCierra) {
    bandeja_.hayBandeja = false;
    iniciar();
    EXPECT_FALSE(tray_->conBandeja());
    // Hiding the window with no icon to bring it back would leave the user without a way in, so
    // the close must stay free.
    EXPECT_FALSE(ventana_.interceptaCierre());
    EXPECT_NE(std::find(log_.begin(), log_.end(),
                        "[bandeja] Sin bandeja del sistema: la X cierra Tolvan. (no hay bandeja del sistema)"),
              log_.end());
    ventana_.apretarCerrar();
    EXPECT_TRUE(ventana_.cerrada);
    EXPECT_TRUE(avisos_.mostrados.isEmpty());
}

TEST_F(Bandeja, SinTooltipIgualHayBandeja) {
    // Only the icon decides whether there is a tray. A tooltip that throws must neither escape
    // from the start-up nor turn interception off.
    bandeja_.tooltipFalla = true;
    iniciar();
    EXPECT_TRUE(tray_->conBandeja());
    EXPECT_TRUE(ventana_.interceptaCierre());
}

TEST_F(Bandeja, LaInsigniaDeAvisosCambiaElIcono) {
    iniciar();
    // The message has to arrive while the window lacks the focus for the badge to appear in this
    // case.
    ventana_.enfocadaAhora = false;
    runTask(notificador_->onIncoming("c1", "Equipo", false, false, QString("m1"), "Ana", false, "hola"));
    EXPECT_EQ(bandeja_.iconos.back(), QStringLiteral("assets/logo/app_icon_badge.ico"));
    // It was the only chat with a pending notice, so clearing it brings the plain icon back.
    runTask(notificador_->borrarChat("c1"));
    EXPECT_EQ(bandeja_.iconos.back(), QStringLiteral("assets/logo/app_icon.ico"));
}

// The Qt window: a close of the widget is held while intercepted and goes through after.
TEST(VentanaDeQt, InterceptaElCierre) {
    QWidget widget;
    widget.show();
    // Declared after the widget it wraps, so it is destroyed first.
    VentanaDeQt ventana(&widget);
    int pedidos = 0;
    QObject::connect(&ventana, &VentanaPrincipal::cierrePedido, [&] { ++pedidos; });
    ventana.setInterceptarCierre(true);
    // QWidget::close returns false when the close event is refused, which is how the held close
    // shows here.
    EXPECT_FALSE(widget.close());
    EXPECT_EQ(pedidos, 1);
    EXPECT_TRUE(widget.isVisible());
    // Interception is still on at this point, yet the widget closes and the request count stays at
    // 1: this path does not ask.
    ventana.destruir();
    EXPECT_FALSE(widget.isVisible());
    EXPECT_EQ(pedidos, 1);
}

}  // namespace
}  // namespace tolvan
