// The webcam dialog with a fake camera program: frames, the wait for the first one, the
// shutter, cancel and the layout breakpoint.

#include "features/multimedia/services/proceso_en_vivo.h"
#include "partes/camara/camera_live_viewer_dialog.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// Runs the webcam dialog against a fake process, with a manual clock in place of real waiting. The
// fixture swaps the process factory before it builds the dialog, then keeps a pointer to the fake
// so that tests can feed it bytes as if the camera program had written them. Those bytes become
// frames, and the shutter or a cancel ends the dialog through its terminado signal. The last test
// resizes the parent window across the layout breakpoint.
struct Camara {
    QString programa;
    QStringList argumentos;
    bool muerta = false;
};

// What the dialog asks for is written into the fixture's Camara, not kept here, so it can still be
// read after the dialog has let go of the process.
class CamaraFalsa : public ProcesoEnVivo {
public:
    explicit CamaraFalsa(Camara& estado) : estado_(estado) {}
    void iniciar(const QString& programa, const QStringList& argumentos) override {
        estado_.programa = programa;
        estado_.argumentos = argumentos;
    }
    void matar() override { estado_.muerta = true; }
    void enviar(const QByteArray& trozo) { Q_EMIT salida(trozo); }

private:
    Camara& estado_;
};

QByteArray jpeg(QColor color) {
    QImage imagen(64, 36, QImage::Format_RGB32);
    imagen.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "JPEG");
    return bytes;
}

class CamaraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // fabrica hands out a reference to shared state, so the previous factory is saved here and
        // put back in TearDown. Otherwise later tests would call a lambda that points to a dead
        // fixture.
        anterior_ = ProcesoEnVivo::fabrica();
        ProcesoEnVivo::fabrica() = [this] {
            auto p = std::make_unique<CamaraFalsa>(camara);
            falsa = p.get();
            return std::unique_ptr<ProcesoEnVivo>(std::move(p));
        };
        ventana.resize(900, 700);
        ventana.show();
        dialogo = new CameraLiveViewerDialog(&ventana, reloj);
        QObject::connect(dialogo, &CameraLiveViewerDialog::terminado, [this](auto r) { resultado = r; });
        dialogo->show();
    }
    void TearDown() override {
        // Deleted by hand while the clock and camera state it uses still exist. If the dialog is
        // already gone, the QPointer is null and the delete does nothing.
        delete dialogo.data();
        ProcesoEnVivo::fabrica() = anterior_;
    }

    ManualClock reloj;
    QWidget ventana;
    Camara camara;
    CamaraFalsa* falsa = nullptr;
    QPointer<CameraLiveViewerDialog> dialogo;
    // The outer optional tells whether the dialog has ended, the inner one whether it ended with a
    // file path or was cancelled.
    std::optional<std::optional<QString>> resultado;
    ProcesoEnVivo::Fabrica anterior_;
};

TEST_F(CamaraTest, ShowsTheNewestFrameAndTheShutterWritesIt) {
    EXPECT_EQ(camara.programa, QStringLiteral("ffmpeg"));
    EXPECT_EQ(camara.argumentos.size(), 15);
    // pipe:1 is ffmpeg's name for standard output.
    EXPECT_EQ(camara.argumentos.last(), QStringLiteral("pipe:1"));
    EXPECT_FALSE(dialogo->findChild<QToolButton*>(QStringLiteral("camara-disparador"))->isVisibleTo(dialogo));

    const QByteArray rojo = jpeg(Qt::red);
    const QByteArray verde = jpeg(Qt::green);
    // One chunk holds noise, a whole frame and the first 20 bytes of the next. The noise must be
    // dropped and the unfinished frame held back until the rest arrives.
    falsa->enviar(QByteArray("ruido") + rojo + verde.left(20));
    EXPECT_EQ(dialogo->ultimoCuadro(), rojo);
    falsa->enviar(verde.mid(20));
    EXPECT_EQ(dialogo->ultimoCuadro(), verde);
    EXPECT_TRUE(dialogo->transmitiendo());
    reloj.advance(6000);
    EXPECT_FALSE(dialogo->error().has_value()) << "streaming: the wait ends without an error";
    EXPECT_TRUE(dialogo->findChild<QToolButton*>(QStringLiteral("camara-disparador"))->isVisibleTo(dialogo));

    dialogo->findChild<QToolButton*>(QStringLiteral("camara-disparador"))->click();
    EXPECT_TRUE(camara.muerta);
    ASSERT_TRUE(resultado.has_value() && resultado->has_value());
    const QFileInfo archivo(**resultado);
    EXPECT_TRUE(archivo.fileName().startsWith(QStringLiteral("tolvan_camera_")));
    EXPECT_TRUE(archivo.fileName().endsWith(QStringLiteral(".jpg")));
    QFile escrito(archivo.absoluteFilePath());
    ASSERT_TRUE(escrito.open(QIODevice::ReadOnly));
    // The file must hold the received frame byte for byte, with no second JPEG encoding.
    EXPECT_EQ(escrito.readAll(), verde);
    escrito.remove();
}

TEST_F(CamaraTest, NoFrameWithinFiveSecondsIsNoSignal) {
    reloj.advance(4900);
    EXPECT_FALSE(dialogo->error().has_value());
    // 4900 + 100 reaches exactly 5000 ms, so the error is due at the limit and not after it.
    reloj.advance(100);
    ASSERT_TRUE(dialogo->error().has_value());
    EXPECT_EQ(*dialogo->error(), QStringLiteral("No se recibió señal de video. Verificá que la cámara web no esté "
                                                "ocupada por otra aplicación."));
    EXPECT_FALSE(dialogo->findChild<QToolButton*>(QStringLiteral("camara-disparador"))->isVisibleTo(dialogo));
}

TEST_F(CamaraTest, CancelDuringTheWaitReturnsNothingAndKillsTheCamera) {
    reloj.advance(1000);
    dialogo->_cancel();
    EXPECT_TRUE(camara.muerta);
    ASSERT_TRUE(resultado.has_value());
    EXPECT_FALSE(resultado->has_value());
}

TEST_F(CamaraTest, NarrowWindowsPutTheDialogAtTheBottom) {
    struct Caso {
        int ancho;
        int alto;
        int vista;
        bool abajo;
    } casos[] = {{599, 700, 240, true}, {600, 700, 320, false}};
    for (const auto& caso : casos) {
        ventana.resize(caso.ancho, caso.alto);
        // Lets pending resize and layout events run before the dialog is measured.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogo->altoDeVista(), caso.vista) << caso.ancho;
        const QRect t = dialogo->tarjeta();
        if (caso.abajo) {
            // QRect::bottom() is top + height - 1, so adding 1 gives the real lower edge: 700 - 20
            // = 680.
            EXPECT_EQ(t.bottom() + 1, caso.alto - 20);
            EXPECT_EQ(t.width(), caso.ancho - 20);
        } else {
            EXPECT_EQ(t.width(), 500);
            EXPECT_EQ(t.left(), (caso.ancho - 500) / 2) << "centred";
        }
    }
}

}  // namespace
}  // namespace tolvan::test
