/*
 * Keeps routes in rutas_ and their page widgets in pila_, and changes the two together. A push or
 * pop first pictures the page being left, then alters the stack, shows the new top through
 * mostrarActual and lays a TransicionDePagina over it. A leaving route goes through cerrar last,
 * because listeners of its cerrada signal may push, pop or even delete the navigator.
 */
#include "core/ui/navigation/navigator.h"

#include "core/ui/navigation/transicion_de_pagina.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStackedLayout>

namespace tolvan {

Navigator::Navigator(QWidget* parent, Clock& clock) : QWidget(parent), clock_(clock), pila_(new QStackedLayout(this)) {
    setObjectName(QStringLiteral("navegador"));
    pila_->setContentsMargins(0, 0, 0, 0);
}

Navigator::~Navigator() {
    // Pages go with the widget tree; routes only need to forget them.
    rutas_.clear();
}

Ruta* Navigator::push(std::unique_ptr<Ruta> ruta) {
    if (!ruta) return nullptr;
    const QPixmap saliente = instantanea();
    Ruta* raw = ruta.get();
    // Set before construir, so code that runs while the page is built already finds navegador();
    // esActual() stays false until the route joins rutas_.
    raw->navegador_ = this;
    QWidget* page = raw->construir(this);
    rutas_.push_back(std::move(ruta));
    pila_->addWidget(page);
    mostrarActual();
    animar(saliente, false, raw->transicion());
    return raw;
}

Ruta* Navigator::pushNamed(const QString& nombre, const QVariant& argumentos) {
    if (!generador_) return nullptr;
    std::unique_ptr<Ruta> ruta = generador_(AjustesDeRuta{nombre, argumentos});
    if (!ruta) return nullptr;
    return push(std::move(ruta));
}

// Does not ask aceptaPop, so a RutaRaiz goes too, and does not emit pilaVacia, as the new route is
// in place before the old ones close.
Ruta* Navigator::pushAndRemoveAll(std::unique_ptr<Ruta> ruta) {
    if (!ruta) return nullptr;
    const QPixmap saliente = instantanea();
    std::vector<std::unique_ptr<Ruta>> anteriores;
    anteriores.swap(rutas_);
    Ruta* nueva = push(std::move(ruta));  // on an empty stack: no transition of its own
    animar(saliente, false);
    // Top first, as a pop would have taken them.
    for (auto it = anteriores.rbegin(); it != anteriores.rend(); ++it) cerrar(std::move(*it), {});
    return nueva;
}

bool Navigator::pop(const QVariant& resultado) {
    if (rutas_.empty()) return false;
    // With a single route the argument is false, which is the case RutaRaiz refuses.
    if (!rutas_.back()->aceptaPop(rutas_.size() > 1)) return false;
    const QPixmap saliente = instantanea();
    std::unique_ptr<Ruta> top = std::move(rutas_.back());
    rutas_.pop_back();
    mostrarActual();
    animar(saliente, true, top->transicion());
    // A listener of cerrada may delete the navigator, hence the guard, or push a new page, hence
    // the second look at rutas_ before pilaVacia.
    QPointer<Navigator> self(this);
    cerrar(std::move(top), resultado);
    if (self && rutas_.empty()) Q_EMIT pilaVacia();
    return true;
}

void Navigator::cerrar(std::unique_ptr<Ruta> ruta, const QVariant& resultado) {
    if (QWidget* page = ruta->pagina()) {
        pila_->removeWidget(page);
        page->hide();
        // Deletion waits for the event loop because the pop may come from a handler of this very
        // page.
        page->deleteLater();
    }
    // Both pointers are cleared before the signal, so listeners see a route that has already left.
    ruta->pagina_ = nullptr;
    ruta->navegador_ = nullptr;
    Ruta* raw = ruta.release();
    Q_EMIT raw->cerrada(resultado);
    raw->deleteLater();
}

// On an empty stack no page changes, but cambio is still emitted, ahead of pilaVacia in a pop.
void Navigator::mostrarActual() {
    if (Ruta* top = actual()) {
        if (QWidget* page = top->pagina()) {
            pila_->setCurrentWidget(page);
            // Whoever gives the navigator the focus (the window, once it is shown or
            // activated) gives it to the page on top.
            setFocusProxy(page);
            if (isVisible()) page->setFocus();
        }
    }
    Q_EMIT cambio();
}

QPixmap Navigator::instantanea() const {
    Ruta* top = actual();
    // The null picture returned here is what makes animar skip the transition.
    if (!isVisible() || !top || !top->pagina() || width() <= 0 || height() <= 0) return {};
    return top->pagina()->grab();
}

void Navigator::animar(const QPixmap& saliente, bool haciaAtras, const TransicionDeRuta& estilo) {
    if (saliente.isNull()) return;  // nothing was shown before: no transition
    if (QWidget* previa = transicion()) delete previa;
    Ruta* top = actual();
    if (!top || !top->pagina()) return;
    QWidget* page = top->pagina();
    // A page just pushed may not have been laid out yet, and would be pictured at the wrong size.
    page->setGeometry(rect());
    new TransicionDePagina(this, clock_, saliente, page->grab(), haciaAtras, estilo);
}

QWidget* Navigator::transicion() const {
    // A finished transition is hidden while it waits for deletion, so it does not count as
    // playing.
    for (auto* t : findChildren<TransicionDePagina*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (t->isVisible()) return t;
    }
    return nullptr;
}

Navigator* Navigator::of(const QWidget* widget) {
    // The search starts at the parent, so a navigator passed in gets the one around it, not
    // itself.
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* nav = qobject_cast<Navigator*>(w)) return nav;
    }
    return nullptr;
}

Ruta* Navigator::rutaDe(const QWidget* widget) const {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        // Climbs to the navigator's direct child, the level where pages sit, before comparing with
        // the routes.
        if (w->parentWidget() != this) continue;
        for (const auto& ruta : rutas_) {
            if (ruta->pagina() == w) return ruta.get();
        }
        return nullptr;
    }
    return nullptr;
}

void Navigator::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Back) {
        pop();
        // Accepted even when the pop was refused, so the key does not travel on to the parent.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Navigator::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::BackButton) {
        pop();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void volverAlInicio(Navigator* navigator, Ruta::Constructor constructor) {
    if (!navigator) return;
    navigator->pushAndRemoveAll(std::make_unique<RutaRaiz>(std::move(constructor)));
}

bool cerrarSiSigueAbierta(const QWidget* view, const QVariant& resultado) {
    if (!view) return false;
    Navigator* nav = Navigator::of(view);
    if (!nav) return false;
    Ruta* ruta = nav->rutaDe(view);
    if (!ruta || ruta != nav->actual()) return false;
    // May still give false, when the route itself refuses the pop.
    return nav->pop(resultado);
}

}  // namespace tolvan
