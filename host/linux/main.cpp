// The program the user starts on Linux.

#include "host_program.h"
#include "launch_arguments.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Taken before Qt removes the options it knows from argv.
    const std::vector<std::string> arguments = tolvan::collectLaunchArguments(argc, argv);
    QApplication app(argc, argv);
    // The main window ends the program when it is closed; other windows do not.
    QApplication::setQuitOnLastWindowClosed(false);
    return tolvan::runHost(QCoreApplication::applicationDirPath(), arguments);
}
