/*
 * Runs one drag at a time by grabbing the mouse and filtering the application's events, which
 * become moves, a drop or a cancellation. Each move places the copy, looks up the target under the
 * pointer and tells the targets concerned. A drop makes one last move first, and drops and
 * cancellations both end in terminar. Targets are held as plain pointers that are not owned, so
 * each must be taken out with quitar before it is destroyed.
 */
#include "core/ui/arrastre/control_de_arrastre.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace tolvan {

namespace {

// The floating copy: a picture at an opacity, deaf to the pointer, over the whole window.
class CopiaFlotante : public QWidget {
public:
    CopiaFlotante(QWidget* ventana, QPixmap imagen, double opacidad)
        : QWidget(ventana), imagen_(std::move(imagen)), opacidad_(opacidad) {
        setObjectName(QStringLiteral("arrastre-copia"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        // The logical size: a picture 200 pixels wide at a device ratio of 2 makes a widget 100
        // wide.
        resize(imagen_.deviceIndependentSize().toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(opacidad_);
        p.drawPixmap(0, 0, imagen_);
    }

private:
    QPixmap imagen_;
    double opacidad_;
};

}  // namespace

QRect areaVisibleGlobal(const QWidget* widget) {
    if (!widget || !widget->isVisible()) return {};
    QRect area = widget->rect();
    const QWidget* w = widget;
    QPoint desplazamiento;  // widget's origin in the current ancestor's coordinates
    // Climbs to the window, clipping by each ancestor's rectangle moved into the widget's own
    // coordinates. A child at y = -30 in a parent 100 high keeps at most its rows 30 to 129.
    while (w->parentWidget() && !w->isWindow()) {
        desplazamiento += w->pos();
        w = w->parentWidget();
        area &= w->rect().translated(-desplazamiento);
        if (area.isEmpty()) return {};
    }
    return area.translated(widget->mapToGlobal(QPoint(0, 0)));
}

ControlDeArrastre::ControlDeArrastre(QObject* parent) : QObject(parent) {}

ControlDeArrastre::~ControlDeArrastre() {
    if (activo_) qApp->removeEventFilter(this);
    // The window is the copy's parent; if it was destroyed first, the QPointer is null and the
    // delete does nothing.
    delete copia_;
}

void ControlDeArrastre::registrar(DestinoDeArrastre* destino) {
    if (std::find(destinos_.begin(), destinos_.end(), destino) == destinos_.end()) destinos_.push_back(destino);
}

void ControlDeArrastre::quitar(DestinoDeArrastre* destino) {
    std::erase(destinos_, destino);
    // A target removed in mid-drag hears nothing more, and the next move looks for another.
    if (actual_ == destino) actual_ = nullptr;
}

void ControlDeArrastre::empezar(Inicio inicio, QPoint global) {
    // The old drag's terminado(false) goes out before its data is replaced.
    if (activo_) cancelar();
    if (!inicio.origen) return;
    inicio_ = std::move(inicio);
    ventana_ = inicio_.origen->window();
    activo_ = true;
    inicioGlobal_ = global;
    global_ = global;
    copia_ = new CopiaFlotante(ventana_, inicio_.copia, inicio_.opacidad);
    colocarCopia();
    copia_->show();
    copia_->raise();
    // The pointer is ours until the drag ends: moves and the release come here wherever
    // they happen, and the source sees none of them.
    copia_->grabMouse(Qt::ClosedHandCursor);
    qApp->installEventFilter(this);
    // A first move on the spot, so that a target already under the pointer hears of the drag at
    // once.
    mover(global);
}

void ControlDeArrastre::colocarCopia() {
    if (!copia_ || !ventana_) return;
    QPoint donde = global_ - inicio_.agarre;
    if (inicio_.soloHorizontal) donde.setY(inicioGlobal_.y() - inicio_.agarre.y());
    copia_->move(ventana_->mapFromGlobal(donde));
}

DestinoDeArrastre* ControlDeArrastre::destinoEn(QPoint global) const {
    DestinoDeArrastre* mejor = nullptr;
    for (DestinoDeArrastre* d : destinos_) {
        QWidget* w = d->widgetDeDestino();
        if (!w || w->window() != ventana_ || !d->aceptaArrastre(inicio_.carga)) continue;
        if (!areaVisibleGlobal(w).contains(global)) continue;
        // Going in order of registration, `>=` gives priorities 1, 2, 2 to the third target.
        if (!mejor || d->prioridadDeArrastre() >= mejor->prioridadDeArrastre()) mejor = d;
    }
    return mejor;
}

void ControlDeArrastre::mover(QPoint global) {
    if (!activo_) return;
    global_ = global;
    colocarCopia();
    DestinoDeArrastre* nuevo = destinoEn(global);
    if (nuevo != actual_) {
        // The old target is told before the new one; when the target stays the same, it only hears
        // arrastreSobre again.
        if (actual_) actual_->arrastreFuera(inicio_.carga);
        actual_ = nuevo;
    }
    if (actual_) actual_->arrastreSobre(inicio_.carga, actual_->widgetDeDestino()->mapFromGlobal(global));
    Q_EMIT movido(global);
}

void ControlDeArrastre::reevaluar() {
    if (activo_) mover(global_);
}

void ControlDeArrastre::soltar(QPoint global) {
    if (!activo_) return;
    // The release may fall elsewhere than the last move, so the target is looked up again for this
    // point.
    mover(global);
    DestinoDeArrastre* destino = actual_;
    const CargaDeArrastre carga = inicio_.carga;
    // The target takes the drop as it shows now (its open slot), then the drag ends; it hears
    // no "left" after its drop.
    actual_ = nullptr;
    if (destino) destino->soltarArrastre(carga, destino->widgetDeDestino()->mapFromGlobal(global));
    terminar(destino != nullptr);
}

void ControlDeArrastre::cancelar() {
    if (activo_) terminar(false);
}

void ControlDeArrastre::terminar(bool soltado) {
    // Cleared first: events raised by the steps below then pass the filter untouched, and a nested
    // cancelar does nothing.
    activo_ = false;
    qApp->removeEventFilter(this);
    if (copia_) {
        copia_->releaseMouse();
        copia_->hide();
        // Deleted later, because this can run while an event is still being delivered.
        copia_->deleteLater();
        copia_ = nullptr;
    }
    // After a drop `actual_` is already null, so only a cancellation notifies a target here.
    if (actual_) actual_->arrastreFuera(inicio_.carga);
    actual_ = nullptr;
    // Emitted last, once the drag's state is cleared, so a slot may start another drag. The load
    // stays readable through carga().
    Q_EMIT terminado(soltado);
}

bool ControlDeArrastre::eventFilter(QObject* objeto, QEvent* evento) {
    if (!activo_) return QObject::eventFilter(objeto, evento);
    switch (evento->type()) {
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(evento);
            mover(e->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* e = static_cast<QMouseEvent*>(evento);
            // Releases of other buttons are swallowed and the drag goes on.
            if (e->button() != Qt::LeftButton) return true;
            soltar(e->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            auto* e = static_cast<QKeyEvent*>(evento);
            // Escape is also accepted as a ShortcutOverride, so that no shortcut takes it before
            // the KeyPress that cancels.
            if (e->key() != Qt::Key_Escape) return false;
            if (evento->type() == QEvent::KeyPress) cancelar();
            evento->accept();
            return true;
        }
        case QEvent::WindowDeactivate:
        case QEvent::ApplicationDeactivate:
            // The filter sees the deactivation of every window; only that of the host window or of
            // the whole application ends the drag.
            if (objeto == ventana_ || evento->type() == QEvent::ApplicationDeactivate) cancelar();
            return false;
        default:
            return false;
    }
}

}  // namespace tolvan
