#pragma once

// The flower-shaped sign of starred messages: an outline (filled or not) and a two-line
// stem, drawn in a 24 × 24 box scaled to the shorter side of the widget and centred.

#include <QColor>
#include <QPainterPath>
#include <QTransform>
#include <QWidget>

#include <optional>

namespace tolvan {

// The outline and the stem in the 24 × 24 box.
QPainterPath siluetaDeFlor();
QPainterPath talloDeFlor();
// Maps the 24 × 24 box onto a box of the size: scaled by (shorter side) / 24, centred.
QTransform transformacionDeFlor(QSizeF caja);
// Paints the flower into the box.
void pintarFlor(QPainter& pintor, const QRectF& caja, const QColor& color, bool rellena);

class FlorDestacado final : public QWidget {
    Q_OBJECT

public:
    // Size 24 and the widget's text colour unless given. With a label it is announced with
    // it; without one it has no accessible name.
    explicit FlorDestacado(QWidget* parent = nullptr, std::optional<int> tamano = std::nullopt,
                           std::optional<QColor> color = std::nullopt, bool rellena = false,
                           const QString& etiqueta = {});

    // Repaints only when the value changes.
    void setColor(std::optional<QColor> color);
    void setRellena(bool rellena);
    bool rellena() const { return rellena_; }
    QColor colorEfectivo() const;

    QSize sizeHint() const override { return {tamano_, tamano_}; }

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    int tamano_;
    std::optional<QColor> color_;
    bool rellena_;
};

}  // namespace tolvan
