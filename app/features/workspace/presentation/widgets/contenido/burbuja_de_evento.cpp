/*
 * Lays out an event as one Parte and paints it: the card on top, the footer under it, and at most
 * one control under a divider. parte() gets the control from ReglasDeEvento::controlDe(), and that
 * single value steers both the tap zones and the painting. The answers row is split off in
 * FilaDeRespuestas, whose rects() gives the cells for tapping and for drawing, so a tap lands on
 * the answer seen there.
 */
#include "features/workspace/presentation/widgets/contenido/burbuja_de_evento.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"
#include "features/workspace/presentation/widgets/contenido/pintura_de_contenido.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace tolvan {

namespace {

// Cell i of rects() belongs to answer i here; both the tap zones and the painting count on this
// order.
constexpr const RespuestaDeAsistencia* kRespuestas = FilaDeRespuestas::kRespuestas;

// A full-width button with an 18 px icon and its text.
void pintarBotonAncho(QPainter& p, const QRectF& r, IconoDeContenido icono, const QString& texto, const QColor& tinta,
                      const QFont& fuente) {
    const QFontMetricsF fm(fuente);
    // The 40 holds the icon and its gap, 26, and 7 px at each side; a longer text is elided.
    const double anchoTexto = std::min(fm.horizontalAdvance(texto), r.width() - 40);
    // Icon, gap and text are centred as one block. In a button 300 wide with a text of 150 the
    // block is 176, so the icon starts at 62 and the text at 88.
    const double x = r.center().x() - (18 + 8 + anchoTexto) / 2;
    pintarIconoDeContenido(p, icono, QRectF(x, r.center().y() - 9, 18, 18), tinta);
    p.setFont(fuente);
    p.setPen(tinta);
    p.drawText(QRectF(x + 26, r.top(), anchoTexto + 1, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(texto, Qt::ElideRight, anchoTexto + 1));
}

}  // namespace

std::array<QRectF, 3> FilaDeRespuestas::rects(const QRectF& r) {
    // The cells touch: a row 300 wide has left edges at 0, 100 and 200. The visible gap comes from
    // the 2 px inset in pintarBoton().
    const double w = r.width() / 3;
    std::array<QRectF, 3> out;
    for (int i = 0; i < 3; ++i) out[static_cast<size_t>(i)] = QRectF(r.left() + i * w, r.top(), w, r.height());
    return out;
}

void FilaDeRespuestas::pintarBoton(QPainter& p, const QRectF& celda, RespuestaDeAsistencia resp, bool elegida,
                                   bool activa, const QColor& colorDeFondo, const TolvanColors& c, const QFont& base) {
    const QRectF caja = celda.adjusted(2, 2, -2, -2);
    const QColor tinta = activa || elegida ? c.legible(c.acento, colorDeFondo, 4.5) : c.textoSecundario;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (elegida) {
        QColor tono = c.acento;
        tono.setAlphaF(0.14f);
        p.setPen(Qt::NoPen);
        p.setBrush(tono);
        p.drawRoundedRect(caja, 12, 12);
    }
    const QFont f = fuenteDe(base, 14, elegida ? 700 : 500);
    const QFontMetricsF fm(f);
    const QString texto = resp.etiqueta();
    // The chosen answer also needs 18 px for the tick: 16 of icon and 2 of gap.
    const double ancho = fm.horizontalAdvance(texto) + (elegida ? 18 : 0);
    // Scaled down, never up, to fit the button less 4 px at each side.
    const double escala = std::min(1.0, (caja.width() - 8) / std::max(1.0, ancho));
    // With the origin at the centre, scaling keeps the content centred. A box of 56 leaves 48, so
    // content 96 wide is drawn at half size, from -48 to 48 in the scaled coordinates.
    p.translate(caja.center());
    p.scale(escala, escala);
    double x = -ancho / 2;
    if (elegida) {
        pintarIconoDeContenido(p, IconoDeContenido::marca, QRectF(x, -8, 16, 16), tinta);
        x += 18;
    }
    p.setFont(f);
    p.setPen(tinta);
    p.drawText(QRectF(x, -fm.height() / 2, fm.horizontalAdvance(texto) + 1, fm.height()),
               Qt::AlignLeft | Qt::AlignVCenter, texto);
    p.restore();
}

void FilaDeRespuestas::pintar(QPainter& p, const QRectF& r, std::optional<RespuestaDeAsistencia> mia, bool activa,
                              const QColor& colorDeFondo, const TolvanColors& c, const QFont& base) {
    const auto cajas = rects(r);
    for (int i = 0; i < 3; ++i) {
        const RespuestaDeAsistencia resp = kRespuestas[i];
        pintarBoton(p, cajas[static_cast<size_t>(i)], resp, mia && *mia == resp, activa, colorDeFondo, c, base);
        // The line stands at the cell's left edge, inside the margin the button leaves free, and
        // stops 8 px short at both ends: 32 px of a 48 px row.
        if (i > 0) p.fillRect(QRectF(cajas[static_cast<size_t>(i)].left(), r.top() + 8, 1, r.height() - 16), c.divisor);
    }
}

// Long: the measures, the tap zones and the painting are made in one place so that they
// cannot drift apart.
Parte BurbujaDeEvento::parte(const Entrada& e, const Parte& pie) {
    const TolvanColors& c = e.colores;
    const Evento& ev = e.evento;
    const double w = e.ancho;
    const QColor fondo = e.esMio ? c.burbujaPropia : c.burbuja;
    const bool cancelado = ev.cancelled;
    // This flag also guarantees that `ev.attendance` holds a value, which the dereferences under
    // it need.
    const bool conAsistencia = ev.attendance && !cancelado;

    QFont fuenteTitulo = fuenteDe(e.base, 15, 700);
    // Set before the title is measured, so the text is laid out with the font it is drawn in.
    fuenteTitulo.setStrikeOut(cancelado);
    // 56 is the 44 px badge plus 12 of gap, and 4 stay free at the right: 240 of 300. A very
    // narrow bubble still gets 40.
    const double anchoColumna = std::max(40.0, w - 56 - 4);
    const TextoDeContenido titulo = TextoDeContenido::de(ev.title, fuenteTitulo, anchoColumna, 2);
    const TextoDeContenido fecha = TextoDeContenido::de(ReglasDeEvento::fechaConEstado(ev, e.reloj),
                                                        fuenteDe(e.base, 12.5, cancelado ? 600 : 400), anchoColumna, 2);
    double alto = 4 + titulo.tamano.height() + 2 + fecha.tamano.height();
    QList<PersonaDeAsistencia> caras;
    QString quienes;
    const QFont fuenteQuienes = fuenteDe(e.base, 12.5);
    double yQuienes = 0;
    if (conAsistencia) {
        caras = ReglasDeEvento::caras(*ev.attendance);
        quienes = ReglasDeEvento::textoDeQuienesVan(*ev.attendance);
        yQuienes = alto + 8;
        alto = yQuienes + std::max(23.0, QFontMetricsF(fuenteQuienes).height());
    }
    // Never lower than the badge with 4 px above and below. A title of 18 and a date of 15 reach
    // 39, plus 4 is 43, so 52 wins; a row of faces 23 high takes it to 74.
    const double altoTarjeta = std::max(44.0 + 8, alto + 4);

    Parte parte;
    parte.zonas.push_back({QRectF(0, 0, w, altoTarjeta), accionVerAsistencia(), QString()});
    double y = altoTarjeta;
    const double yPie = y;
    y += pie.tamano.height();
    const auto control = ReglasDeEvento::controlDe(ev, e.esMio, e.enviado, e.reloj);
    // Negative means no control; a real divider lies below the card, so its y is positive.
    double yDivisor = -1;
    QRectF cajaControl;
    if (control != ReglasDeEvento::Control::ninguno) {
        y += 4;
        yDivisor = y;
        y += 1;
        const double h = control == ReglasDeEvento::Control::respuestas ? FilaDeRespuestas::kAlto : 44;
        cajaControl = QRectF(0, y, w, h);
        y += h;
        // While the message is unsent, the edit button and the answers take up their room but get
        // no zone.
        switch (control) {
            case ReglasDeEvento::Control::agregarAlCalendario:
                parte.zonas.push_back({cajaControl, accionAgregarAlCalendario(), QString()});
                break;
            case ReglasDeEvento::Control::editar:
                if (e.enviado) parte.zonas.push_back({cajaControl, accionEditar(), QString()});
                break;
            case ReglasDeEvento::Control::respuestas:
                if (e.enviado) {
                    const auto cajas = FilaDeRespuestas::rects(cajaControl);
                    for (int i = 0; i < 3; ++i)
                        parte.zonas.push_back({cajas[static_cast<size_t>(i)], accionResponder(),
                                               QString::fromUtf8(kRespuestas[i].valor())});
                }
                break;
            case ReglasDeEvento::Control::ninguno:
                break;
        }
    }
    parte.tamano = QSizeF(w, y);

    const QColor circulo = cancelado ? c.textoSecundario : ColoresDeAdjuntar::adjuntarEvento(c);
    const QColor colorTitulo = cancelado ? c.textoSecundario : c.texto;
    const QColor colorFecha = cancelado ? c.legible(c.peligro, fondo, 4.5) : c.textoSecundario;
    // Without attendance this is empty, and the answers row then marks no button.
    const std::optional<RespuestaDeAsistencia> mia =
        ev.attendance ? ev.attendance->mine : std::optional<RespuestaDeAsistencia>();
    const QFont base = e.base;
    const bool enviado = e.enviado;
    auto pintarPie = pie.pintar;
    const QSizeF tamanoPie = pie.tamano;
    parte.pintar = [=](QPainter& p, const QRectF& r) {
        const QPointF o = r.topLeft();
        // Restored right after the disc, so that its brush and missing pen do not reach what is
        // painted next.
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(circulo);
        p.drawEllipse(QRectF(o.x(), o.y() + 4, 44, 44));
        p.restore();
        pintarIconoDeContenido(p, cancelado ? IconoDeContenido::calendarioTachado : IconoDeContenido::calendario,
                               QRectF(o.x() + 11, o.y() + 15, 22, 22), TolvanColors::inkOn(circulo));
        titulo.pintar(p, o + QPointF(56, 4), colorTitulo);
        fecha.pintar(p, o + QPointF(56, 4 + titulo.tamano.height() + 2), colorFecha);
        if (conAsistencia) {
            double x = o.x() + 56;
            const double yq = o.y() + yQuienes;
            for (int i = 0; i < caras.size(); ++i)
                pintarCara(p, QPointF(x + i * ReglasDeEvento::kPasoDeCara, yq), ReglasDeEvento::kLadoDeCara,
                           caras[i].name, caras[i].avatarUrl, fondo, 1.5, base);
            // The last of n faces starts n - 1 steps in; after it come its full side and 8 px
            // before the text. With no faces the text starts at 56 itself.
            if (!caras.isEmpty())
                x += (caras.size() - 1) * ReglasDeEvento::kPasoDeCara + ReglasDeEvento::kLadoDeCara + 8;
            const QFontMetricsF fm(fuenteQuienes);
            p.setFont(fuenteQuienes);
            p.setPen(c.textoSecundario);
            const double disponible = std::max(10.0, o.x() + w - x);
            pintarConEmojis(p, QRectF(x, yq, disponible, 23), Qt::AlignLeft | Qt::AlignVCenter,
                            recortarConEmojis(quienes, fuenteQuienes, disponible));
        }
        if (pintarPie)
            pintarPie(p, QRectF(QPointF(o.x() + std::max(0.0, w - tamanoPie.width()), o.y() + yPie), tamanoPie));
        // Without a control there is nothing left to draw; the rest is the divider and the
        // control.
        if (yDivisor < 0) return;
        p.fillRect(QRectF(o.x(), o.y() + yDivisor, w, 1), c.divisor);
        const QRectF caja = cajaControl.translated(o);
        const QFont fuenteBoton = fuenteDe(base, 14, 600);
        switch (control) {
            case ReglasDeEvento::Control::agregarAlCalendario:
                pintarBotonAncho(p, caja, IconoDeContenido::calendarioMarcado,
                                 QStringLiteral("Agregar a mi calendario"), c.legible(c.acento, fondo, 4.5),
                                 fuenteBoton);
                break;
            case ReglasDeEvento::Control::editar:
                pintarBotonAncho(p, caja, IconoDeContenido::lapiz, QStringLiteral("Editar evento"),
                                 enviado ? c.legible(c.acento, fondo, 4.5) : c.textoSecundario, fuenteBoton);
                break;
            case ReglasDeEvento::Control::respuestas:
                FilaDeRespuestas::pintar(p, caja, mia, enviado, fondo, c, base);
                break;
            case ReglasDeEvento::Control::ninguno:
                break;
        }
    };
    return parte;
}

}  // namespace tolvan
