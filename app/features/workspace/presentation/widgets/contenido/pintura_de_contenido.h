#pragma once

// Small painting helpers of the content bubbles: fonts by pixel size, a text laid out once
// within a width, a face (the initial on its gradient disc) with a ring, and a rounded bar.

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <memory>

class QPainter;

namespace tolvan {

QFont fuenteDe(QFont base, double px, int peso = 400);

struct TextoDeContenido {
    std::shared_ptr<QTextLayout> layout;
    QSizeF tamano;
    // Lays `texto` out within `ancho`; with `maxLineas` > 0 only that many lines, the last
    // one cut with an ellipsis.
    static TextoDeContenido de(const QString& texto, const QFont& fuente, double ancho, int maxLineas = 0);
    void pintar(QPainter& p, const QPointF& en, const QColor& color) const;
};

// A face of `lado` px at `en`: the initial of the name ("?" when blank) on its gradient disc,
// inside a ring of `anillo` px in `colorDeAnillo`.
void pintarCara(QPainter& p, const QPointF& en, double lado, const QString& nombre, const QColor& colorDeAnillo,
                double anillo, const QFont& base);

// A bar of `alto` with fully rounded ends: the track, and `fraccion` of it filled from the left.
void pintarBarra(QPainter& p, const QRectF& r, double fraccion, const QColor& pista, const QColor& relleno);

}  // namespace tolvan
