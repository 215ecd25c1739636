#pragma once

// A help line of My board that the user can dismiss for good (the design's
// `_AyudaDescartable`): the text in the secondary colour, at most two lines, and a close
// button. It follows its `AyudaDeMiTablero`, loading it when built, and takes no space once
// the banner was closed (here, in another view, or in an earlier run of the program).

#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;

namespace tolvan {

class AyudaDeMiTablero;

class AyudaDescartable final : public QWidget {
    Q_OBJECT

public:
    AyudaDescartable(AyudaDeMiTablero& ayuda, const QString& texto, QWidget* parent = nullptr);

    QToolButton* cerrar() const { return cerrar_; }
    QLabel* texto() const { return texto_; }

private:
    AyudaDeMiTablero& ayuda_;
    QLabel* texto_;
    QToolButton* cerrar_;
};

}  // namespace tolvan
