#pragma once

// The threads of Qt's global thread pool, which its raster engine hands big blended fills and
// smooth scalings to (and waits for). Linux only: read from /proc.

#include <QDir>
#include <QFile>
#include <QThread>
#include <QThreadPool>

namespace tolvan::test {

// Threads of the pool alive now.
inline int hilosDelConjunto() {
    int n = 0;
    for (const QString& hilo : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile nombre(QStringLiteral("/proc/self/task/%1/comm").arg(hilo));
        if (nombre.open(QIODevice::ReadOnly) && nombre.readAll().trimmed() == "Thread (pooled)") ++n;
    }
    return n;
}

// The pool keeps idle threads for a while: this lets them go, so that a thread seen after it
// was started after it. Answers the pooled threads left then: those of other pools (an image
// loader's), which a test in a process that ran others compares against.
inline int soltarElConjunto() {
    QThreadPool::globalInstance()->waitForDone();
    // A thread the pool let go can stay listed a moment longer: wait until the count holds.
    int antes = hilosDelConjunto();
    for (int i = 0, quietos = 0; i < 200 && quietos < 4; ++i) {
        QThread::msleep(5);
        const int ahora = hilosDelConjunto();
        quietos = ahora == antes ? quietos + 1 : 0;
        antes = ahora;
    }
    return antes;
}

}  // namespace tolvan::test
