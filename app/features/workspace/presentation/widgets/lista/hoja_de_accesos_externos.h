#pragma once

// The "Accesos externos" sheet of the active chat (`_ExternalAccessSheet`): its access links
// with their state and a revoke button each, and "Generar acceso externo", which swaps the
// list for a form that names and creates a new link and then shows it. The sheet follows the
// controller: a link that comes online, closes or is revoked shows at once.

#include "features/workspace/domain/models/enlace_de_acceso.h"

#include <QPointer>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class WorkspaceController;

class ExternalAccessSheet : public QWidget {
    Q_OBJECT
public:
    explicit ExternalAccessSheet(WorkspaceController& controller, QWidget* parent = nullptr);
    ~ExternalAccessSheet() override;

    bool generando() const { return generando_; }
    void setGenerando(bool generando);
    // The row's subtitle of a link ("Cerrado", "En línea", "No está del otro lado"…).
    static QString subtituloDe(const EnlaceDeAcceso& link);
    // `_generate`: creates the link named in the form (nothing for a blank name or while
    // one is being made); a failure keeps the form as it was.
    QCoro::Task<void> _generate();
    QCoro::Task<void> revocar(QString linkId, QString titulo);

private:
    void reconstruir();
    void construirLista();
    void construirFormulario();
    QWidget* filaDeLink(const EnlaceDeAcceso& link);

    QPointer<WorkspaceController> controller_;
    QVBoxLayout* cuerpo_ = nullptr;
    QLineEdit* nombre_ = nullptr;
    QPushButton* generar_ = nullptr;
    std::optional<EnlaceDeAcceso> resultado_;  // the link just made
    bool generando_ = false;
    bool ocupado_ = false;
    bool pendiente_ = false;
};

// `showExternalAccessSheet`: reloads the active chat's links and shows the sheet; completes
// when it closes.
QCoro::Task<void> showExternalAccessSheet(QWidget* contexto, WorkspaceController& controller);

}  // namespace tolvan
