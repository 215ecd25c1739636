/*
 * Counts the engines that use the process's QApplication and creates or deletes it at the ends of
 * that count. An application that already exists is only counted, and the arguments passed then
 * are not used.
 */
#include "qt_runtime.h"
#include "tolvan/native_log.h"

#include <QApplication>
#include <QByteArray>
#include <QEvent>

#include <memory>
#include <vector>

namespace tolvan::engine {
namespace {

struct State {
    int users = 0;
    // QApplication keeps references to argc and argv for its whole life.
    int argc = 0;
    std::vector<QByteArray> storage;
    std::vector<char*> argv;
    std::unique_ptr<QApplication> app;
};

State& state() {
    static State instance;
    return instance;
}

}  // namespace

bool QtRuntime::acquire(const QStringList& arguments) {
    State& s = state();
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(existing)) {
            nativeLogLine("engine", QStringLiteral("the process runs a Qt application without widgets"));
            return false;
        }
    } else {
        s.storage.clear();
        s.storage.push_back(QByteArrayLiteral("tolvan"));
        for (const QString& argument : arguments) s.storage.push_back(argument.toUtf8());
        s.argv.clear();
        // Pointers are taken once all the strings are stored. Arguments "a" and "b" give an argc
        // of 3 and four argv entries, the last being the null terminator.
        for (QByteArray& argument : s.storage) s.argv.push_back(argument.data());
        s.argv.push_back(nullptr);
        s.argc = static_cast<int>(s.storage.size());
        s.app = std::make_unique<QApplication>(s.argc, s.argv.data());
    }
    ++s.users;
    return true;
}

void QtRuntime::release() {
    State& s = state();
    if (s.users > 0) --s.users;
    // The pointer is empty when the host created the application, so that one is never deleted
    // here.
    if (s.users == 0 && s.app) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The application goes before the argument storage it refers to.
        s.app.reset();
        s.argv.clear();
        s.storage.clear();
        s.argc = 0;
    }
}

}  // namespace tolvan::engine
