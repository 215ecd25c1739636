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

QToolButton* botonDeIcono(NombreDeIcono nombre, const QString& clave, const QString& etiqueta, QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setIcon(icono(nombre, RanuraDeColor::texto, b));
    b->setIconSize(QSize(22, 22));
    b->setObjectName(clave);
    b->setAccessibleName(etiqueta);
    b->setToolTip(etiqueta);
    b->setProperty("estilo", QStringLiteral("icono"));
    b->setMinimumSize(44, 44);
    return b;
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
