#pragma once

// Small helpers of the benchmarks that drive an event loop and read their settings from the
// environment.

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>

namespace tolvan::banco {

// A positive whole number from the environment; `porDefecto` when it is unset or not one.
inline int entero(const char* variable, int porDefecto) {
    bool ok = false;
    const int valor = qEnvironmentVariableIntValue(variable, &ok);
    return ok && valor > 0 ? valor : porDefecto;
}

// Lets the event loop run for that long (the benchmark's own loop: nothing under measure
// spins one).
inline void correrBucle(int ms) {
    QEventLoop bucle;
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    bucle.exec();
}

}  // namespace tolvan::banco
