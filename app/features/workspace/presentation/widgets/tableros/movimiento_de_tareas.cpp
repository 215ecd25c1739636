/*
 * Takes a task to another column and tells the user when that fails. The board coroutines ask the
 * model for a change and await its answer; the two that move a task mark it as moved beforehand,
 * and on refusal take the mark off and raise the error toast. The sheet turns a click on a row
 * into that row's index, which closes the modal layer and becomes the coroutine's result. The
 * swipe widget wraps a row, follows the mouse through an event filter and emits onMove; it moves
 * no task itself, so its listener must start the move.
 */
#include "features/workspace/presentation/widgets/tableros/movimiento_de_tareas.h"

#include "core/ui/animaciones.h"
#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace tolvan {

// ---- Notices and moves ----

void showTaskErrorNotice(std::optional<Toaster> toaster, const QString& texto) {
    // A move is awaited before it can fail, so the toaster may be gone by then; the notice is then
    // dropped without a word.
    if (!toaster || !toaster->mounted()) return;
    OpcionesDeToast opciones;
    opciones.error = true;
    opciones.duracion = 2500;
    toaster->mostrar(texto, opciones);
}

QCoro::Task<bool> moveMilestoneWithNotice(std::optional<Toaster> toaster, QPointer<ModeloDelTablero> modelo,
                                          QString taskId, MovimientoDeTarjeta movimiento,
                                          std::optional<QStringList> orderedIds) {
    if (!modelo) co_return false;
    // Three answers: none ends in false with nothing sent; false without an order is already a
    // success; false with an order is still sent, but the card gets no moved mark.
    const std::optional<bool> cambia = modelo->moverCambiaAlgo(taskId, movimiento);
    if (!cambia) co_return false;
    if (!*cambia && !orderedIds) co_return true;
    if (*cambia) markTaskMoved(taskId, modelo->reloj());
    auto pedido = modelo->mover(taskId, movimiento, std::move(orderedIds));
    // Past this point only `taskId` and `toaster` are used: the board may have been closed during
    // the wait, which leaves `modelo` null.
    const bool ok = co_await pedido;
    if (ok) co_return true;
    clearTaskMoved(taskId);
    showTaskErrorNotice(toaster, textoDeMovimientoFallido());
    co_return false;
}

QCoro::Task<bool> moverTareaPorEstadoConAviso(std::optional<Toaster> toaster, QPointer<ModeloDelTablero> modelo,
                                              QString taskId, ColumnaDeEstado columna,
                                              std::optional<QStringList> orderedIds) {
    if (!modelo || taskId.isEmpty()) co_return false;
    const auto foto = modelo->foto();
    const ColumnaDeEstadoDelTablero* actual = foto->columnaPorEstadoDe(taskId);
    // A task found in no column counts as changing column. The ids are compared here because
    // `columna` is handed over in the call below.
    const bool cambia = !actual || actual->columna.id != columna.id;
    if (cambia) markTaskMoved(taskId, modelo->reloj());
    auto pedido = modelo->moverAColumnaPorEstado(taskId, std::move(columna), std::move(orderedIds));
    const bool ok = co_await pedido;
    if (ok) co_return true;
    clearTaskMoved(taskId);
    showTaskErrorNotice(toaster, textoDeMovimientoFallido());
    co_return false;
}

QCoro::Task<void> setMilestoneCriticalWithNotice(std::optional<Toaster> toaster, QPointer<ModeloDelTablero> modelo,
                                                 QString taskId, bool importante) {
    if (!modelo) co_return;
    auto pedido = modelo->marcarImportante(std::move(taskId), importante);
    const bool ok = co_await pedido;
    // Only a refusal speaks. The card stays in its column, so there is no moved mark to clear.
    if (ok || !toaster || !toaster->mounted()) co_return;
    OpcionesDeToast opciones;
    opciones.error = true;
    toaster->mostrar(QStringLiteral("No se pudo cambiar la prioridad. Probá de nuevo."), opciones);
}

// ---- The "Mover a…" sheet ----

QCoro::Task<std::optional<int>> mostrarHojaDeMovimiento(QWidget* context, std::vector<FilaDeMovimiento> filas,
                                                        QString tituloDeTarea) {
    CapaModal::Opciones o;
    o.forma = CapaModal::Forma::hoja;
    o.asa = true;
    o.clave = QStringLiteral("hoja-mover-a");
    // The builder holds its own copies of the rows and the title, so it does not lean on the
    // coroutine's parameters.
    auto constructor = [filas, tituloDeTarea](QWidget* tarjeta) -> QWidget* {
        auto* cuerpo = new QWidget(tarjeta);
        auto* v = new QVBoxLayout(cuerpo);
        v->setContentsMargins(0, 0, 0, 12);
        v->setSpacing(0);
        v->addWidget(encabezadoDeHoja(cuerpo, QStringLiteral("Mover a…"), tituloDeTarea));
        for (std::size_t i = 0; i < filas.size(); ++i) {
            const auto& f = filas[i];
            auto* fila = new FilaDeHoja(f.label, f.icon, f.color, f.actual, !f.icon, cuerpo);
            fila->setObjectName(QStringLiteral("mover-a-%1").arg(i));
            const int indice = int(i);
            QObject::connect(fila, &QPushButton::clicked, cuerpo, [cuerpo, indice] {
                // The layer is looked up at the click, since it is not yet known here while the
                // body is being built. The row's position in `filas` is the result handed back.
                if (CapaModal* capa = CapaModal::de(cuerpo)) capa->cerrar(indice);
            });
            v->addWidget(fila);
        }
        return cuerpo;
    };
    CapaModal* capa = CapaModal::abrir(context, std::move(o), constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Dismissal arrives as an invalid value and must be caught before toInt, which would turn it
    // into 0, the index of the first row.
    if (!valor.isValid()) co_return std::nullopt;
    co_return valor.toInt();
}

// ---- TaskSwipeToMove ----

namespace {
constexpr double kUmbral = 0.3;
constexpr int kVueltaMs = 200;
}  // namespace

// Takes the row in as its child and filters it and every descendant it has now, because Qt
// delivers a press to the innermost widget under the pointer. Widgets added to the row later are
// not filtered, so a swipe starting on them may go unseen.
TaskSwipeToMove::TaskSwipeToMove(QWidget* child, Opciones opciones, QWidget* parent)
    : QWidget(parent), child_(child), opciones_(std::move(opciones)) {
    setObjectName(QStringLiteral("task-swipe-") + opciones_.id);
    child_->setParent(this);
    child_->installEventFilter(this);
    for (QWidget* w : child_->findChildren<QWidget*>()) w->installEventFilter(this);
    vuelta_ = new QVariantAnimation(this);
    vuelta_->setEasingCurve(QEasingCurve::OutCubic);
    connect(vuelta_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { deslizar(v.toDouble()); });
    setAccessibleName(child_->accessibleName());
}

QSize TaskSwipeToMove::sizeHint() const { return child_->sizeHint(); }

// The child keeps its slide through a resize, so a layout change in the middle of a swipe does not
// throw it back to the start.
void TaskSwipeToMove::resizeEvent(QResizeEvent*) { child_->setGeometry(int(corrimiento_), 0, width(), height()); }

QStringList TaskSwipeToMove::acciones() const {
    QStringList r;
    if (!opciones_.enabled) return r;
    if (opciones_.forward) r.push_back(opciones_.forwardVerb + QLatin1Char(' ') + opciones_.forward->label);
    if (opciones_.back) r.push_back(opciones_.backVerb + QLatin1Char(' ') + opciones_.back->label);
    return r;
}

// Recognises an action by building the same text as acciones(), such as "Mover a Activa", so the
// two must change together. If both destinations give the same text, the forward one wins.
void TaskSwipeToMove::hacerAccion(const QString& nombre) {
    if (!opciones_.enabled) return;
    if (opciones_.forward && nombre == opciones_.forwardVerb + QLatin1Char(' ') + opciones_.forward->label) {
        Q_EMIT onMove(true);
        return;
    }
    if (opciones_.back && nombre == opciones_.backVerb + QLatin1Char(' ') + opciones_.back->label) Q_EMIT onMove(false);
}

bool TaskSwipeToMove::permite(double dx) const {
    if (!opciones_.enabled) return false;
    return dx > 0 ? opciones_.forward.has_value() : dx < 0 ? opciones_.back.has_value() : true;
}

// Swipe and spring-back both set the slide here, which keeps the child's position, `corrimiento_`
// and the painted destination in step.
void TaskSwipeToMove::deslizar(double x) {
    corrimiento_ = x;
    child_->move(int(std::lround(x)), 0);
    update();
}

void TaskSwipeToMove::soltar() {
    // At least 1, since a width of 0 would make the threshold 0 and let an unmoved row emit a
    // move.
    const double w = std::max(1, width());
    // In a row 400 wide the threshold is 120: a slide of 130 emits true, -130 emits false and 119
    // emits nothing. The sign is read before the spring-back takes the slide to 0. The row is
    // still used after the signal, so a listener must not delete it on the spot.
    if (std::abs(corrimiento_) >= kUmbral * w) Q_EMIT onMove(corrimiento_ > 0);
    vuelta_->stop();
    if (!animacionesActivas()) {
        deslizar(0);
        return;
    }
    vuelta_->setDuration(kVueltaMs);
    vuelta_->setStartValue(corrimiento_);
    vuelta_->setEndValue(0.0);
    vuelta_->start();
}

bool TaskSwipeToMove::eventFilter(QObject* objeto, QEvent* evento) {
    const auto tipo = evento->type();
    if (tipo != QEvent::MouseButtonPress && tipo != QEvent::MouseMove && tipo != QEvent::MouseButtonRelease)
        return QWidget::eventFilter(objeto, evento);
    auto* e = static_cast<QMouseEvent*>(evento);
    // Measured in this widget, which stays put: the event's own position is relative to a child
    // that slides along with the pointer.
    const QPointF en = mapFromGlobal(e->globalPosition());
    if (tipo == QEvent::MouseButtonPress && e->button() == Qt::LeftButton) {
        inicio_ = en;
        deslizando_ = false;
        // The press goes on to the child, so a plain click on the row or its buttons still works.
        return false;
    }
    if (!inicio_) return false;
    if (tipo == QEvent::MouseMove) {
        const double dx = en.x() - inicio_->x();
        // A slide starts past 10 px and only when more sideways than vertical: 20 across and 15
        // down starts it, 12 across and 15 down does not. Once started it lasts until release,
        // whatever the direction.
        if (!deslizando_ && std::abs(dx) > 10 && std::abs(dx) > std::abs(en.y() - inicio_->y())) deslizando_ = true;
        if (!deslizando_) return false;
        // Toward a side without a destination the row rests at 0, yet the event is still consumed.
        deslizar(permite(dx) ? dx : 0);
        return true;
    }
    inicio_.reset();
    if (!deslizando_) return false;
    deslizando_ = false;
    soltar();
    // The release that ends a slide is kept from the child, so swiping across a button does not
    // click it.
    return true;
}

// Paints the destination behind the child, visible only in the strip the slide uncovers; at rest
// there is nothing to draw.
void TaskSwipeToMove::paintEvent(QPaintEvent*) {
    if (corrimiento_ == 0) return;
    const bool adelante = corrimiento_ > 0;
    const auto& destino = adelante ? opciones_.forward : opciones_.back;
    if (!destino) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath forma;
    forma.addRoundedRect(rect(), opciones_.borderRadius, opciones_.borderRadius);
    p.fillPath(forma, mezclaSobre(destino->color, 0.22, c.superficie));
    QFont f = font();
    f.setPixelSize(14);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(c.texto);
    const double cy = height() / 2.0;
    const double wTexto = QFontMetricsF(f).horizontalAdvance(destino->label);
    if (adelante) {
        if (destino->icon) pintarGlifoDeTablero(p, *destino->icon, QRectF(16, cy - 10, 20, 20), destino->color);
        // The text starts after 16 of margin, 20 of icon and 8 of gap; taking 60 off the width
        // leaves 16 free at the far end.
        p.drawText(QRectF(44, 0, width() - 60, height()), Qt::AlignLeft | Qt::AlignVCenter, destino->label);
    } else {
        const double x = width() - 16 - 20;
        if (destino->icon) pintarGlifoDeTablero(p, *destino->icon, QRectF(x, cy - 10, 20, 20), destino->color);
        // Mirrored from the right edge: at 300 wide the icon starts at 264 and the text ends at
        // 256, which is why its width is measured first.
        p.drawText(QRectF(x - 8 - wTexto, 0, wTexto, height()), Qt::AlignLeft | Qt::AlignVCenter, destino->label);
    }
}

}  // namespace tolvan
