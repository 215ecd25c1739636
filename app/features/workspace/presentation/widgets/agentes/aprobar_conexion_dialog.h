#pragma once

// The dialog where the user types the code a connecting assistant's page shows, sees which
// program asks and whether it asks to change tasks, and approves the connection (with or
// without write access) or rejects it. Two steps, one way: the code, then the request.

#include "features/workspace/data/agentes_repository.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class BotonOcupado;

class AprobarConexionDialog : public QWidget {
    Q_OBJECT
public:
    AprobarConexionDialog(std::shared_ptr<AgentesRepository> repositorio,
                          std::shared_ptr<std::optional<AccesoDelegado>> resultado, QWidget* parent = nullptr);

    // Shows the dialog over the window of `contexto`; the approved grant, or nothing when the
    // user cancelled, rejected or dismissed it.
    static QCoro::Task<std::optional<AccesoDelegado>> mostrar(QWidget* contexto,
                                                              std::shared_ptr<AgentesRepository> repositorio);

    const std::optional<SolicitudDeConexion>& solicitud() const { return solicitud_; }
    bool ocupado() const { return ocupado_; }
    const std::optional<QString>& error() const { return error_; }
    QLineEdit* campo() const { return campo_; }

    QCoro::Task<void> _ver();
    QCoro::Task<void> _aprobar();
    QCoro::Task<void> _rechazar();

private:
    void construirPrimerPaso();
    void construirSegundoPaso();
    void refrescar();
    void cerrar();
    void ponerError(const std::exception_ptr& error);

    std::shared_ptr<AgentesRepository> repositorio_;
    std::shared_ptr<std::optional<AccesoDelegado>> resultado_;
    std::optional<SolicitudDeConexion> solicitud_;
    bool escritura_ = false;
    bool ocupado_ = false;
    std::optional<QString> error_;
    QLabel* titulo_ = nullptr;
    QWidget* primerPaso_ = nullptr;
    QWidget* segundoPaso_ = nullptr;
    QLineEdit* campo_ = nullptr;  // its text is the code sent in both steps
    QLabel* errorDelCampo_ = nullptr;
    QPushButton* cancelar_ = nullptr;
    QPushButton* continuar_ = nullptr;
    QCheckBox* casilla_ = nullptr;
    QLabel* errorDeLaSolicitud_ = nullptr;
    QPushButton* rechazar_ = nullptr;
    BotonOcupado* aprobar_ = nullptr;
};

}  // namespace tolvan
