#pragma once

// One row of the board picker (`_FilaDeTablero`): the board's icon, its name, the count of
// its open tasks and a tick on the board shown now. 44 high in the dropdown, 52 in the
// sheet. The current board's row lies on the accent colour, the keyboard-highlighted one on
// the third surface colour. Announced as a button: "Mi tablero, 2 tuyas" or "Tablero de
// Ventas, 1 abierta", checked on the current board.

#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"

#include <QAbstractButton>

namespace tolvan {

class FilaDeTablero : public QAbstractButton {
    Q_OBJECT
public:
    FilaDeTablero(FilaDelSelector fila, bool actual, bool enHoja, QWidget* parent = nullptr);

    const FilaDelSelector& fila() const { return fila_; }
    bool actual() const { return actual_; }
    bool resaltada() const { return resaltada_; }
    void setResaltada(bool resaltada);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A click chooses the board; it does not toggle the current one.
    void nextCheckState() override {}

private:
    FilaDelSelector fila_;
    bool actual_;
    bool enHoja_;
    bool resaltada_ = false;
};

}  // namespace tolvan
