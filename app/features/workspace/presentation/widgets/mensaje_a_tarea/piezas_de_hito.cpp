/*
 * Makes styled Qt widgets owned by the parent they are given, and empties layouts that will be
 * filled again. Text and button looks hang on the "estilo" property, while the divider gets its
 * colour written into its own style sheet.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/piezas_de_hito.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QToolButton>

namespace tolvan {

QFont fuenteDeHito(const QFont& base, double px, int peso) {
    QFont f = base;
    // Adding 0.5 before the cast rounds to the nearest whole pixel: 12.5 gives 13, 12.4 gives 12.
    f.setPixelSize(static_cast<int>(px + 0.5));
    f.setWeight(static_cast<QFont::Weight>(peso));
    return f;
}

QLabel* rotuloDeHito(const QString& texto, double px, int peso, bool secundario, QWidget* padre) {
    auto* l = new QLabel(texto, padre);
    l->setFont(fuenteDeHito(l->font(), px, peso));
    l->setWordWrap(true);
    if (secundario) l->setProperty("estilo", QStringLiteral("secundario"));
    return l;
}

void vaciarDisposicion(QLayout* l) {
    while (QLayoutItem* i = l->takeAt(0)) {
        if (QWidget* w = i->widget()) {
            // deleteLater keeps the widget alive until control is back in the event loop, so
            // hiding it is what clears the screen at once.
            w->hide();
            w->deleteLater();
        } else if (QLayout* hijo = i->layout()) {
            vaciarDisposicion(hijo);
        }
        // takeAt gave up ownership of the item. For a nested layout the item is the layout itself,
        // so it must be emptied first.
        delete i;
    }
}

QFrame* lineaDeHito(QWidget* padre) {
    auto* l = new QFrame(padre);
    l->setFixedHeight(1);
    const TolvanColors c = TolvanColorsX::colors(padre);
    l->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(c.divisor.name(QColor::HexArgb)));
    return l;
}

QToolButton* botonDeIconoDeHito(IconoDeHito icono, const QColor& color, int lado, const QString& clave,
                                const QString& etiqueta, QWidget* padre) {
    auto* b = new QToolButton(padre);
    b->setObjectName(clave);
    b->setAccessibleName(etiqueta);
    b->setToolTip(etiqueta);
    b->setProperty("estilo", QStringLiteral("icono"));
    b->setIcon(iconoDeHito(icono, color, lado));
    b->setIconSize(QSize(lado, lado));
    b->setFixedSize(44, 44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace tolvan
