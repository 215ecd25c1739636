/*
 * Lays out and paints a shared contact as one Parte. parte() works out the heights first, derives
 * the tap zone from them, and returns a painting closure that holds copies of the same numbers, so
 * what is drawn and what is tapped agree. It takes the width as given; the limit is applied
 * separately, in anchoPara().
 */
#include "features/workspace/presentation/widgets/contenido/burbuja_de_contacto.h"

#include "core/ui/emoji/texto_con_emojis.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tolvan {

// A bubble of 400 gives 376, cut to 280; one of 200 gives 176; one of 10 would give -14 and
// becomes 0.
double BurbujaDeContacto::anchoPara(double anchoMaximo) { return std::clamp(anchoMaximo - 24, 0.0, kAnchoMaximo); }

QString BurbujaDeContacto::etiquetaAccesible(const ContactoCompartido& contacto) {
    QString r = QStringLiteral("Contacto: ") + contacto.name;
    if (const auto d = contacto.detalle()) r += QStringLiteral(", ") + *d;
    return r;
}

Parte BurbujaDeContacto::parte(const ContactoCompartido& contacto, double ancho, const TolvanColors& c,
                               const QFont& base) {
    const QFont fuenteNombre = fuenteDe(base, 15, 600);
    const QFont fuenteDetalle = fuenteDe(base, 12.5);
    const QFont fuenteBoton = fuenteDe(base, 14, 600);
    const QFontMetricsF fmNombre(fuenteNombre);
    const QFontMetricsF fmDetalle(fuenteDetalle);
    const std::optional<QString> detalle = contacto.detalle();
    const double altoTextos = fmNombre.height() + (detalle ? 1.3 * 12.5 : 0);
    // Room for the 44 px face with 4 px above and below, so the row is at least 52 and grows only
    // when the texts are taller than the face.
    const double altoFila = 4 + std::max(44.0, altoTextos) + 4;
    const bool boton = contacto.sePuedeEscribir();
    const double alto = altoFila + (boton ? 4 + 1 + 44 : 0);
    Parte parte{QSizeF(ancho, alto), false, {}};
    // Measured from the card's top left corner. The painting draws the label in this same
    // rectangle, so the two must change together.
    if (boton) parte.zonas.push_back({QRectF(0, altoFila + 5, ancho, 44), accionEscribir(), contacto.userId});
    const QString nombre = contacto.name;
    const std::optional<QString> foto = contacto.avatarUrl;
    parte.pintar = [=](QPainter& p, const QRectF& r) {
        p.save();
        p.translate(r.topLeft());
        pintarCara(p, QPointF(0, (altoFila - 44) / 2), 44, nombre, foto, Qt::transparent, 0, base);
        const double x = 44 + 12;
        // Zero when the card is narrower than the face and its gap.
        const double w = std::max(0.0, ancho - x);
        double y = (altoFila - altoTextos) / 2;
        p.setFont(fuenteNombre);
        p.setPen(c.texto);
        pintarConEmojis(p, QRectF(x, y, w, fmNombre.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        recortarConEmojis(nombre, fuenteNombre, w));
        if (detalle) {
            y += fmNombre.height();
            p.setFont(fuenteDetalle);
            p.setPen(c.textoSecundario);
            p.drawText(QRectF(x, y, w, 1.3 * 12.5), Qt::AlignLeft | Qt::AlignVCenter,
                       fmDetalle.elidedText(*detalle, Qt::ElideRight, w));
        }
        if (boton) {
            p.fillRect(QRectF(0, altoFila + 4, ancho, 1), c.divisor);
            p.setFont(fuenteBoton);
            p.setPen(c.acento);
            p.drawText(QRectF(0, altoFila + 5, ancho, 44), Qt::AlignCenter, QStringLiteral("Enviar mensaje"));
        }
        p.restore();
    };
    return parte;
}

}  // namespace tolvan
