// The program the user starts on Linux.

#include "deep_links_api.h"
#include "host_program.h"
#include "launch_arguments.h"
#include "url_scheme_registration.h"

#include <QApplication>
#include <QStandardPaths>

int main(int argc, char** argv) {
    // Taken before Qt removes the options it knows from argv.
    const std::vector<std::string> arguments = tolvan::collectLaunchArguments(argc, argv);
    QApplication app(argc, argv);
    // The main window ends the program when it is closed; other windows do not.
    QApplication::setQuitOnLastWindowClosed(false);

    // A running instance takes this start's link and comes to the front itself.
    std::vector<const char*> utf8Arguments;
    for (const std::string& argument : arguments) utf8Arguments.push_back(argument.c_str());
    if (tolvan_deep_links_hand_over(static_cast<int>(utf8Arguments.size()), utf8Arguments.data())) return 0;

    tolvan::registerUrlScheme(QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation),
                              QCoreApplication::applicationFilePath());
    return tolvan::runHost(QCoreApplication::applicationDirPath(), arguments);
}
