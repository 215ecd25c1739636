/*
 * Keeps the whole text in texto_ and gives QLabel only as much as fits. recortar() works from
 * texto_ on a change of text, size or font, so a cut is never made on an already cut string.
 */
#include "core/ui/vistas/etiqueta_recortada.h"

#include <QEvent>
#include <QFontMetrics>
#include <QResizeEvent>

namespace tolvan {

EtiquetaRecortada::EtiquetaRecortada(const QString& texto, QWidget* parent) : QLabel(parent), texto_(texto) {
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    QLabel::setText(texto_);
    // A screen reader reads the whole text, not the cut one shown.
    setAccessibleName(texto_);
}

void EtiquetaRecortada::ponerTexto(const QString& texto) {
    if (texto == texto_) return;
    texto_ = texto;
    setAccessibleName(texto_);
    // sizeHint() depends on texto_, so the layout must ask again even if the shown text stays the
    // same.
    updateGeometry();
    recortar();
}

// Measured from texto_, not from the shown text: a cut text would ask for its own smaller width
// and the label could not grow back.
QSize EtiquetaRecortada::sizeHint() const {
    const QMargins m = contentsMargins();
    return {QFontMetrics(font()).horizontalAdvance(texto_) + m.left() + m.right(), QLabel::sizeHint().height()};
}

QSize EtiquetaRecortada::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

void EtiquetaRecortada::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    recortar();
}

void EtiquetaRecortada::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    // A style sheet's font reaches the label after it was built.
    if (event->type() == QEvent::FontChange) recortar();
}

void EtiquetaRecortada::recortar() {
    const QString mostrado = QFontMetrics(font()).elidedText(texto_, Qt::ElideRight, contentsRect().width());
    if (mostrado != text()) QLabel::setText(mostrado);
}

}  // namespace tolvan
