/*
 * Moves an opening between 0 and 1 over time and turns it into the geometry of a row of widgets.
 * setAbierto() starts the timer, whose steps update apertura_ and emit aperturaCambiada; the owner
 * answers by calling colocar(), which is what actually clips, hides or shows the pieces.
 */
#include "features/workspace/presentation/views/panel_plegable.h"

#include "core/ui/animaciones.h"

#include <QApplication>
#include <QEasingCurve>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tolvan {

int64_t PanelPlegable::duracionPanoramica() { return animacionesActivas() ? kDuracionMs : 0; }

int PanelPlegable::anchoVisible(double apertura, int anchoCompleto) {
    // Half pixels round away from zero: an opening of 0.25 over 330 px gives 82.5, so 83.
    return static_cast<int>(std::lround(std::clamp(apertura, 0.0, 1.0) * std::max(0, anchoCompleto)));
}

PanelPlegable::PanelPlegable(Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {}

void PanelPlegable::setAbierto(bool abierto) {
    const double meta = abierto ? 1 : 0;
    // Repeating the current target does not restart a fold under way; before the first placement
    // it still goes through.
    if (abierto == abierto_ && puesto_) return;
    abierto_ = abierto;
    const int64_t duracion = duracionPanoramica();
    if (!puesto_ || duracion <= 0) {
        puesto_ = true;
        cuadros_.cancel();
        apertura_ = meta;
        Q_EMIT aperturaCambiada();
        return;
    }
    // From wherever a fold under way has got to.
    desde_ = apertura_;
    inicio_ = clock_.now();
    // Turning back at 0.4 towards 1 takes the full duration again; at half time the curve gives
    // 0.5, so the opening is 0.7.
    cuadros_ = clock_.repeating(16, [this, meta, duracion] {
        const double t = std::clamp(static_cast<double>(clock_.now() - inicio_) / duracion, 0.0, 1.0);
        const double avance = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(t);
        apertura_ = desde_ + (meta - desde_) * avance;
        if (t >= 1) {
            apertura_ = meta;
            cuadros_.cancel();
        }
        Q_EMIT aperturaCambiada();
    });
}

void PanelPlegable::abrirDeUnaVez() {
    // Clearing puesto_ forces the immediate branch, which also stops a running animation.
    puesto_ = false;
    setAbierto(true);
}

int PanelPlegable::colocar(int x, int y, int alto, std::initializer_list<Pieza> piezas) {
    int completo = 0;
    for (const Pieza& p : piezas) completo += p.ancho;
    const int visible = anchoVisible(apertura_, completo);
    const bool entero = visible >= completo;
    QWidget* conFoco = QApplication::focusWidget();
    int inicio = 0;
    for (const Pieza& p : piezas) {
        QWidget* w = p.widget;
        // With pieces of 300 and 8 px and 304 visible, the first shows whole and the second shows
        // 4 px.
        const int muestra = std::clamp(visible - inicio, 0, p.ancho);
        w->setGeometry(x + inicio, y, p.ancho, alto);
        inicio += p.ancho;
        if (entero) {
            sinPliegue(w);
            w->show();
            continue;
        }
        // A folding piece gives the focus back to the screen and lets clicks through.
        if (conFoco && (conFoco == w || w->isAncestorOf(conFoco)) && w->parentWidget()) {
            w->parentWidget()->setFocus(Qt::OtherFocusReason);
            conFoco = nullptr;
        }
        w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        if (muestra <= 0) {
            w->hide();
            continue;
        }
        w->setMask(QRegion(0, 0, muestra, alto));
        w->show();
    }
    return visible;
}

void PanelPlegable::sinPliegue(QWidget* widget) {
    if (!widget->mask().isEmpty()) widget->clearMask();
    widget->setAttribute(Qt::WA_TransparentForMouseEvents, false);
}

}  // namespace tolvan
