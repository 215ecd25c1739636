/*
 * Shows one state's tasks by making the whole scroll contents again from the controller's
 * snapshot. A change in the controller marks the page as pending and queues `reconstruir`, which
 * builds the notice and the section, puts them in the scroll area and restores the scroll
 * position. Taps in the section and the bar's back button leave as the page's own signals, while
 * moves go to a runner tied to the section.
 */
#include "features/workspace/presentation/widgets/secciones/pagina_de_estado.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/mi_tablero/movidas_con_aviso.h"
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace tolvan {

_TaskGroupScreen::_TaskGroupScreen(MobileWorkspaceController& controller, TaskWorkflow estado, QWidget* parent)
    : QWidget(parent), controller_(&controller), estado_(estado) {
    setObjectName(QStringLiteral("mi-tablero-pagina-") + estado.name());
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    auto* barra = new BarraDePagina(estado.etiqueta(), QStringLiteral("Atrás"), this);
    connect(barra, &BarraDePagina::alVolver, this, &_TaskGroupScreen::alVolver);
    columna->addWidget(barra);
    desplazable_ = piezas::desplazable(this);
    columna->addWidget(desplazable_, 1);
    tirarParaActualizarSecciones(*desplazable_, controller);
    // Changes that come before the event loop runs the timer share one rebuild: three in a row
    // queue a single call. The flag drops before `reconstruir`, so a change that arrives during
    // the rebuild queues another.
    connect(&controller, &MobileWorkspaceController::cambiado, this, [this] {
        if (pendiente_) return;
        pendiente_ = true;
        QTimer::singleShot(0, this, [this] {
            pendiente_ = false;
            reconstruir();
        });
    });
    reconstruir();
}

void _TaskGroupScreen::reconstruir() {
    if (!controller_) return;
    const auto foto = controller_->foto();
    // Read before `setWidget`, which resets the scroll bars and deletes the old contents, along
    // with the notice, the section and the runner inside them.
    const int valorAnterior = desplazable_->verticalScrollBar()->value();
    auto* contenido = new QWidget;
    contenido->setObjectName(QStringLiteral("mi-tablero-pagina.contenido"));
    auto* v = new QVBoxLayout(contenido);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(16);
    if (const std::optional<QString>& error = controller_->error()) {
        auto* aviso = new _ErrorNotice(contenido);
        aviso->setTexto(*error);
        // The controller is held by a guarded pointer and may be gone by the time of the click, so
        // it is checked again here.
        connect(aviso, &_ErrorNotice::alReintentar, this, [this] {
            if (controller_) auto t = controller_->refresh();
        });
        v->addWidget(aviso);
    }
    TaskSection::Opciones o;
    o.gesto = TaskGesture::swipe;
    auto* seccion = new TaskSection(estado_, tareasDeEstado(*foto, estado_), foto, controller_, o, contenido);
    connect(seccion, &TaskSection::alAbrir, this, &_TaskGroupScreen::alAbrir);
    // Each section carries the runner of its own moves.
    auto* ejecutor = new EjecutorDeMovidas(*controller_, seccion);
    ejecutor->seguir(seccion);
    v->addWidget(seccion);
    v->addStretch(1);
    desplazable_->setWidget(contenido);
    desplazable_->verticalScrollBar()->setValue(valorAnterior);
}

void _TaskGroupScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).fondo);
}

}  // namespace tolvan
