// The video dialog with a fake player: opening, failure, the 16:9 fallback and closing while
// the video still opens.

#include "core/clock.h"
#include "features/workspace/presentation/widgets/dialogs/controles_de_video.h"
#include "features/workspace/presentation/widgets/dialogs/video_player_dialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// Drives the video dialog and its playback controls without decoding real media. The dialog tests
// swap the controller factory for one that builds a fake, wait for the dialog to create it, then
// emit its signals by hand and check the dialog's state; counters kept in the fixture show how
// many controllers were made and how many still live. The control tests use a second player that
// keeps its state in memory, with a manual clock, so hiding after inactivity is tested to the
// millisecond. The last test checks the sizing arithmetic.
struct Registro {
    int creados = 0;
    int vivos = 0;
    std::vector<std::pair<QUrl, bool>> abiertos;
};

class ControladorFalso : public ControladorDeVideo {
public:
    explicit ControladorFalso(Registro& r) : registro(r) {
        ++registro.creados;
        ++registro.vivos;
    }
    ~ControladorFalso() override { --registro.vivos; }
    // Opening just records the request. Nothing becomes ready or fails until a test calls one of
    // the avisar methods, so the state in between can be checked.
    void abrir(const QUrl& direccion, bool local) override { registro.abiertos.emplace_back(direccion, local); }
    // Zero stands for an unknown proportion; tamanoDeVideo answers it with 16:9.
    double proporcion() const override { return 0; }
    QWidget* vista(QWidget* parent) override { return new QWidget(parent); }
    void avisarListo() { Q_EMIT listo(); }
    void avisarFallo() { Q_EMIT fallo(QStringLiteral("formato desconocido")); }
    void avisarSinParte() { Q_EMIT sinParte(QStringLiteral("no se pudo abrir la parte")); }
    Registro& registro;
};

// Installs the fake factory for each test and puts the former one back, since fabrica() hands out
// a reference that later tests share.
class Video : public ::testing::Test {
protected:
    void SetUp() override {
        anterior_ = ControladorDeVideo::fabrica();
        // The lambda captures this fixture, so it must not stay installed once the fixture is
        // gone.
        ControladorDeVideo::fabrica() = [this] {
            return std::unique_ptr<ControladorDeVideo>(new ControladorFalso(registro));
        };
        ventana.resize(900, 700);
        ventana.show();
    }
    void TearDown() override {
        // Destroying the dialog first lets its controller lower vivos while registro still exists.
        // If the dialog is already gone, the QPointer is null and the delete does nothing.
        delete dialogo.data();
        ControladorDeVideo::fabrica() = anterior_;
    }
    // The cast holds because the installed factory makes nothing but ControladorFalso. Wait for
    // controlador() to be non-null before calling this.
    ControladorFalso* falso() { return static_cast<ControladorFalso*>(dialogo->controlador()); }

    // A closed port: the cache cannot fetch a copy, so the address is streamed.
    const QString url = QStringLiteral("http://127.0.0.1:9/uploads/clip.mp4");
    // Declared before ventana so that it is destroyed after it: a controller released with the
    // window's children still has counters to write to.
    Registro registro;
    QWidget ventana;
    QPointer<VideoPlayerDialog> dialogo;
    ControladorDeVideo::Fabrica anterior_;
};

TEST_F(Video, WithoutALocalCopyItStreamsTheAddressThenShowsThePlayer) {
    dialogo = new VideoPlayerDialog(url, std::nullopt, &ventana);
    // The controller is created after the search for a local copy, not in the constructor, so the
    // event loop has to run first.
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo->controlador() != nullptr; }, 10000));
    ASSERT_EQ(registro.abiertos.size(), 1u);
    EXPECT_EQ(registro.abiertos[0].first, QUrl(url));
    EXPECT_FALSE(registro.abiertos[0].second);
    // Having a controller is not the same as being ready: the state changes with the listo signal.
    EXPECT_FALSE(dialogo->listo());
    falso()->avisarListo();
    EXPECT_TRUE(dialogo->listo());
}

TEST_F(Video, AFailureOffersOnlyDownloadingAndClosing) {
    dialogo = new VideoPlayerDialog(url, QStringLiteral("clip"), &ventana);
    dialogo->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo->controlador() != nullptr; }, 10000));
    falso()->avisarFallo();
    EXPECT_TRUE(dialogo->fallo());
    // The toolbar's download button gives way to the one in the failure message, checked below, so
    // the action is not offered twice.
    EXPECT_FALSE(dialogo->findChild<QToolButton*>(QStringLiteral("video-descargar"))->isVisibleTo(dialogo));
    EXPECT_TRUE(dialogo->findChild<QToolButton*>(QStringLiteral("video-cerrar"))->isVisibleTo(dialogo));
    EXPECT_NE(dialogo->findChild<QPushButton*>(QStringLiteral("video-fallo-descargar")), nullptr);
}

TEST_F(Video, APartThatCannotLoadOffersRetryWhichOpensTheVideoAgain) {
    dialogo = new VideoPlayerDialog(url, std::nullopt, &ventana);
    dialogo->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo->controlador() != nullptr; }, 10000));
    falso()->avisarSinParte();
    EXPECT_TRUE(dialogo->sinParte());
    EXPECT_FALSE(dialogo->fallo()) << "the video itself was not tried";
    // A missing part says nothing about the video, so the download offered after a real failure
    // must be absent here.
    EXPECT_EQ(dialogo->findChild<QPushButton*>(QStringLiteral("video-fallo-descargar")), nullptr);
    auto* reintentar = dialogo->findChild<QToolButton*>(QStringLiteral("carga.reintentar"));
    ASSERT_NE(reintentar, nullptr);
    EXPECT_TRUE(reintentar->isVisible());
    reintentar->click();
    EXPECT_FALSE(dialogo->sinParte());
    // The second entry in abiertos proves that retry went through the whole opening again, with a
    // new controller rather than the old one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return registro.abiertos.size() == 2; }, 10000));
    EXPECT_EQ(registro.creados, 2);
    EXPECT_EQ(registro.vivos, 1) << "the first player went with the retry";
    // falso() asks the dialog again, so this signal comes from the second controller.
    falso()->avisarListo();
    EXPECT_TRUE(dialogo->listo());
}

TEST_F(Video, ClosingWhileOpeningLeavesNoPlayer) {
    dialogo = new VideoPlayerDialog(url, std::nullopt, &ventana);
    dialogo->cerrar();
    // Gives a lookup that was already queued time to finish; it would raise creados if closing had
    // not stopped it.
    QTest::qWait(300);
    EXPECT_EQ(registro.creados, 0) << "closed before the copy was looked up: no player is made";

    dialogo = new VideoPlayerDialog(url, std::nullopt, &ventana);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo->controlador() != nullptr; }, 10000));
    dialogo->cerrar();
    // No events are processed after cerrar(), so the controller must be released within that call.
    EXPECT_EQ(registro.vivos, 0) << "a player still opening is released with the dialog";
}

// A player that plays in memory: position, length, state and speed as the controls set them.
class ReproductorEnMemoria : public ControladorDeVideo {
public:
    void abrir(const QUrl&, bool) override {}
    double proporcion() const override { return 16.0 / 9.0; }
    QWidget* vista(QWidget* parent) override { return new QWidget(parent); }
    qint64 posicion() const override { return posicion_; }
    qint64 duracion() const override { return 90'000; }
    bool reproduciendo() const override { return reproduciendo_; }
    void reproducir() override { poner(posicion_, true); }
    void pausar() override { poner(posicion_, false); }
    void irA(qint64 ms) override {
        saltos.push_back(ms);
        poner(ms, reproduciendo_);
    }
    void setVelocidad(double v) override { velocidad = v; }
    // Both fields are set before the signal, so a slot that reads the player back sees the new
    // position together with the new state.
    void poner(qint64 ms, bool reproduciendo) {
        posicion_ = ms;
        reproduciendo_ = reproduciendo;
        Q_EMIT cambiado();
    }
    // Filled by irA but not by poner, which lets a test place the player without it counting as a
    // seek.
    std::vector<qint64> saltos;
    double velocidad = 1;

private:
    qint64 posicion_ = 0;
    bool reproduciendo_ = false;
};

class Controles : public ::testing::Test {
protected:
    void SetUp() override {
        sobre.resize(640, 360);
        sobre.show();
        controles = new ControlesDeVideo(&reproductor, &sobre, &sobre, reloj);
        // A strip across the bottom of the 640 × 360 surface: 312 + 48 = 360.
        controles->setGeometry(0, 312, 640, 48);
    }
    template <typename T>
    T* hijo(const char* clave) {
        return controles->findChild<T*>(QLatin1String(clave));
    }
    // Sends the move straight to the surface, without the real cursor. No button is held, so it
    // counts as hovering.
    void moverPuntero() {
        QMouseEvent movida(QEvent::MouseMove, QPointF(100, 100), sobre.mapToGlobal(QPointF(100, 100)), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&sobre, &movida);
    }

    // The clock and the player are declared before sobre, so they outlive the widget they serve.
    ManualClock reloj;
    ReproductorEnMemoria reproductor;
    QWidget sobre;
    ControlesDeVideo* controles = nullptr;
};

TEST_F(Controles, HideAfterThreeSecondsOnlyWhilePlayingAndComeBackWithThePointer) {
    reloj.advance(ControlesDeVideo::kOcultarTrasMs);
    EXPECT_TRUE(controles->isVisible()) << "paused: they stay";
    hijo<QToolButton>("video-reproducir")->click();
    EXPECT_TRUE(reproductor.reproduciendo());
    EXPECT_EQ(hijo<QToolButton>("video-reproducir")->toolTip(), QStringLiteral("Pausar"));
    // The countdown starts at the click on play, not at the earlier advance: one millisecond short
    // of the limit the controls still show.
    reloj.advance(ControlesDeVideo::kOcultarTrasMs - 1);
    EXPECT_TRUE(controles->isVisible());
    reloj.advance(1);
    EXPECT_FALSE(controles->isVisible()) << "3 s without interaction while playing";
    moverPuntero();
    EXPECT_TRUE(controles->isVisible());
    reproductor.pausar();
    reloj.advance(10'000);
    EXPECT_TRUE(controles->isVisible());
    EXPECT_EQ(hijo<QToolButton>("video-reproducir")->toolTip(), QStringLiteral("Reproducir"));
}

TEST_F(Controles, ShowTimesSeekAndStartAgainFromTheEnd) {
    // Times are cut to whole seconds, not rounded: 61,500 ms reads 1:01. The slider keeps the full
    // milliseconds.
    reproductor.poner(61'500, false);
    EXPECT_EQ(hijo<QLabel>("video-posicion")->text(), QStringLiteral("1:01"));
    EXPECT_EQ(hijo<QLabel>("video-duracion")->text(), QStringLiteral("1:30"));
    EXPECT_EQ(hijo<QSlider>("video-progreso")->value(), 61'500);

    reproductor.poner(90'000, false);
    hijo<QToolButton>("video-reproducir")->click();
    // poner() records no seek, so the single entry comes from the play button, which found the
    // position equal to the 90,000 ms length.
    ASSERT_EQ(reproductor.saltos.size(), 1u);
    EXPECT_EQ(reproductor.saltos[0], 0) << "at the end, play starts from the beginning";
    EXPECT_TRUE(reproductor.reproduciendo());
}

TEST_F(Controles, OfferTheEightSpeeds) {
    QStringList textos;
    for (QAction* accion : hijo<QToolButton>("video-velocidad")->menu()->actions()) textos << accion->text();
    EXPECT_EQ(textos, (QStringList{"0.25x", "0.5x", "0.75x", "1x", "1.25x", "1.5x", "1.75x", "2x"}));
    EXPECT_EQ(hijo<QToolButton>("video-velocidad")->text(), QStringLiteral("1x"));
    // Index 5 counts from zero in the list above, which is 1.5x.
    hijo<QToolButton>("video-velocidad")->menu()->actions().at(5)->trigger();
    EXPECT_DOUBLE_EQ(reproductor.velocidad, 1.5);
    EXPECT_EQ(hijo<QToolButton>("video-velocidad")->text(), QStringLiteral("1.5x"));
}

TEST(TamanoDeVideo, FollowsTheProportionOr16By9) {
    // The box is 800 × 800. Zero and negative proportions fall back to 16:9, 800 × 9 / 16 = 450;
    // at 0.5 the height is the limit, so the width becomes 800 × 0.5 = 400.
    struct Caso {
        double proporcion;
        QSizeF esperado;
    } casos[] = {{0, QSizeF(800, 450)}, {1.0, QSizeF(800, 800)}, {0.5, QSizeF(400, 800)}, {-1, QSizeF(800, 450)}};
    for (const auto& caso : casos) {
        EXPECT_EQ(VideoPlayerDialog::tamanoDeVideo(QSizeF(800, 800), caso.proporcion), caso.esperado)
            << caso.proporcion;
    }
}

}  // namespace
}  // namespace tolvan::test
