/*
 * Draws the caption buttons and turns clicks on them into window actions. Each button keeps its
 * own hover, press and window-focus flags, repaints when one changes, and emits clic when the left
 * button is released over it after a press. The row forwards that signal to AccionesDeVentana and
 * changes no glyph itself: the owner must call setEstado whenever the window is maximised,
 * restored, focused or unfocused. The row keeps just the address of the actions object, which
 * therefore has to outlive it.
 */
#include "features/escritorio/botones_de_ventana.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/escritorio/camino_de_arrastre.h"
#include "features/escritorio/geometria_del_marco.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolvan {

namespace {
constexpr QRgb kRojoDeCerrar = 0xFFC42B1C;
constexpr double kLadoDelGlifo = 10;

QString etiquetaDe(_TipoDeBoton tipo) {
    switch (tipo) {
        case _TipoDeBoton::minimizar:
            return QStringLiteral("Minimizar");
        case _TipoDeBoton::maximizar:
            return QStringLiteral("Maximizar");
        case _TipoDeBoton::restaurar:
            return QStringLiteral("Restaurar");
        case _TipoDeBoton::cerrar:
            return QStringLiteral("Cerrar");
    }
    return {};
}
}  // namespace

// The painter's state is saved and restored around the drawing, so the caller's pen, brush and
// hints survive.
void _GlifoDeVentana(QPainter& p, _TipoDeBoton tipo, const QColor& color, double w, double h) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 1.0));
    p.setBrush(Qt::NoBrush);
    switch (tipo) {
        case _TipoDeBoton::minimizar:
            // On the middle pixel row, so that the 1 px line stays sharp.
            p.drawLine(QPointF(0, std::floor(h / 2) + 0.5), QPointF(w, std::floor(h / 2) + 0.5));
            break;
        case _TipoDeBoton::maximizar:
            // A 1 px stroke is centred on its path, so the half-pixel inset keeps it within the
            // box: with w = 10 the edges run at 0.5 and 9.5 and fill whole pixels.
            p.drawRoundedRect(QRectF(QPointF(0.5, 0.5), QPointF(w - 0.5, h - 0.5)), 1.5, 1.5);
            break;
        case _TipoDeBoton::restaurar: {
            // The front square is complete; the one behind is an open path showing just what the
            // front leaves uncovered. In a 10 × 10 box the front spans (0.5, 2.5) to (7.5, 9.5),
            // and the path starts on its top edge at (2.5, 2.5), goes round by (9.5, 0.5) and ends
            // on its right edge at (7.5, 7.5).
            p.drawRoundedRect(QRectF(QPointF(0.5, 2.5), QPointF(w - 2.5, h - 0.5)), 1.5, 1.5);
            QPainterPath detras(QPointF(2.5, 2.5));
            detras.lineTo(2.5, 0.5);
            detras.lineTo(w - 0.5, 0.5);
            detras.lineTo(w - 0.5, h - 2.5);
            detras.lineTo(w - 2.5, h - 2.5);
            p.drawPath(detras);
            break;
        }
        case _TipoDeBoton::cerrar:
            p.drawLine(QPointF(0, 0), QPointF(w, h));
            p.drawLine(QPointF(w, 0), QPointF(0, h));
            break;
    }
    p.restore();
}

_BotonDeVentana::_BotonDeVentana(_TipoDeBoton tipo, QWidget* parent) : QWidget(parent), tipo_(tipo) {
    setFixedSize(int(kAnchoDeBotonDeVentana), int(kAltoDeBotonDeVentana));
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::ArrowCursor);
    // tipo_ is already set; this call adds the accessible name and the tooltip that go with it.
    setTipo(tipo);
}

void _BotonDeVentana::setTipo(_TipoDeBoton tipo) {
    tipo_ = tipo;
    setAccessibleName(etiquetaDe(tipo));
    setToolTip(etiquetaDe(tipo));
    update();
}

void _BotonDeVentana::setVentanaEnfocada(bool enfocada) {
    ventanaEnfocada_ = enfocada;
    update();
}

void _BotonDeVentana::paintEvent(QPaintEvent*) {
    const TolvanColors colores = TolvanColorsX::colors(this);
    const bool activo = encima_ || apretado_;
    const bool esCerrar = tipo_ == _TipoDeBoton::cerrar;
    QPainter p(this);
    if (activo) {
        QColor fondo = esCerrar ? QColor::fromRgba(kRojoDeCerrar) : colores.texto;
        // Pressing fades the close button's red from 1.0 to 0.85, while on the others it
        // strengthens the tint of the text colour from 0.09 to 0.16.
        if (esCerrar) {
            fondo.setAlphaF(apretado_ ? 0.85 : 1.0);
        } else {
            fondo.setAlphaF(apretado_ ? 0.16 : 0.09);
        }
        p.fillRect(rect(), fondo);
    }
    QColor tinta = ventanaEnfocada_ ? colores.texto : colores.textoSecundario;
    tinta.setAlphaF(ventanaEnfocada_ ? 0.85 : 0.60);
    // This replaces the tint with its alpha too, so the cross is opaque white on red whether or
    // not the window has the focus.
    if (esCerrar && activo) tinta = Qt::white;
    // Centres the glyph's box: a 40 × 30 button moves the origin to (15, 10), whole pixels, which
    // the half-pixel coordinates of the glyphs rely on to stay sharp.
    p.translate((width() - kLadoDelGlifo) / 2.0, (height() - kLadoDelGlifo) / 2.0);
    _GlifoDeVentana(p, tipo_, tinta, kLadoDelGlifo, kLadoDelGlifo);
}

void _BotonDeVentana::enterEvent(QEnterEvent*) {
    encima_ = true;
    update();
}

void _BotonDeVentana::leaveEvent(QEvent*) {
    encima_ = false;
    // Leaving also forgets the press, so a release that comes afterwards emits nothing.
    apretado_ = false;
    update();
}

void _BotonDeVentana::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    apretado_ = true;
    update();
}

void _BotonDeVentana::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !apretado_) return;
    apretado_ = false;
    update();
    // Qt sends the release to the widget that took the press even when the pointer has moved off
    // it, so this test lets the user cancel by dragging away. The pressed state is cleared first,
    // so the slot finds the button already at rest.
    if (rect().contains(event->position().toPoint())) Q_EMIT clic();
}

BotonesDeVentana::BotonesDeVentana(AccionesDeVentana& acciones, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("botones-de-ventana"));
    // A press on the buttons never drags the window.
    SinArrastreDeVentana(this);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    minimizar_ = new _BotonDeVentana(_TipoDeBoton::minimizar, this);
    minimizar_->setObjectName(QStringLiteral("ventana-minimizar"));
    maximizar_ = new _BotonDeVentana(_TipoDeBoton::maximizar, this);
    maximizar_->setObjectName(QStringLiteral("ventana-maximizar"));
    cerrar_ = new _BotonDeVentana(_TipoDeBoton::cerrar, this);
    cerrar_->setObjectName(QStringLiteral("ventana-cerrar"));
    for (auto* b : {minimizar_, maximizar_, cerrar_}) fila->addWidget(b);
    AccionesDeVentana* a = &acciones;
    connect(minimizar_, &_BotonDeVentana::clic, this, [a] { a->minimizar(); });
    connect(maximizar_, &_BotonDeVentana::clic, this, [a] { a->alternarMaximizado(); });
    connect(cerrar_, &_BotonDeVentana::clic, this, [a] { a->cerrar(); });
    setFixedSize(int(kAnchoDeControles), int(kAltoDeBotonDeVentana));
}

void BotonesDeVentana::setEstado(bool maximizada, bool enfocada) {
    maximizar_->setTipo(maximizada ? _TipoDeBoton::restaurar : _TipoDeBoton::maximizar);
    for (auto* b : {minimizar_, maximizar_, cerrar_}) b->setVentanaEnfocada(enfocada);
}

}  // namespace tolvan
