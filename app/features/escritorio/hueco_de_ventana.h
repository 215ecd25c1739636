#pragma once

// Two small views that cooperate with the window frame. HuecoDeVentana keeps its content
// clear of the caption buttons: it measures where it lies in the window after it is
// painted and pads the content on the side of the buttons by how far it reaches under
// them (huecoParaControles). FranjaDelSemaforo is the fixed 12 px spacer at the top of a
// column.

#include <QMarginsF>
#include <QRect>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace tolvan {

class HuecoDeVentana : public QWidget {
    Q_OBJECT

public:
    explicit HuecoDeVentana(QWidget* contenido, QWidget* parent = nullptr);

    // The padding in use; none outside a frame or before the first measurement.
    QMarginsF hueco() const { return hueco_; }
    // The last measured rectangle in window coordinates.
    std::optional<QRect> medido() const { return medido_; }

    // A measurement: ignored when unchanged; the content moves only when its padding changes.
    void _medido(const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QRect rectEnLaVentana() const;
    void aplicar();
    void seguirMarco();

    QVBoxLayout* capa_;
    std::optional<QRect> medido_;
    QMarginsF hueco_;
    bool informePendiente_ = false;
};

class FranjaDelSemaforo : public QWidget {
public:
    static constexpr int kAlto = 12;
    explicit FranjaDelSemaforo(QWidget* parent = nullptr) : QWidget(parent) {
        setObjectName(QStringLiteral("franja-del-semaforo"));
        setFixedHeight(kAlto);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
};

}  // namespace tolvan
