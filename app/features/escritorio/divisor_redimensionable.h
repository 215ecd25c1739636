#pragma once

// The 8 px vertical divider between resizable panes: a 1 px line in the divider colour,
// the horizontal resize cursor, drags reported move by move, a double click, and the arrow
// keys (and the accessibility actions) as steps of 16 px.

#include <QElapsedTimer>
#include <QWidget>

namespace tolvan {

class DivisorRedimensionable : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAncho = 8;

    DivisorRedimensionable(const QString& etiqueta, QWidget* parent = nullptr);

    // The width of the pane it resizes (for the accessibility value).
    void setValor(double valor);
    double valor() const { return valor_; }
    double paso() const { return paso_; }
    // "<value> píxeles", the value rounded.
    QString textoDelValor(double valor) const;

    // A keyboard or accessibility step: arrastrado(distancia), then soltado(0).
    void _conTeclado(double distancia);

Q_SIGNALS:
    // Each horizontal move while dragging, in logical pixels.
    void arrastrado(double distancia);
    // The end of a drag, with its horizontal velocity in logical pixels per second.
    void soltado(double velocidad);
    void dobleClic();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    double valor_ = 0;
    double paso_ = 16;
    bool arrastrando_ = false;
    double ultimaX_ = 0;
    // For the release velocity: the last moves' distance and time.
    QElapsedTimer reloj_;
    double xAnterior_ = 0;
    qint64 msAnterior_ = 0;
    double velocidad_ = 0;
};

}  // namespace tolvan
