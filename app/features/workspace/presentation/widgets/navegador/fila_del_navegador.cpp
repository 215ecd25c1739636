/*
 * Builds one task row: it takes the card from the navigator's host, puts it inside a swipe widget
 * when there is a destination on either side, and watches the card's mouse events to detect a long
 * press. The event filter feeds presses, moves and releases to the press timer and lets them go on
 * to the card. When the timer fires, the row cancels the card's own press and asks the view to
 * start a drag or choose a destination. The row's height follows from its width, so its list must
 * measure it again when the width changes.
 */
#include "features/workspace/presentation/widgets/navegador/fila_del_navegador.h"

#include "core/ui/tactil/pulsacion_larga.h"
#include "features/workspace/presentation/widgets/navegador/vista_por_estado.h"

#include <QApplication>
#include <QMouseEvent>
#include <QResizeEvent>

#include <algorithm>

namespace tolvan {

FilaDelNavegador::FilaDelNavegador(VistaPorEstado& vista, Datos datos, Clock& reloj, QWidget* parent)
    : QWidget(parent),
      vista_(vista),
      datos_(std::move(datos)),
      tarjeta_(vista.anfitrion().tarjeta(datos_.clave, nullptr)),
      pulsacion_(new PulsacionLarga(reloj, this)) {
    setObjectName(vista.opciones().prefijoDeClaves + QStringLiteral("tarea-") + datos_.clave);
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    if (datos_.adelante || datos_.atras) {
        TaskSwipeToMove::Opciones o;
        o.id = vista.opciones().prefijoDeClaves + datos_.clave;
        if (datos_.adelante) o.forward = datos_.adelante->vista;
        if (datos_.atras) o.back = datos_.atras->vista;
        o.enabled = true;
        o.borderRadius = 12;
        o.forwardVerb = QStringLiteral("Avanzar a");
        o.backVerb = QStringLiteral("Volver a");
        deslizador_ = new TaskSwipeToMove(tarjeta_, o, this);
        connect(deslizador_, &TaskSwipeToMove::onMove, this, [this](bool adelante) {
            // A swipe towards a side without a destination does nothing.
            const auto& objetivo = adelante ? datos_.adelante : datos_.atras;
            if (objetivo) auto movida = vista_._deslizarA(datos_.clave, objetivo->destino);
        });
    } else {
        // The card was made without a parent, so with no swipe around it the row adopts it
        // directly.
        tarjeta_->setParent(this);
    }
    if (datos_.movible) setAccessibleDescription(QStringLiteral("Mover a…"));
    tarjeta_->installEventFilter(this);
    connect(pulsacion_, &PulsacionLarga::cumplida, this,
            [this](const QPointF& punto, const QPoint& global) { alMantener(punto, global); });
}

QWidget* FilaDelNavegador::arriba() const { return deslizador_ ? static_cast<QWidget*>(deslizador_) : tarjeta_; }

int FilaDelNavegador::heightForWidth(int ancho) const {
    const int alto = tarjeta_->hasHeightForWidth() ? tarjeta_->heightForWidth(ancho) : tarjeta_->sizeHint().height();
    // A card that needs 70 px at this width, with a minimum of 64, gives 70 + 8 = 78.
    return std::max(alto, tarjeta_->minimumHeight()) + kEspacio;
}

QSize FilaDelNavegador::sizeHint() const {
    // 320 stands in until the row has a width.
    const int ancho = width() > 0 ? width() : 320;
    return {ancho, heightForWidth(ancho)};
}

QSize FilaDelNavegador::minimumSizeHint() const { return {100, heightForWidth(width() > 0 ? width() : 320)}; }

// The gap stays free at the bottom: a row 78 px high gives its card 70.
void FilaDelNavegador::resizeEvent(QResizeEvent*) { arriba()->setGeometry(0, 0, width(), height() - kEspacio); }

bool FilaDelNavegador::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != tarjeta_) return QWidget::eventFilter(objeto, evento);
    switch (evento->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(evento);
            if (e->button() == Qt::LeftButton) pulsacion_->empezar(e->position(), e->globalPosition().toPoint());
            break;
        }
        case QEvent::MouseMove:
            pulsacion_->mover(static_cast<QMouseEvent*>(evento)->position());
            break;
        case QEvent::MouseButtonRelease:
            pulsacion_->soltar();
            break;
        default:
            break;
    }
    // The event is not consumed, so the card still sees its own clicks.
    return QWidget::eventFilter(objeto, evento);
}

// Held for half a second: the card lets the press go (no tap follows), then a movable task
// is dragged and any other opens its chooser.
void FilaDelNavegador::alMantener(QPointF punto, QPoint global) {
    // The made-up release lies far outside the card, so it ends the press without counting as a
    // click. It also passes through this row's event filter, which tells the press timer to let
    // go. It must come before the drag or the chooser, or the card would stay pressed under them.
    QMouseEvent suelta(QEvent::MouseButtonRelease, QPointF(-1e5, -1e5), QPointF(-1e5, -1e5), Qt::LeftButton,
                       Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(tarjeta_, &suelta);
    if (datos_.movible)
        vista_.empezarArrastre(this, global, punto.toPoint());
    else
        vista_.pedirDestino(datos_.clave);
}

}  // namespace tolvan
