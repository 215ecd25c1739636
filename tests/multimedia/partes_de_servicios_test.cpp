// The services the program loads on demand, from the parts the build wrote: the audio part's
// port, the protector part and the QR part; and without a part, how each one fails.

#include "core/carpeta_de_partes.h"
#include "core/session/parte_protector.h"
#include "features/auth/signin/codigo_qr.h"
#include "features/multimedia/services/modulo_de_audio.h"
#include "support/run_task.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

const QString kCarpeta = QStringLiteral(TOLVAN_CARPETA_DE_PARTES);

TEST(PartesDeServicios, LaParteDeAudioDaSuPuertoYSuSonido) {
    const FabricasDeAudio f = cargarModuloDeAudio(kCarpeta);
    ASSERT_NE(f.puerto, nullptr);
    ASSERT_NE(f.sonido, nullptr);
    ASSERT_NE(f.duracion, nullptr);
    std::unique_ptr<PuertoDeAudio> puerto = f.puerto();
    ASSERT_NE(puerto, nullptr);
    EXPECT_FALSE(puerto->grabando());
    EXPECT_EQ(puerto->posicion(), 0);
    EXPECT_NE(f.sonido(), nullptr);

    QTemporaryDir vacia;
    const FabricasDeAudio sin = cargarModuloDeAudio(vacia.path());
    EXPECT_EQ(sin.puerto, nullptr);
    EXPECT_EQ(sin.sonido, nullptr);
}

TEST(PartesDeServicios, SinLaParteDelProtectorNingunSecretoSeProtege) {
    EXPECT_NE(protectorDeLaParte(kCarpeta), nullptr);

    QTemporaryDir vacia;
    EXPECT_EQ(protectorDeLaParte(vacia.path()), nullptr);
    setCarpetaDePartes(vacia.path());
    std::unique_ptr<SecretProtector> protector = SecretProtector::platform();
    EXPECT_THROW(runTask(protector->protect(QByteArrayLiteral("ficha"))), ProtectionUnavailable);
    // The failure is kept: a second use does not look for the part again, and fails the same.
    EXPECT_THROW(runTask(protector->unprotect(QByteArrayLiteral("sellado"))), ProtectionUnavailable);
    setCarpetaDePartes({});
}

TEST(PartesDeServicios, ElCodigoQrSeDibujaConLaParte) {
    setCarpetaDePartes(kCarpeta);
    CodigoQr qr;
    qr.setTexto(QStringLiteral("https://tolvan.test/l/abc"));
    // Version 2 or above: at least 25 modules a side.
    EXPECT_GE(qr.modulos(), 25);
    qr.setTexto(QString());
    EXPECT_EQ(qr.modulos(), 0);
    setCarpetaDePartes({});
}

}  // namespace
}  // namespace tolvan::test
