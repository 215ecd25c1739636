#include "launch_arguments.h"

#include <QByteArray>
#include <QString>

namespace tolvan {
namespace {

// Invalid sequences (also encoded surrogates) decode to U+FFFD, so they do not survive
// the way back.
bool isUtf8(const QByteArray& bytes) { return QString::fromUtf8(bytes).toUtf8() == bytes; }

}  // namespace

std::vector<std::string> collectLaunchArguments(int argc, const char* const* argv) {
    std::vector<std::string> arguments;
    if (!argv) return arguments;
    for (int i = 1; i < argc; ++i) {
        const char* argument = argv[i];
        arguments.emplace_back(argument && isUtf8(QByteArray(argument)) ? argument : "");
    }
    return arguments;
}

}  // namespace tolvan
