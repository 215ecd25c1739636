// The program the user starts on Linux.

#include "arranque_en_paralelo.h"
#include "deep_links_api.h"
#include "host_program.h"
#include "launch_arguments.h"
#include "url_scheme_registration.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
    // Begun first, so that it runs beside everything up to the engine's start: above all
    // beside the application object's start, which on a desktop spends most of its time
    // talking to the display server.
    tolvan::ArranqueEnParalelo enParalelo(tolvan::bibliotecaJuntoAlPrograma());
    enParalelo.empezarCarga();
    // Taken before Qt removes the options it knows from argv.
    const std::vector<std::string> arguments = tolvan::collectLaunchArguments(argc, argv);
    QApplication app(argc, argv);
    // The main window ends the program when it is closed; other windows do not.
    QApplication::setQuitOnLastWindowClosed(false);

    // A running instance takes this start's link and comes to the front itself.
    std::vector<const char*> utf8Arguments;
    for (const std::string& argument : arguments) utf8Arguments.push_back(argument.c_str());
    if (tolvan_deep_links_hand_over(static_cast<int>(utf8Arguments.size()), utf8Arguments.data())) {
        enParalelo.soltarBiblioteca();
        return 0;
    }
    // Only a start that builds a window needs the bus and the fonts ready.
    enParalelo.empezarTrasLaAplicacion();

    enParalelo.esperar();
    // The scheme's desktop entry is read (and written only when it changed) once the window
    // has painted.
    const int codigo = tolvan::runHost(QCoreApplication::applicationDirPath(), arguments, [] {
        tolvan::registerUrlScheme(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
                                  QCoreApplication::applicationFilePath());
    });
    // The engine has let the library go; the last reference goes while Qt still runs.
    enParalelo.soltarBiblioteca();
    return codigo;
}
