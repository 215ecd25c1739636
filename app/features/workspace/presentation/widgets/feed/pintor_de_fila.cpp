/*
 * Lays out one row of the message feed and leaves its painting for later. PintorDeFila::disponer
 * measures the row once and fills a DisposicionDeFila with its height, an ordered list of paint
 * steps, the touch zones and a few rectangles, all in row coordinates. A bubble's content travels
 * as Parte values, each with a size, a paint closure and its own zones: burbuja stacks them in a
 * column, and disponer shifts the result to where the bubble stands. A running `y` goes from the
 * separators down through the bubble, its reactions and the trail of tasks, so the order of those
 * calls sets the order on screen. The paint closures capture by value, because they run after the
 * layout's locals are gone. Apart from that, dentroDeCaja and rellenarDentroDeCaja let a repaint
 * that falls wholly inside a rounded box be done as a flat fill.
 */
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include "features/workspace/domain/models/cita_de_mensaje.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "features/workspace/presentation/widgets/feed/ranura_de_envio.h"

#include "core/net/api_config.h"
#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/colores/contraste_de_formas.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/vistas/flor_destacado.h"
#include "core/clock.h"
#include "features/workspace/domain/models/ubicacion_de_tarea.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/widgets/contenido/pastilla_de_reacciones.h"
#include "features/workspace/presentation/widgets/feed/formato_de_mensaje.h"
#include "features/workspace/presentation/widgets/feed/animaciones_del_feed.h"
#include "features/workspace/presentation/widgets/feed/bloque_de_avisos.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/burbuja_de_respaldo.h"
#include "features/workspace/presentation/widgets/feed/chat_message_bubble.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/columna_de_burbuja.h"
#include "features/workspace/presentation/widgets/feed/estado_de_envio.h"
#include "features/workspace/presentation/widgets/feed/fotos_del_feed.h"
#include "features/workspace/presentation/widgets/partes_de_burbuja/parte_de_fila.h"
#include "features/workspace/presentation/widgets/feed/partes_por_tipo.h"
#include "features/workspace/presentation/widgets/feed/piezas_de_fila.h"
#include "features/workspace/presentation/widgets/feed/texto_con_hora.h"
#include "features/workspace/presentation/widgets/feed/vista_previa_de_enlace.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

using namespace piezas_de_fila;

namespace {

// The media and card parts of the bubble, in the order the bubble stacks them: the kind's own,
// then the notice of a send that did not go out.
void partesDeMedio(const Message& m, const ChatMessageBubble::Banderas& b, double am, const Parte& elPie,
                   const ContextoDeFila& ctx, std::vector<Parte>& partes) {
    // Takes the finished footer because some kinds place it inside their own parts; burbuja later
    // asks the same factory whether that happened before adding the footer itself.
    const TolvanColors& c = ctx.colores;
    const double contenido = am - 2 * ChatMessageBubble::kRellenoHorizontal;
    const bool fallido = m.status && *m.status == MessageStatus::failed;
    // A failed status wins over any progress still stored in the message, and a progress of
    // exactly 1 no longer counts as uploading, so at most one of the ring and the retry circle is
    // chosen below.
    const bool subiendo = b.propio && !fallido && m.uploadProgress && *m.uploadProgress < 1;
    // The media slot: the upload ring while it uploads, the retry circle once it failed and a
    // retry is offered.
    std::optional<RanuraDeEnvio> ranura;
    if (subiendo)
        ranura = RanuraDeEnvio{CirculoDeSubida::vista(*m.uploadProgress, true, c), std::nullopt, 64, m.id};
    else if (b.propio && fallido && b.puedeReintentar)
        ranura = RanuraDeEnvio{std::nullopt, BotonReintentarEnvio::vista(true, c), 64, m.id};
    // The kind's factory appends straight to the caller's list, so whatever burbuja put there
    // before (name, forwarded mark, quote) stays above the media. `ranura` is empty when there is
    // neither an upload nor a retry to show.
    fabricaDePartes(m.type).agregar(EntradaDePartes{m, b, am, ctx, elPie, subiendo, ranura}, partes);
    if (b.noSalio) {
        const auto aviso = AvisoDeEnvioFallido::vista(m.fallo(), c);
        QString acciones;
        // The actions share one line, three spaces apart, under the reason. They are part of the
        // laid-out text, not separate parts, so their touch zones have to be worked out from the
        // layout afterwards.
        for (const auto& a : aviso.acciones)
            acciones += (acciones.isEmpty() ? QString() : QStringLiteral("   ")) + a.texto;
        // The 19 px are the 15 px icon and a 4 px gap: taken off before the text is laid out,
        // added back to the part's width, and used as the text's left offset when painting. With a
        // limit of 300 the text gets 281. Change all of them together.
        const TextoDispuesto t =
            disponerPlano(aviso.motivo + QStringLiteral("\n") + acciones, conTamano(ctx.base, 12, 600),
                          std::min(contenido, AvisoDeEnvioFallido::kAnchoMaximo) - 19, 4);
        Parte parte{QSizeF(t.tamano.width() + 19, t.tamano.height() + 4), false, {}};
        // The closure shares ownership of the layout, which keeps it alive for as long as the part
        // can be painted.
        parte.pintar = [layout = t.layout, aviso](QPainter& p, const QRectF& r) {
            pintarIconoDeEnvio(p, aviso.icono, QRectF(r.left(), r.top() + 2, 15, 15), aviso.color);
            p.setPen(aviso.color);
            layout->draw(&p, r.topLeft() + QPointF(19, 2));
        };
        // The zones come from the same layout and the same 12 px font as the painted text; a
        // change to the font above must be made here too.
        parte.zonas = zonasDelAviso(*t.layout, aviso, conTamano(ctx.base, 12, 600), m.id);
        partes.push_back(parte);
    }
}

// The bubble's column of parts and its frame; returns the bubble's size.
QSizeF burbuja(const std::vector<MensajeDelFeed>& mensajes, int pos, const ReglasDelFeed::Fila& fila, double am,
               const ContextoDeFila& ctx, std::vector<Parte>& partes, QRectF* leerMas, QRectF* rectCita) {
    // Works in two stages: first the parts are gathered, each with its own origin at 0,0; then the
    // column gives them their places, and their paint closures and zones are moved there. The size
    // returned includes the padding, but the parts' positions do not.
    const Message& m = *mensajes[static_cast<size_t>(pos)].mensaje;
    const auto b = ChatMessageBubble::banderasDe(m);
    const TolvanColors& c = ctx.colores;
    // Kept at 1 px or more, so that a very narrow row still hands the parts a positive width.
    const double contenido = std::max(1.0, am - 2 * ChatMessageBubble::kRellenoHorizontal);
    // The sender's name is shown just for other people's messages, in groups, and on the first
    // bubble of a run.
    if (!b.propio && fila.primeraDeTanda && ctx.esGrupo) {
        const QFont f = conTamano(ctx.base, 12.5, 700);
        const QFontMetricsF fm(f);
        QString nombre = m.sender.isEmpty() ? QStringLiteral("…") : m.sender;
        const QColor color = ColoresDeAutor::de(c, ReglasDelFeed::autorDe(m));
        const bool externo = m.isExternal.value_or(false);
        // An external sender's label has 70 px reserved, and it is the name that gives way. With
        // 200 px available, a name 180 wide makes the part 200 wide and is cut to 130; a name 60
        // wide makes it 130 and stays whole.
        const double w = std::min(contenido, anchoConEmojis(nombre, f) + (externo ? 70 : 0));
        const QString visto =
            recortarConEmojis(nombre, f, w - (externo ? 70 : 0)) + (externo ? QStringLiteral("  EXTERNO") : QString());
        partes.push_back({QSizeF(w, fm.height() + 2), false, [=](QPainter& p, const QRectF& r) {
                              p.setFont(f);
                              p.setPen(color);
                              pintarConEmojis(p, QRectF(r.topLeft(), QSizeF(w, fm.height())), Qt::AlignLeft, visto);
                          }});
    }
    // The quote's place is known only once the whole column is laid out, so its index is kept
    // until then; -1 means there is no quote.
    int indiceCita = -1;
    if (m.forwarded.value_or(false)) {
        // The set's forward arrow, then "Reenviado" in small italic secondary text.
        const QFont f = conTamano(ctx.base, 11.5, 400, true);
        const QString rotulo = QStringLiteral("Reenviado");
        constexpr double kFlecha = 13;
        constexpr double kHueco = 4;
        const double alto = QFontMetricsF(f).height();
        partes.push_back({QSizeF(kFlecha + kHueco + QFontMetricsF(f).horizontalAdvance(rotulo), 18), false,
                          [f, rotulo, alto, col = c.textoSecundario](QPainter& p, const QRectF& r) {
                              // The arrow is centred on the height of the text line, not on the
                              // part's 18 px, so it stays level with the words.
                              pintarIcono(p, "forward",
                                          QRectF(r.left(), r.top() + (alto - kFlecha) / 2, kFlecha, kFlecha), col);
                              p.setFont(f);
                              p.setPen(col);
                              p.drawText(r.adjusted(kFlecha + kHueco, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, rotulo);
                          }});
    }
    const std::optional<ResumenCitado> citado = resumenCitado(m);
    if (citado) {
        indiceCita = static_cast<int>(partes.size());
        partes.push_back(cita(*citado, contenido, ctx));
        // An empty part serves as a 4 px gap: it paints nothing and has no zones, but takes its
        // height in the column.
        partes.push_back({QSizeF(0, 4), false, [](QPainter&, const QRectF&) {}});
    }
    // Built once and handed to whichever part ends up holding it: the kind's own parts, a caption,
    // the plain text, or the closing part further down.
    const Parte elPie = pie(m, b, ctx);
    partesDeMedio(m, b, am, elPie, ctx, partes);
    const std::optional<QString> pieDeFoto = b.pareceImagen ? m.pieDeFoto() : std::nullopt;
    const std::optional<QString> pieDeVideo = m.pieDeVideo();
    if (pieDeFoto) partes.push_back(textoDelMensaje(m, *pieDeFoto, contenido, elPie, ctx, leerMas));
    if (pieDeVideo) partes.push_back(textoDelMensaje(m, *pieDeVideo, contenido, elPie, ctx, leerMas));
    if (b.sinContenido) partes.push_back(ContenidoDeRespaldo::parte(m.type, contenido, c, ctx.base));
    if (b.conEnlace) VistaPreviaDeEnlace::agregar(m.text, contenido, c, ctx.base, ctx.proporcionDePixeles, partes);
    // Without `horaAlLado` the text is laid out with no footer, which then falls to the check
    // below; passing it in both places would show it twice.
    if (b.esTextoPlano && !b.sinContenido)
        partes.push_back(textoDelMensaje(m, m.text, contenido,
                                         b.horaAlLado ? std::optional<Parte>(elPie) : std::nullopt, ctx, leerMas));
    // Some kinds carry the footer inside their own parts; the footer closes every other bubble
    // without a text that holds it.
    if (!b.horaAlLado && !fabricaDePartes(m.type).llevaElPie(m, b)) {
        partes.push_back({QSizeF(0, 4), false, [](QPainter&, const QRectF&) {}});
        partes.push_back(elPie);
    }
    std::vector<ColumnaDeBurbuja::Hijo> hijos;
    // The parts are already measured, so a child answers the column with its fixed height and only
    // its width is clamped to the limits. A narrower limit does not make text wrap again, which is
    // why each part was built within `contenido` beforehand.
    for (const Parte& pt : partes)
        hijos.push_back({[s = pt.tamano](const Restricciones& r) {
                             return QSizeF(std::clamp(s.width(), r.minAncho, r.maxAncho), s.height());
                         },
                         pt.estirar});
    const auto columna = ColumnaDeBurbuja::layout(Restricciones::sueltas(contenido), hijos);
    // Relative to the column's corner; disponer adds the bubble's position and padding.
    if (indiceCita >= 0 && rectCita)
        *rectCita = QRectF(columna.posiciones[static_cast<size_t>(indiceCita)],
                           columna.tamanos[static_cast<size_t>(indiceCita)]);
    for (size_t i = 0; i < partes.size(); ++i) {
        // The old closure is copied first because the new one replaces it in the same field. From
        // here on a part is painted by giving it the column's corner: it adds its own offset and
        // size and ignores the size of `base`. The zones move by the same offset, so touch and
        // picture agree.
        const auto pintar = partes[i].pintar;
        const QRectF r(columna.posiciones[i], columna.tamanos[i]);
        partes[i].pintar = [pintar, r](QPainter& p, const QRectF& base) { pintar(p, r.translated(base.topLeft())); };
        for (ZonaDeToque& z : partes[i].zonas) z.rect.translate(r.topLeft());
    }
    return columna.tamano + QSizeF(2 * ChatMessageBubble::kRellenoHorizontal, 2 * ChatMessageBubble::kRellenoVertical);
}

}  // namespace

namespace {

// The trail of tasks made from a message, under its bubble from `y`: one line per task, 4 px
// below what stands above it, each a box in the task team's colour (tinted over the surface)
// with the team's square and the task's line, cut to `maxAncho`. The lines start together,
// and the block stands against `borde` on the right for my messages, from `borde` on the
// left for others. Returns the bottom of the last line (`y` when there are none).
double huellaDeTareas(const std::vector<TareaCreada>& tareas, bool propio, double borde, double y, double maxAncho,
                      const ContextoDeFila& ctx, DisposicionDeFila& d) {
    // With no tasks not even the 4 px gap is added, so the row's height does not change.
    if (tareas.empty()) return y;
    const TolvanColors& c = ctx.colores;
    const QFont fuente = conTamano(ctx.base, 12.5, 600);
    const QFontMetricsF fm(fuente);
    constexpr double kLado = 10, kHueco = 8, kRellenoX = 10, kRellenoY = 6;
    const double alto = std::ceil(std::max(kLado, fm.height()) + 2 * kRellenoY);
    // The text's room is what the padding, the square and the gap leave: 300 px give 300 - 20 - 10
    // - 8 = 262. It stops at 0 for very narrow rows.
    const double maxTexto = std::max(0.0, maxAncho - 2 * kRellenoX - kLado - kHueco);
    struct Linea {
        QString texto;
        double ancho;
        QColor color;
        QString id;
    };
    // Measured in a first pass, because a block set against the right edge cannot be placed until
    // its widest line is known.
    std::vector<Linea> lineas;
    double bloque = 0;
    for (const TareaCreada& t : tareas) {
        const QString texto = t.texto();
        // The text's width is rounded up, so a text that fits is not cut for a fraction of a pixel
        // when it is elided below. A text 100.2 wide gives 101 + 38 = 139; one 400 wide under a
        // limit of 300 gives 262 + 38 = 300.
        const double w = std::min(
            maxAncho, std::ceil(std::min(maxTexto, fm.horizontalAdvance(texto))) + 2 * kRellenoX + kLado + kHueco);
        lineas.push_back({texto, w, colorDeEquipo(c, t.equipoColor), t.id});
        bloque = std::max(bloque, w);
    }
    // With the right edge at 480 and a widest line of 200, every line starts at 280; the shorter
    // ones end before the edge instead of each being aligned to it.
    const double x = propio ? borde - bloque : borde;
    for (const Linea& l : lineas) {
        y += 4;
        const QRectF caja(x, y, l.ancho, alto);
        const QColor tinta = c.legible(l.color, c.superficie, 4.5);
        const QColor fondo = mezclaSobre(l.color, 0.08, c.superficie);
        const QColor borde25 = conAlfa(l.color, 0.25);
        const QString visto = fm.elidedText(l.texto, Qt::ElideRight, caja.width() - 2 * kRellenoX - kLado - kHueco);
        d.pasos.push_back([=](QPainter& p) {
            // Saved and restored so that the antialiasing, pen, brush and font set here do not
            // leak into the steps that follow.
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(borde25, 1));
            p.setBrush(fondo);
            // Half a pixel in on each side, so that the 1 px outline falls within the box and is
            // not spread over its edge.
            p.drawRoundedRect(caja.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
            pintarCuadradoDeEquipo(p, QRectF(caja.left() + kRellenoX, caja.center().y() - kLado / 2, kLado, kLado),
                                   l.color);
            p.setFont(fuente);
            p.setPen(tinta);
            p.drawText(QRectF(caja.left() + kRellenoX + kLado + kHueco, caja.top() + kRellenoY,
                              caja.width() - 2 * kRellenoX - kLado - kHueco, caja.height() - 2 * kRellenoY),
                       Qt::AlignLeft | Qt::AlignVCenter, visto);
            p.restore();
        });
        // The whole box responds to touch, and the task's id goes with it so that the handler
        // knows which one to open.
        d.zonas.push_back({caja, QString::fromLatin1(kAccionAbrirTareaCreada), l.id});
        y = caja.bottom();
    }
    return y;
}

// The day separator and the unread divider above a row; returns their height.
double separadores(const Message& m, const ReglasDelFeed::Fila& fila, double ancho, const ContextoDeFila& ctx,
                   DisposicionDeFila& d) {
    // Starts at the top of the row and returns the `y` where the content may begin, 0 when there
    // is neither separator. With a font 14 px high, the day's pill spans 10 to 34 and leaves 44;
    // the unread strip would then span 52 to 76 and leave 84.
    const TolvanColors& c = ctx.colores;
    double y = 0;
    // A message without a creation time gets no pill even when the row asks for one, as there is
    // no day to name.
    if (fila.separadorDeDia && m.createdAtMs) {
        const QFont f = conTamano(ctx.base, 11, 600);
        const QFontMetricsF fm(f);
        const QString texto = dayLabel(*m.createdAtMs);
        const double w = fm.horizontalAdvance(texto) + 24;
        const QRectF pildora((ancho - w) / 2, y + 10, w, fm.height() + 10);
        // Capturing `c` by value copies the palette itself, although `c` is a reference. The step
        // therefore keeps the colours the row was laid out with, and a change of palette needs a
        // new layout.
        d.pasos.push_back([=](QPainter& p) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(c.superficie);
            p.drawRoundedRect(pildora, 10, 10);
            p.setFont(f);
            p.setPen(c.textoSecundario);
            p.drawText(pildora, Qt::AlignCenter, texto);
        });
        y = pildora.bottom() + 10;
    }
    if (fila.divisorNoLeidos) {
        const QFont f = conTamano(ctx.base, 11, 600);
        const QFontMetricsF fm(f);
        const QRectF franja(0, y + 8, ancho, fm.height() + 10);
        const QString texto = ReglasDelFeed::textoDeNoLeidos(ctx.noLeidos);
        // This step does not restore the painter, and neither does the pill's: each one sets the
        // pen and font it needs and must not count on what an earlier step left.
        d.pasos.push_back([=](QPainter& p) {
            p.fillRect(franja, c.superficie);
            p.setFont(f);
            p.setPen(c.acento);
            p.drawText(franja.adjusted(20, 0, -20, 0), Qt::AlignCenter, texto);
        });
        y = franja.bottom() + 8;
    }
    return y;
}

// A notice: a rounded box 24 px in from each side with the set's info icon in the accent
// colour and its text in small italic type.
double aviso(const Message& m, double y, double ancho, const ContextoDeFila& ctx, DisposicionDeFila& d) {
    const TolvanColors& c = ctx.colores;
    const QString& texto = m.text;
    const double margen = 24;
    // Of the 42 px, 34 are on the left for the icon and its gaps and 8 on the right. A row 400
    // wide has a box of 352 and text within 310.
    const TextoDispuesto t = disponerPlano(texto, conTamano(ctx.base, 12, 400, true), ancho - 2 * margen - 42);
    const QRectF caja(margen, y + 4, ancho - 2 * margen, t.tamano.height() + 16);
    d.pasos.push_back([=, layout = t.layout](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.divisor, 1));
        p.setBrush(c.superficie);
        p.drawRoundedRect(caja, 14, 14);
        pintarIcono(p, "info_outline", QRectF(caja.left() + 11, caja.top() + 9, 16, 16), c.acento);
        p.setPen(c.texto);
        layout->draw(&p, QPointF(caja.left() + 34, caja.top() + 8));
    });
    // Returns the bottom in row coordinates, including the 4 px below the box, not the notice's
    // own height; disponer uses it directly as the row's height.
    return caja.bottom() + 4;
}

// The fallback bubble of an unreadable map: 20 px at the sides, 8 px above.
double respaldo(const Message& m, double y, double ancho, const ContextoDeFila& ctx, DisposicionDeFila& d) {
    const TolvanColors& c = ctx.colores;
    const auto v = BurbujaDeRespaldo::vista(m, ApiConfig::mediaUrl(m.mediaUrl));
    const double am = ChatMessageBubble::anchoMaximo(ancho - 40, ctx.anchoDePantalla, false);
    const QFont titulo = conTamano(ctx.base, 14);
    const QFontMetricsF fm(titulo);
    // The 54 px are 12 of padding, the 22 px icon, an 8 px gap and 12 of padding on the right; the
    // text therefore starts at 42. The second text is folded at two lines.
    const TextoDispuesto linea = disponerPlano(v.linea, conTamano(ctx.base, 12), am - 54, 2);
    const double w = std::min(am, std::max(fm.horizontalAdvance(v.titulo), linea.tamano.width()) + 54);
    // The icon's 22 px are the least the content can take, plus 8 above and below. A title of 17
    // and a line of 15 give 32 + 16 = 48.
    const double h = std::max(22.0, fm.height() + linea.tamano.height()) + 16;
    // Own messages end 20 px from the right edge, the others start 20 px from the left.
    const QRectF caja(v.propio ? ancho - 20 - w : 20, y + 8, w, h);
    d.pasos.push_back([=, layout = linea.layout](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(v.propio ? c.burbujaPropia : c.burbuja);
        p.drawRoundedRect(caja, BurbujaDeRespaldo::kRadio, BurbujaDeRespaldo::kRadio);
        pintarIconoDeTipo(p, v.icono, QRectF(caja.left() + 12, caja.top() + 8, 22, 22), c.textoSecundario);
        p.setFont(titulo);
        p.setPen(c.texto);
        p.drawText(QRectF(caja.left() + 42, caja.top() + 8, w - 54, fm.height()), Qt::AlignLeft,
                   fm.elidedText(v.titulo, Qt::ElideRight, w - 54));
        p.setPen(c.textoSecundario);
        layout->draw(&p, QPointF(caja.left() + 42, caja.top() + 8 + fm.height()));
    });
    // With an address the bubble opens the picture or saves the file.
    if (v.direccion) d.zonas.push_back({caja, BurbujaDeRespaldo::accionAbrir(), {}});
    // disponer calls this with `y` at 0, so the bottom is also the row's height; no space is added
    // under the bubble.
    return caja.bottom();
}

}  // namespace

namespace {

// Whether the point lies in the rounded box: inside the box, and inside the circle of each
// corner it is near (a box lower than two radii has points near two corners of a side).
bool enCajaRedondeada(QPointF q, const QRectF& caja, double radio) {
    // Points exactly on the box's edge count as inside at this stage; the corners are checked
    // next.
    if (q.x() < caja.left() || q.x() > caja.right() || q.y() < caja.top() || q.y() > caja.bottom()) return false;
    const double izquierda = caja.left() + radio, derecha = caja.right() - radio;
    const double arriba = caja.top() + radio, abajo = caja.bottom() - radio;
    for (const QPointF centro :
         {QPointF(izquierda, arriba), QPointF(derecha, arriba), QPointF(izquierda, abajo), QPointF(derecha, abajo)}) {
        // A point is near a corner only when it lies beyond that corner's centre on both axes;
        // elsewhere the straight sides decide. In a box at 0,0 with radius 10, the point 2,2 is
        // 11.3 from the centre 10,10 and falls outside, while 4,4 is 8.5 away and falls inside.
        const bool cerca = (centro.x() == izquierda ? q.x() < izquierda : q.x() > derecha) &&
                           (centro.y() == arriba ? q.y() < arriba : q.y() > abajo);
        if (cerca && std::hypot(q.x() - centro.x(), q.y() - centro.y()) > radio) return false;
    }
    return true;
}

}  // namespace

// Checking the four corners of `zona` is enough because a rounded box is convex: a rectangle whose
// corners lie in it lies in it whole. An empty area gives false, so the caller does not take it
// for covered.
bool dentroDeCaja(const QRectF& zona, const QRectF& caja, double radio, double borde) {
    if (zona.isEmpty()) return false;
    // A pixel clear of the edge, where antialiasing blends the box into what is under it. The
    // corners' circles keep their centres: the box drawn `margen` smaller.
    const double margen = borde + 1;
    // With a radius of 14 and a border of 1 the margin is 2: a box of 100 by 50 is tested as 96 by
    // 46 with radius 12.
    const QRectF dentro = caja.adjusted(margen, margen, -margen, -margen);
    // A margin larger than the radius leaves square corners instead of a negative radius.
    const double r = std::max(0.0, radio - margen);
    for (const QPointF esquina : {zona.topLeft(), zona.topRight(), zona.bottomLeft(), zona.bottomRight()})
        if (!enCajaRedondeada(esquina, dentro, r)) return false;
    return true;
}

// True means the area has been filled and the box needs no more drawing; false means nothing was
// painted and the caller has to draw the box in the usual way.
bool rellenarDentroDeCaja(QPainter& p, const QRectF& caja, double radio, double borde, const QColor& fondo) {
    // Without a clip there is no repaint area to compare with the box, so the shortcut does not
    // apply.
    if (!p.hasClipping()) return false;
    const QRectF zona = p.clipBoundingRect();
    if (!dentroDeCaja(zona, caja, radio, borde)) return false;
    p.fillRect(zona, fondo);
    return true;
}

// Long: one pass for a row of any form (a fallback, a block of notices, a notice, a bubble with
// its quote, content and outline), each part placed in the room the ones before it left.
std::shared_ptr<const DisposicionDeFila> PintorDeFila::disponer(const std::vector<MensajeDelFeed>& mensajes, int p,
                                                                const ReglasDelFeed::Fila& fila, double ancho,
                                                                const ContextoDeFila& ctx) {
    // The forms are told apart from the simplest to the fullest, and each of the simple ones
    // returns early. What follows the last early return is for bubbles alone.
    auto d = std::make_shared<DisposicionDeFila>();
    const Message& m = *mensajes[static_cast<size_t>(p)].mensaje;
    if (fila.forma == ReglasDelFeed::Forma::vacia) return d;
    if (fila.forma == ReglasDelFeed::Forma::respaldo) {
        // Handled before the separators, so a fallback row has neither the day's pill nor the
        // unread strip.
        d->alto = respaldo(m, 0, ancho, ctx, *d);
        return d;
    }
    double y = separadores(m, fila, ancho, ctx, *d);
    if (fila.forma == ReglasDelFeed::Forma::avisos) {
        BloqueDeAvisos::Avisos tanda;
        // `hasta` is included. The list holds plain pointers to messages that `mensajes` owns.
        for (int q = fila.desde; q <= fila.hasta; ++q) tanda.push_back(mensajes[static_cast<size_t>(q)].mensaje.get());
        const bool abierto = BloqueDeAvisos::abierto(BloqueDeAvisos::_clave(tanda));
        // BloqueDeAvisos::disponer returns a height to add to `y`, unlike aviso and respaldo,
        // which return a bottom that already counts it.
        d->alto = y + BloqueDeAvisos::disponer(tanda, abierto, fila.abierto, y, ancho, ctx.colores, ctx.base, *d);
        return d;
    }
    const auto cascara = ChatMessageBubble::cascaraDe(m);
    if (cascara == ChatMessageBubble::Cascara::aviso) {
        d->alto = aviso(m, y, ancho, ctx, *d);
        return d;
    }
    // Taken before the space above the bubble is added, so the band's top lies higher than the
    // bubble's whenever that space is positive.
    d->arribaDeBanda = y + fila.desplazamientoDeBanda();
    y += fila.desplazamientoDeBanda() + fila.espacioArriba();
    const auto b = ChatMessageBubble::banderasDe(m);
    const TolvanColors& c = ctx.colores;
    // The 40 px are the 20 px margins on each side of the row; the same reduced width must go to
    // both calls so that they agree.
    const bool boton = ChatMessageBubble::ponerBotonAlCostado(ancho - 40, b.conBotonAlCostado);
    const double am = ChatMessageBubble::anchoMaximo(ancho - 40, ctx.anchoDePantalla, b.conBotonAlCostado);
    // The right edge for own bubbles. The side button's width comes off it, which leaves the
    // button a place between the bubble and the row's margin.
    const double derecha = ancho - 20 - (boton ? ChatMessageBubble::kAnchoBotonAlCostado : 0);
    QSizeF tamano;
    std::vector<Parte> partes;
    QRectF leerMas;
    QRectF rectCita;
    const auto esquinas = ChatMessageBubble::esquinas(b.propio, fila.primeraDeTanda);
    if (cascara == ChatMessageBubble::Cascara::eliminado) {
        const QString texto =
            b.propio ? QStringLiteral("Eliminaste este mensaje") : QStringLiteral("Se eliminó este mensaje");
        // The text is laid out in 24 px less than the bubble's limit, and the size gets 24 by 12
        // back: twice the 12, 6 offset at which the parts are painted further down. The default
        // flags keep this message's own marks out of the footer, and there is no "Leer más"
        // rectangle to report.
        partes.push_back(textoDelMensaje(m, QStringLiteral("_") + texto + QStringLiteral("_"), am - 24,
                                         pie(m, ChatMessageBubble::Banderas{}, ctx, true), ctx, nullptr));
        tamano = partes.back().tamano + QSizeF(24, 12);
    } else if (cascara == ChatMessageBubble::Cascara::sticker) {
        const double lado = ChatMessageBubble::ladoDeSticker(am);
        partes.push_back(imagenDeSticker(m, lado, ctx));
        Parte elPie = pie(m, b, ctx);
        // The footer lines up with the picture's right edge for own messages and with its left
        // edge for the others.
        const double x = b.propio ? lado - elPie.tamano.width() : 0;
        auto pintarPie = elPie.pintar;
        partes.push_back({QSizeF(lado, elPie.tamano.height() + 2), false, [=](QPainter& pt, const QRectF& r) {
                              const QRectF caja(r.topLeft() + QPointF(x, 2), elPie.tamano);
                              if (alcanzaLoPintado(pt, caja)) pintarPie(pt, caja);
                          }});
        std::vector<ColumnaDeBurbuja::Hijo> hijos;
        double alto = 0;
        // Stacks the picture and the footer by hand, wrapping each closure with its offset as
        // burbuja does. Each part checks whether the repaint reaches it, so repainting just the
        // picture leaves the footer alone.
        for (Parte& parte : partes) {
            const double top = alto;
            auto pintar = parte.pintar;
            parte.pintar = [pintar, top, s = parte.tamano](QPainter& pt, const QRectF& base) {
                const QRectF caja(base.topLeft() + QPointF(0, top), s);
                if (alcanzaLoPintado(pt, caja)) pintar(pt, caja);
            };
            for (ZonaDeToque& z : parte.zonas) z.rect.translate(0, top);
            alto += parte.tamano.height();
        }
        tamano = QSizeF(lado, alto);
    } else {
        tamano = burbuja(mensajes, p, fila, am, ctx, partes, &leerMas, &rectCita);
    }
    // Own bubbles grow leftwards from `derecha`, the others rightwards from 20. In a row 400 wide
    // with no button, an own bubble 150 wide starts at 380 - 150 = 230.
    const QRectF caja(b.propio ? derecha - tamano.width() : 20, y, tamano.width(), tamano.height());
    d->burbuja = caja;
    d->conAccionesConMouse = cascara != ChatMessageBubble::Cascara::eliminado;
    const bool marco = cascara != ChatMessageBubble::Cascara::sticker;
    // Outlines: a deleted message's, a task's, and in the high-contrast palette every bubble's,
    // so that its edge stands out on the black wallpaper.
    const std::optional<QColor> contorno =
        b.propio ? bordeDeBurbujaPropia(c, fondoBajoElFeed(c)) : bordeDeBurbujaAjena(c);
    const bool conBorde = cascara == ChatMessageBubble::Cascara::eliminado || b.tarea || contorno;
    // The order of the cases is the priority: deleted, then task, then the palette's outline. The
    // last one may read `*contorno` because `conBorde` is true there only if it holds a colour.
    const QPen borde = !conBorde                                          ? QPen(Qt::NoPen)
                       : cascara == ChatMessageBubble::Cascara::eliminado ? QPen(c.divisor, 1)
                       : b.tarea ? QPen(m.milestoneClosed.value_or(false) ? c.azul : c.acento, 1.8)
                                 : QPen(*contorno, 1);
    // The content's offset inside the frame; a sticker has no frame and so no padding. The paint
    // step, the zones and the quote's rectangle all add it, and must keep doing so alike or
    // touches would miss what is drawn.
    const QPointF interior = marco ? QPointF(12, 6) : QPointF(0, 0);
    d->pasos.push_back([=](QPainter& pt) {
        if (marco) {
            // The shadow goes first, 1 px lower, so that the bubble covers all but its lower rim.
            // 46 / 3 is an integer division: an alpha of 15 out of 255.
            cajaRedondeada(pt, caja.translated(0, 1), esquinas, QColor(0, 0, 0, 46 / 3));
            cajaRedondeada(pt, caja, esquinas, b.propio ? c.burbujaPropia : c.burbuja, borde);
        }
        // The rectangle has a corner but no size. The parts of a bubble or a sticker supply their
        // own size through their wrappers; the deleted message's text is not wrapped and gets this
        // empty rectangle, so it can rely on the corner alone.
        for (const Parte& parte : partes) parte.pintar(pt, QRectF(caja.topLeft() + interior, QSizeF()));
    });
    if (!leerMas.isNull()) d->leerMas = leerMas.translated(caja.topLeft() + interior);
    for (const Parte& parte : partes)
        for (const ZonaDeToque& z : parte.zonas)
            d->zonas.push_back({z.rect.translated(caja.topLeft() + interior), z.accion, z.dato});
    // `rectCita` stays null unless burbuja placed a quote. A quote whose message has no id is
    // still drawn, but is not offered as something to jump to.
    if (const std::optional<ResumenCitado> citado = rectCita.isNull() ? std::nullopt : resumenCitado(m);
        citado && !citado->id.isEmpty()) {
        d->cita = rectCita.translated(caja.topLeft() + interior);
        d->idCitado = citado->id;
    }
    if (boton) {
        // A 44 px square, 4 px from the bubble's right limit and centred on its height; the touch
        // zone is the same square.
        const QRectF lugar(derecha + 4, caja.center().y() - 22, 44, 44);
        const auto vista = BotonReintentarAlCostado::vista(b.puedeReintentar);
        d->pasos.push_back([=](QPainter& pt) { BotonReintentarAlCostado::pintar(pt, lugar, vista, c); });
        d->zonas.push_back({lugar, QString::fromLatin1(kAccionReintentarEnvio), m.id});
    }
    y = caja.bottom();
    if (ChatMessageBubble::holguraInferior(m) > 0) {
        const auto vista =
            PastillaDeReacciones::vista(ReaccionesDeMensaje::desde(m.reactionsList(), m.myReaction), ctx.base);
        const double w = PastillaDeReacciones::ancho(vista, ctx.anchoDePantalla);
        if (w > 0) {
            // Hangs over the bubble's lower edge by 6 px, 8 px in from the side the message is
            // aligned to. Its step is added after the bubble's, so it is painted on top.
            const QRectF pastilla(b.propio ? caja.right() - 8 - w : caja.left() + 8, caja.bottom() - 6, w,
                                  PastillaDeReacciones::kAlto);
            // A copy of the font alone: naming `ctx.base` in the closure would capture the whole
            // context by value.
            const QFont base = ctx.base;
            d->pasos.push_back([=](QPainter& pt) { PastillaDeReacciones::pintar(pt, pastilla, vista, c, base); });
            // The touch area is 44 px high, keeping the pill's width.
            d->zonas.push_back(
                {pastilla.adjusted(0, -8, 0, 8), PastillaDeReacciones::accionVerReacciones(), QString()});
        }
        // The room is taken whenever the message asks for slack below, even if the pill turned out
        // to have no width.
        y += 28;
    }
    // The trail starts below the reactions and shares the bubble's outer edge: the right one for
    // own messages, the left one for others.
    y = huellaDeTareas(m.tareasCreadas, b.propio, b.propio ? caja.right() : caja.left(), y, am, ctx, *d);
    // Rounded up to a whole pixel, so that a row's fractional heights do not push the next row off
    // the pixel grid or cut this one short.
    d->alto = std::ceil(y + fila.espacioAbajo());
    return d;
}

}  // namespace tolvan
