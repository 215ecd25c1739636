#pragma once

// The body of the narrow home while My board or the people/teams section is chosen: from top
// to bottom the first-load bar, the error notice with its retry (only while the sections
// have an error) and the section's slot, filling the rest. It keeps no state of its own:
// everything comes from the sections' snapshot and the flags the main screen gives.

#include "features/workspace/domain/models/destino_de_nueva_tarea.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/widgets/secciones/ranuras_de_seccion.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace tolvan {

class _ErrorNotice;
class _InitialLoadBar;
class _MiTableroConBoton;

class MobileWorkspaceHome final : public QWidget {
    Q_OBJECT

public:
    explicit MobileWorkspaceHome(QWidget* parent = nullptr);

    void setFoto(std::shared_ptr<const FotoDeSecciones> foto);
    // True for the people/teams section, false for My board.
    void setShowStatus(bool showStatus);
    bool showStatus() const { return showStatus_; }
    // The user belongs to at least one group chat.
    void setTieneGrupos(bool tieneGrupos);
    bool tieneGrupos() const { return tieneGrupos_; }

    _InitialLoadBar* barraDeCarga() const { return barra_; }
    _ErrorNotice* avisoDeError() const { return aviso_; }
    RanurasDeSeccion* ranuras() const { return ranuras_; }
    // My board's frame, in the My board slot.
    _MiTableroConBoton* miTablero() const { return miTablero_; }

Q_SIGNALS:
    // The error notice's retry: the sections load again.
    void alReintentar();
    // A task from My board, born in `estado`, for `destino` (none: the user chooses).
    void onNuevaTarea(TaskWorkflow estado, std::optional<DestinoDeNuevaTarea> destino);

private:
    void actualizar();

    _InitialLoadBar* barra_;
    _ErrorNotice* aviso_;
    RanurasDeSeccion* ranuras_;
    _MiTableroConBoton* miTablero_;
    std::shared_ptr<const FotoDeSecciones> foto_;
    bool showStatus_ = false;
    bool tieneGrupos_ = false;
};

}  // namespace tolvan
