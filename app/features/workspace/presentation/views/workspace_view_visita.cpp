// The main screen's visitor bar: over the feed of a team's group the user entered as a
// visitor, under the pinned-message bar and above the search bar, on the wide layout and on
// the narrow chat page alike. Its "Salir" ends the visit through the sections controller.

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/visita_del_chat.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_visita.h"

#include <QVBoxLayout>

namespace tolvan {
namespace {

// The bar's leave action: the sections controller's, made on first use.
class SalidaPorLasSecciones final : public SalidaDeVisita {
public:
    explicit SalidaPorLasSecciones(WorkspaceView& vista) : vista_(vista) {}
    QCoro::Task<bool> salirDeVisita(QString equipoId) override {
        return vista_.mobile().salirDeVisita(std::move(equipoId));
    }

private:
    WorkspaceView& vista_;
};

}  // namespace

void WorkspaceView::construirBarraDeVisita(QVBoxLayout* columna) {
    salidaDeVisita_ = std::make_unique<SalidaPorLasSecciones>(*this);
    barraDeVisita_ = new BarraDeVisita(*salidaDeVisita_, columnaChat_);
    columna->addWidget(barraDeVisita_);
}

void WorkspaceView::actualizarBarraDeVisita() { barraDeVisita_->setVisita(VisitaDelChat::delChatActivo(*_controller)); }

}  // namespace tolvan
