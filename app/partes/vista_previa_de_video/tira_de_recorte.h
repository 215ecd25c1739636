#pragma once

// The strip under the send-video preview with which the user picks the part to send: the
// thumbnails, a darkening over the parts left out, a frame around the chosen part, the play
// head and two handles that are dragged, stepped with the arrow keys or moved by
// accessibility actions. It keeps no bounds of its own: it draws what it is given and
// reports every move; its owner decides.

#include "core/media/geometria_de_tira.h"

#include <QColor>
#include <QImage>
#include <QWidget>

#include <vector>

namespace tolvan {

class ManijaDeRecorte;

class TiraDeRecorte : public QWidget {
    Q_OBJECT
public:
    explicit TiraDeRecorte(QWidget* parent = nullptr);

    void setDuracion(qint64 ms);
    void setLimites(qint64 inicioMs, qint64 finMs);
    void setColores(const QColor& manija, const QColor& icono);
    void setCuadros(std::vector<QImage> cuadros, int cuantos);
    void setPosicion(qint64 ms);

    GeometriaDeTira geometria() const { return GeometriaDeTira(width(), duracion_); }
    // Moves one handle by a signed number of milliseconds and reports the new bounds.
    void mover(bool laDeInicio, double msDelta);
    QSize sizeHint() const override { return {432, 56}; }

Q_SIGNALS:
    void alCambiar(double inicioMs, double finMs);
    void irA(qint64 ms);

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;

private:
    void ubicarManijas();

    qint64 duracion_ = 0;
    qint64 inicio_ = 0;
    qint64 fin_ = 0;
    qint64 posicion_ = 0;
    QColor manija_ = QColor(0xE0, 0x7B, 0x39);
    QColor icono_ = Qt::white;
    std::vector<QImage> cuadros_;
    int cuantos_ = 0;
    ManijaDeRecorte* deInicio_;
    ManijaDeRecorte* deFin_;
};

}  // namespace tolvan
