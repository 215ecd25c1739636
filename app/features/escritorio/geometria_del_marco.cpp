/*
 * Decides where the caption buttons lie, how much padding a view needs beside them, and what a
 * press at a point may do to the window. arrastreEnPunto gives a verdict for the point, which
 * SeguimientoDeArrastre::alPresionar turns into an action or a pending press. alMover then starts
 * the drag once the pointer has gone far enough.
 */
#include "features/escritorio/geometria_del_marco.h"

#include <QLineF>

#include <algorithm>

namespace tolvan {

QRectF rectDeControles(bool pantallaCompleta, const QSizeF& ventana) {
    if (pantallaCompleta) return QRectF();
    return QRectF(QPointF(ventana.width() - kAnchoDeControles, 0), QPointF(ventana.width(), kAltoDeBotonDeVentana));
}

namespace {
// Also true for a rectangle without area, such as the QRectF() that full screen yields.
bool vacio(const QRectF& r) { return r.left() >= r.right() || r.top() >= r.bottom(); }
}  // namespace

double margenSuperiorDelMarco(const QRectF& controles) { return vacio(controles) ? 0 : controles.bottom(); }

QMarginsF huecoParaControles(const QRectF& caja, const QRectF& controles) {
    if (vacio(controles)) return {};
    // Touching from above or below is no overlap: a box whose top is at 30 needs no padding below
    // controls that end at 30. Touching at the sides passes this test but yields a padding of 0.
    if (caja.left() > controles.right() || caja.right() < controles.left() || caja.top() >= controles.bottom() ||
        caja.bottom() <= controles.top()) {
        return {};
    }
    // Controls at the window's left edge push the content right; otherwise the padding goes on the
    // right. With controls from 880 to 1000, a box from 300 to 1000 gets 120 on its right.
    if (controles.left() <= 0 && controles.center().x() < caja.center().x()) {
        return QMarginsF(std::max(0.0, controles.right() - caja.left()), 0, 0, 0);
    }
    return QMarginsF(0, 0, std::max(0.0, caja.right() - controles.left()), 0);
}

ArrastreEnPunto arrastreEnPunto(const std::vector<ParteBajoElPunto>& camino, double distanciaAlBorde, double banda,
                                double margenSuperior) {
    bool integrado = false;
    std::optional<int> cursor;
    for (const ParteBajoElPunto& parte : camino) {
        // One blocking part anywhere on the path settles the verdict, whatever lies in front of
        // it. With soloDebajoDeLaFranja and a top margin of 30, a point at 10 is let through and
        // one at 30 is blocked.
        if (parte.tipo == ParteBajoElPunto::Tipo::sinArrastre &&
            (!parte.soloDebajoDeLaFranja || distanciaAlBorde >= margenSuperior)) {
            return ArrastreEnPunto::no;
        }
        if (parte.tipo == ParteBajoElPunto::Tipo::integrado) integrado = true;
        // The path runs frontmost first, so the first declared cursor wins.
        if (!cursor && parte.cursor) cursor = parte.cursor;
    }
    if (distanciaAlBorde >= (integrado ? kBandaIntegrada : banda)) return ArrastreEnPunto::no;
    if (!cursor || *cursor == Qt::ArrowCursor) return ArrastreEnPunto::fondo;
    if (*cursor == Qt::PointingHandCursor) return ArrastreEnPunto::tocable;
    return ArrastreEnPunto::no;
}

SeguimientoDeArrastre::Accion SeguimientoDeArrastre::alPresionar(Boton boton, ArrastreEnPunto veredicto, int64_t ms,
                                                                 QPointF punto) {
    pendiente_.reset();
    if (boton == Boton::secundario) {
        if (menuConClicDerecho_ && veredicto == ArrastreEnPunto::fondo) return Accion::menuDeVentana;
        return Accion::nada;
    }
    if (boton != Boton::primario) return Accion::nada;
    switch (veredicto) {
        case ArrastreEnPunto::no:
            ultimoClicDeFondo_.reset();
            return Accion::nada;
        case ArrastreEnPunto::fondo:
            // The second press must come within 300 ms and 8 px of the first, and its time must
            // not run backwards.
            if (ultimoClicDeFondo_ && ms - ultimoClicDeFondo_->ms <= kDobleClicMs && ms >= ultimoClicDeFondo_->ms &&
                QLineF(ultimoClicDeFondo_->punto, punto).length() <= kDobleClicDistancia) {
                // Forgetting the click makes a third quick press start a new pair. No press is
                // left pending either, so the second press of a double click cannot drag.
                ultimoClicDeFondo_.reset();
                return Accion::dobleClic;
            }
            ultimoClicDeFondo_ = Clic{ms, punto};
            pendiente_ = Presion{punto, kUmbralDeFondo};
            return Accion::nada;
        case ArrastreEnPunto::tocable:
            ultimoClicDeFondo_.reset();
            pendiente_ = Presion{punto, kUmbralDeTocable};
            return Accion::nada;
    }
    return Accion::nada;
}

bool SeguimientoDeArrastre::alMover(QPointF punto) {
    if (!pendiente_) return false;
    // Strictly greater: on the background exactly 4 px still counts as a click and 5 px drags.
    if (QLineF(pendiente_->inicio, punto).length() <= pendiente_->umbral) return false;
    pendiente_.reset();
    ultimoClicDeFondo_.reset();
    return true;
}

}  // namespace tolvan
