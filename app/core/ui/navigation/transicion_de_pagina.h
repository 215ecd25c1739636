#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif

#include <QPixmap>
#include <QWidget>

namespace tolvan {

// The zoom transition between two pages, painted over the navigator from snapshots of
// both while the real new page is already in place underneath. Entering, the new page
// grows from 85 % while fading in and the old one grows to 105 % while fading out; going
// back plays the same in reverse. Removes itself when done.
class TransicionDePagina : public QWidget {
    Q_OBJECT
public:
    TransicionDePagina(QWidget* navigator, Clock& clock, QPixmap saliente, QPixmap entrante, bool haciaAtras);

    static constexpr int64_t kDuracionMs = 300;
    double progreso() const { return progreso_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Clock& clock_;
    QPixmap saliente_;
    QPixmap entrante_;
    bool haciaAtras_;
    int64_t inicio_;
    double progreso_ = 0;
    Timer cuadros_;
};

}  // namespace tolvan
