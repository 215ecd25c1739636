// What a downloaded file may do on this computer: against tolvan-devserver, a received
// script saved to Downloads or a document copied into the opened-files area never gets an
// execute bit, even under a permissive umask, and a saved program is not offered to open.

#include "con_servidor_de_medios.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "support/run_task.h"

#include <QFile>
#include <QFileInfo>
#include <QWidget>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace tolvan::test {
namespace {

// Saves and opens received files through the real functions, then looks at their permissions on
// disk and at what the user is offered. The fixture replaces the save dialog, the downloads folder
// and the launcher, so files land in the temporary folder and an opened file is only noted in
// lanzados. The process umask is lowered for each test and put back afterwards, so SetUp and
// TearDown have to stay paired.
class PermisosDeDescarga : public ConServidorDeMedios {
protected:
    void SetUp() override {
        // Runs first because the paths below are built with the base fixture's filePath().
        ConServidorDeMedios::SetUp();
#if defined(Q_OS_UNIX)
        // With a mask of 0 the system removes no permission bits, so the files show exactly what
        // the code asked for.
        umaskAnterior = ::umask(0);
#endif
        ventana.resize(600, 400);
        ventana.show();
        QDir().mkpath(filePath("descargas"));
        // The co_return after the throw is never reached, but it makes the lambda a coroutine, so
        // the error appears when the dialog is awaited. Saving then has to fall back to the
        // downloads folder.
        GuardarMedio::dialogoGuardarComo() = [](QString) -> QCoro::Task<std::optional<QString>> {
            throw std::runtime_error("sin diálogo");
            co_return std::nullopt;
        };
        GuardarMedio::carpetaDeDescargas() = [this]() -> std::optional<QString> { return filePath("descargas"); };
        AbrirArchivo::lanzador() = [this](const QUrl& url) {
            // Returning true reports a successful launch, although nothing is started.
            lanzados.push_back(url.toLocalFile());
            return true;
        };
    }
    void TearDown() override {
#if defined(Q_OS_UNIX)
        ::umask(umaskAnterior);
#endif
        Toaster::ocultar();
        ConServidorDeMedios::TearDown();
    }
    static bool ejecutable(const QString& ruta) {
        const auto p = QFileInfo(ruta).permissions();
        // One bit is enough, whether for owner, user, group or others.
        return p & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther);
    }

    QWidget ventana;
    std::vector<QString> lanzados;
#if defined(Q_OS_UNIX)
    mode_t umaskAnterior = 022;
#endif
};

TEST_F(PermisosDeDescarga, ASavedScriptHasNoExecuteBitAndIsNotOfferedToOpen) {
    const QByteArray guion = "#!/bin/sh\necho hola\n";
    for (const QString nombre : {"instalar.sh", "Editor.AppImage", "lanzar.desktop", "setup.exe"}) {
        // All four are sent with the same neutral type, so it gives no hint that they are
        // programs.
        const QString url = subir(guion, nombre, "application/octet-stream");
        ASSERT_FALSE(url.isEmpty()) << nombre.toStdString();
        const auto guardado = runTask(guardarMedio(&ventana, nombre, url));
        ASSERT_TRUE(guardado && guardado->ruta) << nombre.toStdString();
        QFile archivo(*guardado->ruta);
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
        EXPECT_EQ(archivo.readAll(), guion) << "the whole file arrived";
        EXPECT_FALSE(ejecutable(*guardado->ruta)) << nombre.toStdString();
        // Stops here when no toast is shown, since the next line dereferences it.
        ASSERT_NE(Toaster::enPantalla(), nullptr);
        EXPECT_TRUE(Toaster::enPantalla()->opciones().accion.isEmpty()) << "no \"Abrir\" for " << nombre.toStdString();
    }
    EXPECT_TRUE(lanzados.empty());
}

TEST_F(PermisosDeDescarga, ADocumentOpenedWithItsApplicationIsCopiedWithoutExecuteBit) {
    const QString url = subir("hola\n", "notas.txt", "text/plain");
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("notas.txt"), url)), ResultadoDeApertura::abierto);
    ASSERT_EQ(lanzados.size(), 1u);
    EXPECT_TRUE(QFileInfo(lanzados[0]).isFile());
    EXPECT_FALSE(ejecutable(lanzados[0]));
    // A script is refused before anything is written.
    const QString guion = subir("#!/bin/sh\n", "correr.sh", "application/x-sh");
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("correr.sh"), guion)), ResultadoDeApertura::fallo);
    // Still the one launch from the text file: the script never reached the launcher, and the
    // toast offers to download it instead.
    EXPECT_EQ(lanzados.size(), 1u);
    EXPECT_EQ(Toaster::enPantalla()->opciones().accion, "Descargar");
}

}  // namespace
}  // namespace tolvan::test
