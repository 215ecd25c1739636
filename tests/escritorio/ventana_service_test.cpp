// The window service against a fake window manager and a manual clock: preparing the
// window, restoring the saved bounds, and saving them once after a burst of events.

#include "features/escritorio/ventana_service.h"

#include "features/escritorio/limites_de_ventana.h"

#include "core/log.h"
#include "core/preferences.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

namespace tolvan {
namespace {

using test::runTask;

// Fakes the window manager in memory, so that VentanaService can be driven with no real window:
// tests set its fields to shape what the service finds and read them back to see what it did. The
// fixture joins that fake to preferences in a temporary directory, a hand-moved clock and a
// captured log. A test stores a saved string, runs init through iniciar, then emits window signals
// and advances the clock until the service writes the string back. The string reads
// x,y,width,height,maximised. The last test uses real widgets and real time instead.
class GestorFalso : public GestorDeVentana {
public:
    QList<QRectF> areas{QRectF(0, 0, 1920, 1040)};
    QRectF rect{10, 10, 1280, 720};
    bool enMaximo = false;
    bool barraFalla = false, pantallasFallan = false;
    QString titulo;
    QSizeF minimo;
    bool sinBarra = false;
    // Holds only the calls that change bounds or maximise, in order, so a test can tell a restore
    // from no restore at all.
    QStringList llamadas;

    void prepararVentana(const QString& t, const QSizeF& m) override {
        titulo = t;
        minimo = m;
    }
    void ocultarBarraDeTitulo() override {
        // Throws before sinBarra is set, so a failed attempt leaves it false.
        if (barraFalla) throw std::runtime_error("sin permiso");
        sinBarra = true;
    }
    QList<QRectF> areasVisibles() override {
        if (pantallasFallan) throw std::runtime_error("sin pantallas");
        return areas;
    }
    QRectF limites() override { return rect; }
    void setLimites(const QRectF& r) override {
        rect = r;
        llamadas << QStringLiteral("limites");
    }
    bool estaMaximizada() override { return enMaximo; }
    void maximizar() override {
        enMaximo = true;
        llamadas << QStringLiteral("maximizar");
    }
    // Stands for the user dragging the window: it bypasses setLimites, so llamadas stays
    // untouched, and it updates rect before the signal so that a listener reading limites() gets
    // the new place.
    void mover(const QRectF& r) {
        rect = r;
        Q_EMIT movida();
    }
};

class ServicioDeVentana : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        preferencias_ = std::make_unique<Preferences>(dir_.filePath("prefs.ini"));
        setLogSink([this](const std::string& l) { log_.push_back(l); });
    }
    // The sink captures this fixture, so it has to be removed before log_ is destroyed.
    void TearDown() override { setLogSink({}); }
    VentanaService& iniciar(std::optional<QString> guardado) {
        // Must come before init, which restores from this key. With nullopt the key stays absent,
        // as on a first run.
        if (guardado) preferencias_->setString(kClaveVentana, *guardado);
        servicio_ = std::make_unique<VentanaService>(VentanaService::Opciones{g_.get(), preferencias_.get(), &clock_});
        runTask(servicio_->init());
        return *servicio_;
    }
    std::optional<QString> guardado() const { return preferencias_->getString(kClaveVentana); }

    QTemporaryDir dir_;
    std::unique_ptr<Preferences> preferencias_;
    // Declared before servicio_, which keeps raw pointers to it, to the preferences and to the
    // clock: members are destroyed in reverse order, so the service goes first.
    std::unique_ptr<GestorFalso> g_ = std::make_unique<GestorFalso>();
    ManualClock clock_;
    std::unique_ptr<VentanaService> servicio_;
    std::vector<std::string> log_;
};

TEST_F(ServicioDeVentana, PreparaYRestaura) {
    struct Caso {
        const char* guardado;
        std::optional<QRectF> rect;
        QStringList llamadas;
    } casos[] = {
        {"10,20,300,200,0", QRectF(10, 20, 400, 560), {"limites"}},
        {"100,80,1200,760,1", QRectF(100, 80, 1200, 760), {"limites", "maximizar"}},
        {"1801,100,800,600,0", std::nullopt, {}},
        {"1,2,3,4", std::nullopt, {}},
        {"1,x,3,4,0", std::nullopt, {}},
        {"", std::nullopt, {}},
    };
    // The first case grows 300x200 to the 400x560 minimum and keeps its corner. In the third only
    // 119 of the 800 pixels of width would fall on the 1920-wide screen, so nothing is restored.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.guardado);
        // The old service points at the old fake, so it must go before g_ is replaced.
        servicio_.reset();
        g_ = std::make_unique<GestorFalso>();
        auto& s = iniciar(QString::fromLatin1(c.guardado));
        EXPECT_EQ(g_->titulo, QStringLiteral("Tolvan"));
        EXPECT_EQ(g_->minimo, QSizeF(400, 560));
        EXPECT_TRUE(g_->sinBarra);
        // Order matters here: bounds are set before maximising, so the window has a normal
        // rectangle to return to.
        EXPECT_EQ(g_->llamadas, c.llamadas);
        EXPECT_EQ(s.ultimosLimitesNormales(), c.rect);
        if (c.rect) {
            EXPECT_EQ(g_->rect, *c.rect);
        }
    }
    // Saved text that cannot be used is skipped silently, not logged as a failure.
    EXPECT_TRUE(log_.empty());
}

TEST_F(ServicioDeVentana, DosMovimientosSeguidosGuardanUnaVez) {
    iniciar(std::nullopt);
    g_->mover(QRectF(50, 60, 900, 700));
    clock_.advance(300);
    g_->mover(QRectF(70, 80, 900, 700));
    // Now 799 ms after the first move but 499 after the second: still nothing saved, so each move
    // restarts the 500 ms wait.
    clock_.advance(499);
    EXPECT_EQ(guardado(), std::nullopt);
    clock_.advance(1);
    EXPECT_EQ(guardado(), QStringLiteral("70,80,900,700,0"));
}

TEST_F(ServicioDeVentana, MaximizadaGuardaLosLimitesNormales) {
    iniciar(QStringLiteral("100,80,1200,760,1"));
    // Maximised: the saved rectangle stays the one un-maximising returns to.
    g_->rect = QRectF(0, 0, 1920, 1040);
    Q_EMIT g_->maximizada();
    clock_.advance(500);
    EXPECT_EQ(guardado(), QStringLiteral("100,80,1200,760,1"));
    g_->enMaximo = false;
    g_->rect = QRectF(100, 80, 1200, 760);
    Q_EMIT g_->restaurada();
    clock_.advance(500);
    EXPECT_EQ(guardado(), QStringLiteral("100,80,1200,760,0"));
}

TEST_F(ServicioDeVentana, MaximizadaSinLimitesNormalesNoGuardaNada) {
    // Set before init, so the service never sees a normal rectangle and has none to save.
    g_->enMaximo = true;
    iniciar(std::nullopt);
    Q_EMIT g_->redimensionada();
    clock_.advance(500);
    EXPECT_EQ(guardado(), std::nullopt);
}

TEST_F(ServicioDeVentana, FallasSeAnotanYElRestoSigue) {
    g_->barraFalla = true;
    g_->pantallasFallan = true;
    iniciar(QStringLiteral("10,20,300,200,0"));
    const std::vector<std::string> esperado{"[ventana] No se pudo sacar la barra de título: sin permiso",
                                            "[ventana] No se pudo restaurar la ventana: sin pantallas"};
    EXPECT_EQ(log_, esperado);
    // The service still follows the window.
    g_->mover(QRectF(5, 6, 800, 600));
    clock_.advance(500);
    EXPECT_EQ(guardado(), QStringLiteral("5,6,800,600,0"));
}

// The service over the program's real top-level widget: everything is in place before the
// window shows, and a saved maximised window comes back maximised even though the one who
// shows it asks for the normal state (as the host does after the first frame).
TEST(VentanaDelPrograma, SePreparaAlEntrarEnSuVentanaYMaximizaAlMostrarse) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Preferences preferencias(dir.filePath(QStringLiteral("prefs.ini")));
    preferencias.setString(QString::fromLatin1(kClaveVentana), QStringLiteral("100,80,500,300,1"));
    QWidget ventana;
    auto* vista = new QWidget;
    iniciarVentanaDelPrograma(vista, &preferencias);
    // A view that is not in its window yet is waited for.
    EXPECT_FALSE(vista->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(ventana.windowTitle().isEmpty());
    (new QVBoxLayout(&ventana))->addWidget(vista);
    // Adding the view to the layout reparents it into the window, and that alone triggers the
    // preparation, with no event loop run in between.
    EXPECT_TRUE(ventana.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(ventana.windowTitle(), QStringLiteral("Tolvan"));
    EXPECT_EQ(ventana.minimumSize(), QSize(400, 560));
    // The saved height of 300 rises to the minimum of 560, while the width of 500 already exceeds
    // 400 and stays.
    EXPECT_EQ(ventana.geometry(), QRect(100, 80, 500, 560));
    EXPECT_FALSE(ventana.isVisible());
    ventana.showNormal();
    // Maximising may arrive after showNormal returns, so the test keeps processing events until it
    // does.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ventana.isMaximized(); }));
    // A second start for the same window does nothing more.
    iniciarVentanaDelPrograma(vista, &preferencias);
    EXPECT_EQ(ventana.findChildren<VentanaService*>().size(), 1);
}

}  // namespace
}  // namespace tolvan
