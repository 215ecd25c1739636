/*
 * Chooses between a dialog and a bottom sheet from the window's width, then opens the layer around
 * a scroll area that holds the content. The height cap is computed once, on opening, and stays
 * fixed in that area if the window is resized later. The area reports its content's height up to
 * that cap; beyond it the content scrolls.
 */
#include "features/workspace/presentation/widgets/contenido/hoja_de_detalle.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QScrollBar>

#include <algorithm>

namespace tolvan {

// A 1000 × 600 window gives min(640, 568) = 568; an 800 × 1000 one gives 850 - 24 = 826.
double HojaDeDetalle::altoMaximo(const QSize& ventana) {
    if (comoDialogo(ventana.width())) return std::min(kAltoDeDialogo, ventana.height() - 32.0);
    // The drag handle takes part of the sheet.
    return ventana.height() * kProporcionDeHoja - 24;
}

CapaModal* HojaDeDetalle::abrir(QWidget* contexto, QWidget* contenido, const QString& clave) {
    const QWidget* ventana = contexto->window();
    CapaModal::Opciones o;
    const bool dialogo = comoDialogo(ventana->width());
    o.forma = dialogo ? CapaModal::Forma::dialogo : CapaModal::Forma::hoja;
    o.ancho = kAnchoDeDialogo;
    o.radio = 16;
    o.asa = !dialogo;
    o.altoCompleto = !dialogo;
    o.clave = clave;
    o.fondo = TolvanColorsX::colors(contexto).superficie;
    auto* area = new AreaConTope(contenido, altoMaximo(ventana->size()));
    return CapaModal::abrir(contexto, o, [area](QWidget*) { return area; });
}

AreaConTope::AreaConTope(QWidget* contenido, double altoMaximo, QWidget* parent)
    : QScrollArea(parent), altoMaximo_(altoMaximo) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(contenido);
    viewport()->setAutoFillBackground(false);
    // Must follow setWidget, which turns the content's background filling on; otherwise it would
    // cover the layer's own colour.
    contenido->setAutoFillBackground(false);
}

// Content whose height does not depend on its width falls back to its size hint.
int AreaConTope::heightForWidth(int ancho) const {
    const QWidget* w = widget();
    const int natural = w->hasHeightForWidth() ? w->heightForWidth(ancho) : w->sizeHint().height();
    return static_cast<int>(std::min<double>(natural, altoMaximo_));
}

QSize AreaConTope::sizeHint() const {
    const QSize s = widget()->sizeHint();
    return {s.width(), static_cast<int>(std::min<double>(s.height(), altoMaximo_))};
}

}  // namespace tolvan
