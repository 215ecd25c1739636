#pragma once

// The pieces of the board's sheets: the header (a title and a line under it), a section
// label and a row with an icon or a colour dot, its text and a tick when chosen.

#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include <QColor>
#include <QPushButton>
#include <QString>

#include <optional>

class QAbstractButton;
class QKeyEvent;
class QLabel;

namespace tolvan {

QWidget* encabezadoDeHoja(QWidget* parent, const QString& titulo, const QString& bajada);
// "ESTADO", "COLUMNA DEL GRUPO": small, bold, letter-spaced, in the secondary text colour.
QLabel* rotuloDeSeccion(QWidget* parent, const QString& texto);
// Return and the keypad's Enter choose a sheet's focused row as Space does (a push button
// outside a dialog answers only Space); whether the key was taken.
bool elegirConEnter(QAbstractButton& fila, const QKeyEvent& event);

// A row of a sheet: an icon (or a colour dot), its text and, when chosen, a tick; a chosen
// row cannot be chosen again.
class FilaDeHoja : public QPushButton {
    Q_OBJECT

public:
    FilaDeHoja(const QString& texto, std::optional<GlifoDeTablero> icono, QColor color, bool elegida, bool punto,
               QWidget* parent);
    // The text's colour (the primary text colour by default).
    void setTinta(QColor tinta) { tinta_ = tinta; }
    bool elegida() const { return elegida_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::optional<GlifoDeTablero> icono_;
    QColor color_;
    QColor tinta_;
    bool elegida_;
    bool punto_;
};

}  // namespace tolvan
