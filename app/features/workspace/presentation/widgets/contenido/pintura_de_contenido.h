#pragma once

// Small painting helpers of the content bubbles: fonts by pixel size, a text laid out once
// within a width, a face (the initial on its gradient disc) with a ring, and a rounded bar.

#include <QColor>
#include <QObject>
#include <QSet>
#include <QFont>
#include <QRectF>
#include <QString>
#include <QTextLayout>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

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

// A face of `lado` px at `en`, inside a ring of `anillo` px in `colorDeAnillo`: the person's
// picture when the image source holds it in memory, else the initial of the name ("?" when
// blank) on its gradient disc while the picture is asked for (PedidosDeCaras).
void pintarCara(QPainter& p, const QPointF& en, double lado, const QString& nombre,
                const std::optional<QString>& avatarUrl, const QColor& colorDeAnillo, double anillo, const QFont& base);

// The pictures of faces painted in the feed that the image source did not hold yet: each
// address is asked for once at a time, and `llegada` tells the views to paint again.
class PedidosDeCaras : public QObject {
    Q_OBJECT
public:
    static PedidosDeCaras& instancia();
    // Asks the image source for the picture (nothing when there is no source or the address
    // is being fetched already).
    void pedir(const QString& url, int lado);
    bool pendiente(const QString& url) const { return pendientes_.contains(url); }

Q_SIGNALS:
    void llegada(const QString& url);

private:
    QCoro::Task<void> traer(QString url, int lado);
    QSet<QString> pendientes_;
};

// A bar of `alto` with fully rounded ends: the track, and `fraccion` of it filled from the left.
void pintarBarra(QPainter& p, const QRectF& r, double fraccion, const QColor& pista, const QColor& relleno);

}  // namespace tolvan
