#pragma once

// Runs outside programs with a list of arguments and waits for them: their exit code and
// standard output, or the reason they could not start. The screen capture and the webcam go
// through this interface, so that tests give them fake programs.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvan {

struct ResultadoDeProceso {
    std::optional<QString> errorAlIniciar;  // set when the program could not be started
    int codigo = -1;
    QByteArray salida;
};

class EjecutorDeProcesos {
public:
    virtual ~EjecutorDeProcesos() = default;
    virtual QCoro::Task<ResultadoDeProceso> ejecutar(QString programa, QStringList argumentos) = 0;
};

// Runs programs found on the search path (`ruta`: a PATH value; none: the process's own).
class ProcesosDelSistema : public EjecutorDeProcesos {
public:
    explicit ProcesosDelSistema(std::optional<QString> ruta = std::nullopt) : ruta_(std::move(ruta)) {}
    QCoro::Task<ResultadoDeProceso> ejecutar(QString programa, QStringList argumentos) override;
    static ProcesosDelSistema& delSistema();

private:
    std::optional<QString> ruta_;
};

}  // namespace tolvan
