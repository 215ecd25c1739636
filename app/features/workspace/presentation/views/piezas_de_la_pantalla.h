#pragma once

// Small pieces the main screen's parts build their bars and pages from.

#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QPaintEvent;
class QToolButton;

namespace tolvan::pantalla {

// A plain surface in one of the theme's slots.
class Superficie : public QWidget {
public:
    Superficie(QColor TolvanColors::*slot, QWidget* parent) : QWidget(parent), slot_(slot) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor TolvanColors::*slot_;
};

// A 44 px icon button of a bar, named by `clave` and read aloud as `etiqueta`: the information
// panels' own.
using piezas::botonDeIcono;
// A bar's bold title at `px` pixels.
QLabel* titulo(const QString& texto, int px, QWidget* padre);

}  // namespace tolvan::pantalla
