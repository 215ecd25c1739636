#include "features/workspace/presentation/widgets/feed/piezas_de_fila.h"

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
#include "core/ui/relleno_en_bandas.h"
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
#include "features/workspace/presentation/widgets/feed/partes_por_tipo.h"
#include "features/workspace/presentation/widgets/feed/stickers_animados.h"
#include "features/workspace/presentation/widgets/feed/texto_con_hora.h"
#include "features/workspace/presentation/widgets/feed/vista_previa_de_enlace.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan::piezas_de_fila {

QFont conTamano(QFont f, double px, int peso, bool cursiva) {
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    f.setWeight(static_cast<QFont::Weight>(peso));
    f.setItalic(cursiva);
    return f;
}

// Whether the box (painter coordinates) reaches what is being painted: the feed clips its
// painter to the area it repaints, so a frame of a sticker leaves the rest of its row alone.
bool alcanzaLoPintado(const QPainter& p, const QRectF& caja) {
    return !p.hasClipping() || p.clipBoundingRect().intersects(caja);
}

QColor conAlfa(QColor c, double a) {
    c.setAlphaF(static_cast<float>(a));
    return c;
}

namespace {

// Lays out `texto` with its formats within `maxAncho`; with `maxLineas` > 0 only that many
// lines are made (the rest is folded).
TextoDispuesto disponerTexto(const QString& texto, const QList<QTextLayout::FormatRange>& formatos, const QFont& fuente,
                             double maxAncho, int maxLineas = 0) {
    TextoDispuesto r;
    // The text layout breaks lines only at line separators: a line break becomes one (same
    // length, so the formats' ranges stay).
    QString conSaltos = texto;
    conSaltos.replace(QLatin1Char('\n'), QChar::LineSeparator);
    r.layout = std::make_shared<QTextLayout>(conSaltos, fuente);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    r.layout->setTextOption(opcion);
    r.layout->setFormats(formatos);
    r.layout->setCacheEnabled(true);
    r.layout->beginLayout();
    double y = 0;
    double ancho = 0;
    int lineas = 0;
    for (QTextLine linea = r.layout->createLine(); linea.isValid(); linea = r.layout->createLine()) {
        linea.setLineWidth(std::max(1.0, maxAncho));
        linea.setPosition(QPointF(0, y));
        y += linea.height();
        ancho = std::max(ancho, linea.naturalTextWidth());
        r.finUltimo = linea.naturalTextWidth();
        if (maxLineas > 0 && ++lineas >= maxLineas && linea.textStart() + linea.textLength() < texto.size()) {
            r.cortado = true;
            break;
        }
    }
    r.layout->endLayout();
    r.tamano = QSizeF(std::ceil(ancho), std::ceil(y));
    return r;
}

}  // namespace
// A text without formats of its own; its emoji in colour.
TextoDispuesto disponerPlano(const QString& texto, const QFont& fuente, double maxAncho, int maxLineas) {
    return disponerTexto(texto, formatosDeEmojis(texto), fuente, maxAncho, maxLineas);
}

namespace {

// The formats of the runs, then those of the emoji (laid over them).
QList<QTextLayout::FormatRange> formatosDe(const TextoFormateado& texto) {
    QList<QTextLayout::FormatRange> r;
    int inicio = 0;
    for (const Tramo& t : texto.tramos) {
        QTextLayout::FormatRange f;
        f.start = inicio;
        f.length = static_cast<int>(t.texto.size());
        f.format.setForeground(t.estilo.color);
        f.format.setFontWeight(t.estilo.peso);
        f.format.setFontItalic(t.estilo.cursiva);
        f.format.setFontStrikeOut(t.estilo.tachado);
        f.format.setFontUnderline(t.estilo.subrayado);
        f.format.setProperty(QTextFormat::FontPixelSize, static_cast<int>(std::lround(t.estilo.tamano)));
        if (t.estilo.monoespaciado) f.format.setFontFamilies({QStringLiteral("monospace")});
        inicio += f.length;
        r.push_back(f);
    }
    r.append(formatosDeEmojis(texto.emojis));
    return r;
}

}  // namespace
void cajaRedondeada(QPainter& p, const QRectF& r, ChatMessageBubble::Esquinas e, const QColor& fondo,
                    const QPen& borde) {
    // A box lower or narrower than two radii takes radii of half its side, so that the
    // arcs of one side meet instead of crossing.
    const double tope = std::min(r.width(), r.height()) / 2;
    for (double* radio : {&e.arribaIzquierda, &e.arribaDerecha, &e.abajoDerecha, &e.abajoIzquierda})
        *radio = std::min(*radio, tope);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(borde);
    p.setBrush(fondo);
    const double mayor = std::max({e.arribaIzquierda, e.arribaDerecha, e.abajoDerecha, e.abajoIzquierda});
    if (rellenarDentroDeCaja(p, r, mayor, borde.style() == Qt::NoPen ? 0 : borde.widthF() + 1, fondo)) return;
    QPainterPath camino;
    camino.moveTo(r.left() + e.arribaIzquierda, r.top());
    camino.arcTo(QRectF(r.right() - 2 * e.arribaDerecha, r.top(), 2 * e.arribaDerecha, 2 * e.arribaDerecha), 90, -90);
    camino.arcTo(
        QRectF(r.right() - 2 * e.abajoDerecha, r.bottom() - 2 * e.abajoDerecha, 2 * e.abajoDerecha, 2 * e.abajoDerecha),
        0, -90);
    camino.arcTo(QRectF(r.left(), r.bottom() - 2 * e.abajoIzquierda, 2 * e.abajoIzquierda, 2 * e.abajoIzquierda), 270,
                 -90);
    camino.arcTo(QRectF(r.left(), r.top(), 2 * e.arribaIzquierda, 2 * e.arribaIzquierda), 180, -90);
    camino.closeSubpath();
    // The shadow under each bubble is translucent.
    dibujarEnBandas(p, camino);
}

namespace {

// The task's place in one line (`EstadoYColumna`): the state's icon and name in its colour,
// and " · " and its column; at most 190 wide.
struct LugarDelPie {
    NombreDeIcono icono = "schedule";
    QString estado;
    QColor color;
    std::optional<QString> columna;
    QFont fuenteEstado;
    QFont fuenteColumna;
    QColor colorColumna;
    double ancho = 0;

    static constexpr double kMaximo = 190;
    static constexpr double kIcono = 12;

    static LugarDelPie de(const UbicacionDeTarea& u, const TolvanColors& c, const QColor& fondo, const QFont& base) {
        LugarDelPie l;
        l.icono = u.eliminada                           ? NombreDeIcono("delete_outline")
                  : u.estado == TaskWorkflow::completed ? NombreDeIcono("check_circle_outline")
                  : u.estado == TaskWorkflow::active    ? NombreDeIcono("play_circle_outline")
                                                        : NombreDeIcono("schedule");
        l.estado = u.eliminada ? QStringLiteral("Eliminada") : u.estado.etiqueta();
        l.color = u.eliminada ? c.peligro : c.legible(workflowColor(c, u.estado.name()), fondo, 4.5);
        l.columna = u.linea(false);
        l.fuenteEstado = conTamano(base, 12, 700);
        l.fuenteColumna = conTamano(base, 11.5);
        l.colorColumna = c.textoSecundario;
        double ancho = kIcono + 4 + QFontMetricsF(l.fuenteEstado).horizontalAdvance(l.estado);
        if (l.columna) ancho += QFontMetricsF(l.fuenteColumna).horizontalAdvance(QStringLiteral(" · ") + *l.columna);
        l.ancho = std::min(kMaximo, std::ceil(ancho));
        return l;
    }

    void pintar(QPainter& p, double x, double y, double alto) const {
        pintarIcono(p, icono, QRectF(x, y + (alto - kIcono) / 2, kIcono, kIcono), color);
        double dx = x + kIcono + 4;
        const double fin = x + ancho;
        const QFontMetricsF me(fuenteEstado);
        const QString e = me.elidedText(estado, Qt::ElideRight, fin - dx);
        p.setFont(fuenteEstado);
        p.setPen(color);
        p.drawText(QRectF(dx, y, fin - dx + 1, alto), Qt::AlignLeft | Qt::AlignVCenter, e);
        dx += me.horizontalAdvance(e);
        if (!columna || dx >= fin) return;
        const QString resto =
            QFontMetricsF(fuenteColumna).elidedText(QStringLiteral(" · ") + *columna, Qt::ElideRight, fin - dx);
        p.setFont(fuenteColumna);
        p.setPen(colorColumna);
        p.drawText(QRectF(dx, y, fin - dx + 1, alto), Qt::AlignLeft | Qt::AlignVCenter, resto);
    }
};

}  // namespace

// The footer: the task's place (or its label), "editado", star, time and, for own messages,
// the status tick. A deleted message's shell has the time alone (`soloLaHora`).
Parte pie(const Message& m, const ChatMessageBubble::Banderas& b, const ContextoDeFila& ctx, bool soloLaHora) {
    const TolvanColors& c = ctx.colores;
    const QFont chica = conTamano(ctx.base, 11);
    const QFont cursiva = conTamano(ctx.base, 11, 400, true);
    struct Pieza {
        QString texto;
        QFont fuente;
        QColor color;
        double ancho = 0;   // measured once, here
        bool flor = false;  // the starred sign, 11 px, instead of a text
    };
    std::vector<Pieza> piezas;
    std::optional<LugarDelPie> lugar;
    if (b.tarea)
        if (const auto u = ubicacionDeTareaDe(m))
            lugar = LugarDelPie::de(*u, c, b.propio ? c.burbujaPropia : c.burbuja, ctx.base);
    if (b.tarea && !lugar) {
        const bool cerrada = m.milestoneClosed.value_or(false);
        piezas.push_back({cerrada ? QStringLiteral("Tarea completada") : QStringLiteral("Tarea"),
                          conTamano(ctx.base, 11, 700), cerrada ? c.legible(c.azul, c.burbuja, 4.5) : c.acento});
    }
    if (!soloLaHora && m.edited.value_or(false))
        piezas.push_back({QStringLiteral("editado"), cursiva, c.textoSecundario});
    if (!soloLaHora && m.starred.value_or(false)) piezas.push_back({QString(), chica, c.textoSecundario, 0, true});
    piezas.push_back({clockLabel(m.createdAtMs, m.time), chica, c.textoSecundario});
    double ancho = lugar ? lugar->ancho + 6 : 0;
    for (Pieza& pz : piezas) {
        pz.ancho = pz.flor ? 11 : QFontMetricsF(pz.fuente).horizontalAdvance(pz.texto);
        ancho += pz.ancho + 4;
    }
    std::optional<MessageStatusTick::Vista> tilde;
    if (b.propio) {
        const bool media = descriptorDe(m.type).esArchivo();
        tilde = b.noSalio && b.cancelado ? MessageStatusTick::cancelado(c)
                                         : MessageStatusTick::vista(m.status, !media || b.puedeReintentar, c);
        ancho += 16;
    }
    const double alto =
        std::max(QFontMetricsF(chica).height(), lugar ? QFontMetricsF(lugar->fuenteEstado).height() : 0);
    // Stretched to the bubble's width and drawn against its end.
    const double natural = std::ceil(ancho);
    Parte parte{QSizeF(natural, alto), true, {}};
    parte.pintar = [piezas, tilde, alto, natural, lugar](QPainter& p, const QRectF& r) {
        double x = r.width() > natural ? r.right() - natural : r.left();
        if (lugar) {
            lugar->pintar(p, x, r.top(), alto);
            x += lugar->ancho + 6;
        }
        for (const Pieza& pz : piezas) {
            if (pz.flor) {
                pintarFlor(p, QRectF(x, r.top() + (alto - pz.ancho) / 2, pz.ancho, pz.ancho), pz.color, false);
            } else {
                p.setFont(pz.fuente);
                p.setPen(pz.color);
                p.drawText(QRectF(x, r.top(), pz.ancho + 1, alto), Qt::AlignLeft | Qt::AlignVCenter, pz.texto);
            }
            x += pz.ancho + 4;
        }
        if (tilde)
            pintarIconoDeEnvio(p, tilde->icono,
                               QRectF(x, r.top() + (alto - tilde->tamano) / 2, tilde->tamano, tilde->tamano),
                               tilde->color);
    };
    return parte;
}

// The message text (or caption), folded at 20 lines behind "Leer más" when long, with the
// footer beside its last line or under it (TextoConHora) when `conPie`.
Parte textoDelMensaje(const Message& m, const QString& texto, double maxAncho, const std::optional<Parte>& conPie,
                      const ContextoDeFila& ctx, QRectF* leerMas) {
    const TolvanColors& c = ctx.colores;
    EstiloDeTramo base;
    base.tamano = ctx.base.pixelSize() > 0 ? ctx.base.pixelSize() : 14;
    base.color = c.texto;
    const auto formateado =
        ctx.formato ? ctx.formato->formateado(m.id, texto, base, c.acento, ctx.nombresDeMiembros)
                    : std::make_shared<const TextoFormateado>(TextoFormateado::de(
                          FormatoDeMensaje::_spansForMessage(texto, base, c.acento, ctx.nombresDeMiembros)));
    const bool plegado = ChatMessageBubble::esTextoLargo(texto) && !(ctx.abiertos && ctx.abiertos->contains(m.id));
    TextoDispuesto t = disponerTexto(formateado->plano, formatosDe(*formateado), conTamano(ctx.base, base.tamano),
                                     maxAncho, plegado ? 20 : 0);
    QSizeF tamanoTexto = t.tamano;
    double fin = t.finUltimo;
    std::optional<QRectF> enlace;
    const QFont fuenteLeerMas = conTamano(ctx.base, base.tamano, 600);
    if (t.cortado) {
        const QFontMetricsF fm(fuenteLeerMas);
        const QRectF r(0, tamanoTexto.height() + 4, fm.horizontalAdvance(QStringLiteral("Leer más")), fm.height());
        enlace = r;
        tamanoTexto = QSizeF(std::max(tamanoTexto.width(), r.width()), r.bottom());
        fin = r.width();
    }
    Parte parte;
    std::optional<TextoConHora::Resultado> conHora;
    if (conPie) {
        conHora = TextoConHora::layout(Restricciones::sueltas(maxAncho), {tamanoTexto, conPie->tamano, fin});
        parte.tamano = conHora->tamano;
    } else {
        parte.tamano = tamanoTexto;
    }
    if (enlace && leerMas) *leerMas = *enlace;
    const QColor acento = c.acento;
    auto pintarPie = conPie ? conPie->pintar : nullptr;
    const QSizeF tamanoPie = conPie ? conPie->tamano : QSizeF();
    parte.pintar = [layout = t.layout, enlace, fuenteLeerMas, acento, conHora, pintarPie, tamanoPie](QPainter& p,
                                                                                                     const QRectF& r) {
        layout->draw(&p, r.topLeft());
        if (enlace) {
            p.setFont(fuenteLeerMas);
            p.setPen(acento);
            p.drawText(enlace->translated(r.topLeft()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Leer más"));
        }
        if (conHora && pintarPie) pintarPie(p, QRectF(r.topLeft() + conHora->posicionHora, tamanoPie));
    };
    return parte;
}

namespace {
// A frame of an animated sticker painted from its drawing for that place on the device, kept
// between frames: a frame scaled anew at every paint costs more than the rest of the frame.
// False when the painter is scaled or the frame has no drawing (the caller draws it).
bool pintarCuadroDibujado(QPainter& p, FotosDelFeed& fotos, const FotosDelFeed::FuenteDeSticker& fuente,
                          const QImage& cuadro, const QRectF& destino) {
    if (!fuente.animable || !fuente.pedido || !p.device() || p.transform().type() > QTransform::TxTranslate)
        return false;
    const double escala = p.device()->devicePixelRatioF();
    const QRectF enDispositivo = p.deviceTransform().mapRect(destino);
    const QPointF entero(std::floor(enDispositivo.x()), std::floor(enDispositivo.y()));
    const QImage dibujado = fotos.animados().enPantalla(
        fuente.pedido->clave, cuadro, {enDispositivo.size(), enDispositivo.topLeft() - entero, escala});
    if (dibujado.isNull()) return false;
    // Back through the device transform, which holds the offset of a widget painted into its
    // window's backing store as well as the pixel ratio.
    p.drawImage(p.deviceTransform().inverted().map(entero), dibujado);
    return true;
}
}  // namespace

// The sticker's picture fitted in its square: nothing while it loads, a broken picture when
// it failed, an empty square without any address.
Parte imagenDeSticker(const Message& m, double lado, const ContextoDeFila& ctx) {
    const QColor tinta = ctx.colores.textoSecundario;
    FotosDelFeed* fotos = ctx.fotos;
    AnimacionesDelFeed* animaciones = ctx.animaciones;
    Parte parte{QSizeF(lado, lado), false, [](QPainter&, const QRectF&) {}};
    if (m.mediaUrl && !m.mediaUrl->isEmpty())
        parte.zonas.push_back({QRectF(0, 0, lado, lado), QString::fromLatin1(kAccionAbrirSticker), m.id});
    const bool sinDireccion = !m.bytes && (!m.mediaUrl || m.mediaUrl->isEmpty());
    if (!fotos || sinDireccion) return parte;
    parte.pintar = [=, fuente = std::make_shared<const FotosDelFeed::FuenteDeSticker>(
                           FotosDelFeed::fuenteDeSticker(m))](QPainter& p, const QRectF& r) {
        const QRectF caja(r.topLeft(), QSizeF(lado, lado));
        const FotosDelFeed::Vista v = fotos->sticker(*fuente);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!v.imagen.isNull()) {
            QSizeF s = v.imagen.size();
            s.scale(caja.size(), Qt::KeepAspectRatio);
            p.setOpacity(v.opacidad);
            const QRectF destino(caja.center() - QPointF(s.width() / 2, s.height() / 2), s);
            if (!pintarCuadroDibujado(p, *fotos, *fuente, v.imagen, destino)) p.drawImage(destino, v.imagen);
            // Only a sticker in view moves: its next frame is asked for as it paints.
            if (animaciones && v.opacidad < 1) animaciones->pedirCuadro(p, caja, AnimacionesDelFeed::kCuadroMs);
            if (animaciones && v.siguienteCuadroEnMs) animaciones->pedirCuadro(p, caja, *v.siguienteCuadroEnMs);
        } else if (v.fallo) {
            pintarImagenRotaDeBurbuja(p, caja, tinta);
        }
        p.restore();
    };
    return parte;
}

// The quote of the answered message: accent bar, sender and a two-line summary.
Parte cita(const ResumenCitado& r, double maxAncho, const ContextoDeFila& ctx) {
    QString remitente = r.sender;
    if (remitente.isEmpty()) remitente = QStringLiteral("Mensaje");
    const QString& tipo = r.type;
    const ResumenDeMensaje resumen =
        vistaPreviaDeMensaje(tipo.isEmpty() ? std::optional<QString>() : std::optional<QString>(tipo), r.text);
    const QFont negrita = conTamano(ctx.base, 12.5, 700);
    // The quote reads the text as the bubble shows it, without its formatting delimiters.
    const TextoDispuesto cuerpo =
        disponerPlano(FormatoDeMensaje::sinMarcas(resumen.texto), conTamano(ctx.base, 12), maxAncho - 19, 2);
    const QFontMetricsF fm(negrita);
    const double ancho = std::min(maxAncho, std::max(anchoConEmojis(remitente, negrita), cuerpo.tamano.width()) + 19);
    const QSizeF tamano(ancho, 10 + fm.height() + 1 + cuerpo.tamano.height());
    const TolvanColors c = ctx.colores;
    Parte parte{tamano, true, {}};
    parte.pintar = [=, layout = cuerpo.layout](QPainter& p, const QRectF& caja) {
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath recorte;
        recorte.addRoundedRect(caja, 8, 8);
        p.save();
        p.setClipPath(recorte);
        p.fillRect(caja, conAlfa(c.fondo, 0.25));
        p.fillRect(QRectF(caja.left(), caja.top(), 3, caja.height()), c.acento);
        p.restore();
        p.setFont(negrita);
        p.setPen(c.acento);
        pintarConEmojis(p, QRectF(caja.left() + 11, caja.top() + 5, caja.width() - 19, fm.height()), Qt::AlignLeft,
                        recortarConEmojis(remitente, negrita, caja.width() - 19));
        p.setPen(c.textoSecundario);
        layout->draw(&p, QPointF(caja.left() + 11, caja.top() + 6 + fm.height()));
    };
    return parte;
}

}  // namespace tolvan::piezas_de_fila
