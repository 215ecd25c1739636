/*
 * Takes a picture of a screen region by running outside programs one after another and reading the
 * file the last of them writes. The program's window is minimised and brought back in two ways,
 * through a KWin script sent over D-Bus and through xdotool, and a failure in either does not stop
 * the capture. The screenshot tool's result is held until the window has been restored, and only
 * then judged. Errors end in the log and an empty result.
 */
#include "features/multimedia/services/screenshot_service.h"

#include "core/clock.h"
#include "core/log.h"
#include "features/multimedia/services/ejecutor_de_procesos.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <stdexcept>

namespace tolvan {
namespace {

const QString kBusctl = QStringLiteral("busctl");
const QString kXdotool = QStringLiteral("xdotool");

// The window-manager script: the program's windows, minimised or brought back.
QString script(bool minimizar) {
    // KWin 6 lists windows with windowList() and KWin 5 with clientList(); with neither, the list
    // is empty and the script does nothing. The text leaves an `if` and a `for` open, which the
    // return below closes.
    const QString lista = QStringLiteral(
        "var ventanas = typeof workspace.windowList === 'function' ? workspace.windowList()"
        " : (typeof workspace.clientList === 'function' ? workspace.clientList() : []);\n"
        "for (var i = 0; i < ventanas.length; i++) {\n"
        "  var v = ventanas[i];\n"
        "  if (v.resourceClass === 'com.tolvan.tolvan' || String(v.caption).toLowerCase().indexOf('tolvan') >= 0) {\n");
    // Restoring also gives the window the focus, through activeWindow or the older activeClient,
    // whichever this KWin has.
    const QString cuerpo =
        minimizar ? QStringLiteral("    v.minimized = true;\n")
                  : QStringLiteral(
                        "    v.minimized = false;\n"
                        "    if (workspace.activeWindow !== undefined) workspace.activeWindow = v;\n"
                        "    else if (workspace.activeClient !== undefined) workspace.activeClient = v;\n");
    return lista + cuerpo + QStringLiteral("  }\n}\n");
}

// Loads, runs and unloads a window-manager script from a file of the private folder; the
// file is deleted in every case.
QCoro::Task<void> porElGestorDeVentanas(EjecutorDeProcesos& ejecutor, QString ruta, QString nombre, bool minimizar) {
    try {
        QFile archivo(ruta);
        if (!archivo.open(QIODevice::WriteOnly)) throw std::runtime_error(archivo.errorString().toStdString());
        archivo.write(script(minimizar).toUtf8());
        // Closed before the call, so that the text is on disk when KWin opens the file by its
        // path.
        archivo.close();
        auto carga = ejecutor.ejecutar(kBusctl, {"--user", "call", "org.kde.KWin", "/Scripting",
                                                 "org.kde.kwin.Scripting", "loadScript", "ss", ruta, nombre});
        const ResultadoDeProceso cargado = co_await carga;
        if (cargado.errorAlIniciar) throw std::runtime_error(cargado.errorAlIniciar->toStdString());
        if (cargado.codigo == 0) {
            // busctl prints the reply as a type and a value: "i 3" splits into "i" and "3", and
            // the script is then run at /Scripting/Script3. An empty reply splits into a single
            // empty part, which the size check turns away.
            const QStringList partes =
                QString::fromUtf8(cargado.salida).trimmed().split(QRegularExpression(QStringLiteral("\\s+")));
            if (partes.size() >= 2) {
                auto correr = ejecutor.ejecutar(
                    kBusctl, {"--user", "call", "org.kde.KWin", QStringLiteral("/Scripting/Script") + partes[1],
                              "org.kde.kwin.Script", "run"});
                co_await correr;
                // KWin keeps a script loaded after it has run, so it is unloaded by the name it
                // was given.
                auto descarga = ejecutor.ejecutar(kBusctl, {"--user", "call", "org.kde.KWin", "/Scripting",
                                                            "org.kde.kwin.Scripting", "unloadScript", "s", nombre});
                co_await descarga;
            }
        }
    } catch (const std::exception& error) {
        // The error stops here: on a desktop without KWin the capture must still go on with
        // xdotool and the tool.
        logLine("media", std::string(minimizar ? "DBus window minimization failed or was skipped: "
                                               : "DBus window restoration failed or was skipped: ") +
                             error.what());
    }
    if (QFile::exists(ruta)) QFile::remove(ruta);
}

// The list is in order of preference, and the first tool that `which` finds wins. When none is
// found the answer is still spectacle, so the failure shows up in the result of running it and is
// handled there.
QCoro::Task<QString> elegirHerramienta(EjecutorDeProcesos& ejecutor) {
    for (const char* herramienta : {"spectacle", "gnome-screenshot", "maim", "scrot"}) {
        auto busqueda = ejecutor.ejecutar(QStringLiteral("which"), {QString::fromLatin1(herramienta)});
        const ResultadoDeProceso encontrada = co_await busqueda;
        if (!encontrada.errorAlIniciar && encontrada.codigo == 0) co_return QString::fromLatin1(herramienta);
    }
    co_return QStringLiteral("spectacle");
}

// Each tool has its own way to ask for a region: -a with -f for the file in gnome-screenshot, -s
// in maim and scrot, and for spectacle -r for the region, -b to run without its window and -o for
// the file.
QStringList argumentosDe(const QString& herramienta, const QString& captura) {
    if (herramienta == QLatin1String("gnome-screenshot")) return {"-a", "-f", captura};
    if (herramienta == QLatin1String("maim") || herramienta == QLatin1String("scrot")) return {"-s", captura};
    return {"-r", "-b", "-o", captura};
}

QCoro::Task<void> restaurarConXdotool(EjecutorDeProcesos& ejecutor) {
    auto busqueda = ejecutor.ejecutar(kXdotool, {"search", "--onlyvisible", "--class", "tolvan"});
    const ResultadoDeProceso encontrada = co_await busqueda;
    if (encontrada.errorAlIniciar || encontrada.codigo != 0) co_return;
    // xdotool prints one window id per line and only the first is used: "123\n456\n" gives "123".
    const QString ventana = QString::fromUtf8(encontrada.salida).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (ventana.isEmpty()) co_return;
    auto activar = ejecutor.ejecutar(kXdotool, {"windowactivate", ventana});
    co_await activar;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> ScreenshotService::captureSystemRegion() {
    auto captura = captureSystemRegion(ProcesosDelSistema::delSistema(), Clock::system());
    co_return co_await captura;
}

// Steps: minimise, wait, run the tool, restore whatever happened, then read the capture.
QCoro::Task<std::optional<QByteArray>> ScreenshotService::captureSystemRegion(EjecutorDeProcesos& ejecutor,
                                                                              Clock& clock) {
    try {
        // Deletes the folder with all its contents when it goes out of scope, on success and on an
        // exception alike, so the capture has to be read before this block ends.
        QTemporaryDir carpeta(QDir::tempPath() + QStringLiteral("/tolvan_captura_XXXXXX"));
        if (!carpeta.isValid()) throw std::runtime_error("no se pudo crear la carpeta temporal privada");
        const QString captura = carpeta.filePath(QStringLiteral("tolvan_crop_%1.png").arg(clock.now()));

        const QString minimizar = QStringLiteral("tolvan_min_%1").arg(clock.now());
        auto paso1 = porElGestorDeVentanas(ejecutor, carpeta.filePath(minimizar + ".js"), minimizar, true);
        co_await paso1;
        auto activa = ejecutor.ejecutar(kXdotool, {"getactivewindow"});
        const ResultadoDeProceso ventana = co_await activa;
        if (!ventana.errorAlIniciar && ventana.codigo == 0) {
            auto minimo = ejecutor.ejecutar(kXdotool, {"windowminimize", QString::fromUtf8(ventana.salida).trimmed()});
            co_await minimo;
        }
        // Gives the desktop kEsperaMs (350 ms) to finish hiding the window, which could otherwise
        // still be in the picture.
        auto espera = clock.sleep(kEsperaMs);
        co_await std::move(espera);

        auto eleccion = elegirHerramienta(ejecutor);
        const QString herramienta = co_await eleccion;
        auto toma = ejecutor.ejecutar(herramienta, argumentosDe(herramienta, captura));
        // A failure is not thrown yet: that would jump to the handler and leave the window
        // minimised.
        const ResultadoDeProceso tomada = co_await toma;

        // The new prefix keeps this script's name apart from the minimising one, even if the clock
        // gives the same value twice.
        const QString restaurar = QStringLiteral("tolvan_rest_%1").arg(clock.now());
        auto paso6 = porElGestorDeVentanas(ejecutor, carpeta.filePath(restaurar + ".js"), restaurar, false);
        co_await paso6;
        auto vuelta = restaurarConXdotool(ejecutor);
        co_await vuelta;

        if (tomada.errorAlIniciar) throw std::runtime_error(tomada.errorAlIniciar->toStdString());
        if (tomada.codigo != 0) {
            throw std::runtime_error("Screenshot tool exited with code " + std::to_string(tomada.codigo));
        }
        QFile archivo(captura);
        // An exit code of 0 does not prove that a picture was written, so the file itself is
        // checked.
        if (!archivo.exists() || !archivo.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("Captured image file was not found");
        }
        const QByteArray bytes = archivo.readAll();
        archivo.close();
        archivo.remove();
        co_return bytes;
    } catch (const std::exception& error) {
        logLine("media", std::string("Error during regional screenshot capture: ") + error.what());
    }
    co_return std::nullopt;
}

}  // namespace tolvan
