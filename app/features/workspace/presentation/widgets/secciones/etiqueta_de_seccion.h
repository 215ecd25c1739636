#pragma once

// The plain label of the sections' screens: a text at a pixel size and weight, in a colour.

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace tolvan {

QLabel* etiquetaDeSeccion(const QString& texto, int px, QFont::Weight peso, const QColor& color, QWidget* parent);

}  // namespace tolvan
