/*
 * Builds the card of one task state: header, rows or an empty line, and optional buttons that show
 * all tasks or add one. The options passed to the constructor decide which of these parts exist,
 * and a part left out stays a null pointer. Clicks on the buttons and on the header leave as
 * signals carrying the section's state, and moves asked for in a row are passed on in the same
 * way. The header has no click signal in use here, so an event filter works out the tap from a
 * press and a release.
 */
#include "features/workspace/presentation/widgets/mi_tablero/seccion_de_tareas.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/mi_tablero/filas_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {

// The pending text is the same for every gesture, since it asks for no move; the other two drop
// their second sentence when the rows cannot be moved.
QString textoDeSeccionVacia(TaskWorkflow estado, TaskGesture gesto) {
    const bool mueve = gesto != TaskGesture::none;
    switch (estado) {
        case TaskWorkflow::pending:
            return QString::fromUtf8("Nada pendiente. Las tareas que te asignen aparecen acá.");
        case TaskWorkflow::active:
            return mueve ? QString::fromUtf8("Nada en curso. Mové una tarea pendiente acá cuando la empieces.")
                         : QStringLiteral("Nada en curso.");
        case TaskWorkflow::completed:
            return mueve ? QString::fromUtf8("Todavía no hay tareas terminadas. Mové una acá cuando la termines.")
                         : QString::fromUtf8("Todavía no hay tareas terminadas.");
    }
    return {};
}

TaskSection::TaskSection(TaskWorkflow estado, std::vector<MobileTask> tareas,
                         std::shared_ptr<const FotoDeSecciones> foto, const MobileWorkspaceController* controller,
                         Opciones opciones, QWidget* parent, ControlDeArrastre* arrastre)
    : QWidget(parent), estado_(estado), opciones_(opciones) {
    setObjectName(QStringLiteral("task-section-surface"));
    setProperty("estado", estado.name());
    auto* capas = new QVBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 8);
    capas->setSpacing(8);

    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    encabezado_ = new EncabezadoDeColumna(estado.name(), false, this);
    encabezado_->setObjectName(QStringLiteral("task-column-header-") + estado.name());
    // The header counts every task, even when a compact section shows fewer: with 5 tasks it says
    // 5 above 3 rows.
    encabezado_->mostrar(MilestoneState::base(c, estado), int(tareas.size()));
    encabezado_->setCursor(opciones_.conPaginaDeEstado ? Qt::PointingHandCursor : Qt::ArrowCursor);
    encabezado_->setAsa(false);
    encabezado_->setFlecha(opciones_.conPaginaDeEstado);
    // The filter is installed only here, so without a state page eventFilter never sees the
    // header's events and a tap on it does nothing.
    if (opciones_.conPaginaDeEstado) {
        encabezado_->installEventFilter(this);
        encabezado_->setAccessibleDescription(QStringLiteral("Ver todas"));
    }
    capas->addWidget(encabezado_);

    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(8, 0, 8, 0);
    cuerpo->setSpacing(8);
    capas->addLayout(cuerpo);
    if (tareas.empty()) {
        vacio_ =
            lineaDeVacio(textoDeSeccionVacia(estado, opciones_.gesto), QStringLiteral("vacio-") + estado.name(), this);
        cuerpo->addWidget(vacio_);
    }
    // A compact section with 5 tasks shows min(5, 3) = 3 rows and one with 2 shows 2; a section
    // that is not compact shows them all.
    const std::size_t mostradas =
        opciones_.compacta ? std::min<std::size_t>(tareas.size(), kFilasCompactas) : tareas.size();
    if (mostradas > 0) {
        // The shown tasks are copied, not moved, because the full list's size is still needed
        // below for the button's text.
        std::vector<MobileTask> filas(tareas.begin(), tareas.begin() + std::ptrdiff_t(mostradas));
        // The false marks a state section, the counterpart of the true an own column passes;
        // renovarColumna has to give the same value when it replaces these rows.
        filas_ = filasDeSeccion(std::move(filas), foto, controller, opciones_.gesto, false, arrastre, this);
        connect(filas_, &FilasDeTareas::filaHecha, this, [this](TaskRow* fila) { reenviarMovidas(fila, this); });
        cuerpo->addWidget(filas_);
    }
    // Strictly more than the limit: with exactly 3 tasks all are already visible and no button is
    // made, while with 4 it reads "Ver las 4 tareas".
    if (opciones_.compacta && tareas.size() > std::size_t(kFilasCompactas)) {
        verTodas_ = new QPushButton(QStringLiteral("Ver las %1 tareas").arg(tareas.size()), this);
        verTodas_->setObjectName(QStringLiteral("mi-tablero-ver-todas-") + estado.name());
        verTodas_->setProperty("estilo", QStringLiteral("texto"));
        verTodas_->setCursor(Qt::PointingHandCursor);
        connect(verTodas_, &QPushButton::clicked, this, [this] { Q_EMIT alPaginaDeEstado(estado_); });
        cuerpo->addWidget(verTodas_, 0, Qt::AlignLeft);
    }
    // This does not depend on the tasks, so an empty section can offer the button too, below its
    // empty line.
    if (opciones_.conNuevaTarea) {
        nueva_ = new QPushButton(QStringLiteral("Nueva tarea"), this);
        nueva_->setObjectName(QStringLiteral("mi-tablero-add-") + estado.name());
        nueva_->setProperty("estilo", QStringLiteral("texto"));
        nueva_->setIcon(icono("add", RanuraDeColor::textoSecundario, nueva_));
        nueva_->setIconSize(QSize(16, 16));
        nueva_->setMinimumHeight(44);
        QFont f = nueva_->font();
        f.setPixelSize(12);
        nueva_->setFont(f);
        nueva_->setCursor(Qt::PointingHandCursor);
        connect(nueva_, &QPushButton::clicked, this, [this] { Q_EMIT alNuevaTarea(estado_); });
        cuerpo->addWidget(nueva_);
    }
}

const std::vector<TaskRow*>& TaskSection::filas() const {
    // Shared by the sections without rows, so that the returned reference stays valid after the
    // call.
    static const std::vector<TaskRow*> kNinguna;
    return filas_ ? filas_->filas() : kNinguna;
}

void TaskSection::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    pintarMarcoRedondeado(p, QRectF(rect()), 16, c.superficie);
}

// A tap on the header opens the state's page.
bool TaskSection::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == encabezado_) {
        // Only a left press arms the tap; a release with no such press before it is ignored.
        if (evento->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton)
            presionado_ = true;
        if (evento->type() == QEvent::MouseButtonRelease && presionado_) {
            // Disarmed before the position is checked, so a release outside the header cancels the
            // tap instead of leaving it armed for a later one.
            presionado_ = false;
            // Qt sends the release to the widget that was pressed even when the pointer has left
            // it, so the position, in the header's own coordinates, must be tested. A user can
            // thus drag off the header to change their mind.
            if (encabezado_->rect().contains(static_cast<QMouseEvent*>(evento)->position().toPoint()))
                Q_EMIT alPaginaDeEstado(estado_);
        }
    }
    // The event is passed on and not consumed here, so the header still handles its own presses
    // and releases.
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace tolvan
