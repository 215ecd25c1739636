#pragma once

// The small fixed map of one point as a widget (the location sheet): the tiles of zoom 16
// around the point, the accuracy circle, the pin, and the attribution, which opens the map
// data's licence page. It cannot be panned or zoomed.

#include "features/workspace/domain/models/ubicacion.h"

#include <QWidget>

class QPushButton;

namespace tolvan {

class MapaDeUbicacion : public QWidget {
    Q_OBJECT
public:
    MapaDeUbicacion(const Ubicacion& ubicacion, int alto, double radio, QWidget* parent = nullptr);

    const Ubicacion& ubicacion() const { return ubicacion_; }
    QPushButton* atribucion() const { return atribucion_; }
    QSize sizeHint() const override { return {280, height()}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    Ubicacion ubicacion_;
    double radio_;
    QPushButton* atribucion_;
};

}  // namespace tolvan
