// tolvan-devserver: a local stand-in for the API server, for tests and the run script.

#include "core/clock.h"
#include "core/log.h"
#include "dev_server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler writes to end 1 and the event loop watches end 0. Global because a signal handler
// receives no context of its own.
int signalPipe[2] = {-1, -1};

// Runs in signal context, where very little may be called; write is allowed, Qt is not. The byte
// only wakes the event loop, which does the quitting.
void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop, so that the state file is written and destructors
// run (the temporary uploads folder is removed).
bool installQuitOnSignals() {
    // The pair must exist before the handlers are installed, or an early signal would write to
    // descriptor -1.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return false;
    // Owned by the application object, which therefore has to exist before this call.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char byte;
        // Takes the byte out, otherwise the notifier would keep firing for the same signal.
        [[maybe_unused]] const auto read = ::read(signalPipe[0], &byte, 1);
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls interrupted by the signal are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

// The uploads folder: the one given, created when missing, or a temporary one that goes
// with `temp`. False, with the reason printed, when it cannot be had.
bool prepareUploads(QString& dir, std::unique_ptr<QTemporaryDir>& temp) {
    // A folder given by the user is kept at exit; only the temporary one is removed, when `temp`
    // is destroyed. On success `dir` names the folder to use in both cases.
    if (!dir.isEmpty()) {
        if (QDir().mkpath(dir)) return true;
        std::fprintf(stderr, "tolvan-devserver: no pude crear la carpeta de subidas\n");
        return false;
    }
    temp = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/tolvan-devserver-XXXXXX"));
    if (!temp->isValid()) {
        std::fprintf(stderr, "tolvan-devserver: no pude crear la carpeta temporal de subidas\n");
        return false;
    }
    dir = temp->path();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tolvan-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Servidor local de desarrollo de Tolvan"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Puerto en 127.0.0.1 (0: cualquiera libre)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption testOption(QStringLiteral("test"),
                                        QStringLiteral("Habilita la interfaz de control /__control/."));
    const QCommandLineOption seedOption(QStringLiteral("seed"), QStringLiteral("Datos iniciales: demo, vitrina (demo con unos treinta chats y cientos de mensajes) o empty."),
                                        QStringLiteral("NAME"), QStringLiteral("demo"));
    const QCommandLineOption uploadsOption(
        QStringLiteral("uploads"),
        QStringLiteral("Carpeta de subidas (por defecto, una temporal que se borra al salir)."), QStringLiteral("DIR"));
    const QCommandLineOption stateOption(
        QStringLiteral("state"), QStringLiteral("Guarda el espacio de trabajo en FILE y lo retoma al arrancar."),
        QStringLiteral("FILE"));
    const QCommandLineOption columnsOption(
        QStringLiteral("columnas-por-estado"),
        QStringLiteral("Anuncia tableros por estado para los grupos (capacidad columnasPorEstado)."));
    parser.addOptions({portOption, testOption, seedOption, uploadsOption, stateOption, columnsOption});
    // Ends the process by itself after --help or on an unknown option, so the code below sees only
    // well-formed arguments.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    // The upper limit protects the later cast to 16 bits, where 65536 would become 0 and silently
    // mean any free port. Bad arguments exit with 2, failures to set up with 1.
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "tolvan-devserver: --port tiene que ser un número entre 0 y 65535\n");
        return 2;
    }
    const QString seed = parser.value(seedOption);
    if (seed != QLatin1String("demo") && seed != QLatin1String("empty") && seed != QLatin1String("vitrina")) {
        std::fprintf(stderr, "tolvan-devserver: --seed tiene que ser demo, vitrina o empty\n");
        return 2;
    }

    // Declared before the server so that it is destroyed after it: the folder outlives everything
    // that uses it.
    std::unique_ptr<QTemporaryDir> tempUploads;
    QString uploadsDir = parser.value(uploadsOption);
    if (!prepareUploads(uploadsDir, tempUploads)) return 1;

    // A signal that arrives from here on but before the event loop starts is not lost: its byte
    // waits in the pair and ends the loop as soon as it runs.
    if (!installQuitOnSignals()) {
        std::fprintf(stderr, "tolvan-devserver: no pude instalar el manejo de señales\n");
        return 1;
    }

    tolvan::devserver::ServerOptions options;
    options.testMode = parser.isSet(testOption);
    options.seed = seed;
    options.uploadsDir = uploadsDir;
    options.stateFile = parser.value(stateOption);
    options.columnasPorEstado = parser.isSet(columnsOption);
    tolvan::devserver::DevServer server(options, tolvan::Clock::system());
    QString stateError;
    // Before listening, so that the first request already finds the restored workspace.
    if (!server.restoreState(&stateError)) {
        std::fprintf(stderr, "tolvan-devserver: no pude usar el estado %s: %s\n", qPrintable(options.stateFile),
                     qPrintable(stateError));
        return 1;
    }
    const quint16 bound = server.listenOnLoopback(static_cast<quint16>(port));
    if (bound == 0) {
        std::fprintf(stderr, "tolvan-devserver: no pude escuchar en 127.0.0.1:%u\n", port);
        return 1;
    }
    // Prints the port really bound, which differs from the requested one when that was 0. The
    // flush matters when stdout is a pipe: the line would otherwise sit in the buffer while a
    // script waits for it.
    std::printf("tolvan-devserver listening on 127.0.0.1:%u\n", unsigned(bound));
    std::fflush(stdout);
    tolvan::logLine("server", QStringLiteral("datos iniciales: %1%2")
                                  .arg(seed, options.testMode ? QStringLiteral(", modo prueba") : QString()));

    const int code = app.exec();
    // Writes the state once more after the loop has ended, while the server still exists. A
    // failure is only logged; the exit code stays that of the event loop.
    if (!server.saveState()) tolvan::logLine("server", "el estado no se pudo guardar al apagar");
    tolvan::logLine("server", "apagado");
    return code;
}
