// The video dialog with a fake player: opening, failure, the 16:9 fallback and closing while
// the video still opens.

#include "features/workspace/presentation/widgets/dialogs/video_player_dialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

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
    void abrir(const QUrl& direccion, bool local) override { registro.abiertos.emplace_back(direccion, local); }
    double proporcion() const override { return 0; }
    QWidget* vista(QWidget* parent) override { return new QWidget(parent); }
    void avisarListo() { Q_EMIT listo(); }
    void avisarFallo() { Q_EMIT fallo(QStringLiteral("formato desconocido")); }
    Registro& registro;
};

class Video : public ::testing::Test {
protected:
    void SetUp() override {
        anterior_ = ControladorDeVideo::fabrica();
        ControladorDeVideo::fabrica() = [this] {
            return std::unique_ptr<ControladorDeVideo>(new ControladorFalso(registro));
        };
        ventana.resize(900, 700);
        ventana.show();
    }
    void TearDown() override {
        delete dialogo.data();
        ControladorDeVideo::fabrica() = anterior_;
    }
    ControladorFalso* falso() { return static_cast<ControladorFalso*>(dialogo->controlador()); }

    // A closed port: the cache cannot fetch a copy, so the address is streamed.
    const QString url = QStringLiteral("http://127.0.0.1:9/uploads/clip.mp4");
    Registro registro;
    QWidget ventana;
    QPointer<VideoPlayerDialog> dialogo;
    ControladorDeVideo::Fabrica anterior_;
};

TEST_F(Video, WithoutALocalCopyItStreamsTheAddressThenShowsThePlayer) {
    dialogo = new VideoPlayerDialog(url, std::nullopt, &ventana);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo->controlador() != nullptr; }, 10000));
    ASSERT_EQ(registro.abiertos.size(), 1u);
    EXPECT_EQ(registro.abiertos[0].first, QUrl(url));
    EXPECT_FALSE(registro.abiertos[0].second);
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
    EXPECT_FALSE(dialogo->findChild<QToolButton*>(QStringLiteral("video-descargar"))->isVisibleTo(dialogo));
    EXPECT_TRUE(dialogo->findChild<QToolButton*>(QStringLiteral("video-cerrar"))->isVisibleTo(dialogo));
    EXPECT_NE(dialogo->findChild<QPushButton*>(QStringLiteral("video-fallo-descargar")), nullptr);
}

TEST_F(Video, ClosingWhileOpeningLeavesNoPlayer) {
    dialogo = new VideoPlayerDialog(url, std::nullopt, &ventana);
    dialogo->cerrar();
    QTest::qWait(300);
    EXPECT_EQ(registro.creados, 0) << "closed before the copy was looked up: no player is made";

    dialogo = new VideoPlayerDialog(url, std::nullopt, &ventana);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialogo->controlador() != nullptr; }, 10000));
    dialogo->cerrar();
    EXPECT_EQ(registro.vivos, 0) << "a player still opening is released with the dialog";
}

TEST(TamanoDeVideo, FollowsTheProportionOr16By9) {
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
