#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif

#include <QWidget>

namespace tolvan {

// Circular progress spinner, 22 × 22 with a 2.4 stroke in the accent colour, centred in
// the space it is given. Turns only while shown.
class IndicadorDeCarga : public QWidget {
    Q_OBJECT
public:
    explicit IndicadorDeCarga(QWidget* parent = nullptr, Clock& clock = Clock::system(), int diametro = 22);

    QSize sizeHint() const override { return QSize(diametro_, diametro_); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool girando() const { return cuadros_.isActive(); }
    // Colour of the arc; the palette's accent unless set.
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Clock& clock_;
    int diametro_;
    QColor color_;
    Timer cuadros_;
};

}  // namespace tolvan
