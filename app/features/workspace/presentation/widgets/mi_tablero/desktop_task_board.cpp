/*
 * Keeps one child board that matches the controller's model. The constructor connects to the
 * controller's change signal and then calls `seguirModelo` itself, so a board exists before the
 * first change; each later change goes through the same method, which swaps the board when its
 * kind differs. Both kinds have their signals wired to this widget's own, so a host's connections
 * outlive a swap.
 */
#include "features/workspace/presentation/widgets/mi_tablero/desktop_task_board.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_escritorio.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_de_escritorio.h"

#include <QVBoxLayout>

namespace tolvan {

_DesktopTaskBoard::_DesktopTaskBoard(MobileWorkspaceController& controller, Opciones opciones, QWidget* parent)
    : QWidget(parent), controller_(&controller), opciones_(opciones) {
    setObjectName(QStringLiteral("mi-tablero-de-escritorio"));
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    connect(&controller, &MobileWorkspaceController::cambiado, this, &_DesktopTaskBoard::seguirModelo);
    seguirModelo();
}

void _DesktopTaskBoard::seguirModelo() {
    if (!controller_) return;
    const bool porEstado = controller_->tableroPorEstado().has_value();
    // `porEstado_` starts false, so the test for a board is what lets the first call build the
    // classic one. Later changes of the same kind stop here and keep the board as it is.
    if (tablero_ && porEstado == porEstado_) return;
    porEstado_ = porEstado;
    delete tablero_;
    if (porEstado) {
        auto* t = new _MiTableroPorEstadoEscritorio(*controller_, {opciones_.margen, opciones_.panoramico}, this);
        connect(t, &_MiTableroPorEstadoEscritorio::alAbrir, this, &_DesktopTaskBoard::alAbrir);
        connect(t, &_MiTableroPorEstadoEscritorio::alNuevaTarea, this, &_DesktopTaskBoard::alNuevaTarea);
        tablero_ = t;
    } else {
        auto* t = new TableroDeEscritorio(*controller_, {opciones_.margen, opciones_.panoramico}, this);
        connect(t, &TableroDeEscritorio::alAbrir, this, &_DesktopTaskBoard::alAbrir);
        connect(t, &TableroDeEscritorio::alNuevaTarea, this, &_DesktopTaskBoard::alNuevaTarea);
        tablero_ = t;
    }
    layout()->addWidget(tablero_);
    // On a swap this widget may already be on screen, and Qt does not show a child added then at
    // once.
    tablero_->show();
}

}  // namespace tolvan
