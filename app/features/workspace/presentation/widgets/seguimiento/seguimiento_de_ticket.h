#pragma once

// `SeguimientoDeTicket`: the work log of one task, the entry form "Registrar trabajo" above the
// "Historial de trabajo", over the follow-up's state. The form shows while the caller allows
// logging, the task is open and the server offers the work log; it is made anew for another
// task. Failed pages, edits and deletions are told in toasts.

#include "features/workspace/presentation/widgets/seguimiento/historial_de_trabajo.h"
#include "features/workspace/presentation/widgets/seguimiento/registrar_trabajo.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace tolvan {

class EstadoDeSeguimiento;

class SeguimientoDeTicket : public QWidget, public DestinoDelRegistro, public AccionesDelHistorial {
    Q_OBJECT
public:
    // `estado` and `elegidor` outlive the view; without a picker the form's pick buttons do
    // nothing.
    SeguimientoDeTicket(EstadoDeSeguimiento& estado, bool puedeRegistrar, ElegidorDeAdjuntos* elegidor,
                        QWidget* parent = nullptr);

    void ponerPuedeRegistrar(bool puedeRegistrar);
    // Nothing while the form is not shown.
    RegistrarTrabajo* formulario() const { return formulario_; }
    HistorialDeTrabajo* historial() const { return historial_; }

    QCoro::Task<void> alRegistrar(QString texto, AdjuntosParaSubir adjuntos,
                                  std::function<void(double)> progreso) override;
    bool puedeEditar(const EntradaDeHistorial& entrada) const override;
    QCoro::Task<bool> alEditar(EntradaDeHistorial entrada, QString texto) override;
    QCoro::Task<bool> alBorrar(EntradaDeHistorial entrada) override;

private:
    void refrescar();
    void avisar(const QString& titulo, const QString& descripcion);

    EstadoDeSeguimiento& estado_;
    bool puedeRegistrar_;
    ElegidorDeAdjuntos* elegidor_;
    QVBoxLayout* columna_ = nullptr;
    QPointer<RegistrarTrabajo> formulario_;
    QString tareaDelFormulario_;
    HistorialDeTrabajo* historial_ = nullptr;
};

}  // namespace tolvan
