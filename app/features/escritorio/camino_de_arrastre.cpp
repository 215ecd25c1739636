#include "features/escritorio/camino_de_arrastre.h"

#include <QVariant>
#include <QWidget>

namespace tolvan {

namespace {
constexpr const char* kSinArrastre = "tolvanSinArrastre";  // 1: always, 2: below the strip only
constexpr const char* kIntegrado = "tolvanMarcoIntegrado";
}  // namespace

void SinArrastreDeVentana(QWidget* widget, bool soloDebajoDeLaFranja) {
    if (widget) widget->setProperty(kSinArrastre, soloDebajoDeLaFranja ? 2 : 1);
}

void MarcoIntegrado(QWidget* widget) {
    if (widget) widget->setProperty(kIntegrado, true);
}

std::vector<ParteBajoElPunto> caminoBajoElPunto(QWidget* ventana, QPoint punto) {
    std::vector<ParteBajoElPunto> camino;
    if (!ventana) return camino;
    QWidget* hoja = ventana->childAt(punto);
    for (QWidget* w = hoja ? hoja : ventana; w; w = w == ventana ? nullptr : w->parentWidget()) {
        // A widget may be both an area and a control; its marks come before its cursor.
        const int sinArrastre = w->property(kSinArrastre).toInt();
        if (sinArrastre > 0) camino.push_back({ParteBajoElPunto::Tipo::sinArrastre, sinArrastre == 2, {}});
        if (w->property(kIntegrado).toBool()) camino.push_back({ParteBajoElPunto::Tipo::integrado, false, {}});
        // Only a cursor the widget sets itself counts; an inherited one defers to the parts behind.
        if (w->testAttribute(Qt::WA_SetCursor) && w->isEnabled())
            camino.push_back({ParteBajoElPunto::Tipo::otra, false, int(w->cursor().shape())});
    }
    return camino;
}

}  // namespace tolvan
