// Saving media to disk and opening files with the system's application, against
// tolvan-devserver: reasons of failed downloads, no file written for a short or stalled
// body, hostile names, the private opened-files folder and programs never handed over.

#include "con_servidor_de_medios.h"
#include "core/media/icono_de_descarga.h"
#include "core/media/nombres_de_archivo.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "support/run_task.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace tolvan::test {
namespace {

// Runs guardarMedio and abrirConAppDelSistema to their end and judges them by the toast on screen,
// the state Descargas and Aperturas keep per address, the files left on disk and the number of
// requests the server counted. SetUp replaces three static hooks, the save dialog, the downloads
// folder and the launcher, so the paths that would go to an application land in lanzados instead.
// A test that needs another dialog or base folder sets its hook after SetUp and before the call.
// Failures are planted on a server path beforehand, and one planted failure spoils one request, so
// the next try at the same address goes through.
class GuardarYAbrirTest : public ConServidorDeMedios {
protected:
    void SetUp() override {
        ConServidorDeMedios::SetUp();
        ventana.resize(800, 600);
        ventana.show();
        QDir().mkpath(filePath("descargas"));
        // A dialog that throws, unlike one that is cancelled, sends the save on to the downloads
        // folder. The co_return is never reached, but it makes the lambda a coroutine: the
        // exception then travels inside the task and comes out where the task is awaited, not at
        // the call.
        GuardarMedio::dialogoGuardarComo() = [](QString) -> QCoro::Task<std::optional<QString>> {
            throw std::runtime_error("sin diálogo");
            co_return std::nullopt;
        };
        GuardarMedio::carpetaDeDescargas() = [this]() -> std::optional<QString> { return filePath("descargas"); };
        // Stands in for the desktop: it notes the local path and answers lanzadorAcepta. False is
        // how a test says that no application takes the file, which comes back as sinApp.
        AbrirArchivo::lanzador() = [this](const QUrl& url) {
            lanzados.push_back(url.toLocalFile());
            return lanzadorAcepta;
        };
    }
    void TearDown() override {
        // The toast is static state, so one left on screen would be read by the next test's
        // toast(). It goes while ventana still exists, as members are destroyed after TearDown.
        Toaster::ocultar();
        ConServidorDeMedios::TearDown();
    }

    // No toast gives an empty string, so comparing with "" asserts that nothing is on screen.
    QString toast() const { return Toaster::enPantalla() ? Toaster::enPantalla()->texto() : QString(); }
    QString descripcion() const {
        return Toaster::enPantalla() ? Toaster::enPantalla()->opciones().descripcion : QString();
    }

    QWidget ventana;
    std::vector<QString> lanzados;
    bool lanzadorAcepta = true;
};

// One planted failure and the reason the user must read. falla and despues go to fallar unchanged;
// cut and stall use 1000, well short of the 80000 byte file, while the status failures use 0.
// nombre becomes part of the test's name, so it must be unique and hold letters, digits or
// underscores.
struct CasoDeBajada {
    const char* nombre;
    const char* falla;
    int64_t despues;
    const char* motivo;
};

// The parameter comes through WithParamInterface because the fixture already brings its own test
// base; TestWithParam would add a second one.
class BajarBytesTest : public GuardarYAbrirTest, public ::testing::WithParamInterface<CasoDeBajada> {};

TEST_P(BajarBytesTest, AFailedDownloadSavesNothingAndTellsWhy) {
    const CasoDeBajada caso = GetParam();
    const QString url = generado(QStringLiteral("informe.pdf"), 80000);
    fallar(rutaDe(url), caso.falla, caso.despues);

    // The stalled case has to end by the download's own patience, inside these 5000 ms, for its
    // reason to reach the toast.
    const auto guardado = runTask(guardarMedio(&ventana, QStringLiteral("informe.pdf"), url), 5000);
    EXPECT_FALSE(guardado.has_value());
    EXPECT_EQ(toast(), "No se pudo descargar");
    EXPECT_EQ(descripcion().toStdString(), caso.motivo);
    EXPECT_EQ(Toaster::enPantalla()->opciones().accion, "Reintentar");
    // Back to sinBajar, not left in bajando: a save on an address that is still downloading is
    // ignored, so a stuck phase would make the retry do nothing.
    EXPECT_EQ(Descargas::de(url).valor().fase, FaseDeDescarga::sinBajar);
    EXPECT_TRUE(QDir(filePath("descargas")).isEmpty());

    // The address is free again: the retry saves the whole file.
    Toaster::enPantalla()->opciones().onAccion();
    // onAccion hands back no task to wait for, so the end of the retry is seen by polling the
    // address's phase.
    ASSERT_TRUE(waitUntil([&] { return Descargas::de(url).valor().fase == FaseDeDescarga::lista; }, 5000));
    EXPECT_EQ(QFileInfo(filePath("descargas/informe.pdf")).size(), 80000);
    EXPECT_EQ(toast(), "Guardado en descargas");
}

INSTANTIATE_TEST_SUITE_P(Fallas, BajarBytesTest,
                         ::testing::Values(CasoDeBajada{"prohibido", "403", 0, "No tenés acceso a este archivo"},
                                           CasoDeBajada{"noEsta", "404", 0, "El archivo ya no está en el servidor"},
                                           CasoDeBajada{"cortada", "cut", 1000, "Descarga incompleta"},
                                           CasoDeBajada{"atascada", "stall", 1000, "El servidor dejó de responder"}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(GuardarYAbrirTest, SavingTwiceIntoDownloadsGivesAFreeNameAndHostileNamesStayInside) {
    const QString url = generado(QStringLiteral("x.pdf"), 1000);
    const auto primero = runTask(guardarMedio(&ventana, QStringLiteral("x.pdf"), url));
    // x.pdf is still in the folder, so the second save must move on to "x (1).pdf" and not
    // overwrite it. The address then remembers the later path.
    const auto segundo = runTask(guardarMedio(&ventana, QStringLiteral("x.pdf"), url));
    ASSERT_TRUE(primero && segundo);
    EXPECT_EQ(QFileInfo(*primero->ruta).fileName(), "x.pdf");
    EXPECT_EQ(QFileInfo(*segundo->ruta).fileName(), "x (1).pdf");
    EXPECT_EQ(Descargas::rutaDe(url), segundo->ruta);

    // Climbing paths, an absolute path and a bare "..", which names a folder and not a file. The
    // final file name is left open; what counts is that a file is saved and that its folder is
    // exactly descargas.
    for (const QString hostil : {"../../fuera.pdf", "/tmp/fuera.pdf", "..", "sub/../../fuera"}) {
        const auto guardado = runTask(guardarMedio(&ventana, hostil, generado("h.pdf", 10)));
        ASSERT_TRUE(guardado.has_value()) << hostil.toStdString();
        EXPECT_EQ(QFileInfo(*guardado->ruta).absolutePath(), QFileInfo(filePath("descargas")).absoluteFilePath());
    }
    EXPECT_FALSE(QFileInfo::exists(filePath("fuera.pdf")));
}

TEST_F(GuardarYAbrirTest, CancellingTheDialogDownloadsNothing) {
    const QString url = generado(QStringLiteral("cancelado.pdf"), 1000);
    // An empty answer means the user cancelled, so there is no falling back to the downloads
    // folder as with the dialog that throws. Zero requests also shows that the place is asked for
    // before the download begins.
    GuardarMedio::dialogoGuardarComo() = [](QString) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
    EXPECT_FALSE(runTask(guardarMedio(&ventana, QStringLiteral("cancelado.pdf"), url)).has_value());
    EXPECT_EQ(pedidos(rutaDe(url)), 0);
    EXPECT_EQ(Descargas::de(url).valor().fase, FaseDeDescarga::sinBajar);
    EXPECT_EQ(toast(), "");
}

// The program's own save dialog: shown without a nested event loop, its choice is where the
// file goes.
TEST_F(GuardarYAbrirTest, TheSaveDialogChoosesWhereTheFileGoes) {
    GuardarMedio::dialogoGuardarComo() = &GuardarMedio::dialogoDelSistema;
    const QString url = generado(QStringLiteral("acta.pdf"), 1000);
    const QString destino = filePath("elegido.pdf");
    // Looks the dialog up afresh on each call and gives null until it is visible. The cast is
    // needed because both returns of the lambda must deduce the same pointer type.
    const auto dialogo = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) return d;
        return static_cast<QFileDialog*>(nullptr);
    };
    // The task is started but not waited for: it stops at the dialog, and running it to its end
    // here would block before the test could answer.
    auto guardado = guardarMedio(&ventana, QStringLiteral("acta.pdf"), url);
    ASSERT_TRUE(waitUntil([&] { return dialogo() != nullptr; }, 5000));
    EXPECT_TRUE(dialogo()->selectedFiles().value(0).endsWith("acta.pdf"));
    dialogo()->selectFile(destino);
    // accept is a protected slot of QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(dialogo(), "accept");
    const auto r = runTask(std::move(guardado));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->ruta, destino);
    EXPECT_EQ(QFileInfo(destino).size(), 1000);
}

TEST_F(GuardarYAbrirTest, ASecondSaveWhileOneRunsIsIgnored) {
    const QString url = generado(QStringLiteral("doble.pdf"), 50000);
    IconoDeDescarga icono(url, 18, Qt::blue, Qt::green);
    // The query repeats the size given to generado, so that once resolved both spellings name one
    // download. If they did not, this icon would never reach lista.
    IconoDeDescarga otraVista(rutaDe(url) + "?bytes=50000", 18, Qt::blue);  // same file, relative form
    std::vector<std::optional<double>> progreso;
    // Keeps the progress of each change of state, to look at its last steps once the save is over.
    Descargas::de(url).alCambiar(&ventana, [&](const EstadoDeDescarga& e) { progreso.push_back(e.progreso); });
    // Runs up to its first wait before returning, which is why the phase is already bajando on the
    // next line, with no progress known yet.
    auto primero = guardarMedio(&ventana, QStringLiteral("doble.pdf"), url);
    EXPECT_EQ(Descargas::de(url).valor().fase, FaseDeDescarga::bajando);
    EXPECT_EQ(icono.fase(), FaseDeDescarga::bajando);
    EXPECT_EQ(icono.accessibleName(), "Descargando");
    EXPECT_EQ(icono.progreso(), std::nullopt);
    // The refused save returns empty at once and leaves the running one alone; the single request
    // counted below confirms it.
    EXPECT_FALSE(runTask(guardarMedio(&ventana, QStringLiteral("doble.pdf"), url)).has_value());
    EXPECT_TRUE(runTask(std::move(primero)).has_value());
    EXPECT_EQ(pedidos(rutaDe(url)), 1);
    ASSERT_GE(progreso.size(), 2u);
    // The last change is the step out of bajando, so full progress, 50000 of 50000 bytes, is the
    // one before it.
    EXPECT_EQ(progreso[progreso.size() - 2], std::optional<double>(1.0));
    EXPECT_EQ(icono.fase(), FaseDeDescarga::lista);
    EXPECT_EQ(otraVista.fase(), FaseDeDescarga::lista);
    EXPECT_EQ(icono.accessibleName(), "");
}

TEST_F(GuardarYAbrirTest, ASecondOpeningOfTheSameDocumentMakesNoRequest) {
    const QString url = generado(QStringLiteral("acta.pdf"), 4000);
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("acta.pdf"), url)), ResultadoDeApertura::abierto);
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("acta.pdf"), url)), ResultadoDeApertura::abierto);
    EXPECT_EQ(pedidos(rutaDe(url)), 1);
    ASSERT_EQ(lanzados.size(), 2u);
    EXPECT_EQ(lanzados[0], lanzados[1]);
    EXPECT_EQ(QFileInfo(lanzados[0]).size(), 4000);
    // The closing slash matters: without it a sibling folder whose name merely begins with
    // "abiertos" would pass.
    EXPECT_TRUE(lanzados[0].startsWith(QFileInfo(filePath("abiertos")).absoluteFilePath() + u'/'));
    // The area and the file's folder are the user's alone.
    const auto soloDelDueno = [](const QString& carpeta) {
        const auto otros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                           QFile::WriteOther | QFile::ExeOther;
        const auto dueno = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const auto permisos = QFileInfo(carpeta).permissions();
        // Both halves are needed: nothing for group and others, and all three rights for the
        // owner, who could not enter the folder without the execute right. On Unix that is mode
        // 0700.
        return (permisos & otros) == 0 && (permisos & dueno) == dueno;
    };
    EXPECT_TRUE(soloDelDueno(filePath("abiertos")));
    EXPECT_TRUE(soloDelDueno(QFileInfo(lanzados[0]).absolutePath()));
    EXPECT_EQ(Aperturas::de(url).valor(), std::nullopt);
}

TEST_F(GuardarYAbrirTest, TwoAddressesEndingInTheSameNameNeverShareACopy) {
    // Both end in the piece "informe.pdf" (the fragment is never sent).
    const QString a = generado(QStringLiteral("uno"), 300) + QStringLiteral("#informe.pdf");
    const QString b = generado(QStringLiteral("dos"), 500) + QStringLiteral("#informe.pdf");
    // Makes sure of the premise: both addresses fall to the same folder name, so a copy looked up
    // by folder and file name alone would open the first document for the second address. The
    // sizes, 300 and 500, tell the copies apart.
    ASSERT_EQ(carpetaDeClave(a), carpetaDeClave(b));
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("informe.pdf"), a)), ResultadoDeApertura::abierto);
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("informe.pdf"), b)), ResultadoDeApertura::abierto);
    ASSERT_EQ(lanzados.size(), 2u);
    EXPECT_NE(lanzados[0], lanzados[1]);
    EXPECT_EQ(QFileInfo(lanzados[0]).size(), 300);
    EXPECT_EQ(QFileInfo(lanzados[1]).size(), 500);
}

TEST_F(GuardarYAbrirTest, ProgramsAndScriptsAreNeverHandedToTheSystem) {
    // The last name has capitals and a trailing space, so the extension must be compared after
    // trimming and without regard to case. The refusal rests on the name alone, hence no request.
    for (const QString nombre : {"x.exe", "x.desktop", "instalar.sh", "x.DESKTOP "}) {
        const QString url = generado(nombre.trimmed(), 100);
        EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, nombre, url)), ResultadoDeApertura::fallo);
        EXPECT_EQ(pedidos(rutaDe(url)), 0) << nombre.toStdString();
        EXPECT_EQ(toast(), "Este tipo de archivo no se abre desde Tolvan");
        EXPECT_EQ(Toaster::enPantalla()->opciones().accion, "Descargar");
    }
    EXPECT_TRUE(lanzados.empty());
    // A program already in the area is not opened either.
    EXPECT_EQ(abrirRuta(filePath("x.exe")), ResultadoDeApertura::fallo);
    EXPECT_TRUE(lanzados.empty());
}

TEST_F(GuardarYAbrirTest, AnAreaOpenToOthersIsRefused) {
    QDir().mkpath(filePath("compartida"));
    // Qt's permission flags use one hexadecimal digit for each of owner, user, group and others,
    // so 0x7777 gives all rights to all of them. They are set after mkpath because the umask trims
    // what mkpath creates.
    QFile::setPermissions(filePath("compartida"), QFile::Permissions(0x7777));
    AbrirArchivo::carpetaBase() = filePath("compartida");
    const QString url = generado(QStringLiteral("plantado.pdf"), 100);
    // A file of someone else's waits where the copy would go, in a folder and under a name taken
    // from the address. Opening it as an earlier copy would hand "de otro" to the application, so
    // the whole area is refused.
    QDir().mkpath(filePath("compartida/plantado.pdf"));
    QFile plantado(filePath("compartida/plantado.pdf/plantado.pdf"));
    ASSERT_TRUE(plantado.open(QIODevice::WriteOnly));
    plantado.write("de otro");
    plantado.close();

    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("plantado.pdf"), url)),
              ResultadoDeApertura::fallo);
    EXPECT_TRUE(lanzados.empty());
    EXPECT_EQ(toast(), "No se pudo abrir");
}

TEST_F(GuardarYAbrirTest, ADownloadFailureWhileOpeningToastsTheReasonAndFreesTheButton) {
    const QString url = generado(QStringLiteral("perdido.pdf"), 100);
    fallar(rutaDe(url), "404");
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("perdido.pdf"), url)), ResultadoDeApertura::fallo);
    EXPECT_EQ(toast(), "No se pudo abrir");
    EXPECT_EQ(descripcion(), "El archivo ya no está en el servidor");
    EXPECT_EQ(Toaster::enPantalla()->opciones().accion, "Reintentar");
    EXPECT_EQ(Aperturas::de(url).valor(), std::nullopt);
    EXPECT_TRUE(lanzados.empty());

    // The 404 was spent on the first try, so this one downloads the file and gets as far as the
    // launcher, whose refusal gives sinApp and not fallo.
    lanzadorAcepta = false;
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("perdido.pdf"), url)),
              ResultadoDeApertura::sinApp);
    EXPECT_EQ(toast(), "No hay una app para abrir esto");
}

// What a downloaded file may do on this computer: a received script saved to Downloads or a
// document copied into the opened-files area never gets an execute bit, even under a
// permissive umask, and a saved program is not offered to open.
class SinBitDeEjecucion : public GuardarYAbrirTest {
protected:
    void SetUp() override {
        GuardarYAbrirTest::SetUp();
#if defined(Q_OS_UNIX)
        // With a mask of 0 nothing the code asks for is taken away, so a missing execute bit is
        // the code's doing and not the machine's. The mask belongs to the whole process, so the
        // old one is kept for TearDown.
        umaskAnterior = ::umask(0);
#endif
    }
    void TearDown() override {
#if defined(Q_OS_UNIX)
        ::umask(umaskAnterior);
#endif
        GuardarYAbrirTest::TearDown();
    }
    // True if one of the four execute flags is set. ExeUser speaks of the user running the test,
    // who may not be the file's owner.
    static bool ejecutable(const QString& ruta) {
        return QFileInfo(ruta).permissions() & (QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther);
    }
#if defined(Q_OS_UNIX)
    mode_t umaskAnterior = 022;
#endif
};

TEST_F(SinBitDeEjecucion, ASavedScriptHasNoExecuteBitAndIsNotOfferedToOpen) {
    const QByteArray guion = "#!/bin/sh\necho hola\n";
    for (const QString nombre : {"instalar.sh", "Editor.AppImage", "lanzar.desktop", "setup.exe"}) {
        const QString url = subir(guion, nombre, "application/octet-stream");
        ASSERT_FALSE(url.isEmpty()) << nombre.toStdString();
        const auto guardado = runTask(guardarMedio(&ventana, nombre, url));
        ASSERT_TRUE(guardado && guardado->ruta) << nombre.toStdString();
        QFile archivo(*guardado->ruta);
        ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
        // Comparing the content first keeps the permission check from passing on an empty or
        // partial file.
        EXPECT_EQ(archivo.readAll(), guion) << "the whole file arrived";
        EXPECT_FALSE(ejecutable(*guardado->ruta)) << nombre.toStdString();
        ASSERT_NE(Toaster::enPantalla(), nullptr);
        // The save succeeded and its toast is up, but without an action: a button here would let
        // one click run what was just received.
        EXPECT_TRUE(Toaster::enPantalla()->opciones().accion.isEmpty()) << "no \"Abrir\" for " << nombre.toStdString();
    }
    EXPECT_TRUE(lanzados.empty());
}

TEST_F(SinBitDeEjecucion, ADocumentOpenedWithItsApplicationIsCopiedWithoutExecuteBit) {
    const QString url = subir("hola\n", "notas.txt", "text/plain");
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("notas.txt"), url)), ResultadoDeApertura::abierto);
    ASSERT_EQ(lanzados.size(), 1u);
    EXPECT_TRUE(QFileInfo(lanzados[0]).isFile());
    EXPECT_FALSE(ejecutable(lanzados[0]));
    // A script is refused before anything is written.
    const QString guion = subir("#!/bin/sh\n", "correr.sh", "application/x-sh");
    EXPECT_EQ(runTask(abrirConAppDelSistema(&ventana, QStringLiteral("correr.sh"), guion)), ResultadoDeApertura::fallo);
    // Still the one launch of notas.txt. The refused script's toast offers to download it instead.
    EXPECT_EQ(lanzados.size(), 1u);
    EXPECT_EQ(Toaster::enPantalla()->opciones().accion, "Descargar");
}

}  // namespace
}  // namespace tolvan::test
