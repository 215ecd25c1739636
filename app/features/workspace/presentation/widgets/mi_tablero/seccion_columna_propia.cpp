/*
 * Builds the card of one own column: a header on top, then either a line for an empty column or a
 * block of rows, over a rounded background painted here. The content is settled in the
 * constructor, so new tasks come in from outside: the desktop board updates the header and the
 * rows through the accessors, or makes the whole section again. Moves asked for in a row are
 * passed on as this section's own signals, and the section itself changes no task.
 */
#include "features/workspace/presentation/widgets/mi_tablero/seccion_columna_propia.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/acciones_de_columnas_propias.h"
#include "features/workspace/presentation/widgets/mi_tablero/filas_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tolvan {

SeccionColumnaPropia::SeccionColumnaPropia(ColumnaPropia columna, std::vector<MobileTask> tareas,
                                           std::shared_ptr<const FotoDeSecciones> foto,
                                           const MobileWorkspaceController* controller, TaskGesture gesto,
                                           QWidget* parent, ControlDeArrastre* arrastre)
    : QWidget(parent), columna_(std::move(columna)) {
    setObjectName(QStringLiteral("mi-columna-") + columna_.id);
    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 8);
    capas->setSpacing(8);

    // The desktop board makes the section without a parent and places it later, so the colours are
    // then looked up from the section itself.
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    encabezado_ = new EncabezadoDeColumna(columna_.id, true, this);
    encabezado_->setObjectName(QStringLiteral("mi-columna-header-") + columna_.id);
    encabezado_->setCursor(Qt::ArrowCursor);
    encabezado_->setAsa(false);
    // The count is read here because the list is moved into the rows further down and must not be
    // used after that.
    encabezado_->mostrar(MilestoneState{columna_.nombre, _colorDeColumna(c, columna_), std::nullopt},
                         int(tareas.size()));
    if (QToolButton* menu = encabezado_->botonDeMenu()) {
        menu->setObjectName(QStringLiteral("mi-columna-menu-") + columna_.id);
        connect(menu, &QToolButton::clicked, this, [this, menu] { Q_EMIT menuPedido(columna_.id, menu); });
    }
    capas->addWidget(encabezado_);

    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(8, 0, 8, 0);
    cuerpo->setSpacing(8);
    capas->addLayout(cuerpo);
    // An empty column gets no rows widget, so filas_ stays null. The desktop board's
    // renovarColumna relies on this: it keeps a column only when it had rows before and has tasks
    // now.
    if (tareas.empty()) {
        const bool vertical = gesto != TaskGesture::drag;
        vacio_ = lineaDeVacio(vertical ? QString::fromUtf8("Vacía. Mantené apretada una tarea para traerla acá.")
                                       : QString::fromUtf8("Vacía. Arrastrá una tarea acá para ordenarla a tu manera."),
                              QStringLiteral("vacio-columna-") + columna_.id, this);
        cuerpo->addWidget(vacio_);
    }
    if (!tareas.empty()) {
        // The true marks an own column and has to agree with renovarColumna, which passes propia
        // != nullptr in the same place when it replaces these rows.
        filas_ = filasDeSeccion(std::move(tareas), foto, controller, gesto, true, arrastre, this);
        // Rows can be made later than the section, so each one is hooked up as it is announced
        // rather than in a single loop here.
        connect(filas_, &FilasDeTareas::filaHecha, this, [this](TaskRow* fila) { reenviarMovidas(fila, this); });
        cuerpo->addWidget(filas_);
    }
}

const std::vector<TaskRow*>& SeccionColumnaPropia::filas() const {
    // The method returns a reference, so the empty answer needs a vector that outlives the call.
    static const std::vector<TaskRow*> kNinguna;
    return filas_ ? filas_->filas() : kNinguna;
}

void SeccionColumnaPropia::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    pintarMarcoRedondeado(p, QRectF(rect()), 16, c.superficie);
}

}  // namespace tolvan
