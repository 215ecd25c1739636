/*
 * Measures and paints the bubble of a location: a map on top and, below it, a row with an icon, a
 * title of up to two lines and the coordinates. `textosDe` fits the texts to the width in
 * `Entrada`; `tamano` and `parte` both start from it, so the measured and the painted heights
 * agree. `parte` returns the size, the tap zones and a function that paints later.
 */
#include "features/workspace/presentation/widgets/ubicacion/burbuja_de_ubicacion.h"

#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"
#include "features/workspace/presentation/widgets/ubicacion/pintura_de_mapa.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

constexpr double kIcono = 22;
constexpr double kEspacio = 8;

struct Textos {
    TextoDeContenido titulo;
    QString coordenadas;
    QFont fuenteDeCoordenadas;
    double altoDeCoordenadas = 0;
    double anchoDeTexto = 0;
    double altoDeFila = 0;
};

Textos textosDe(const BurbujaDeUbicacion::Entrada& e) {
    Textos t;
    // A width of 300 leaves 270 for the text; one of 20 would give -10, so it is held at 1.
    t.anchoDeTexto = std::max(1.0, e.ancho - kIcono - kEspacio);
    t.titulo =
        TextoDeContenido::de(BurbujaDeUbicacion::titulo(e.ubicacion), fuenteDe(e.base, 15, 600), t.anchoDeTexto, 2);
    t.fuenteDeCoordenadas = fuenteDe(e.base, 12.5);
    const QFontMetricsF fm(t.fuenteDeCoordenadas);
    t.coordenadas = fm.elidedText(BurbujaDeUbicacion::lineaDeCoordenadas(e.ubicacion), Qt::ElideRight, t.anchoDeTexto);
    // 12.5 * 1.3 is 16.25, rounded up to 17. With a title 20 high the row is 37; the icon's 22 is
    // its minimum.
    t.altoDeCoordenadas = std::ceil(12.5 * 1.3);
    t.altoDeFila = std::max(kIcono, t.titulo.tamano.height() + t.altoDeCoordenadas);
    return t;
}

}  // namespace

QString BurbujaDeUbicacion::titulo(const Ubicacion& u) {
    return u.address && !u.address->isEmpty() ? *u.address : QStringLiteral("Ubicación");
}

QString BurbujaDeUbicacion::lineaDeCoordenadas(const Ubicacion& u) {
    const std::optional<QString> precision = u.precisionLegible();
    return precision ? u.coordenadas() + QStringLiteral(" · ") + *precision : u.coordenadas();
}

QString BurbujaDeUbicacion::etiquetaAccesible(const Ubicacion& u) {
    // Without an address the coordinates are read out, so the label still says which place it is.
    const QString lugar = u.address && !u.address->isEmpty() ? *u.address : u.coordenadas();
    return QStringLiteral("Ubicación: ") + lugar + QStringLiteral(". Tocá para abrirla en el mapa");
}

QSizeF BurbujaDeUbicacion::tamano(const Entrada& e) {
    const Textos t = textosDe(e);
    return {e.ancho, kAltoDelMapa + 2 * kEspacio + t.altoDeFila};
}

Parte BurbujaDeUbicacion::parte(const Entrada& e) {
    const Textos t = textosDe(e);
    const QSizeF tamano(e.ancho, kAltoDelMapa + 2 * kEspacio + t.altoDeFila);
    Parte parte{tamano, false, {}};
    // This zone covers the whole bubble; the attribution's is added after it, and a point can fall
    // in both.
    parte.zonas.push_back({QRectF(QPointF(0, 0), tamano), QString::fromLatin1(kAccionAbrirUbicacion), QString()});
    const QRectF atribucion = PinturaDeMapa::rectDeAtribucion(QSizeF(e.ancho, kAltoDelMapa), e.base);
    parte.zonas.push_back({atribucion, QString::fromLatin1(kAccionVerLicenciaDelMapa), QString()});
    // `e` and `t` are captured by copy because painting happens after this method has returned.
    parte.pintar = [e, t](QPainter& p, const QRectF& r) {
        const TolvanColors& c = e.colores;
        PinturaDeMapa::pintar(p, QRectF(r.topLeft(), QSizeF(e.ancho, kAltoDelMapa)), e.ubicacion, kRadio, c, e.base);
        const double y = r.top() + kAltoDelMapa + kEspacio;
        pintarIconoDeContenido(p, IconoDeContenido::lugar,
                               QRectF(r.left(), y + (t.altoDeFila - kIcono) / 2, kIcono, kIcono), c.acento);
        const double x = r.left() + kIcono + kEspacio;
        // Centres title and coordinates as one block; the icon is centred separately, 7.5 below
        // `y` in a row of 37.
        const double arriba = y + (t.altoDeFila - t.titulo.tamano.height() - t.altoDeCoordenadas) / 2;
        t.titulo.pintar(p, QPointF(x, arriba), c.texto);
        p.setFont(t.fuenteDeCoordenadas);
        p.setPen(c.textoSecundario);
        p.drawText(QRectF(x, arriba + t.titulo.tamano.height(), t.anchoDeTexto, t.altoDeCoordenadas),
                   Qt::AlignLeft | Qt::AlignVCenter, t.coordenadas);
    };
    return parte;
}

}  // namespace tolvan
