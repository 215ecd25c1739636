/*
 * Finds a program, starts it and awaits its end without blocking the event loop. Callers should
 * look at errorAlIniciar first, since codigo is also -1 when the program never started.
 */
#include "features/multimedia/services/ejecutor_de_procesos.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <qcoro/qcoroprocess.h>

#include <memory>

namespace tolvan {

ProcesosDelSistema& ProcesosDelSistema::delSistema() {
    static ProcesosDelSistema ejecutor;
    return ejecutor;
}

QCoro::Task<ResultadoDeProceso> ProcesosDelSistema::ejecutar(QString programa, QStringList argumentos) {
    ResultadoDeProceso resultado;
    // The program is looked up on the search path here, so that a missing one is reported as
    // such and never resolved against the working folder.
    const QStringList rutas = ruta_ ? ruta_->split(QLatin1Char(':'), Qt::SkipEmptyParts) : QStringList{};
    const QString ejecutable =
        ruta_ ? QStandardPaths::findExecutable(programa, rutas) : QStandardPaths::findExecutable(programa);
    if (ejecutable.isEmpty()) {
        resultado.errorAlIniciar = QStringLiteral("No se encontró el programa ") + programa;
        co_return resultado;
    }
    auto proceso = std::make_unique<QProcess>();
    proceso->setProgram(ejecutable);
    proceso->setArguments(argumentos);
    // Keeps standard error out of salida, which callers receive as raw output.
    proceso->setProcessChannelMode(QProcess::SeparateChannels);
    auto esperado = qCoro(*proceso);
    const bool inicio = co_await esperado.start();
    if (!inicio) {
        resultado.errorAlIniciar = proceso->errorString();
        co_return resultado;
    }
    auto fin = qCoro(*proceso);
    // No time limit: the task stays pending for as long as the program runs.
    co_await fin.waitForFinished(-1);
    // A crashed program has no meaningful exit code, so it reports -1 with errorAlIniciar unset.
    resultado.codigo = proceso->exitStatus() == QProcess::NormalExit ? proceso->exitCode() : -1;
    resultado.salida = proceso->readAllStandardOutput();
    co_return resultado;
}

}  // namespace tolvan
