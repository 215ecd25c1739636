#pragma once

// The download icon of a media file: a plain download arrow, a progress ring while the
// file is being saved (spinning until its size is known), and a done mark in the saved
// colour once saved. Every view of one address follows the same save state.

#include "core/media/guardar_medio.h"

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace tolvan {

class IconoDeDescarga : public QWidget {
    Q_OBJECT
public:
    IconoDeDescarga(std::optional<QString> url, double tamano, QColor color, std::optional<QColor> colorGuardado = {},
                    QWidget* parent = nullptr);

    // What the icon shows now.
    FaseDeDescarga fase() const { return estado_.fase; }
    std::optional<double> progreso() const { return estado_.progreso; }
    QSize sizeHint() const override;
    // Paints the icon of that save state in `caja` (its width is the size); `angulo` turns the
    // ring of a download whose size is not known yet.
    static void pintar(QPainter& p, const QRectF& caja, const EstadoDeDescarga& estado, const QColor& color,
                       const QColor& colorGuardado, int angulo);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void seguir(const EstadoDeDescarga& estado);

    double tamano_;
    QColor color_;
    QColor colorGuardado_;
    EstadoDeDescarga estado_;
    QTimer giro_;
    int angulo_ = 0;
};

}  // namespace tolvan
