#include "features/workspace/presentation/widgets/tableros/foco_de_la_tarea.h"

#include "core/ui/foco/primer_enfocable.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QApplication>
#include <QList>
#include <QPoint>

#include <algorithm>
#include <utility>

namespace tolvan {

namespace {

bool seVe(const QWidget* w) { return w && w->isVisible() && w->isEnabled(); }

// The task's card among the controls of `raiz` that show: a board column holding it (the one
// keyed `columna` first, then left to right), or a card widget of that task.
bool enfocarLaTarjeta(QWidget& raiz, const QString& taskId, const QString& columna) {
    std::vector<CuerpoDeColumna*> cuerpos;
    for (CuerpoDeColumna* c : raiz.findChildren<CuerpoDeColumna*>())
        if (c->isVisible()) cuerpos.push_back(c);
    std::sort(cuerpos.begin(), cuerpos.end(), [&](const CuerpoDeColumna* a, const CuerpoDeColumna* b) {
        const bool ea = a->clave() == columna, eb = b->clave() == columna;
        if (ea != eb) return ea;
        return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
    });
    for (CuerpoDeColumna* c : cuerpos)
        if (c->enfocarTarea(taskId)) return true;
    for (TaskCard* t : raiz.findChildren<TaskCard*>()) {
        if (!t->isVisible() || t->focusPolicy() == Qt::NoFocus || t->taskId() != taskId) continue;
        t->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

// The card of `raiz` that shows nearest to `lugar` (global): the one that took the place of a
// card that left.
bool enfocarLaMasCercana(QWidget& raiz, QPoint lugar) {
    TaskCard* cercana = nullptr;
    int distancia = 0;
    for (TaskCard* t : raiz.findChildren<TaskCard*>()) {
        if (!seVe(t) || t->focusPolicy() == Qt::NoFocus) continue;
        const int d = (t->mapToGlobal(t->rect().center()) - lugar).manhattanLength();
        if (!cercana || d < distancia) {
            cercana = t;
            distancia = d;
        }
    }
    if (!cercana) return false;
    cercana->setFocus(Qt::OtherFocusReason);
    return true;
}

}  // namespace

FocoDeLaTarea::FocoDeLaTarea(QString taskId) : taskId_(std::move(taskId)), previo_(QApplication::focusWidget()) {
    if (auto* cuerpo = qobject_cast<CuerpoDeColumna*>(previo_.data())) columnaPrevia_ = cuerpo->clave();
    if (auto* tarjeta = qobject_cast<TaskCard*>(previo_.data()))
        lugarDeLaTarjeta_ = tarjeta->mapToGlobal(tarjeta->rect().center());
    for (QWidget* w = previo_ ? previo_->parentWidget() : nullptr; w; w = w->parentWidget()) ancestros_.emplace_back(w);
}

bool FocoDeLaTarea::devolver() const {
    // The screen the page went back to: the outermost ancestor still there.
    QWidget* pantalla = nullptr;
    for (const QPointer<QWidget>& a : ancestros_)
        if (a) pantalla = a;
    if (!pantalla || !seVe(pantalla)) return false;
    // Someone else took the keyboard since (the task's chat, a sheet): it stays there. The
    // page's close leaves it on the screen, an ancestor of the control that had it.
    QWidget* ahora = QApplication::focusWidget();
    const bool libre = !ahora || ahora == previo_ ||
                       std::any_of(ancestros_.begin(), ancestros_.end(), [&](const QPointer<QWidget>& a) { return a == ahora; });
    if (!libre) return false;
    if (enfocarLaTarjeta(*pantalla, taskId_, columnaPrevia_)) return true;
    if (previo_ && seVe(previo_)) {
        previo_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (lugarDeLaTarjeta_) {
        // The task left the board (completed and closed): the card in its place, within the
        // nearest part of the board still there.
        for (const QPointer<QWidget>& a : ancestros_)
            if (a && seVe(a) && enfocarLaMasCercana(*a, *lugarDeLaTarjeta_)) return true;
    }
    for (const QPointer<QWidget>& a : ancestros_) {
        if (!a || !seVe(a)) continue;
        if (QWidget* w = primerEnfocable(*a, *a)) {
            w->setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return false;
}

}  // namespace tolvan
