/*
 * Runs an outside program through QProcess and passes its output on in chunks as signals, exactly
 * as they arrive. Listeners should be connected before iniciar(), which can report a failure
 * before it returns.
 */
#include "features/multimedia/services/proceso_en_vivo.h"

#include <QProcess>
#include <QStandardPaths>

namespace tolvan {

ProcesoEnVivo::Fabrica& ProcesoEnVivo::fabrica() {
    static Fabrica f = [] { return std::unique_ptr<ProcesoEnVivo>(new ProcesoDelSistema()); };
    return f;
}

ProcesoDelSistema::ProcesoDelSistema() : proceso_(new QProcess(this)) {
    connect(proceso_, &QProcess::readyReadStandardOutput, this,
            [this] { Q_EMIT salida(proceso_->readAllStandardOutput()); });
    // Other errors are not passed on; a crash is one of them, and QProcess reports a killed
    // program as crashed, so matar() does not look like a failure.
    connect(proceso_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            Q_EMIT noInicio(proceso_->errorString());
        } else if (error == QProcess::ReadError) {
            Q_EMIT errorDeFlujo(proceso_->errorString());
        }
    });
}

ProcesoDelSistema::~ProcesoDelSistema() { matar(); }

void ProcesoDelSistema::iniciar(const QString& programa, const QStringList& argumentos) {
    // Looked up on the search path only, never in the working folder.
    const QString ejecutable = QStandardPaths::findExecutable(programa);
    if (ejecutable.isEmpty()) {
        Q_EMIT noInicio(QStringLiteral("No se encontró el programa ") + programa);
        return;
    }
    // Returns without waiting; a failed start arrives later through errorOccurred.
    proceso_->start(ejecutable, argumentos, QIODevice::ReadOnly);
}

void ProcesoDelSistema::matar() {
    if (proceso_->state() == QProcess::NotRunning) return;
    proceso_->kill();
    // Blocks the calling thread for at most one second while the killed program ends.
    proceso_->waitForFinished(1000);
}

}  // namespace tolvan
