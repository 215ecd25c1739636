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
#include "features/workspace/presentation/widgets/feed/burbuja_de_respaldo.h"
#include "features/workspace/presentation/widgets/feed/chat_message_bubble.h"
#include "features/workspace/presentation/widgets/feed/columna_de_burbuja.h"
#include "features/workspace/presentation/widgets/feed/estado_de_envio.h"
#include "features/workspace/presentation/widgets/feed/fotos_del_feed.h"
#include "features/workspace/presentation/widgets/feed/parte_de_fila.h"
#include "features/workspace/presentation/widgets/feed/partes_por_tipo.h"
#include "features/workspace/presentation/widgets/feed/texto_con_hora.h"
#include "features/workspace/presentation/widgets/feed/vista_previa_de_enlace.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

QFont conTamano(QFont f, double px, int peso = 400, bool cursiva = false) {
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

struct TextoDispuesto {
    std::shared_ptr<QTextLayout> layout;
    QSizeF tamano;
    double finUltimo = 0;
    bool cortado = false;
};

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

// A text without formats of its own; its emoji in colour.
TextoDispuesto disponerPlano(const QString& texto, const QFont& fuente, double maxAncho, int maxLineas = 0) {
    return disponerTexto(texto, formatosDeEmojis(texto), fuente, maxAncho, maxLineas);
}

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

void cajaRedondeada(QPainter& p, const QRectF& r, ChatMessageBubble::Esquinas e, const QColor& fondo,
                    const QPen& borde = Qt::NoPen) {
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
    p.drawPath(camino);
}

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

// The footer: the task's place (or its label), "editado", star, time and, for own messages,
// the status tick. A deleted message's shell has the time alone (`soloLaHora`).
Parte pie(const Message& m, const ChatMessageBubble::Banderas& b, const ContextoDeFila& ctx, bool soloLaHora = false) {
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

}  // namespace

namespace {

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

// The sticker's picture fitted in its square: nothing while it loads, a broken picture when
// it failed, an empty square without any address.
Parte imagenDeSticker(const Message& m, double lado, const ContextoDeFila& ctx) {
    const QColor tinta = ctx.colores.textoSecundario;
    FotosDelFeed* fotos = ctx.fotos;
    AnimacionesDelFeed* animaciones = ctx.animaciones;
    Parte parte{QSizeF(lado, lado), false, {}};
    if (m.mediaUrl && !m.mediaUrl->isEmpty())
        parte.zonas.push_back({QRectF(0, 0, lado, lado), QString::fromLatin1(kAccionAbrirSticker), m.id});
    parte.pintar = [=, mensaje = std::make_shared<const Message>(m)](QPainter& p, const QRectF& r) {
        const QRectF caja(r.topLeft(), QSizeF(lado, lado));
        const bool sinDireccion = !mensaje->bytes && (!mensaje->mediaUrl || mensaje->mediaUrl->isEmpty());
        if (!fotos || sinDireccion) return;
        const FotosDelFeed::Vista v = fotos->sticker(*mensaje);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!v.imagen.isNull()) {
            QSizeF s = v.imagen.size();
            s.scale(caja.size(), Qt::KeepAspectRatio);
            p.setOpacity(v.opacidad);
            p.drawImage(QRectF(caja.center() - QPointF(s.width() / 2, s.height() / 2), s), v.imagen);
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

}  // namespace

namespace {

// The media and card parts of the bubble, in the order the bubble stacks them: the kind's own,
// then the notice of a send that did not go out.
void partesDeMedio(const Message& m, const ChatMessageBubble::Banderas& b, double am, const Parte& elPie,
                   const ContextoDeFila& ctx, std::vector<Parte>& partes) {
    const TolvanColors& c = ctx.colores;
    const double contenido = am - 2 * ChatMessageBubble::kRellenoHorizontal;
    const bool fallido = m.status && *m.status == MessageStatus::failed;
    const bool subiendo = b.propio && !fallido && m.uploadProgress && *m.uploadProgress < 1;
    // The media slot: the upload ring while it uploads, the retry circle once it failed and a
    // retry is offered.
    std::optional<RanuraDeEnvio> ranura;
    if (subiendo)
        ranura = RanuraDeEnvio{CirculoDeSubida::vista(*m.uploadProgress, true, c), std::nullopt, 64, m.id};
    else if (b.propio && fallido && b.puedeReintentar)
        ranura = RanuraDeEnvio{std::nullopt, BotonReintentarEnvio::vista(true, c), 64, m.id};
    fabricaDePartes(m.type).agregar(EntradaDePartes{m, b, am, ctx, elPie, subiendo, ranura}, partes);
    if (b.noSalio) {
        const auto aviso = AvisoDeEnvioFallido::vista(m.fallo, c);
        QString acciones;
        for (const auto& a : aviso.acciones)
            acciones += (acciones.isEmpty() ? QString() : QStringLiteral("   ")) + a.texto;
        const TextoDispuesto t =
            disponerPlano(aviso.motivo + QStringLiteral("\n") + acciones, conTamano(ctx.base, 12, 600),
                          std::min(contenido, AvisoDeEnvioFallido::kAnchoMaximo) - 19, 4);
        Parte parte{QSizeF(t.tamano.width() + 19, t.tamano.height() + 4), false, {}};
        parte.pintar = [layout = t.layout, aviso](QPainter& p, const QRectF& r) {
            pintarIconoDeEnvio(p, aviso.icono, QRectF(r.left(), r.top() + 2, 15, 15), aviso.color);
            p.setPen(aviso.color);
            layout->draw(&p, r.topLeft() + QPointF(19, 2));
        };
        parte.zonas = zonasDelAviso(*t.layout, aviso, conTamano(ctx.base, 12, 600), m.id);
        partes.push_back(parte);
    }
}

// The bubble's column of parts and its frame; returns the bubble's size.
QSizeF burbuja(const std::vector<MensajeDelFeed>& mensajes, int pos, const ReglasDelFeed::Fila& fila, double am,
               const ContextoDeFila& ctx, std::vector<Parte>& partes, QRectF* leerMas, QRectF* rectCita) {
    const Message& m = *mensajes[static_cast<size_t>(pos)].mensaje;
    const auto b = ChatMessageBubble::banderasDe(m);
    const TolvanColors& c = ctx.colores;
    const double contenido = std::max(1.0, am - 2 * ChatMessageBubble::kRellenoHorizontal);
    if (!b.propio && fila.primeraDeTanda && ctx.esGrupo) {
        const QFont f = conTamano(ctx.base, 12.5, 700);
        const QFontMetricsF fm(f);
        QString nombre = m.sender.isEmpty() ? QStringLiteral("…") : m.sender;
        const QColor color = ColoresDeAutor::de(c, ReglasDelFeed::autorDe(m));
        const bool externo = m.isExternal.value_or(false);
        const double w = std::min(contenido, anchoConEmojis(nombre, f) + (externo ? 70 : 0));
        const QString visto =
            recortarConEmojis(nombre, f, w - (externo ? 70 : 0)) + (externo ? QStringLiteral("  EXTERNO") : QString());
        partes.push_back({QSizeF(w, fm.height() + 2), false, [=](QPainter& p, const QRectF& r) {
                              p.setFont(f);
                              p.setPen(color);
                              pintarConEmojis(p, QRectF(r.topLeft(), QSizeF(w, fm.height())), Qt::AlignLeft, visto);
                          }});
    }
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
        partes.push_back({QSizeF(0, 4), false, [](QPainter&, const QRectF&) {}});
    }
    const Parte elPie = pie(m, b, ctx);
    partesDeMedio(m, b, am, elPie, ctx, partes);
    const std::optional<QString> pieDeFoto = b.pareceImagen ? m.pieDeFoto() : std::nullopt;
    const std::optional<QString> pieDeVideo = m.pieDeVideo();
    if (pieDeFoto) partes.push_back(textoDelMensaje(m, *pieDeFoto, contenido, elPie, ctx, leerMas));
    if (pieDeVideo) partes.push_back(textoDelMensaje(m, *pieDeVideo, contenido, elPie, ctx, leerMas));
    if (b.sinContenido) partes.push_back(ContenidoDeRespaldo::parte(m.type, contenido, c, ctx.base));
    if (b.conEnlace) VistaPreviaDeEnlace::agregar(m.text, contenido, c, ctx.base, ctx.proporcionDePixeles, partes);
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
    for (const Parte& pt : partes)
        hijos.push_back({[s = pt.tamano](const Restricciones& r) {
                             return QSizeF(std::clamp(s.width(), r.minAncho, r.maxAncho), s.height());
                         },
                         pt.estirar});
    const auto columna = ColumnaDeBurbuja::layout(Restricciones::sueltas(contenido), hijos);
    if (indiceCita >= 0 && rectCita)
        *rectCita = QRectF(columna.posiciones[static_cast<size_t>(indiceCita)],
                           columna.tamanos[static_cast<size_t>(indiceCita)]);
    for (size_t i = 0; i < partes.size(); ++i) {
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
    if (tareas.empty()) return y;
    const TolvanColors& c = ctx.colores;
    const QFont fuente = conTamano(ctx.base, 12.5, 600);
    const QFontMetricsF fm(fuente);
    constexpr double kLado = 10, kHueco = 8, kRellenoX = 10, kRellenoY = 6;
    const double alto = std::ceil(std::max(kLado, fm.height()) + 2 * kRellenoY);
    const double maxTexto = std::max(0.0, maxAncho - 2 * kRellenoX - kLado - kHueco);
    struct Linea {
        QString texto;
        double ancho;
        QColor color;
        QString id;
    };
    std::vector<Linea> lineas;
    double bloque = 0;
    for (const TareaCreada& t : tareas) {
        const QString texto = t.texto();
        const double w = std::min(
            maxAncho, std::ceil(std::min(maxTexto, fm.horizontalAdvance(texto))) + 2 * kRellenoX + kLado + kHueco);
        lineas.push_back({texto, w, colorDeEquipo(c, t.equipoColor), t.id});
        bloque = std::max(bloque, w);
    }
    const double x = propio ? borde - bloque : borde;
    for (const Linea& l : lineas) {
        y += 4;
        const QRectF caja(x, y, l.ancho, alto);
        const QColor tinta = c.legible(l.color, c.superficie, 4.5);
        const QColor fondo = mezclaSobre(l.color, 0.08, c.superficie);
        const QColor borde25 = conAlfa(l.color, 0.25);
        const QString visto = fm.elidedText(l.texto, Qt::ElideRight, caja.width() - 2 * kRellenoX - kLado - kHueco);
        d.pasos.push_back([=](QPainter& p) {
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(borde25, 1));
            p.setBrush(fondo);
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
        d.zonas.push_back({caja, QString::fromLatin1(kAccionAbrirTareaCreada), l.id});
        y = caja.bottom();
    }
    return y;
}

// The day separator and the unread divider above a row; returns their height.
double separadores(const Message& m, const ReglasDelFeed::Fila& fila, double ancho, const ContextoDeFila& ctx,
                   DisposicionDeFila& d) {
    const TolvanColors& c = ctx.colores;
    double y = 0;
    if (fila.separadorDeDia && m.createdAtMs) {
        const QFont f = conTamano(ctx.base, 11, 600);
        const QFontMetricsF fm(f);
        const QString texto = dayLabel(*m.createdAtMs);
        const double w = fm.horizontalAdvance(texto) + 24;
        const QRectF pildora((ancho - w) / 2, y + 10, w, fm.height() + 10);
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
    return caja.bottom() + 4;
}

// The fallback bubble of an unreadable map: 20 px at the sides, 8 px above.
double respaldo(const Message& m, double y, double ancho, const ContextoDeFila& ctx, DisposicionDeFila& d) {
    const TolvanColors& c = ctx.colores;
    const auto v = BurbujaDeRespaldo::vista(m, ApiConfig::mediaUrl(m.mediaUrl));
    const double am = ChatMessageBubble::anchoMaximo(ancho - 40, ctx.anchoDePantalla, false);
    const QFont titulo = conTamano(ctx.base, 14);
    const QFontMetricsF fm(titulo);
    const TextoDispuesto linea = disponerPlano(v.linea, conTamano(ctx.base, 12), am - 54, 2);
    const double w = std::min(am, std::max(fm.horizontalAdvance(v.titulo), linea.tamano.width()) + 54);
    const double h = std::max(22.0, fm.height() + linea.tamano.height()) + 16;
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
    return caja.bottom();
}

}  // namespace

namespace {

// Whether the point lies in the rounded box: inside the box, and inside the circle of each
// corner it is near (a box lower than two radii has points near two corners of a side).
bool enCajaRedondeada(QPointF q, const QRectF& caja, double radio) {
    if (q.x() < caja.left() || q.x() > caja.right() || q.y() < caja.top() || q.y() > caja.bottom()) return false;
    const double izquierda = caja.left() + radio, derecha = caja.right() - radio;
    const double arriba = caja.top() + radio, abajo = caja.bottom() - radio;
    for (const QPointF centro :
         {QPointF(izquierda, arriba), QPointF(derecha, arriba), QPointF(izquierda, abajo), QPointF(derecha, abajo)}) {
        const bool cerca = (centro.x() == izquierda ? q.x() < izquierda : q.x() > derecha) &&
                           (centro.y() == arriba ? q.y() < arriba : q.y() > abajo);
        if (cerca && std::hypot(q.x() - centro.x(), q.y() - centro.y()) > radio) return false;
    }
    return true;
}

}  // namespace

bool rellenarDentroDeCaja(QPainter& p, const QRectF& caja, double radio, double borde, const QColor& fondo) {
    if (!p.hasClipping()) return false;
    const QRectF zona = p.clipBoundingRect();
    if (zona.isEmpty()) return false;
    // A pixel clear of the edge, where antialiasing blends the box into what is under it. The
    // corners' circles keep their centres: the box drawn `margen` smaller.
    const double margen = borde + 1;
    const QRectF dentro = caja.adjusted(margen, margen, -margen, -margen);
    const double r = std::max(0.0, radio - margen);
    for (const QPointF esquina : {zona.topLeft(), zona.topRight(), zona.bottomLeft(), zona.bottomRight()})
        if (!enCajaRedondeada(esquina, dentro, r)) return false;
    p.fillRect(zona, fondo);
    return true;
}

std::shared_ptr<const DisposicionDeFila> PintorDeFila::disponer(const std::vector<MensajeDelFeed>& mensajes, int p,
                                                                const ReglasDelFeed::Fila& fila, double ancho,
                                                                const ContextoDeFila& ctx) {
    auto d = std::make_shared<DisposicionDeFila>();
    const Message& m = *mensajes[static_cast<size_t>(p)].mensaje;
    if (fila.forma == ReglasDelFeed::Forma::vacia) return d;
    if (fila.forma == ReglasDelFeed::Forma::respaldo) {
        d->alto = respaldo(m, 0, ancho, ctx, *d);
        return d;
    }
    double y = separadores(m, fila, ancho, ctx, *d);
    if (fila.forma == ReglasDelFeed::Forma::avisos) {
        BloqueDeAvisos::Avisos tanda;
        for (int q = fila.desde; q <= fila.hasta; ++q) tanda.push_back(mensajes[static_cast<size_t>(q)].mensaje.get());
        const bool abierto = BloqueDeAvisos::abierto(BloqueDeAvisos::_clave(tanda));
        d->alto = y + BloqueDeAvisos::disponer(tanda, abierto, fila.abierto, y, ancho, ctx.colores, ctx.base, *d);
        return d;
    }
    const auto cascara = ChatMessageBubble::cascaraDe(m);
    if (cascara == ChatMessageBubble::Cascara::aviso) {
        d->alto = aviso(m, y, ancho, ctx, *d);
        return d;
    }
    d->arribaDeBanda = y + fila.desplazamientoDeBanda();
    y += fila.desplazamientoDeBanda() + fila.espacioArriba();
    const auto b = ChatMessageBubble::banderasDe(m);
    const TolvanColors& c = ctx.colores;
    const bool boton = ChatMessageBubble::ponerBotonAlCostado(ancho - 40, b.conBotonAlCostado);
    const double am = ChatMessageBubble::anchoMaximo(ancho - 40, ctx.anchoDePantalla, b.conBotonAlCostado);
    const double derecha = ancho - 20 - (boton ? ChatMessageBubble::kAnchoBotonAlCostado : 0);
    QSizeF tamano;
    std::vector<Parte> partes;
    QRectF leerMas;
    QRectF rectCita;
    const auto esquinas = ChatMessageBubble::esquinas(b.propio, fila.primeraDeTanda);
    if (cascara == ChatMessageBubble::Cascara::eliminado) {
        const QString texto =
            b.propio ? QStringLiteral("Eliminaste este mensaje") : QStringLiteral("Se eliminó este mensaje");
        partes.push_back(textoDelMensaje(m, QStringLiteral("_") + texto + QStringLiteral("_"), am - 24,
                                         pie(m, ChatMessageBubble::Banderas{}, ctx, true), ctx, nullptr));
        tamano = partes.back().tamano + QSizeF(24, 12);
    } else if (cascara == ChatMessageBubble::Cascara::sticker) {
        const double lado = ChatMessageBubble::ladoDeSticker(am);
        partes.push_back(imagenDeSticker(m, lado, ctx));
        Parte elPie = pie(m, b, ctx);
        const double x = b.propio ? lado - elPie.tamano.width() : 0;
        auto pintarPie = elPie.pintar;
        partes.push_back({QSizeF(lado, elPie.tamano.height() + 2), false, [=](QPainter& pt, const QRectF& r) {
                              const QRectF caja(r.topLeft() + QPointF(x, 2), elPie.tamano);
                              if (alcanzaLoPintado(pt, caja)) pintarPie(pt, caja);
                          }});
        std::vector<ColumnaDeBurbuja::Hijo> hijos;
        double alto = 0;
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
    const QRectF caja(b.propio ? derecha - tamano.width() : 20, y, tamano.width(), tamano.height());
    d->burbuja = caja;
    d->conAccionesConMouse = cascara != ChatMessageBubble::Cascara::eliminado;
    const bool marco = cascara != ChatMessageBubble::Cascara::sticker;
    // Outlines: a deleted message's, a task's, and in the high-contrast palette every bubble's,
    // so that its edge stands out on the black wallpaper.
    const std::optional<QColor> contorno =
        b.propio ? bordeDeBurbujaPropia(c, fondoBajoElFeed(c)) : bordeDeBurbujaAjena(c);
    const bool conBorde = cascara == ChatMessageBubble::Cascara::eliminado || b.tarea || contorno;
    const QPen borde = !conBorde                                          ? QPen(Qt::NoPen)
                       : cascara == ChatMessageBubble::Cascara::eliminado ? QPen(c.divisor, 1)
                       : b.tarea ? QPen(m.milestoneClosed.value_or(false) ? c.azul : c.acento, 1.8)
                                 : QPen(*contorno, 1);
    const QPointF interior = marco ? QPointF(12, 6) : QPointF(0, 0);
    d->pasos.push_back([=](QPainter& pt) {
        if (marco) {
            cajaRedondeada(pt, caja.translated(0, 1), esquinas, QColor(0, 0, 0, 46 / 3));
            cajaRedondeada(pt, caja, esquinas, b.propio ? c.burbujaPropia : c.burbuja, borde);
        }
        for (const Parte& parte : partes) parte.pintar(pt, QRectF(caja.topLeft() + interior, QSizeF()));
    });
    if (!leerMas.isNull()) d->leerMas = leerMas.translated(caja.topLeft() + interior);
    for (const Parte& parte : partes)
        for (const ZonaDeToque& z : parte.zonas)
            d->zonas.push_back({z.rect.translated(caja.topLeft() + interior), z.accion, z.dato});
    if (const std::optional<ResumenCitado> citado = rectCita.isNull() ? std::nullopt : resumenCitado(m);
        citado && !citado->id.isEmpty()) {
        d->cita = rectCita.translated(caja.topLeft() + interior);
        d->idCitado = citado->id;
    }
    if (boton) {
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
            const QRectF pastilla(b.propio ? caja.right() - 8 - w : caja.left() + 8, caja.bottom() - 6, w,
                                  PastillaDeReacciones::kAlto);
            const QFont base = ctx.base;
            d->pasos.push_back([=](QPainter& pt) { PastillaDeReacciones::pintar(pt, pastilla, vista, c, base); });
            // The touch area is 44 px high, keeping the pill's width.
            d->zonas.push_back(
                {pastilla.adjusted(0, -8, 0, 8), PastillaDeReacciones::accionVerReacciones(), QString()});
        }
        y += 28;
    }
    y = huellaDeTareas(m.tareasCreadas, b.propio, b.propio ? caja.right() : caja.left(), y, am, ctx, *d);
    d->alto = std::ceil(y + fila.espacioAbajo());
    return d;
}

}  // namespace tolvan
