// The camera entry of the profile photo on the main screen signed in to tolvan-devserver, with
// the program's own picker: "Cámara" opens the webcam dialog of the camera part. With a camera
// program on the search path (a stand-in for ffmpeg that writes one JPEG frame) the shutter
// takes the frame and it becomes the profile photo on the server; without one the dialog
// tells the user so.

#include "core/ui/deferred/partes_diferidas.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/views/elegidor_de_escritorio.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "support/pantalla_con_servidor.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class CamaraDelPerfil : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        setCarpetaDePartes(QStringLiteral(TOLVAN_CARPETA_DE_PARTES));
        ASSERT_TRUE(programas_.isValid());
        caminoAnterior_ = qgetenv("PATH");
        // Only the stand-in programs are found: a camera program installed on this machine
        // never runs.
        qputenv("PATH", programas_.path().toLocal8Bit());
        PantallaConServidorDePrueba::SetUp();
        elegidorDeImagenes = ElegidorDeEscritorio::conLaCamara(nullptr);
        crearPantalla();
    }
    void TearDown() override {
        PantallaConServidorDePrueba::TearDown();
        qputenv("PATH", caminoAnterior_);
    }
    // A camera program that writes one JPEG frame of that colour and waits to be stopped.
    void instalarCamara(QColor color) {
        QImage imagen(160, 90, QImage::Format_RGB32);
        imagen.fill(color);
        ASSERT_TRUE(imagen.save(programas_.filePath(QStringLiteral("cuadro.jpg")), "JPEG"));
        QFile programa(programas_.filePath(QStringLiteral("ffmpeg")));
        ASSERT_TRUE(programa.open(QIODevice::WriteOnly));
        programa.write(QStringLiteral("#!/bin/sh\n/bin/cat '%1'\nexec /bin/sleep 30\n")
                           .arg(programas_.filePath(QStringLiteral("cuadro.jpg")))
                           .toLocal8Bit());
        programa.close();
        programa.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The profile page's photo button, then the sheet's "Cámara"; the webcam dialog that opens.
    QWidget* abrirLaCamara() {
        vista->estado().setLeftPanelMode(QStringLiteral("profile"));
        EXPECT_TRUE(clic(esperarVisible(QStringLiteral("perfil-cambiar-foto"))));
        EXPECT_TRUE(clic(esperarVisible(QStringLiteral("accion-1"))));  // "Galería", "Cámara", …
        return esperarVisible(QStringLiteral("camara"), 10000);
    }
    QTemporaryDir programas_;
    QByteArray caminoAnterior_;
};

TEST_F(CamaraDelPerfil, ConCamaraElDisparadorPoneLaFotoDelPerfil) {
    instalarCamara(QColor(0x20, 0x90, 0xE0));
    const std::optional<QString> antes = c->profileAvatarFullUrl();
    QWidget* camara = abrirLaCamara();
    ASSERT_NE(camara, nullptr) << "the webcam dialog opened from the profile's camera entry";
    auto* disparador = esperarVisible<QToolButton>(QStringLiteral("camara-disparador"), 10000);
    ASSERT_NE(disparador, nullptr) << "the stand-in camera's frame arrived";
    ASSERT_TRUE(clic(disparador));
    ASSERT_TRUE(waitUntil([&] { return c->profileAvatarFullUrl() && c->profileAvatarFullUrl() != antes; }, 10000));
    // The photo the server keeps is the camera's frame.
    const QString url = *c->profileAvatarFullUrl();
    const auto r = server.get(QUrl(url).path(), session.token);
    ASSERT_EQ(r.status, 200);
    const QImage foto = QImage::fromData(r.body);
    ASSERT_FALSE(foto.isNull());
    const QColor centro = foto.pixelColor(foto.width() / 2, foto.height() / 2);
    EXPECT_NEAR(centro.blue(), 0xE0, 24);
    EXPECT_NEAR(centro.red(), 0x20, 24);
}

TEST_F(CamaraDelPerfil, SinCamaraElDialogoLoDiceYCancelarNoCambiaNada) {
    const std::optional<QString> antes = c->profileAvatarFullUrl();
    QWidget* camara = abrirLaCamara();
    ASSERT_NE(camara, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !camara->accessibleDescription().isEmpty(); }, 3000));
    EXPECT_TRUE(camara->accessibleDescription().startsWith(QStringLiteral("Error al iniciar la cámara: ")))
        << camara->accessibleDescription().toStdString();
    EXPECT_EQ(visible(QStringLiteral("camara-disparador")), nullptr) << "no shutter without a picture";
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("camara-cancelar"))));
    EXPECT_TRUE(waitUntil([] { return visible(QStringLiteral("camara")) == nullptr; }));
    EXPECT_EQ(c->profileAvatarFullUrl(), antes);
    EXPECT_TRUE(toast().isEmpty());
}

}  // namespace
}  // namespace tolvan::test
