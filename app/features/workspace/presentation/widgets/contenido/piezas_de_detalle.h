#pragma once

// The small widgets the detail sheets are built of: a text label in a size, weight and
// colour; a rounded card; a progress bar; and the row of one person (face, name and the
// time at the right end).

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

class QVBoxLayout;

namespace tolvan {

// Takes every item out of the column: its widgets leave the view at once and are deleted
// later (the event being handled may come from one of them); nested rows go with them.
void vaciarColumna(QVBoxLayout* columna);

QLabel* etiquetaDeDetalle(const QString& texto, double px, int peso, const QColor& color, QWidget* parent = nullptr);

// A box with a 1 px border and rounded corners that holds a column.
class TarjetaDeDetalle : public QWidget {
    Q_OBJECT
public:
    TarjetaDeDetalle(const QColor& fondo, const QColor& borde, double radio, QWidget* parent = nullptr);
    QVBoxLayout* columna() const { return columna_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fondo_;
    QColor borde_;
    double radio_;
    QVBoxLayout* columna_;
};

// A 6 px bar with fully rounded ends.
class BarraDeDetalle : public QWidget {
    Q_OBJECT
public:
    BarraDeDetalle(double fraccion, const QColor& pista, const QColor& relleno, QWidget* parent = nullptr);
    double fraccion() const { return fraccion_; }
    QSize sizeHint() const override { return {40, 6}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraccion_;
    QColor pista_;
    QColor relleno_;
};

// A person's row, at least 44 px high: a face of radius 16, 12 px, the name (one line, cut
// with an ellipsis) and, when given, the time at the right end.
QWidget* filaDePersona(const QString& clave, const QString& nombre, const std::optional<QString>& avatarUrl,
                       const QString& hora, QWidget* parent = nullptr);

}  // namespace tolvan
