/*
 * Lets the user reorder the rows of a vertical layout with the mouse, through an event filter
 * installed on the handles. A left press swaps the row for a gap widget in the layout, each move
 * places the loose row and shifts the gap, and the release swaps them back and emits the signal. A
 * non-null fila_ is what marks a drag as running, and the gap's index in the layout is the only
 * record of where the row would land.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/arrastre_de_filas.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPen>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tolvan {

ArrastreDeFilas::ArrastreDeFilas(QVBoxLayout* filas, QColor fondo, QColor borde, QObject* parent)
    : QObject(parent), filas_(filas), fondo_(fondo), borde_(borde) {}

void ArrastreDeFilas::agregarAsa(QWidget* asa, QWidget* fila) {
    asas_.insert(asa, fila);
    asa->installEventFilter(this);
    // The object is already being destroyed here, so its address serves only as a key to forget.
    connect(asa, &QObject::destroyed, this, [this](QObject* o) { asas_.remove(o); });
}

int ArrastreDeFilas::lugarDelHueco() const { return hueco_ ? filas_->indexOf(hueco_) : -1; }

bool ArrastreDeFilas::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == fila_.data()) {
        // Under the row's own children: its ground and its outline.
        QPainter p(fila_);
        const QRect r = fila_->rect();
        p.fillRect(r, fondo_);
        p.setPen(QPen(borde_, 1));
        // The half-pixel inset centres the 1 px pen inside the edge: a row 100 wide is outlined
        // from 0.5 to 99.5, which fills its first and last pixel columns.
        p.drawRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5));
        // Returning false lets the row go on to paint itself over this ground.
        return false;
    }
    const auto it = asas_.constFind(watched);
    if (it == asas_.constEnd()) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton) return false;
            if (arrastrando()) soltar();  // a release that never came
            // The stored row may have been deleted since, in which case the press is swallowed
            // without starting anything.
            if (*it) empezar(*it, e->globalPosition().toPoint().y());
            return true;
        }
        case QEvent::MouseMove:
            if (!arrastrando()) return false;
            mover(static_cast<QMouseEvent*>(event)->globalPosition().toPoint().y());
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || !arrastrando()) return false;
            soltar();
            return true;
        case QEvent::MouseButtonDblClick:
            return true;  // a second press in a row is not a click on the button
        default:
            return QObject::eventFilter(watched, event);
    }
}

void ArrastreDeFilas::empezar(QWidget* fila, int yGlobal) {
    // Taken before the swap, because the row has no index once it leaves the layout; soltar
    // reports it as the origin.
    desde_ = filas_->indexOf(fila);
    if (desde_ < 0) return;
    if (QWidget* foco = QApplication::focusWidget()) foco->clearFocus();
    QWidget* padre = fila->parentWidget();
    // With the pointer at 130 and the row's top at 100 this is 30. mover subtracts it, so the row
    // keeps its grip instead of jumping to the pointer.
    agarre_ = padre->mapFromGlobal(QPoint(0, yGlobal)).y() - fila->y();
    hueco_ = new QWidget(padre);
    hueco_->setObjectName(QStringLiteral("fila-hueco"));
    hueco_->setFixedHeight(fila->height());
    // replaceWidget hands back the old layout item, which is ours to delete; the row widget itself
    // survives and can now be moved freely. The gap has the same height and index, so the other
    // rows stay put.
    delete filas_->replaceWidget(fila, hueco_);
    hueco_->show();
    fila_ = fila;
    QPalette paleta = fila->palette();
    paleta.setColor(QPalette::Window, fondo_);
    fila->setPalette(paleta);
    fila->setAutoFillBackground(true);
    // Needed for the Paint branch of eventFilter; soltar removes it again.
    fila->installEventFilter(this);
    fila->update();
    // Lifted: a soft shadow around it parts it from the rows it passes over.
    auto* sombra = new QGraphicsDropShadowEffect(fila);
    sombra->setBlurRadius(kDifuminado);
    sombra->setOffset(0, kCaida);
    sombra->setColor(QColor(0, 0, 0, 90));
    fila->setGraphicsEffect(sombra);
    fila->raise();
    for (auto a = asas_.cbegin(); a != asas_.cend(); ++a)
        if (a.value() == fila) static_cast<QWidget*>(a.key())->setCursor(Qt::ClosedHandCursor);
}

void ArrastreDeFilas::mover(int yGlobal) {
    if (!fila_ || !hueco_) {
        soltar();
        return;
    }
    QWidget* padre = fila_->parentWidget();
    // The row stays between where the first row and the last one rest.
    const QRect area = filas_->contentsRect();
    const int arriba = area.top();
    // bottom() is the last pixel inside, hence the + 1: an area from 0 to 199 and a row of 40 give
    // 160. The max keeps the clamp's bounds in order when the row is taller than the area.
    const int abajo = std::max(arriba, area.bottom() + 1 - fila_->height());
    const int y = std::clamp(padre->mapFromGlobal(QPoint(0, yGlobal)).y() - agarre_, arriba, abajo);
    fila_->move(fila_->x(), y);
    acomodarHueco();
}

void ArrastreDeFilas::acomodarHueco() {
    // Where the row would rest in each place: above the first other row, between two, or
    // after the last.
    std::vector<int> lugares;
    int y = filas_->contentsRect().top();
    lugares.push_back(y);
    for (int i = 0; i < filas_->count(); ++i) {
        QWidget* w = filas_->itemAt(i)->widget();
        // The gap is left out, so places are counted among the other rows, which is also how
        // insertWidget counts once the gap is removed.
        if (!w || w == hueco_) continue;
        y += w->height() + std::max(0, filas_->spacing());
        lugares.push_back(y);
    }
    // With two other rows of 40, spacing 8 and top 0, the places are 0, 48 and 96; a dragged top
    // of 30 is nearest 48, so place 1. A tie keeps the upper place.
    const int arriba = fila_->y();
    int lugar = 0;
    for (int k = 1; k < static_cast<int>(lugares.size()); ++k)
        if (std::abs(lugares[static_cast<size_t>(k)] - arriba) < std::abs(lugares[static_cast<size_t>(lugar)] - arriba))
            lugar = k;
    if (lugar == filas_->indexOf(hueco_)) return;
    filas_->removeWidget(hueco_);
    filas_->insertWidget(lugar, hueco_);
    // The other rows move now, not at the next turn, and the dragged one stays on top.
    if (QWidget* padre = hueco_->parentWidget(); padre && padre->layout()) padre->layout()->activate();
    fila_->raise();
}

void ArrastreDeFilas::soltar() {
    // The drag's state is copied and cleared first, so arrastrando() is already false when the
    // signal's receivers run.
    const int desde = desde_;
    const int lugar = lugarDelHueco();
    QPointer<QWidget> fila = fila_;
    fila_.clear();
    desde_ = -1;
    if (hueco_) {
        if (fila) {
            delete filas_->replaceWidget(hueco_, fila);
        } else {
            filas_->removeWidget(hueco_);
        }
        hueco_->hide();
        hueco_->deleteLater();
        hueco_.clear();
    }
    if (!fila) return;
    fila->setAutoFillBackground(false);
    fila->removeEventFilter(this);
    // Passing null also deletes the shadow effect installed by empezar.
    fila->setGraphicsEffect(nullptr);
    for (auto a = asas_.cbegin(); a != asas_.cend(); ++a)
        if (a.value() == fila) static_cast<QWidget*>(a.key())->setCursor(Qt::OpenHandCursor);
    if (desde < 0 || lugar < 0) return;
    // lugar is the final index, while the signal counts with the row still in its old place: from
    // 1 to final index 3 reports 4, and from 3 to 0 reports 0. It is emitted last, once the row is
    // back in the layout.
    Q_EMIT soltada(desde, lugar > desde ? lugar + 1 : lugar);
}

}  // namespace tolvan
