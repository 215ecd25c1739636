#pragma once

// The slide between two levels of the narrow layout, painted over the screen from
// snapshots of both pages while the real new page is already in place underneath: 300 ms
// on an ease-in-out cubic curve. Going deeper, the new page comes in from the right edge
// while the old one leaves to the left; going back, the other way round. Removes itself
// when done.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif

#include <QPixmap>
#include <QWidget>

#include <utility>

namespace tolvan {

// Left edges of the leaving and the entering page at progress t (0..1) for a width.
std::pair<double, double> bordesDelDeslizamiento(double t, bool avanzando, double ancho);

class DeslizamientoDeNivel : public QWidget {
    Q_OBJECT

public:
    static constexpr int64_t kDuracionMs = 300;

    DeslizamientoDeNivel(QWidget* pantalla, Clock& clock, QPixmap saliente, QPixmap entrante, bool avanzando);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Clock& clock_;
    QPixmap saliente_;
    QPixmap entrante_;
    bool avanzando_;
    int64_t inicio_;
    double progreso_ = 0;
    Timer cuadros_;
};

}  // namespace tolvan
