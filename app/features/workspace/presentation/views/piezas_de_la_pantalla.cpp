/*
 * Paints a flat themed background and makes bold titles; the colour is read through the member
 * pointer at each paint, so a repaint uses the current theme.
 */
#include "features/workspace/presentation/views/piezas_de_la_pantalla.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <QSize>
#include <QToolButton>
#include <QVariant>

namespace tolvan::pantalla {

void Superficie::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), TolvanColorsX::colors(this).*slot_);
}

QLabel* titulo(const QString& texto, int px, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(QFont::ExtraBold);
    l->setFont(f);
    return l;
}

}  // namespace tolvan::pantalla
