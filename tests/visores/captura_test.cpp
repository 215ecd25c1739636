// Capture through outside programs: the webcam's frame reader, and the screen region capture
// with fake programs and with none at all.

#include "core/clock.h"
#include "features/multimedia/services/ejecutor_de_procesos.h"
#include "features/multimedia/services/lector_de_cuadros.h"
#include "features/multimedia/services/screenshot_service.h"
#include "support/run_task.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <map>

namespace tolvan::test {
namespace {

// Shaped like a JPEG: start marker FF D8, filler, end marker FF D9. With the default 10 filler
// bytes a frame is 14 bytes long, and the three-chunk case counts on it: left(4), mid(4, 5) and
// mid(9) give 4 + 5 + 5.
QByteArray cuadro(char relleno, int largo = 10) {
    return QByteArray("\xFF\xD8", 2) + QByteArray(largo, relleno) + QByteArray("\xFF\xD9", 2);
}

TEST(LectorDeCuadros, CutsWholeFramesFromTheStream) {
    struct Caso {
        const char* nombre;
        std::vector<QByteArray> trozos;
        std::vector<QByteArray> cuadros;
        QByteArray queda;
    } casos[] = {
        {"two frames in one chunk, the tail waits",
         {cuadro('a') + cuadro('b') + "cola"},
         {cuadro('a'), cuadro('b')},
         "cola"},
        {"a frame split over three chunks",
         {cuadro('c').left(4), cuadro('c').mid(4, 5), cuadro('c').mid(9)},
         {cuadro('c')},
         {}},
        {"bytes before the start marker never reach a frame", {QByteArray("basura") + cuadro('d')}, {cuadro('d')}, {}},
        {"an end marker split between chunks", {cuadro('e').chopped(1), QByteArray("\xD9", 1)}, {cuadro('e')}, {}},
    };
    // Each case gets its own reader, since bytes left waiting by one case would be joined to the
    // first chunk of the next.
    for (const auto& caso : casos) {
        LectorDeCuadros lector;
        std::vector<QByteArray> vistos;
        for (const auto& trozo : caso.trozos) {
            // One chunk can complete several frames or none, so the frames of every call are
            // gathered in order before comparing.
            for (auto& c : lector.agregar(trozo)) vistos.push_back(c);
        }
        EXPECT_EQ(vistos, caso.cuadros) << caso.nombre;
        EXPECT_EQ(lector.buffer(), caso.queda) << caso.nombre;
    }
}

// Both limits are inclusive: at exactly the limit the bytes stay, and one step past it everything
// is dropped rather than trimmed.
TEST(LectorDeCuadros, TheBufferIsBounded) {
    LectorDeCuadros sinInicio;
    sinInicio.agregar(QByteArray(LectorDeCuadros::kMaximoSinInicio, 'x'));
    EXPECT_EQ(sinInicio.pendientes(), LectorDeCuadros::kMaximoSinInicio) << "1,048,576 bytes stay";
    sinInicio.agregar("x");
    EXPECT_EQ(sinInicio.pendientes(), 0) << "one more empties the buffer";

    // A start marker whose end never comes: the buffer is emptied past 8 MiB, and the next
    // frame is read normally.
    LectorDeCuadros sinFin;
    sinFin.agregar(QByteArray("\xFF\xD8", 2));
    const QByteArray mega(1'048'576, 'y');
    for (int i = 0; i < 7; ++i) sinFin.agregar(mega);
    // The two marker bytes count towards the limit: 2 + 7 × 1,048,576 + 1,048,574 = 8,388,608,
    // exactly 8 MiB. A full last megabyte would already go past it.
    sinFin.agregar(mega.left(mega.size() - 2));
    EXPECT_EQ(sinFin.pendientes(), LectorDeCuadros::kMaximoDeCuadro) << "8 MiB from the start marker stay";
    sinFin.agregar("zz");
    EXPECT_EQ(sinFin.pendientes(), 0);
    // The abandoned start marker went with the rest, so this frame must come out alone, without
    // the old filler in front.
    EXPECT_EQ(sinFin.agregar(cuadro('f')), std::vector<QByteArray>{cuadro('f')});
}

// Programs that answer from a table, recording every call; "scrot" writes the capture.
class ProgramasFalsos : public EjecutorDeProcesos {
public:
    struct Llamada {
        QString programa;
        QStringList argumentos;
        bool scriptExistia = false;
    };
    std::vector<Llamada> llamadas;
    // A listed key also lets the program itself run and write its capture; busctl and xdotool
    // answer without being listed.
    std::map<QString, int> instalados;  // which answers 0 for these
    // busctl prints a type letter and then the value, so this is the integer 7, which comes back
    // later in the path /Scripting/Script7.
    QByteArray salidaDeCarga = "i 7";
    QByteArray png = "\x89PNG falso";

    QCoro::Task<ResultadoDeProceso> ejecutar(QString programa, QStringList argumentos) override {
        Llamada llamada{programa, argumentos};
        ResultadoDeProceso r;
        if (programa == QLatin1String("which")) {
            r.codigo = instalados.count(argumentos.value(0)) ? 0 : 1;
        } else if (programa == QLatin1String("busctl")) {
            r.codigo = 0;
            if (argumentos.contains(QStringLiteral("loadScript"))) {
                // Checked during the call, because the script file is already deleted when the
                // test looks at the calls. Argument 7 is its path; on a shorter list value() gives
                // an empty string, which counts as not existing.
                llamada.scriptExistia = QFile::exists(argumentos.value(7));
                r.salida = salidaDeCarga;
            }
        } else if (programa == QLatin1String("xdotool")) {
            r.codigo = 0;
            r.salida = "4242\n";
        } else if (instalados.count(programa)) {
            QFile archivo(argumentos.last());
            archivo.open(QIODevice::WriteOnly);
            archivo.write(png);
            r.codigo = 0;
        } else {
            r.errorAlIniciar = QStringLiteral("no está");
        }
        llamadas.push_back(llamada);
        co_return r;
    }

    // Copies the calls to one program in the order they were made, so index n is the nth call to
    // it.
    std::vector<Llamada> de(const QString& programa) const {
        std::vector<Llamada> r;
        for (const auto& l : llamadas)
            if (l.programa == programa) r.push_back(l);
        return r;
    }
};

// A temporary folder of this test's own (other test processes share the system's), in
// which whatever the capture leaves behind shows.
class TemporalPropio {
public:
    // carpeta_ is declared first, so the folder is created under the old TMPDIR and only then does
    // the variable point into it. QDir::tempPath() reads TMPDIR on Unix, so later temporary files
    // land here.
    TemporalPropio() : anterior_(qgetenv("TMPDIR")) { qputenv("TMPDIR", carpeta_.path().toUtf8()); }
    ~TemporalPropio() { qputenv("TMPDIR", anterior_); }
    QStringList restos() const { return QDir(carpeta_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot); }

private:
    QTemporaryDir carpeta_;
    QByteArray anterior_;
};

TEST(ScreenshotService, OnlyScrotInstalledTakesTheCaptureFromAPrivateFolder) {
    TemporalPropio temporal;
    ProgramasFalsos programas;
    programas.instalados = {{"scrot", 0}};
    const auto bytes = runTask(ScreenshotService::captureSystemRegion(programas, Clock::system()));
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, programas.png);

    const auto scrot = programas.de(QStringLiteral("scrot"));
    ASSERT_EQ(scrot.size(), 1u);
    ASSERT_EQ(scrot[0].argumentos.size(), 2);
    EXPECT_EQ(scrot[0].argumentos[0], QStringLiteral("-s"));
    const QFileInfo captura(scrot[0].argumentos[1]);
    EXPECT_TRUE(captura.fileName().startsWith(QStringLiteral("tolvan_crop_")));
    EXPECT_NE(captura.absolutePath(), QDir(QDir::tempPath()).absolutePath()) << "never the shared folder itself";
    EXPECT_FALSE(captura.exists()) << "read, then deleted";
    EXPECT_FALSE(QFileInfo::exists(captura.absolutePath())) << "the private folder is removed";
    EXPECT_TRUE(temporal.restos().isEmpty()) << temporal.restos().join(' ').toStdString();

    // Both scripts were written before loading, then each was run by its number and unloaded.
    const auto busctl = programas.de(QStringLiteral("busctl"));
    // Three calls per script, in the order load, run, unload: indexes 0 to 2 for the first and 3
    // to 5 for the second.
    ASSERT_EQ(busctl.size(), 6u);
    EXPECT_TRUE(busctl[0].scriptExistia);
    EXPECT_EQ(busctl[1].argumentos[3], QStringLiteral("/Scripting/Script7"));
    EXPECT_EQ(busctl[2].argumentos[5], QStringLiteral("unloadScript"));
    EXPECT_TRUE(busctl[3].scriptExistia);
    // The id comes from xdotool's own answer "4242\n", so the line break has to be stripped before
    // it is passed back.
    EXPECT_EQ(programas.de(QStringLiteral("xdotool")).back().argumentos, (QStringList{"windowactivate", "4242"}));
}

// With no word after the type letter there is no script number, hence nothing to run or unload. No
// tool is found through which, and the service ends with a single try of spectacle.
TEST(ScreenshotService, ASingleWordLoadAnswerRunsNoScriptAndAFailedToolGivesNone) {
    ProgramasFalsos programas;
    programas.salidaDeCarga = "i";
    const auto bytes = runTask(ScreenshotService::captureSystemRegion(programas, Clock::system()));
    EXPECT_FALSE(bytes.has_value()) << "no tool: spectacle fails to start";
    const auto busctl = programas.de(QStringLiteral("busctl"));
    ASSERT_EQ(busctl.size(), 2u) << "two loads, no run, no unload";
    EXPECT_EQ(programas.de(QStringLiteral("spectacle")).size(), 1u);
    EXPECT_EQ(programas.de(QStringLiteral("spectacle"))[0].argumentos.mid(0, 3), (QStringList{"-r", "-b", "-o"}));
    EXPECT_FALSE(QFileInfo::exists(busctl[0].argumentos[7])) << "the script file is deleted";
}

TEST(ScreenshotService, WithoutAnyToolAnswersNoneAfterTheWaitAndLeavesNoFiles) {
    // Created before TemporalPropio redirects TMPDIR. Made afterwards, this folder would sit
    // inside the watched one and show up in restos().
    QTemporaryDir vacia;
    TemporalPropio temporal;
    ProcesosDelSistema sinProgramas(vacia.path());
    QElapsedTimer reloj;
    reloj.start();
    const auto bytes = runTask(ScreenshotService::captureSystemRegion(sinProgramas, Clock::system()));
    EXPECT_FALSE(bytes.has_value());
    EXPECT_GE(reloj.elapsed(), ScreenshotService::kEsperaMs);
    EXPECT_TRUE(temporal.restos().isEmpty()) << temporal.restos().join(' ').toStdString();
}

TEST(ScreenshotService, TheWindowGetsExactly350MsBeforeTheToolIsChosen) {
    TemporalPropio temporal;
    ManualClock reloj;
    ProgramasFalsos programas;
    // The outer optional tells whether the coroutine has finished, the inner one whether it
    // brought a capture or none.
    std::optional<std::optional<QByteArray>> resultado;
    auto capturar = [&]() -> QCoro::Task<void> {
        auto captura = ScreenshotService::captureSystemRegion(programas, reloj);
        resultado = co_await captura;
    };
    // A QCoro task starts at once, so this call runs up to the first wait on the manual clock.
    // capturar has to outlive the task, because the coroutine reaches its captures through the
    // lambda object.
    auto tarea = capturar();
    reloj.advance(349);
    EXPECT_TRUE(programas.de(QStringLiteral("which")).empty()) << "still waiting";
    EXPECT_FALSE(resultado.has_value());
    reloj.advance(1);
    // Advancing the clock ends the wait, but the rest may need turns of the event loop, so events
    // are processed for up to 2 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return resultado.has_value(); }, 2000));
    EXPECT_FALSE(resultado->has_value()) << "no tool: none";
    EXPECT_FALSE(programas.de(QStringLiteral("which")).empty());
    EXPECT_TRUE(temporal.restos().isEmpty()) << temporal.restos().join(' ').toStdString();
}

}  // namespace
}  // namespace tolvan::test
