// The video player and the send-video composer with the video part's real player on the
// sample video that tolvan-devserver serves (made at build time with GStreamer).

#include "partes/vista_previa_de_video/enviar_video_dialog.h"
#include "partes/vista_previa_de_video/reproductor_de_previa.h"
#include "partes/vista_previa_de_video/tira_de_recorte.h"
#include "features/workspace/presentation/widgets/dialogs/controles_de_video.h"
#include "features/workspace/presentation/widgets/dialogs/video_player_dialog.h"

#include "core/ui/deferred/partes_diferidas.h"
#include "multimedia/con_servidor_de_medios.h"

#include <QFile>
#include <QLabel>
#include <QToolButton>
#include <QTest>

namespace tolvan::test {
namespace {

// Runs the player dialog and the send-video composer on a real sample file, so that decoding,
// length, proportions and thumbnails come from the actual video part. The fixture points the
// loader at the built parts, skips when the sample is absent and shows a parent window. Each test
// opens a dialog, waits for it to be ready or to fail, checks it and closes it, while the
// tear-down completes its deferred deletion.
class VideoReal : public ConServidorDeMedios {
protected:
    void SetUp() override {
        ConServidorDeMedios::SetUp();
        if (HasFatalFailure()) return;
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        // Skipping in the set-up keeps the test body from running, but the tear-down still takes
        // place.
        if (!QFile::exists(QStringLiteral(TOLVAN_VIDEO_DE_MUESTRA)))
            GTEST_SKIP() << "the build had no gst-launch-1.0 (scripts/setup installs gstreamer1.0-tools)";
        ventana_.resize(900, 700);
        ventana_.show();
    }
    void TearDown() override {
        // Pending deletions are carried out while the server is still up, before the base class
        // tears down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConServidorDeMedios::TearDown();
    }
    QWidget ventana_;
};

TEST_F(VideoReal, TheSampleVideoPlaysInThePlayerDialog) {
    const QString url = server.baseUrl() + QStringLiteral("/uploads/_video-de-muestra.webm");
    auto* dialogo = new VideoPlayerDialog(url, std::nullopt, &ventana_);
    dialogo->show();
    // Waiting for either outcome lets a failure end the wait at once instead of using up the 20
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogo->listo() || dialogo->fallo(); }, 20000));
    EXPECT_FALSE(dialogo->fallo());
    ASSERT_NE(dialogo->controlador(), nullptr);
    EXPECT_NEAR(dialogo->controlador()->proporcion(), 320.0 / 180.0, 0.01);
    // The controls follow the real player: its length, and play or pause.
    ASSERT_NE(dialogo->controles(), nullptr);
    auto* duracion = dialogo->controles()->findChild<QLabel*>(QStringLiteral("video-duracion"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return duracion->text() == QStringLiteral("0:03"); }, 10000))
        << duracion->text().toStdString();
    auto* reproducir = dialogo->controles()->findChild<QToolButton*>(QStringLiteral("video-reproducir"));
    // Playback must be under way before the click, or the same button would start the video
    // instead of pausing it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogo->controlador()->reproduciendo(); }, 10000))
        << "playback starts once the video is ready";
    reproducir->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogo->controlador()->reproduciendo(); }, 5000));
    EXPECT_EQ(reproducir->toolTip(), QStringLiteral("Reproducir"));
    dialogo->cerrar();
}

TEST_F(VideoReal, TheComposerPreviewsAndOffersTrimmingForTheThreeSecondSample) {
    auto* d = new EnviarVideoDialog(QStringLiteral(TOLVAN_VIDEO_DE_MUESTRA), QStringLiteral("muestra.webm"),
                                    QFile(QStringLiteral(TOLVAN_VIDEO_DE_MUESTRA)).size(), QString(), &ventana_);
    d->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->listo() || d->error(); }, 20000));
    ASSERT_FALSE(d->error().has_value()) << d->error()->toStdString();
    // The length read from the file may differ slightly from three seconds, so 100 ms either way
    // are accepted.
    EXPECT_NEAR(double(d->_duracion()), 3000, 100);
    EXPECT_NEAR(d->reproductor()->proporcion(), 320.0 / 180.0, 0.01);
    EXPECT_TRUE(d->findChild<TiraDeRecorte*>(QStringLiteral("enviar-video-recorte"))->isVisible());
    // Before any trimming the end handle stands at the full length.
    EXPECT_EQ(d->fin(), d->_duracion());
    d->cerrar();
}

TEST_F(VideoReal, TheVideoPartTakesTheStripsThumbnailsInOrder) {
    auto* d = new EnviarVideoDialog(QStringLiteral(TOLVAN_VIDEO_DE_MUESTRA), QStringLiteral("muestra.webm"),
                                    std::nullopt, QString(), &ventana_);
    d->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->listo() || d->error(); }, 20000));
    ASSERT_FALSE(d->error().has_value());
    ASSERT_GT(d->celdasDeLaTira(), 1);
    // Thumbnails arrive over time, so the test waits until there is one for each cell of the
    // strip.
    ASSERT_TRUE(QTest::qWaitFor([&] { return int(d->cuadros().size()) == d->celdasDeLaTira(); }, 30000))
        << d->cuadros().size() << " of " << d->celdasDeLaTira();
    for (const QImage& cuadro : d->cuadros()) {
        ASSERT_FALSE(cuadro.isNull());
        EXPECT_EQ(cuadro.height(), 112);
        // Whole pixels force a small error: at a height of 112 the exact width would be 199.1, and
        // 199 / 112 is about 1.777.
        EXPECT_NEAR(double(cuadro.width()) / cuadro.height(), 320.0 / 180.0, 0.02);
    }
    d->cerrar();
}

}  // namespace
}  // namespace tolvan::test
