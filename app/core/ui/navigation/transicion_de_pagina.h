#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "core/ui/navigation/ruta.h"

#include <QPixmap>
#include <QWidget>

namespace tolvan {

// The zoom transition between two pages, painted over the navigator from snapshots of
// both while the real new page is already in place underneath. Entering, the new page
// grows from 85 % while fading in and the old one grows to 105 % while fading out; going
// back plays the same in reverse. A fading route only fades its own page in over the page
// below, and out again, without moving either. Removes itself when done.
class TransicionDePagina : public QWidget {
    Q_OBJECT
public:
    TransicionDePagina(QWidget* navigator, Clock& clock, QPixmap saliente, QPixmap entrante, bool haciaAtras,
                       TransicionDeRuta transicion = {});

    static constexpr int64_t kDuracionMs = 300;
    int64_t duracionMs() const { return duracion_; }
    bool fundido() const { return transicion_.tipo == TransicionDeRuta::Tipo::fundido; }
    double progreso() const { return progreso_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Clock& clock_;
    QPixmap saliente_;
    QPixmap entrante_;
    bool haciaAtras_;
    TransicionDeRuta transicion_;
    int64_t duracion_;
    int64_t inicio_;
    double progreso_ = 0;
    Timer cuadros_;
};

}  // namespace tolvan
