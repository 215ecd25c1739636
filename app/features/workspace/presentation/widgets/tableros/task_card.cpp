/*
 * Draws task cards and wraps one in a widget that can be tapped, long-pressed and focused.
 * `pintarTarjeta` paints a layout computed beforehand by `disponerTarjeta`: each part is drawn
 * only if the layout gave it a box, so data, layout and fonts must belong together. Badges, chips
 * and rings go through `pintarConCache`, while rounded corners and initials keep pixmap caches
 * here. `TaskCard` holds the data and its layout, measures again when the data or the width
 * changes, and turns hover, press, busy and pulse state into an `EstadoDePintura` for each paint.
 */
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include "core/ui/animaciones.h"
#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/tactil/pulsacion_larga.h"
#include "features/workspace/presentation/widgets/tableros/accesibilidad_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/estado_y_columna.h"
#include "features/workspace/presentation/widgets/tableros/pintura_en_cache.h"
#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/controles/user_avatar.h"
#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/presentation/widgets/tableros/imagen_de_adjunto.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPixmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

// ---- Rounded boxes ----

namespace {

// The four corners of a rounded box (a circle of the radius, filled and outlined) at the
// device's pixel ratio, cached by what they look like.
QPixmap esquinas(double radio, const QColor& relleno, const std::optional<QColor>& borde, qreal dpr) {
    // Shared by every caller in the process. It holds pixmaps, so it belongs to the GUI thread.
    static QHash<QString, QPixmap> cache;
    const QString clave =
        QStringLiteral("%1|%2|%3|%4").arg(radio).arg(relleno.rgba()).arg(borde ? borde->rgba() : 0).arg(dpr);
    if (const auto it = cache.constFind(clave); it != cache.cend()) return *it;
    // Emptied whole rather than entry by entry, which bounds the memory when many radii or colours
    // pass through.
    if (cache.size() > 64) cache.clear();
    // The side is in device pixels: radius 12 at ratio 1.5 gives 36, which the ratio set below
    // maps back to 24 logical units.
    const int lado = int(std::ceil(2 * radio * dpr));
    QPixmap pm(lado, lado);
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter q(&pm);
    q.setRenderHint(QPainter::Antialiasing);
    q.setPen(borde ? QPen(*borde, 1) : QPen(Qt::NoPen));
    q.setBrush(relleno);
    // Half a pixel of inset keeps the 1 px outline inside the pixmap; without it the outer half of
    // the stroke would be cut off at the four extremes.
    const double m = borde ? 0.5 : 0;
    q.drawEllipse(QRectF(m, m, 2 * radio - 2 * m, 2 * radio - 2 * m));
    // Painting ends before the pixmap is stored, because copying a pixmap that still has an active
    // painter makes a deep copy instead of sharing its data.
    q.end();
    cache.insert(clave, pm);
    return pm;
}

}  // namespace

// Builds the box from four copied corners and plain rectangles, so no antialiased path is
// rasterised for each card. The filled pieces do not overlap, so a translucent fill is not laid
// twice anywhere. With `soloArriba` the lower corners are square and no line closes the bottom
// edge.
void pintarMarcoRedondeado(QPainter& p, const QRectF& cajaPedida, double radio, const QColor& relleno,
                           const std::optional<QColor>& borde, bool soloArriba) {
    // Whole coordinates make the corners and the straight parts meet without blurred seams: left
    // 10.4 and width 99.6 become 10 and 100.
    const QRectF caja(std::round(cajaPedida.left()), std::round(cajaPedida.top()), std::round(cajaPedida.width()),
                      std::round(cajaPedida.height()));
    // The radius cannot pass half of either side, or opposite corners would overlap: 12 asked for
    // a 40 x 16 box becomes 8.
    const double r = std::min({radio, caja.width() / 2, caja.height() / 2});
    if (r <= 0 || caja.isEmpty()) return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
    const QPixmap e = esquinas(r, relleno, borde, dpr);
    const double abajo = caja.bottom() - r;
    // Source rectangles are in device pixels and targets in logical ones. For radius 12 at ratio 2
    // the pixmap is 48 x 48 and each corner takes a quarter of 24 x 24.
    p.drawPixmap(QRectF(caja.left(), caja.top(), r, r), e, QRectF(0, 0, r * dpr, r * dpr));
    p.drawPixmap(QRectF(caja.right() - r, caja.top(), r, r), e, QRectF(r * dpr, 0, r * dpr, r * dpr));
    if (!soloArriba) {
        p.drawPixmap(QRectF(caja.left(), abajo, r, r), e, QRectF(0, r * dpr, r * dpr, r * dpr));
        p.drawPixmap(QRectF(caja.right() - r, abajo, r, r), e, QRectF(r * dpr, r * dpr, r * dpr, r * dpr));
    }
    // The straight parts: the band between the top corners, the middle, the band between the
    // bottom corners (or the whole bottom without them).
    p.fillRect(QRectF(caja.left() + r, caja.top(), caja.width() - 2 * r, r), relleno);
    // In a box 100 high with radius 12 the middle is 76 high, or 88 with `soloArriba`, which then
    // reaches the bottom edge.
    p.fillRect(QRectF(caja.left(), caja.top() + r, caja.width(), caja.height() - (soloArriba ? r : 2 * r)), relleno);
    if (!soloArriba) p.fillRect(QRectF(caja.left() + r, abajo, caja.width() - 2 * r, r), relleno);
    if (!borde) return;
    const QColor b = *borde;
    // The corner pixmaps already carry their arcs of the outline; these 1 px fills join them along
    // the sides.
    p.fillRect(QRectF(caja.left() + r, caja.top(), caja.width() - 2 * r, 1), b);
    p.fillRect(QRectF(caja.left(), caja.top() + r, 1, caja.height() - (soloArriba ? r : 2 * r)), b);
    p.fillRect(QRectF(caja.right() - 1, caja.top() + r, 1, caja.height() - (soloArriba ? r : 2 * r)), b);
    if (!soloArriba) p.fillRect(QRectF(caja.left() + r, caja.bottom() - 1, caja.width() - 2 * r, 1), b);
}

// ---- Small parts ----

void pintarInsigniaDePreguntaEn(QPainter& p, const QRectF& caja, bool answered, bool compacta, const QFont& fuente,
                                const TolvanColors& c);
// The functions ending in `En` do the drawing itself; their counterparts without the suffix build
// a cache key and hand them to `pintarConCache`.
void pintarInsigniaDeImportanteEn(QPainter& p, const QRectF& caja, const QFont& fuente, const TolvanColors& c);
void pintarChipDeEstadoEn(QPainter& p, const QRectF& caja, const MilestoneState& estado, bool compacta,
                          const QFont& fuente, const TolvanColors& c);

void pintarBarraDeAvance(QPainter& p, const QRectF& caja, double valor, const TolvanColors& c) {
    const double r = caja.height() / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(c.divisor);
    p.drawRoundedRect(caja, r, r);
    // The finite test has to come before the clamp, which would let a NaN through. NaN and the
    // infinities count as 0 and leave only the track.
    const double v = std::clamp(std::isfinite(valor) ? valor : 0.0, 0.0, 1.0);
    if (v <= 0) return;
    p.setBrush(c.acento);
    // The filled part is never narrower than it is high, so it keeps its round ends: 2 % of a bar
    // 100 x 6 would be 2 px and is drawn 6 px wide.
    p.drawRoundedRect(QRectF(caja.left(), caja.top(), std::max(caja.height(), caja.width() * v), caja.height()), r, r);
}

// Rounded to the nearest whole number and not clamped, unlike the bar: 0.456 reads as 46.
QString etiquetaDeAvance(double valor) { return QStringLiteral("Avance %1 por ciento").arg(std::llround(valor * 100)); }

QString textoDePregunta(bool answered) { return answered ? QStringLiteral("Respondida") : QStringLiteral("Pregunta"); }

void pintarInsigniaDePregunta(QPainter& p, const QRectF& caja, bool answered, bool compacta, const QFont& fuente,
                              const TolvanColors& c) {
    // The key carries the state, the variant and the two colours the badge is built from, so a
    // change of theme picks another entry instead of the old drawing.
    const QString clave = QStringLiteral("pregunta|%1|%2|%3|%4")
                              .arg(answered)
                              .arg(compacta)
                              .arg(c.azul.rgba())
                              .arg(c.superficieAlta.rgba());
    // The callback must draw with the painter and the box it is given, not with `p` and `caja`,
    // since what it draws may be kept and copied elsewhere.
    pintarConCache(p, caja, clave, [&](QPainter& q, const QRectF& r) {
        pintarInsigniaDePreguntaEn(q, r, answered, compacta, fuente, c);
    });
}

void pintarInsigniaDePreguntaEn(QPainter& p, const QRectF& caja, bool answered, bool compacta, const QFont& fuente,
                                const TolvanColors& c) {
    QColor tinte = c.azul;
    tinte.setAlphaF(0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(tinte);
    p.drawRoundedRect(caja, 12, 12);
    // The ink is worked out against `superficieAlta`, the surface `pintarTarjeta` fills the card
    // with, because the badge's own tint is only 16 % opaque.
    const QColor tinta = c.legible(c.azul, c.superficieAlta, 3);
    const GlifoDeTablero icono = answered ? GlifoDeTablero::respondida : GlifoDeTablero::pregunta;
    // The compact form shows the glyph alone, centred: 7 is half its side of 14. `fuente` is not
    // used in that case.
    if (compacta) {
        pintarGlifoDeTablero(p, icono, QRectF(caja.center() - QPointF(7, 7), QSizeF(14, 14)), tinta);
        return;
    }
    pintarGlifoDeTablero(p, icono, QRectF(caja.left() + 6, caja.center().y() - 7, 14, 14), tinta);
    p.setFont(fuente);
    p.setPen(tinta);
    // The text starts at 24: 6 of margin, 14 of glyph and 4 of gap.
    p.drawText(caja.adjusted(24, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, textoDePregunta(answered));
}

void pintarInsigniaDeImportante(QPainter& p, const QRectF& caja, const QFont& fuente, const TolvanColors& c) {
    const QString clave = QStringLiteral("importante|%1|%2").arg(c.rojo.rgba()).arg(c.superficieAlta.rgba());
    pintarConCache(p, caja, clave,
                   [&](QPainter& q, const QRectF& r) { pintarInsigniaDeImportanteEn(q, r, fuente, c); });
}

void pintarInsigniaDeImportanteEn(QPainter& p, const QRectF& caja, const QFont& fuente, const TolvanColors& c) {
    QColor tinte = c.rojo;
    tinte.setAlphaF(0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(tinte);
    p.drawRoundedRect(caja, 12, 12);
    // Same construction as the question badge, but `legible` is asked for 4.5 instead of 3. This
    // badge has no compact form, so its text is always drawn.
    const QColor tinta = c.legible(c.rojo, c.superficieAlta, 4.5);
    pintarGlifoDeTablero(p, GlifoDeTablero::importante, QRectF(caja.left() + 6, caja.center().y() - 7, 14, 14), tinta);
    p.setFont(fuente);
    p.setPen(tinta);
    p.drawText(caja.adjusted(24, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Importante"));
}

void pintarAvatar(QPainter& p, const QRectF& caja, const QString& nombre, const std::optional<QImage>& foto,
                  const TolvanColors& c) {
    // A missing photo and a null image both fall through to the initials. The corner radius of
    // half the width turns a square photo into a circle.
    if (foto && !foto->isNull()) {
        pintarCubriendo(p, *foto, caja, caja.width() / 2);
        return;
    }
    DatosDeAvatar datos;
    datos.inicial = inicialesDe(nombre);
    const auto colores = UserAvatar::coloresDeRespaldo(datos, c.superficie);
    // The same initials in the same size look the same: drawn once, then copied.
    static QHash<QString, QPixmap> dibujados;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
    // The first background colour is part of the key because people who share initials can still
    // get different colours.
    const QString clave =
        QStringLiteral("%1|%2|%3|%4").arg(*datos.inicial).arg(caja.width()).arg(dpr).arg(colores.primero.rgba());
    auto it = dibujados.constFind(clave);
    if (it == dibujados.cend()) {
        // Clearing invalidates `it`, which is why the iterator is taken again from the insertion
        // below before it is used.
        if (dibujados.size() > 256) dibujados.clear();
        QPixmap pm(QSize(int(std::ceil(caja.width() * dpr)), int(std::ceil(caja.height() * dpr))));
        pm.setDevicePixelRatio(dpr);
        pm.fill(Qt::transparent);
        QPainter q(&pm);
        q.setRenderHint(QPainter::Antialiasing);
        const QRectF r(0, 0, caja.width(), caja.height());
        QLinearGradient degradado(r.topLeft(), r.bottomRight());
        degradado.setColorAt(0, colores.primero);
        degradado.setColorAt(1, colores.segundo);
        q.setPen(Qt::NoPen);
        q.setBrush(degradado);
        q.drawEllipse(r);
        QFont f = p.font();
        // Text at 42 % of the height, with a floor of 7 px: a circle of 24 gets 10 px, while one
        // of 16 would get 6 and is raised to 7.
        f.setPixelSize(std::max(7, int(caja.height() * 0.42)));
        f.setWeight(QFont::Bold);
        q.setFont(f);
        q.setPen(colores.tinta);
        q.drawText(r, Qt::AlignCenter, *datos.inicial);
        q.end();
        it = dibujados.insert(clave, pm);
    }
    p.drawPixmap(caja.topLeft(), *it);
}

QString etiquetaDeResponsables(const std::vector<TaskCardPerson>& personas) {
    QStringList nombres;
    for (const auto& x : personas) nombres.push_back(x.name);
    return QStringLiteral("Responsables: ") + nombres.join(QStringLiteral(", "));
}

// The natural width of a chip whose text is not shortened. The sum mirrors the margins of
// `pintarChipDeEstadoEn`, so both must change together: with an icon 8 + 14 + 6 + text + 10, and
// with the dot 8 in place of 14. A text of 40.2 beside an icon gives 78.2, rounded up to 79 so
// that the last letter is not elided.
double anchoDeChipDeEstado(const MilestoneState& estado, bool compacta, const QFont& fuente) {
    QFont f = fuente;
    f.setPixelSize(compacta ? 11 : 12);
    f.setWeight(QFont::Bold);
    return std::ceil(8 + (estado.icon ? 14.0 : 8.0) + 6 + QFontMetricsF(f).horizontalAdvance(estado.text) + 10);
}

void pintarChipDeEstado(QPainter& p, const QRectF& caja, const MilestoneState& estado, bool compacta,
                        const QFont& fuente, const TolvanColors& c) {
    // -1 stands for no icon, which keeps the dot variant apart from icons whose enum value is 0 or
    // more.
    const QString clave = QStringLiteral("chip|%1|%2|%3|%4|%5|%6")
                              .arg(estado.text)
                              .arg(estado.colour.rgba())
                              .arg(estado.icon ? int(*estado.icon) : -1)
                              .arg(compacta)
                              .arg(c.texto.rgba())
                              .arg(c.superficie.rgba());
    pintarConCache(p, caja, clave,
                   [&](QPainter& q, const QRectF& r) { pintarChipDeEstadoEn(q, r, estado, compacta, fuente, c); });
}

void pintarChipDeEstadoEn(QPainter& p, const QRectF& caja, const MilestoneState& estado, bool compacta,
                          const QFont& fuente, const TolvanColors& c) {
    QColor relleno = estado.colour;
    relleno.setAlphaF(0.15);
    QColor borde = estado.colour;
    borde.setAlphaF(0.45);
    const double r = caja.height() / 2;
    p.setPen(QPen(borde, 1));
    p.setBrush(relleno);
    // Inset by half the pen so that the whole 1 px outline falls inside the box.
    p.drawRoundedRect(caja.adjusted(0.5, 0.5, -0.5, -0.5), r, r);
    const QColor tinta = c.legible(estado.colour);
    const double x = caja.left() + 8;
    if (estado.icon) {
        pintarGlifoDeTablero(p, *estado.icon, QRectF(x, caja.center().y() - 7, 14, 14), tinta);
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(tinta);
        // The dot is 8 wide, so its centre lies 4 to the right of the margin.
        p.drawEllipse(QPointF(x + 4, caja.center().y()), 4, 4);
    }
    QFont f = fuente;
    f.setPixelSize(compacta ? 11 : 12);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(c.texto);
    // The left inset repeats the sum of `anchoDeChipDeEstado`. If the box is narrower than that
    // width, the text ends in an ellipsis instead of running over the edge.
    const QRectF texto = caja.adjusted(8 + (estado.icon ? 14.0 : 8.0) + 6, 0, -10, 0);
    p.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(f).elidedText(estado.text, Qt::ElideRight, texto.width()));
}

// ---- The card ----

namespace {

// A laid-out line, centred in its box.
void dibujarLinea(QPainter& p, const LineaDeTarjeta& l, const QFont& fuente) {
    // The caller must have set the font and the pen on the painter: static text is drawn with the
    // painter's current font, and `fuente` is not applied here.
    const QSizeF tamano = l.preparada.size();
    // A line whose static text was not prepared is drawn from its plain string, so it still
    // appears.
    if (l.preparada.text().isEmpty() && !l.texto.isEmpty()) {
        p.drawText(l.caja, Qt::AlignLeft | Qt::AlignVCenter, l.texto);
        return;
    }
    Q_UNUSED(fuente);
    p.drawStaticText(QPointF(l.caja.left(), l.caja.top() + (l.caja.height() - tamano.height()) / 2), l.preparada);
}

// One line of the description, its web addresses in the accent colour, underlined.
void pintarLineaConEnlaces(QPainter& p, const LineaDeTarjeta& l, const QFont& fuente, const TolvanColors& c) {
    p.setFont(fuente);
    // A line without separate runs takes the short path: one text in one colour.
    if (l.tramos.empty()) {
        p.setPen(c.textoSecundario);
        dibujarLinea(p, l, fuente);
        return;
    }
    const QColor enlace = c.legible(c.acento, c.superficieAlta, 4.5);
    for (const TramoDeLinea& t : l.tramos) {
        p.setPen(t.enlace ? enlace : c.textoSecundario);
        const double alto = t.texto.size().height();
        // `t.x` counts from the left edge of the line, so the runs follow one another without
        // being measured again here.
        p.drawStaticText(QPointF(l.caja.left() + t.x, l.caja.top() + (l.caja.height() - alto) / 2), t.texto);
    }
}

void pintarPortada(QPainter& p, const TaskCardData& datos, const DisposicionDeTarjeta& d,
                   const FuentesDeTarjeta& fuentes, const TolvanColors& c, const FotosDeTarjeta& fotos) {
    // Needs both `d.portada` and `datos.cover`; neither is checked here, and the layout box is
    // what tells the caller that there is a cover.
    const QRectF caja = *d.portada;
    QPainterPath borde;
    borde.addRoundedRect(caja, DisposicionDeTarjeta::kRadio, DisposicionDeTarjeta::kRadio);
    // The plain surface goes down first, so the area is not empty when there is no image. The
    // broken-image sign appears only when `portadaRota` confirms the failure; otherwise the plain
    // surface stays.
    p.fillPath(borde, c.superficieMasAlta);
    const std::optional<QImage> imagen = fotos.portada ? fotos.portada(*datos.cover) : std::nullopt;
    if (imagen)
        pintarCubriendo(p, *imagen, caja, DisposicionDeTarjeta::kRadio);
    else if (fotos.portadaRota && fotos.portadaRota(*datos.cover))
        pintarImagenRota(p, caja, c.textoSecundario);
    // The photo counter is drawn last to lie over the cover, on an 80 % opaque background that
    // keeps it readable on any picture.
    if (!d.contadorDeFotos) return;
    QColor fondo = c.fondo;
    fondo.setAlphaF(0.8);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawRoundedRect(*d.contadorDeFotos, 10, 10);
    const QRectF r = *d.contadorDeFotos;
    pintarGlifoDeTablero(p, GlifoDeTablero::fotos, QRectF(r.left() + 6, r.center().y() - 7, 14, 14), c.texto);
    p.setFont(fuentes.insignia);
    p.setPen(c.texto);
    p.drawText(r.adjusted(24, 0, -6, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::number(datos.photoCount));
}

// A prepared text, vertically centred in its box from `x`.
void dibujarEn(QPainter& p, const QStaticText& t, const QRectF& caja) {
    p.drawStaticText(QPointF(caja.left(), caja.top() + (caja.height() - t.size().height()) / 2), t);
}

void pintarEquipo(QPainter& p, const EquipoDeTarjeta& equipo, const DisposicionDeTarjeta& d, const FuentesDeTarjeta& f,
                  const TolvanColors& c) {
    // Called only when the layout has a team box; the caller dereferences `fromTeam` on the
    // strength of that box.
    const QRectF caja = *d.equipo;
    const QString clave = QStringLiteral("equipo|%1|%2|%3|%4")
                              .arg(equipo.nombre, equipo.color)
                              .arg(c.divisor.rgba())
                              .arg(c.textoSecundario.rgba());
    // Everything is placed relative to `r`, the box handed in, so that the cached drawing does not
    // depend on where the card is.
    pintarConCache(p, caja, clave, [&](QPainter& q, const QRectF& r) {
        const QRectF borde = r.adjusted(0.5, 0.5, -0.5, -0.5);
        q.setPen(QPen(c.divisor, 1));
        q.setBrush(Qt::NoBrush);
        q.drawRoundedRect(borde, borde.height() / 2, borde.height() / 2);
        pintarCuadradoDeEquipo(q, QRectF(r.left() + 8, r.center().y() - 4, 8, 8), colorDeEquipo(c, equipo.color));
        q.setFont(f.equipo);
        q.setPen(c.textoSecundario);
        // The text starts at 22: 8 of margin, 8 of colour square and 6 of gap.
        dibujarEn(q, d.textoDeEquipo, r.adjusted(22, 0, -8, 0));
    });
}

// The location line: the state's icon and name in its colour (legible on the card), and the
// column in the secondary text colour under it.
void pintarUbicacion(QPainter& p, const TaskCardData& datos, const DisposicionDeTarjeta& d,
                     const FuentesDeTarjeta& fuentes, const TolvanColors& c) {
    const UbicacionDeTarea& u = *datos.location;
    const QColor color = colorDeUbicacion(c, u, c.superficieAlta);
    pintarGlifoDeTablero(p, glifoDeUbicacion(u), *d.iconoDeUbicacion, color);
    // The font goes onto the painter before the prepared text, which would otherwise be laid out
    // again in whatever font was set last.
    p.setFont(fuentes.estadoDeUbicacion);
    p.setPen(color);
    dibujarEn(p, d.textoDeEstadoDeUbicacion, *d.estadoDeUbicacion);
    if (!d.columnaDeUbicacion) return;
    p.setFont(fuentes.columnaDeUbicacion);
    p.setPen(c.textoSecundario);
    dibujarEn(p, d.textoDeColumnaDeUbicacion, *d.columnaDeUbicacion);
}

void pintarMeta(QPainter& p, const TaskCardData& datos, const DisposicionDeTarjeta& d, const FuentesDeTarjeta& fuentes,
                const TolvanColors& c) {
    // The chat and the date are independent: either box may be missing, and the layout has already
    // placed the other accordingly.
    if (d.chatEnMeta) {
        const QRectF r = *d.chatEnMeta;
        pintarGlifoDeTablero(p, GlifoDeTablero::chat, QRectF(r.left(), r.center().y() - 7, 14, 14), c.textoSecundario);
        p.setFont(fuentes.meta);
        p.setPen(c.textoSecundario);
        dibujarEn(p, d.textoDeChat, r.adjusted(18, 0, 0, 0));
    }
    if (d.fechaEnMeta) {
        const QRectF r = *d.fechaEnMeta;
        // An overdue date changes in three ways, colour, glyph and weight, so it does not rely on
        // colour alone.
        const QColor color = datos.overdue ? ColoresDeEstado::vencida(c) : c.textoSecundario;
        pintarGlifoDeTablero(p, datos.overdue ? GlifoDeTablero::eventoVencido : GlifoDeTablero::evento,
                             QRectF(r.left(), r.center().y() - 7, 14, 14), color);
        QFont f = fuentes.meta;
        if (datos.overdue) f.setWeight(QFont::DemiBold);
        p.setFont(f);
        p.setPen(color);
        dibujarEn(p, d.textoDeFecha, r.adjusted(18, 0, 0, 0));
    }
}

void pintarPie(QPainter& p, const TaskCardData& datos, const DisposicionDeTarjeta& d, const FuentesDeTarjeta& fuentes,
               const TolvanColors& c, const FotosDeTarjeta& fotos) {
    // Gives no image when the person has no address or when the caller supplied no photo source;
    // `pintarAvatar` then draws the initials.
    auto foto = [&](const std::optional<QString>& url) -> std::optional<QImage> {
        if (!url || !fotos.foto) return std::nullopt;
        return fotos.foto(*url);
    };
    if (d.creador) pintarAvatar(p, *d.creador, datos.creator->name, foto(datos.creator->avatarUrl), c);
    // With subtasks the bar shows the share that is done, 3 of 4 giving 0.75. The stored progress
    // counts only when there are none, which also avoids a division by zero.
    if (d.barra)
        pintarBarraDeAvance(p, *d.barra,
                            datos.subtasksTotal > 0 ? double(datos.subtasksDone) / datos.subtasksTotal : datos.progress,
                            c);
    if (d.iconoDeSubtareas) pintarGlifoDeTablero(p, GlifoDeTablero::lista, *d.iconoDeSubtareas, c.textoSecundario);
    if (d.avance) {
        p.setFont(fuentes.meta);
        p.setPen(c.textoSecundario);
        const QSizeF t = d.textoDeAvance.size();
        // Aligned to the right edge of its box, so the figure ends at the same place however many
        // digits it has.
        p.drawStaticText(
            QPointF(d.avance->right() - t.width(), d.avance->top() + (d.avance->height() - t.height()) / 2),
            d.textoDeAvance);
    }
    if (!d.responsables) return;
    double x = d.responsables->left();
    const double y = d.responsables->top();
    // Each avatar sits on a ring of the card's colour, over its neighbour.
    const auto anillo = [&](const QRectF& caja) {
        // The ring sticks out 1.5 px on each side and is painted just before its own avatar, so it
        // cuts a gap into the avatar to its left.
        const QRectF r = caja.adjusted(-1.5, -1.5, 1.5, 1.5);
        pintarConCache(p, r, QStringLiteral("anillo|%1").arg(c.superficieAlta.rgba()),
                       [&](QPainter& q, const QRectF& a) {
                           q.setPen(Qt::NoPen);
                           q.setBrush(c.superficieAlta);
                           q.drawEllipse(a);
                       });
    };
    // The index is not checked against `people`: `responsablesVisibles` must come from a layout
    // made with this same data. `x` is left one step past the last avatar, which is where the
    // counter goes.
    for (int i = 0; i < d.responsablesVisibles; ++i, x += DisposicionDeTarjeta::kPasoDeAvatar) {
        const QRectF caja(x, y, DisposicionDeTarjeta::kLadoDeAvatar, DisposicionDeTarjeta::kLadoDeAvatar);
        anillo(caja);
        pintarAvatar(p, caja, datos.people[std::size_t(i)].name, foto(datos.people[std::size_t(i)].avatarUrl), c);
    }
    // People beyond the visible ones become a single circle, such as "+3", of the same side as the
    // avatars.
    if (d.responsablesDeMas <= 0) return;
    const QRectF caja(x, y, DisposicionDeTarjeta::kLadoDeAvatar, DisposicionDeTarjeta::kLadoDeAvatar);
    anillo(caja);
    const QString mas = QStringLiteral("+%1").arg(d.responsablesDeMas);
    pintarConCache(p, caja, QStringLiteral("mas|%1|%2|%3").arg(mas).arg(c.superficieMasAlta.rgba()).arg(c.texto.rgba()),
                   [&](QPainter& q, const QRectF& r) {
                       q.setPen(Qt::NoPen);
                       q.setBrush(c.superficieMasAlta);
                       q.drawEllipse(r);
                       q.setFont(fuentes.insignia);
                       q.setPen(c.texto);
                       q.drawText(r, Qt::AlignCenter, mas);
                   });
}

}  // namespace

// Saves and restores the painter, so callers keep their own font, pen and render hints.
void pintarNotaDelEquipo(QPainter& p, const QRectF& caja, const QString& texto, const QFont& fuente,
                         const TolvanColors& c) {
    constexpr double kMargen = 12;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double cy = caja.center().y();
    p.setPen(Qt::NoPen);
    p.setBrush(c.textoSecundario);
    p.drawRoundedRect(QRectF(caja.left() + kMargen, cy - 3, 6, 6), 1, 1);
    p.setFont(fuente);
    p.setPen(c.textoSecundario);
    const double x = caja.left() + kMargen + 6 + 6;
    // Never negative: a box 264 wide leaves 264 - 24 - 12 = 228 for the text, and one under 36
    // leaves 0.
    const double ancho = std::max(0.0, caja.right() - x - kMargen);
    p.drawText(QRectF(x, caja.top(), ancho, caja.height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(fuente).elidedText(texto, Qt::ElideRight, ancho));
    p.restore();
}

// Paints from the back to the front, so the order of the steps matters: frame, cover, texts and
// badges, footer, chip and note, and finally the ring of a moved card. Coordinates in `d` are
// relative to the card, and `origen` places it, which lets the same layout be painted anywhere.
void pintarTarjeta(QPainter& p, QPointF origen, const TaskCardData& datos, const DisposicionDeTarjeta& d,
                   const FuentesDeTarjeta& fuentes, const TolvanColors& c, const FotosDeTarjeta& fotos,
                   const EstadoDePintura& estado) {
    p.save();
    p.translate(origen);
    p.setRenderHint(QPainter::Antialiasing);
    // Multiplies the opacity the painter already has instead of replacing it. Busy in the state or
    // in the data dims the card once, not twice: a card at 0.5 that is busy ends at 0.3.
    p.setOpacity(p.opacity() * estado.opacidad * (estado.ocupada || datos.ocupada ? 0.6 : 1.0));
    const QRectF todo(0, 0, d.ancho, d.alto);
    const double radio = DisposicionDeTarjeta::kRadio;
    // Hovered or pressed, the surface is veiled with the text colour.
    QColor fondo = c.superficieAlta;
    if (estado.sobrevolada || estado.presionada) {
        // Pressed wins over hovered. Each channel moves that fraction of the way to the text
        // colour: 0.20 towards 1.00 when pressed gives 0.264. The mix is computed as a solid
        // colour, so nothing behind the card shows through.
        const double velo = estado.presionada ? 0.08 : 0.04;
        fondo = QColor::fromRgbF(fondo.redF() + (c.texto.redF() - fondo.redF()) * velo,
                                 fondo.greenF() + (c.texto.greenF() - fondo.greenF()) * velo,
                                 fondo.blueF() + (c.texto.blueF() - fondo.blueF()) * velo);
    }
    pintarMarcoRedondeado(p, todo, radio, fondo, c.divisor);
    // Goes after the frame, because the cover lies on top of the card's surface.
    if (d.portada) pintarPortada(p, datos, d, fuentes, c, fotos);
    p.setFont(fuentes.titulo);
    p.setPen(c.texto);
    for (const auto& l : d.titulo) dibujarLinea(p, l, fuentes.titulo);
    if (d.pregunta) pintarInsigniaDePregunta(p, *d.pregunta, datos.answered, true, fuentes.insignia, c);
    if (d.importante) pintarInsigniaDeImportante(p, *d.importante, fuentes.insignia, c);
    for (const auto& l : d.notas) pintarLineaConEnlaces(p, l, fuentes.notas, c);
    // The data is tested along with the box, since `pintarUbicacion` dereferences the location.
    if (d.ubicacion && datos.location) pintarUbicacion(p, datos, d, fuentes, c);
    if (d.equipo) pintarEquipo(p, *datos.fromTeam, d, fuentes, c);
    if (d.meta) pintarMeta(p, datos, d, fuentes, c);
    if (d.pie) pintarPie(p, datos, d, fuentes, c, fotos);
    if (d.chip && estado.chip) {
        // The layout reserves the largest width and the chip takes only what its text needs, so a
        // short state does not stretch to the full box.
        const double w = std::min(d.chip->width(), anchoDeChipDeEstado(*estado.chip, true, fuentes.meta));
        pintarChipDeEstado(p, QRectF(d.chip->left(), d.chip->top(), w, d.chip->height()), *estado.chip, true,
                           fuentes.meta, c);
    }
    if (d.nota && datos.notaDelEquipo)
        pintarNotaDelEquipo(p, *d.nota, *datos.notaDelEquipo, fuentes.columnaDeUbicacion, c);
    if (estado.anilloDeMovida > 0) {
        QColor anillo = c.acento;
        anillo.setAlphaF(std::clamp(estado.anilloDeMovida, 0.0, 1.0));
        p.setPen(QPen(anillo, 2));
        p.setBrush(Qt::NoBrush);
        // Inset by 1, half of the 2 px pen, so the ring stays within the card and is not clipped
        // by the widget.
        p.drawRoundedRect(todo.adjusted(1, 1, -1, -1), radio, radio);
    }
    p.restore();
}

// Builds the description read by assistive technology, with absent parts left out. An important
// card that is an unanswered question gives "Importante. Pregunta".
QString descripcionDeTarjeta(const TaskCardData& datos) {
    QStringList partes;
    if (datos.important) partes.push_back(QStringLiteral("Importante"));
    if (datos.isQuestion) partes.push_back(textoDePregunta(datos.answered));
    if (datos.location) partes.push_back(datos.location->descripcion());
    if (datos.notaDelEquipo) partes.push_back(*datos.notaDelEquipo);
    if (!datos.dueLabel.isEmpty()) partes.push_back(datos.dueLabel);
    if (datos.subtasksTotal > 0 || datos.progress > 0) partes.push_back(etiquetaDeAvance(datos.progress));
    if (!datos.people.empty()) partes.push_back(etiquetaDeResponsables(datos.people));
    if (datos.creator) partes.push_back(QStringLiteral("Creada por ") + datos.creator->name);
    return partes.join(QStringLiteral(". "));
}

// ---- TaskCard ----

TaskCard::TaskCard(TaskCardData data, Opciones opciones, QWidget* parent)
    : QWidget(parent),
      data_(std::move(data)),
      opciones_(std::move(opciones)),
      fuentes_(FuentesDeTarjeta::de(font())),
      pulsacion_(new PulsacionLarga(Clock::system(), this)) {
    // The initialisers have already moved the arguments away, so from here on only `data_` and
    // `opciones_` may be read.
    setObjectName(QStringLiteral("tarjeta-de-tarea"));
    AccesibilidadDeColumna::instalar();
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Layouts ask `heightForWidth` only when the policy carries this flag; without it the card
    // would keep the height of its size hint at every width.
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
    setMinimumHeight(int(DisposicionDeTarjeta::kMinimo));
    // A card that cannot be tapped stays out of the tab order, as it would have no action for the
    // keyboard.
    setFocusPolicy(opciones_.tappable ? Qt::StrongFocus : Qt::NoFocus);
    if (opciones_.tappable) setCursor(Qt::PointingHandCursor);
    setAccessibleName(data_.title);
    setAccessibleDescription(descripcionDeTarjeta(data_));
    connect(pulsacion_, &PulsacionLarga::cumplida, this, [this] {
        // Clearing the press here makes the later button release fall through `mouseReleaseEvent`,
        // so a long press does not also count as a tap.
        presionada_ = false;
        update();
        Q_EMIT onLongPress();
    });
    if (opciones_.taskId) {
        pulso_ = std::make_unique<TaskMovedPulse>(*opciones_.taskId);
        // Without a pending mark no timer is created, and later repaints find no pulse running.
        if (pulso_->pendiente()) {
            pulso_->iniciar(animacionesActivas());
            // Frames of the pulse, until it ends.
            auto* cuadros = new QTimer(this);
            cuadros->setInterval(16);
            connect(cuadros, &QTimer::timeout, this, [this, cuadros] {
                // The repaint comes before the end test on purpose: the last tick asks for one
                // more frame, in which `paintEvent` finds the pulse over and draws the card at its
                // normal size without the ring.
                update();
                if (!pulso_->animando()) cuadros->deleteLater();
            });
            // If the pulse is not running after `iniciar`, no frames are needed and the timer
            // stays stopped.
            if (pulso_->animando()) cuadros->start();
        }
    }
}

TaskCard::~TaskCard() = default;

bool TaskCard::pulsando() const { return pulso_ && pulso_->animando(); }

void TaskCard::setData(TaskCardData data) {
    data_ = std::move(data);
    // The kept measurement describes the old data, so it has to go even if the width is the same.
    medida_.reset();
    setAccessibleName(data_.title);
    setAccessibleDescription(descripcionDeTarjeta(data_));
    // Laid out at once because no resize event follows if the new height equals the old one.
    // `updateGeometry` then makes the parent layout ask for the height again.
    disposicion_ = disponerTarjeta(data_, width(), fuentes_);
    updateGeometry();
    update();
}

void TaskCard::setBusy(bool busy) {
    // Busy only dims the painting and takes no room, so the layout is kept and a repaint is
    // enough.
    opciones_.busy = busy;
    update();
}

// The laid-out height, not the estimate: a single card has no column to correct it, and a
// title or description that wraps once more than estimated would be cut off.
int TaskCard::heightForWidth(int ancho) const {
    // The layout in use already answers for its own width.
    if (ancho > 0 && disposicion_.ancho == ancho) return int(std::ceil(disposicion_.alto));
    // Remembers the last width asked for, since layouts tend to repeat the same question. Heights
    // are rounded up, 100.2 to 101, so the bottom row of pixels is not cut.
    if (!medida_ || medida_->ancho != ancho) medida_ = disponerTarjeta(data_, ancho, fuentes_);
    return int(std::ceil(medida_->alto));
}

QSize TaskCard::sizeHint() const { return {264, heightForWidth(264)}; }

void TaskCard::resizeEvent(QResizeEvent*) {
    // The parent usually measures a width just before applying it, so that layout is taken over
    // instead of being computed twice. It is moved out, hence the reset.
    if (medida_ && medida_->ancho == width()) {
        disposicion_ = std::move(*medida_);
        medida_.reset();
        return;
    }
    disposicion_ = disponerTarjeta(data_, width(), fuentes_);
}

void TaskCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const TolvanColors c = TolvanColorsX::colors(this);
    EstadoDePintura estado;
    // Hover is recorded for every card but shown only on those that can be tapped.
    estado.sobrevolada = sobre_ && opciones_.tappable;
    estado.presionada = presionada_;
    estado.ocupada = opciones_.busy;
    if (pulso_ && pulso_->animando()) {
        const double escala = pulso_->escala();
        const QPointF centro = QRectF(rect()).center();
        // Scales about the centre: the transforms apply to the drawing in reverse order, so the
        // centre goes to the origin, is scaled there and comes back. Without the two translations
        // the card would grow from its top left corner.
        p.translate(centro);
        p.scale(escala, escala);
        p.translate(-centro);
        estado.anilloDeMovida = pulso_->opacidadDelAnillo();
    }
    pintarTarjeta(p, QPointF(0, 0), data_, disposicion_, fuentes_, c, {}, estado);
    // Drawn after the card so that the cover does not hide it, and still under the pulse's
    // transform, so both grow together.
    if (hasFocus()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.acento, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
}

void TaskCard::mousePressEvent(QMouseEvent* event) {
    // Other buttons, and cards that cannot be tapped, go to the base class, which ignores the
    // event and so lets it reach the parent widget.
    if (event->button() != Qt::LeftButton || !opciones_.tappable) return QWidget::mousePressEvent(event);
    presionada_ = true;
    // The position in the card and the one on the screen both go to the long-press detector, which
    // counts from this moment.
    pulsacion_->empezar(event->position(), event->globalPosition().toPoint());
    update();
}

void TaskCard::mouseMoveEvent(QMouseEvent* event) {
    // Movement matters only during a press; the detector uses it to judge whether the pointer is
    // still holding in place.
    if (presionada_) pulsacion_->mover(event->position());
    QWidget::mouseMoveEvent(event);
}

void TaskCard::mouseReleaseEvent(QMouseEvent* event) {
    if (!presionada_) return QWidget::mouseReleaseEvent(event);
    presionada_ = false;
    // `soltar` is called even when the release is outside the card, because the detector has to
    // end its press in either case.
    const bool larga = pulsacion_->soltar();
    update();
    // A tap needs a short press released inside the card, so sliding off before letting go cancels
    // it.
    if (!larga && rect().contains(event->position().toPoint())) tocar();
}

void TaskCard::keyPressEvent(QKeyEvent* event) {
    if (opciones_.tappable &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        tocar();
        return;
    }
    // Keys the card does not use go to the base class, which leaves them for the parent widget.
    QWidget::keyPressEvent(event);
}

void TaskCard::enterEvent(QEnterEvent* event) {
    sobre_ = true;
    update();
    QWidget::enterEvent(event);
}

void TaskCard::leaveEvent(QEvent* event) {
    // Leaving ends only the hover: `presionada_` stays, so a press that wanders out and returns
    // can still be a tap.
    sobre_ = false;
    update();
    QWidget::leaveEvent(event);
}

}  // namespace tolvan
