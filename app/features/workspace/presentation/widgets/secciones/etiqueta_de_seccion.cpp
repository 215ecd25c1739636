/*
 * Builds a plain text label with its own pixel size, weight and text colour, copying the font and
 * palette first so other settings stay inherited.
 */
#include "features/workspace/presentation/widgets/secciones/etiqueta_de_seccion.h"

#include <QLabel>
#include <QPalette>

namespace tolvan {

QLabel* etiquetaDeSeccion(const QString& texto, int px, QFont::Weight peso, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(texto, parent);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(peso);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

}  // namespace tolvan
