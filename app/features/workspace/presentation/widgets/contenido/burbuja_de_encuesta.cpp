/*
 * Turns a poll into one Parte by stacking its pieces down a running y. The first half of parte()
 * measures, records the tap zones and keeps each row's numbers in a FilaDispuesta; the closure at
 * the end reads those numbers and shifts them by the origin it is given. Whatever depends on the
 * clock is settled while measuring, so a poll that closes later needs a new part to show it.
 */
#include "features/workspace/presentation/widgets/contenido/burbuja_de_encuesta.h"

#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/reglas_de_encuesta.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace tolvan {

namespace {

// One option's row as measured, kept by value for the painting. `top` counts from the top of the
// whole part, and `alto` covers the text line, the bar and the gaps.
struct FilaDispuesta {
    OpcionDeEncuesta opcion;
    TextoDeContenido texto;
    QList<VotoDeEncuesta> caras;
    QString cuenta;
    double cuentaAncho = 0;
    double top = 0;
    double altoLinea = 0;
    double alto = 0;
    double fraccion = 0;
    bool elegida = false;
};

}  // namespace

// Long: the measures, the tap zones and the painting are made in one place so that they
// cannot drift apart.
Parte BurbujaDeEncuesta::parte(const Entrada& e, const Parte& pie) {
    const TolvanColors& c = e.colores;
    const Encuesta& enc = e.encuesta;
    const double w = e.ancho;
    const QColor fondo = e.esMio ? c.burbujaPropia : c.burbuja;
    const QColor acento = c.legible(c.acento, fondo);
    const bool cerrada = enc.cerrada(e.reloj);
    // Decides only whether the rows take taps; the button that shows the votes keeps its zone in a
    // closed poll too.
    const bool votable = e.puedeVotar && !cerrada;

    Parte parte;
    double y = 0;
    const TextoDeContenido pregunta = TextoDeContenido::de(enc.question, fuenteDe(e.base, e.tamanoMensaje, 700), w);
    y += pregunta.tamano.height() + 4;
    const double yEstado = y;
    const QFont fuenteEstado = fuenteDe(e.base, 12.5);
    const QString estado = ReglasDeEncuesta::lineaDeEstado(enc, e.reloj);
    const double altoEstado = std::max(16.0, QFontMetricsF(fuenteEstado).height());
    y += altoEstado + 8;

    const QFont fuenteOpcion = fuenteDe(e.base, e.tamanoMensaje);
    const QFont fuenteCuenta = fuenteDe(e.base, 12.5);
    const QFontMetricsF fmCuenta(fuenteCuenta);
    std::vector<FilaDispuesta> filas;
    for (const OpcionDeEncuesta& o : enc.options) {
        FilaDispuesta f;
        f.opcion = o;
        f.elegida = enc.myVotes.contains(o.id);
        f.caras = ReglasDeEncuesta::caras(o);
        f.cuenta = QString::number(o.count);
        f.cuentaAncho = std::ceil(fmCuenta.horizontalAdvance(f.cuenta));
        const double carasAncho =
            f.caras.isEmpty() ? 0 : 4 + ReglasDeEncuesta::anchoDeCaras(static_cast<int>(f.caras.size()));
        // 30 is the 22 px circle and its gap. With w 300, no faces and a count 7 px wide, the text
        // gets 300 - 30 - 4 - 7 = 259. The floor of 20 keeps a usable width when the row is
        // crowded.
        const double anchoTexto = std::max(20.0, w - 30 - carasAncho - 4 - f.cuentaAncho);
        f.texto = TextoDeContenido::de(o.text, fuenteOpcion, anchoTexto);
        f.fraccion = ReglasDeEncuesta::fraccion(enc, o);
        f.top = y;
        f.altoLinea = std::max({22.0, f.texto.tamano.height(), f.caras.isEmpty() ? 0.0 : 20.0});
        // 6 above the line, 6 down to the bar, 6 of bar and 6 below: a 22 px line makes a row of
        // 46. The painting repeats these offsets.
        f.alto = 6 + f.altoLinea + 6 + 6 + 6;
        y += f.alto;
        if (votable) parte.zonas.push_back({QRectF(0, f.top, w, f.alto), accionVotar(), o.id});
        filas.push_back(std::move(f));
    }
    const double yPie = y;
    y += pie.tamano.height() + 4;
    const double yDivisor = y;
    y += 1;
    const QRectF boton(0, y, w, 44);
    parte.zonas.push_back({boton, accionVerVotos(), QString()});
    y += 44;
    parte.tamano = QSizeF(w, y);

    const QFont fuenteBoton = fuenteDe(e.base, 14, 600);
    const QFont base = e.base;
    // Copied out because `pie` is a reference that need not outlive the closure.
    auto pintarPie = pie.pintar;
    const QSizeF tamanoPie = pie.tamano;
    parte.pintar = [=](QPainter& p, const QRectF& r) {
        const QPointF o = r.topLeft();
        pregunta.pintar(p, o, c.texto);
        pintarIconoDeContenido(p, cerrada ? IconoDeContenido::candado : IconoDeContenido::dobleMarca,
                               QRectF(o.x(), o.y() + yEstado + (altoEstado - 16) / 2, 16, 16), c.textoSecundario);
        p.setFont(fuenteEstado);
        p.setPen(c.textoSecundario);
        p.drawText(QRectF(o.x() + 20, o.y() + yEstado, w - 20, altoEstado), Qt::AlignLeft | Qt::AlignVCenter, estado);
        for (const FilaDispuesta& f : filas) {
            const double top = o.y() + f.top + 6;
            pintarIconoDeContenido(p, f.elegida ? IconoDeContenido::circuloMarcado : IconoDeContenido::circuloVacio,
                                   QRectF(o.x(), top + (f.altoLinea - 22) / 2, 22, 22),
                                   f.elegida ? acento : c.textoSecundario);
            f.texto.pintar(p, QPointF(o.x() + 30, top + (f.altoLinea - f.texto.tamano.height()) / 2), c.texto);
            // Placed from the right edge inwards: the count first, then the faces to its left.
            double x = o.x() + w - f.cuentaAncho;
            p.setFont(fuenteCuenta);
            p.setPen(c.textoSecundario);
            p.drawText(QRectF(x, top, f.cuentaAncho + 1, f.altoLinea), Qt::AlignLeft | Qt::AlignVCenter, f.cuenta);
            if (!f.caras.isEmpty()) {
                x -= 4 + ReglasDeEncuesta::anchoDeCaras(static_cast<int>(f.caras.size()));
                for (int i = 0; i < f.caras.size(); ++i)
                    pintarCara(p, QPointF(x + i * ReglasDeEncuesta::kPasoDeCara, top + (f.altoLinea - 20) / 2), 20,
                               f.caras[i].name, f.caras[i].avatarUrl, fondo, 1.5, base);
            }
            pintarBarra(p, QRectF(o.x() + 30, top + f.altoLinea + 6, w - 30, 6), f.fraccion, c.divisor, acento);
        }
        // The footer goes against the right edge: one 60 px wide in 300 starts at 240, and one
        // wider than the part starts at 0. A footer with no painter keeps its height but draws
        // nothing.
        if (pintarPie)
            pintarPie(p, QRectF(QPointF(o.x() + std::max(0.0, w - tamanoPie.width()), o.y() + yPie), tamanoPie));
        p.fillRect(QRectF(o.x(), o.y() + yDivisor, w, 1), c.divisor);
        p.setFont(fuenteBoton);
        p.setPen(acento);
        p.drawText(boton.translated(o), Qt::AlignCenter, QStringLiteral("Ver votos"));
    };
    return parte;
}

}  // namespace tolvan
