/*
 * Builds a task row and turns pointer gestures on its card into signals. The constructor fixes
 * what the row can do from its options: a tap opens, and a movable task also gets the long press
 * plus either a swipe wrapper or an event filter that watches for a drag. Swipe and chooser end in
 * a signal for the host, while a drag is handed to the board's control, with the row dimmed until
 * that control says it has ended. Layout stacks the card, or the wrapper around it, over the
 * optional chip.
 */
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/datos_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include "core/ui/arrastre/control_de_arrastre.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace tolvan {
namespace {

constexpr int kSangriaDelChip = 8;
// `FilasDeTareas` adds the same 4 + 24 to the heights it estimates for rows not yet made, so this
// gap and the chip's height must change together with its constant.
constexpr int kSeparacionDelChip = 4;
constexpr int kAltoDelChip = 24;

// Shared by `sizeHint` and `paintEvent`, so that the width measured is for the font drawn.
QFont fuenteDelChip(const QWidget* w) {
    QFont f = w->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    return f;
}

TaskSwipeToMove::Destino destinoDeEstado(const TolvanColors& c, TaskWorkflow estado) {
    const MilestoneState e = MilestoneState::base(c, estado);
    return {e.text, e.icon, e.colour};
}

}  // namespace

TaskRow* filaDeSeccion(const MobileTask& task, std::shared_ptr<const FotoDeSecciones> foto,
                       const MobileWorkspaceController* controller, TaskGesture gesto, bool conChip,
                       ControlDeArrastre* arrastre, QWidget* parent) {
    TaskRow::Opciones o;
    // Without a controller both flags come out false, which leaves a row that can be tapped but
    // not moved.
    o.puedeMover = controller && controller->canMove(task);
    o.ocupada = controller && controller->isTaskBusy(task.id);
    o.gesto = gesto;
    o.conChip = conChip;
    o.arrastre = arrastre;
    return new TaskRow(task, std::move(foto), o, parent);
}

QLabel* lineaDeVacio(const QString& texto, const QString& clave, QWidget* parent) {
    auto* vacio = new QLabel(texto, parent);
    vacio->setObjectName(clave);
    vacio->setProperty("estilo", QStringLiteral("secundario"));
    vacio->setWordWrap(true);
    QFont f = vacio->font();
    f.setPixelSize(13);
    vacio->setFont(f);
    vacio->setContentsMargins(8, 4, 8, 4);
    return vacio;
}

// ---- ChipDeEstado ----

ChipDeEstado::ChipDeEstado(TaskWorkflow estado, QWidget* parent) : QWidget(parent), estado_(estado) {
    setObjectName(QStringLiteral("chip-estado-") + estado.name());
    setAccessibleName(estado.etiqueta());
    setFixedHeight(kAltoDelChip);
}

QSize ChipDeEstado::sizeHint() const {
    const int texto = QFontMetrics(fuenteDelChip(this)).horizontalAdvance(estado_.etiqueta());
    // Left padding, icon, gap, text and right padding: a label 50 px wide gives 8 + 14 + 4 + 50 +
    // 10 = 86.
    return {8 + 14 + 4 + texto + 10, kAltoDelChip};
}

void ChipDeEstado::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    const MilestoneState e = MilestoneState::base(c, estado_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel on each side keeps the 1-px outline inside the widget and on whole pixels. At
    // a height of 24 the box is 23 high, so the corner radius of 11.5 makes the ends round.
    const QRectF caja = QRectF(0.5, 0.5, sizeHint().width() - 1, height() - 1);
    QColor relleno = e.colour;
    relleno.setAlphaF(0.14);
    QColor borde = e.colour;
    borde.setAlphaF(0.6);
    p.setPen(QPen(borde, 1));
    p.setBrush(relleno);
    p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
    const QRectF icono(caja.left() + 8, caja.center().y() - 7, 14, 14);
    if (e.icon) pintarGlifoDeTablero(p, *e.icon, icono, e.colour);
    p.setFont(fuenteDelChip(this));
    p.setPen(c.texto);
    p.drawText(QRectF(icono.right() + 4, caja.top(), caja.right() - icono.right() - 4, caja.height()),
               Qt::AlignVCenter | Qt::AlignLeft, e.text);
}

// ---- TaskRow ----

TaskRow::TaskRow(MobileTask task, std::shared_ptr<const FotoDeSecciones> foto, Opciones opciones, QWidget* parent)
    : QWidget(parent), task_(std::move(task)), foto_(std::move(foto)), opciones_(opciones) {
    setObjectName(QStringLiteral("task-") + task_.id);
    const bool movible = opciones_.puedeMover;
    TaskCard::Opciones o;
    o.tappable = true;
    o.busy = movible && opciones_.ocupada;
    if (movible) o.taskId = task_.id;
    tarjeta_ = new TaskCard(_taskCardData(task_, foto_.get()), o, this);
    connect(tarjeta_, &TaskCard::onTap, this, [this] { Q_EMIT alAbrir(task_.id); });
    // The coroutine starts at the call and goes on after `t` is destroyed, so nothing has to hold
    // the task while the sheet is open.
    if (movible) connect(tarjeta_, &TaskCard::onLongPress, this, [this] { auto t = elegirMovimiento(); });

    if (movible && opciones_.gesto == TaskGesture::swipe) {
        const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
        TaskSwipeToMove::Opciones s;
        s.id = task_.id;
        // A state with no next or no previous one leaves that side without a target. `onMove`
        // works the neighbour out again from the direction and emits nothing when there is none.
        if (const auto sig = estadoSiguiente(task_.workflowState)) s.forward = destinoDeEstado(c, *sig);
        if (const auto ant = estadoAnterior(task_.workflowState)) s.back = destinoDeEstado(c, *ant);
        s.enabled = !opciones_.ocupada;
        s.borderRadius = 12;
        deslizador_ = new TaskSwipeToMove(tarjeta_, s, this);
        connect(deslizador_, &TaskSwipeToMove::onMove, this, [this](bool adelante) {
            const auto destino = adelante ? estadoSiguiente(task_.workflowState) : estadoAnterior(task_.workflowState);
            if (destino) Q_EMIT moverConAviso(task_.id, *destino);
        });
    }
    // Mouse events go to the card, not to the row, hence a filter on it. It is installed only with
    // a drag control at hand, which is why `eventFilter` and `empezarArrastre` use
    // `opciones_.arrastre` without a null check.
    if (movible && opciones_.gesto == TaskGesture::drag && opciones_.arrastre) tarjeta_->installEventFilter(this);
    if (opciones_.conChip) chip_ = new ChipDeEstado(task_.workflowState, this);
    setAccessibleName(tarjeta_->accessibleName());
}

bool TaskRow::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != tarjeta_) return QWidget::eventFilter(objeto, evento);
    if (evento->type() == QEvent::MouseButtonPress) {
        auto* e = static_cast<QMouseEvent*>(evento);
        // In the card's coordinates, since it later serves as the grip point on the card's
        // picture.
        if (e->button() == Qt::LeftButton) presion_ = e->position().toPoint();
    } else if (evento->type() == QEvent::MouseButtonRelease) {
        presion_.reset();
    } else if (evento->type() == QEvent::MouseMove && presion_) {
        auto* e = static_cast<QMouseEvent*>(evento);
        // The card sees this move too (past its long press's slack, so the long press stops
        // counting); the drag starts right after.
        if ((e->buttons() & Qt::LeftButton) &&
            (e->position().toPoint() - *presion_).manhattanLength() > std::max(QApplication::startDragDistance(), 10) &&
            !opciones_.ocupada && !opciones_.arrastre->activo()) {
            // Several moves can queue this call before the first one runs. `empezarArrastre`
            // clears `presion_`, so the later ones return at once, as does one that runs after the
            // button was released.
            QMetaObject::invokeMethod(
                this, [this, g = e->globalPosition().toPoint()] { empezarArrastre(g); }, Qt::QueuedConnection);
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

void TaskRow::empezarArrastre(QPoint global) {
    if (!presion_ || opciones_.arrastre->activo()) return;
    const QPoint agarre = *presion_;
    presion_.reset();
    ControlDeArrastre::Inicio inicio;
    inicio.origen = tarjeta_;
    inicio.carga = CargaDeArrastre{QStringLiteral("tarea"), task_.id, -1};
    inicio.copia = tarjeta_->grab();
    inicio.agarre = agarre;
    inicio.opacidad = 0.92;
    // Dims the whole row, chip included, while its copy travels. The effect is also a mark:
    // `FilasDeTareas::retenida` keeps a row that has one, so scrolling the source out of view does
    // not delete it in mid-drag.
    auto* velo = new QGraphicsOpacityEffect(this);
    velo->setOpacity(0.35);
    setGraphicsEffect(velo);
    ControlDeArrastre* arrastre = opciones_.arrastre;
    QPointer<TaskRow> yo(this);
    // The handles are shared because the closing lambda must disconnect both connections, its own
    // among them, and its own handle exists only once `connect` has returned.
    auto movido = std::make_shared<QMetaObject::Connection>();
    *movido = connect(arrastre, &ControlDeArrastre::movido, this, [yo](QPoint g) {
        if (!yo) return;
        if (DesplazadorDeTablero* d = DesplazadorDeTablero::of(yo)) d->arrastrando(g);
    });
    auto fin = std::make_shared<QMetaObject::Connection>();
    *fin = connect(arrastre, &ControlDeArrastre::terminado, this, [yo, movido, fin](bool) {
        QObject::disconnect(*movido);
        QObject::disconnect(*fin);
        if (!yo) return;
        // Looked up anew on each call, as the row may sit outside such a board; then there is
        // nothing to scroll.
        if (DesplazadorDeTablero* d = DesplazadorDeTablero::of(yo)) d->soltado();
        // The row owns the effect, so this deletes it, restores full opacity and lets
        // `FilasDeTareas` drop the row again.
        yo->setGraphicsEffect(nullptr);
    });
    // Started last, with both connections in place, so that no move or end of the drag is missed.
    arrastre->empezar(std::move(inicio), global);
}

int TaskRow::heightForWidth(int ancho) const {
    // With a card 80 high and a chip, the row is 80 + 4 + 24 = 108. `colocar` must place the parts
    // by the same sum, or the chip would be cut off or leave a gap.
    int alto = tarjeta_->heightForWidth(ancho);
    if (chip_) alto += kSeparacionDelChip + kAltoDelChip;
    return alto;
}

QSize TaskRow::sizeHint() const { return {320, heightForWidth(320)}; }

void TaskRow::resizeEvent(QResizeEvent*) { colocar(); }

void TaskRow::colocar() {
    const int altoDeTarjeta = tarjeta_->heightForWidth(width());
    // With a swipe wrapper the card lives inside it, so the wrapper is what gets placed.
    QWidget* arriba = deslizador_ ? static_cast<QWidget*>(deslizador_) : tarjeta_;
    arriba->setGeometry(0, 0, width(), altoDeTarjeta);
    if (chip_) {
        // The chip keeps its natural width while it fits: one of 86 in a row 60 wide gets 60 - 8 =
        // 52. The inner maximum keeps the width from going negative in a row narrower than the
        // indent.
        const int ancho = std::min(chip_->sizeHint().width(), std::max(0, width() - kSangriaDelChip));
        chip_->setGeometry(kSangriaDelChip, altoDeTarjeta + kSeparacionDelChip, ancho, kAltoDelChip);
    }
}

// `_chooseTaskMove` and `_elegirColumnaODestino`: the own columns are offered when the user
// has any; the sheet ticks where the task is now.
QCoro::Task<void> TaskRow::elegirMovimiento() {
    QPointer<TaskRow> yo(this);
    if (!foto_) co_return;
    // Used only before the wait below: `ponerFoto` may swap the snapshot while the sheet is open,
    // and this reference could then dangle.
    const FotoDeSecciones& foto = *foto_;
    const bool conPropias = conColumnasPropias(foto);
    const TolvanColors c = TolvanColorsX::colors(this);
    std::vector<TaskMoveTarget<QString>> destinos;
    for (const DestinoDeMiTablero& d : destinosDeMiTablero(foto, conPropias)) {
        if (d.estado) {
            const MilestoneState e = MilestoneState::base(c, *d.estado);
            destinos.push_back({d.valor, d.etiqueta, e.icon, e.colour});
        } else {
            // An own column whose colour cannot be parsed is shown in the theme's blue.
            const QColor color = MilestoneState::parseHex(d.columna->color).value_or(c.azul);
            destinos.push_back({d.valor, d.etiqueta, GlifoDeTablero::columna, color});
        }
    }
    auto hoja = showTaskMoveSheet<QString>(this, valorActual(foto, task_, conPropias), destinos, task_.title);
    const std::optional<QString> elegido = co_await hoja;
    // The row may have been deleted while the sheet was open, for instance by its list being
    // rebuilt, so this check comes before any use of a member. No choice means the sheet was
    // dismissed.
    if (!yo || !elegido) co_return;
    // A copy, because the signals pass the id by reference and a host may drop the row, and
    // `task_` with it, while handling one.
    const QString id = task_.id;
    // The value's prefix tells the two kinds of target apart: "columna:42" loses its 8 characters
    // and leaves the column id "42". Any other value is read as a state from its eighth character
    // on.
    if (elegido->startsWith(QLatin1String("columna:"))) {
        Q_EMIT ubicarConAviso(id, elegido->mid(8));
        co_return;
    }
    const TaskWorkflow estado = TaskWorkflow::parse(elegido->mid(7));
    // Uses the answer from before the sheet opened, so the signal fits the choices the user was
    // shown even if the columns have changed since.
    if (conPropias)
        Q_EMIT moverAEstadoConAviso(id, estado);
    else
        Q_EMIT moverConAviso(id, estado);
}

}  // namespace tolvan
