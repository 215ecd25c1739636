/*
 * Paints a chat row in layers: ground, focus ring, avatar, title line, then the time or the hover
 * chevron, and last the preview line. Every part starts from the rectangles of geometriaDeFila,
 * moved to the row's corner, and shares out its width by subtraction, so texts are cut before
 * marks are. paint asks for the row's extras once and passes them down to the three helpers. The
 * state kept between paints is a cache of round photos and the hash of badge boxes, which painting
 * the title updates and insigniaDe reads.
 */
#include "features/workspace/presentation/widgets/lista/hover_chat_list_item.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/controles/avatar_de_grupo.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/relleno_en_bandas.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/domain/models/text_helpers.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"
#include "features/workspace/presentation/widgets/lista/textos_de_la_lista.h"

#include <QCache>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <memory>

namespace tolvan {
namespace {

// Sizes are in pixels because the row's rectangles are too, and the italic is set either way so
// that a slanted base font doesn't carry over.
QFont fuenteDe(const QFont& base, int px, int peso, bool italica = false) {
    QFont f = base;
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    f.setItalic(italica);
    return f;
}

// Replaces the colour's alpha rather than multiplying it: 0.6 gives 60 % whatever the colour had
// before.
QColor conAlfa(QColor c, double alfa) {
    c.setAlphaF(alfa);
    return c;
}

// A photo cut round at the size of its disc, made once for that size: a paint copies it.
// Scaling the photo through a round clip at every paint made Qt hand the scaling to its
// thread pool and wait for it, once a row, at every change of the list.
QPixmap fotoRedonda(const QPixmap& foto, const QSize& lado, double proporcion, QPainter::RenderHints marcas) {
    // Holds up to 64 discs, each insert costing the default 1, and drops the least recently used.
    // The key carries all that changes the result: the photo's own cache key, the size, the pixel
    // ratio and the render hints. There is no lock, so calls must stay on the GUI thread, as
    // QPixmap asks anyway.
    static QCache<QString, QPixmap> hechas(64);
    const QString clave = QStringLiteral("%1 %2x%3 %4 %5")
                              .arg(foto.cacheKey())
                              .arg(lado.width())
                              .arg(lado.height())
                              .arg(proporcion)
                              .arg(static_cast<int>(marcas));
    if (const QPixmap* hecha = hechas.object(clave)) return *hecha;
    // The canvas is in device pixels, while the ratio set next lets the drawing below use logical
    // ones: a 40 disc at ratio 1.5 gets 60 × 60 pixels.
    QImage lienzo(lado * proporcion, QImage::Format_ARGB32_Premultiplied);
    lienzo.setDevicePixelRatio(proporcion);
    lienzo.fill(Qt::transparent);
    {
        // The painter lives in its own block because it must be finished before the image is moved
        // into a pixmap.
        QPainter q(&lienzo);
        q.setRenderHints(marcas);
        QPainterPath circulo;
        circulo.addEllipse(QRectF(QPointF(), QSizeF(lado)));
        q.setClipPath(circulo);
        q.drawPixmap(QRect(QPoint(), lado), foto);
    }
    auto* hecha = new QPixmap(QPixmap::fromImage(std::move(lienzo)));
    // Copied before the insert, since from then on the cache owns the pointer and may delete it;
    // the copy is cheap because pixmaps share their data.
    const QPixmap r = *hecha;
    hechas.insert(clave, hecha);
    return r;
}

// The icon before a preview of a kind of message; none for text.
std::optional<NombreDeIcono> iconoDeVistaPrevia(TipoDeVistaPrevia tipo) {
    switch (static_cast<TipoDeVistaPrevia::Valor>(tipo)) {
        case TipoDeVistaPrevia::foto:
            return NombreDeIcono("photo_camera");
        case TipoDeVistaPrevia::video:
            return NombreDeIcono("videocam");
        case TipoDeVistaPrevia::notaDeVoz:
            return NombreDeIcono("mic");
        case TipoDeVistaPrevia::archivo:
            return NombreDeIcono("attach_file");
        case TipoDeVistaPrevia::sticker:
            return NombreDeIcono("sentiment_satisfied");
        case TipoDeVistaPrevia::encuesta:
            return NombreDeIcono("poll");
        case TipoDeVistaPrevia::contacto:
            return NombreDeIcono("person");
        case TipoDeVistaPrevia::evento:
            return NombreDeIcono("event");
        case TipoDeVistaPrevia::ubicacion:
            return NombreDeIcono("location_on");
        default:
            return std::nullopt;
    }
}

}  // namespace

// QRect::right() is the last pixel inside, hence the + 1 terms. For a width of 360 the ground
// spans 4 to 355, the avatar 14 to 59, and both text lines start at 72 and end at 345, 274 wide.
// The time then starts at 282 and the chevron at 306, both over the end of the title line. Widths
// that would turn negative in a very narrow list become 0.
GeometriaDeFila geometriaDeFila(int ancho) {
    GeometriaDeFila g;
    g.fondo = QRect(4, 0, std::max(0, ancho - 8), HoverChatListItem::kAltoDeFila);
    g.avatar = QRect(g.fondo.left() + 10, (HoverChatListItem::kAltoDeFila - 46) / 2, 46, 46);
    const int x = g.avatar.right() + 1 + 12;
    const int derecha = g.fondo.right() - 10;
    g.lineaSuperior = QRect(x, 12, std::max(0, derecha - x + 1), 22);
    g.hora = QRect(derecha - 64 + 1, 12, 64, 22);
    g.chevron = QRect(derecha - 40 + 1, 10, 40, 26);
    g.lineaInferior = QRect(x, 36, std::max(0, derecha - x + 1), 20);
    return g;
}

// The larger half of an odd difference goes right and down, so the size comes out exact: a badge
// of 31 × 18 lacks 13 and 26, grows by 6 left, 7 right and 13 above and below, and ends at 44 ×
// 44. A side already at 44 or more stays as it is.
QRect zonaDelIndicador(const QRect& insignia) {
    const int dx = std::max(0, 44 - insignia.width());
    const int dy = std::max(0, 44 - insignia.height());
    return insignia.adjusted(-dx / 2, -dy / 2, dx - dx / 2, dy - dy / 2);
}

QPoint puntoDelMenuPorTeclado(const QRect& fila) { return {fila.right() + 1 - 24, fila.top() + fila.height() / 2}; }

HoverChatListItem::HoverChatListItem(Extras extras, FotoDeAvatar fotos, QObject* parent)
    : QStyledItemDelegate(parent), extras_(std::move(extras)), fotos_(std::move(fotos)) {}

// A row takes 70: 68 painted and a gap of 2 below, since the ground starts at the top.
QSize HoverChatListItem::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), kAltoDeFila + kSeparacion};
}

// Answers from the last paint, so a chat that hasn't been painted yet, or was last painted without
// tasks, has no badge here.
std::optional<QRect> HoverChatListItem::insigniaDe(const QString& chatId) const {
    const auto it = insignias_.constFind(chatId);
    if (it == insignias_.constEnd()) return std::nullopt;
    return *it;
}

void HoverChatListItem::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // The shared pointer keeps the snapshot alive for the whole paint. A row without one is left
    // blank, and the return comes before save() so that save and restore stay paired.
    const auto chat = index.data(ModeloDeListaDeChats::kRolChat).value<std::shared_ptr<const Chat>>();
    if (!chat) return;
    const ExtrasDeFila extras = extras_ ? extras_(*chat) : ExtrasDeFila{};
    const TolvanColors c = TolvanColorsX::colors(option.widget);
    const bool hover = option.state & QStyle::State_MouseOver;
    const GeometriaDeFila g = geometriaDeFila(option.rect.width());
    const QPoint o = option.rect.topLeft();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    QColor fondo = Qt::transparent;
    // Selection wins over hover for the ground, yet a selected row under the mouse still gets its
    // chevron, which depends on hover alone.
    if (extras.isSelected) {
        fondo = conAlfa(c.divisor, 0.6);
    } else if (hover) {
        fondo = c.superficieAlta;
    }
    if (fondo.alpha() > 0) {
        p->setPen(Qt::NoPen);
        p->setBrush(fondo);
        // The selected row's ground is translucent and as tall as the row.
        const QRect caja = g.fondo.translated(o);
        dibujarEnBandas(*p, QRectF(caja), [&] { p->drawRoundedRect(caja, 12, 12); });
    }
    // The ring needs the row to be current and the list itself to hold the focus. Its pen is 2
    // wide and centred on the outline, so the inset of 1 keeps it inside the ground.
    if (option.state & QStyle::State_HasFocus && option.widget && option.widget->hasFocus()) {
        p->setPen(QPen(c.acento, 2));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(QRectF(g.fondo.translated(o)).adjusted(1, 1, -1, -1), 12, 12);
    }
    pintarAvatar(p, option, *chat, extras, g.avatar.translated(o));
    // Time, hidden (its place kept) while the chevron covers it.
    const bool sinLeer = chat->unreadCount > 0 || chat->markedUnread;
    // The weight is chosen before measuring, because a bold time is wider and the title must leave
    // room for it.
    const QFont fuenteHora = fuenteDe(option.font, 12, sinLeer ? 700 : 400);
    const QString hora = chatListLabel(chat->lastMessageAtMs, chat->lastMessageTime);
    const int anchoHora = QFontMetrics(fuenteHora).horizontalAdvance(hora);
    // The title gets the width of the time even when the chevron replaces it, so the name isn't
    // cut anew as the mouse enters and leaves.
    pintarTitulo(p, option, *chat, extras, g.lineaSuperior.translated(o), extras.isSelected || hover, anchoHora);
    if (!hover) {
        p->setFont(fuenteHora);
        p->setPen(sinLeer ? c.acento : c.textoSecundario);
        p->drawText(g.hora.translated(o), Qt::AlignRight | Qt::AlignVCenter, hora);
    } else {
        const QRect ch = g.chevron.translated(o);
        // The fade starts from the colour of the row's own ground: clear at the left edge and full
        // from half of the 40 pixels on, so the title runs out softly under the arrow.
        const QColor base = fondo.alpha() > 0 ? fondo : c.superficie;
        QLinearGradient degradado(ch.topLeft(), ch.topRight());
        degradado.setColorAt(0, conAlfa(base, 0));
        degradado.setColorAt(0.5, base);
        p->fillRect(ch, degradado);
        const QRectF flecha(ch.right() - 6 - 20, ch.center().y() - 10 + 0.5, 20, 20);
        pintarIcono(*p, "expand_more", flecha, c.textoSecundario);
    }
    pintarSegundaLinea(p, option, *chat, extras, g.lineaInferior.translated(o));
    p->restore();
}

void HoverChatListItem::pintarAvatar(QPainter* p, const QStyleOptionViewItem& option, const Chat& chat,
                                     const ExtrasDeFila& extras, const QRect& caja) const {
    const TolvanColors c = TolvanColorsX::colors(option.widget);
    if (chat.isGroup) {
        const AvatarDeGrupo::Datos datos{caja.width() / 2.0, chat.avatarUrl, chat.equipoColor, chat.name};
        if (const auto cuadrado = AvatarDeGrupo::cuadradoDe(datos)) {
            AvatarDeGrupo::pintarCuadrado(*p, QRectF(caja), *cuadrado, option.font);
            return;
        }
    }
    const QPixmap foto = chat.avatarUrl && !chat.avatarUrl->isEmpty() && fotos_ ? fotos_(*chat.avatarUrl) : QPixmap();
    // The ring takes its room from the disc: 46 shrinks to 40. The ring's 2.5 pen, inset by half
    // its width, covers the outer 2.5 of the 3 freed pixels and leaves 0.5 between them.
    const QRect disco = extras.availabilityColor && !chat.isGroup ? caja.adjusted(3, 3, -3, -3) : caja;
    // The ready-made disc can be copied pixel for pixel only under a shift by whole units; with
    // scaling, rotation or a fractional shift the photo is clipped and scaled on the spot instead.
    const QTransform& t = p->worldTransform();
    const bool desplazada = t.type() <= QTransform::TxTranslate && t.dx() == std::round(t.dx()) &&
                            t.dy() == std::round(t.dy());
    // Taken from the device being painted, which may be an off-screen image with another ratio
    // than the widget's screen.
    const double proporcion = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    if (!foto.isNull() && desplazada) {
        p->drawPixmap(disco.topLeft(), fotoRedonda(foto, disco.size(), proporcion, p->renderHints()));
    } else if (!foto.isNull()) {
        QPainterPath circulo;
        circulo.addEllipse(QRectF(disco));
        p->save();
        p->setClipPath(circulo);
        p->drawPixmap(disco, foto);
        p->restore();
    } else if (chat.isGroup) {
        AvatarDeGrupo::pintarRespaldoDeGrupo(*p, QRectF(disco), c);
    } else {
        // The colour is looked up by the chat's id, not its name, so renaming the chat doesn't
        // change it.
        const QColor color = ColoresDeAutor::de(c, chat.id);
        p->setPen(Qt::NoPen);
        p->setBrush(color);
        p->drawEllipse(disco);
        p->setPen(TolvanColors::inkOn(color));
        p->setFont(fuenteDe(option.font, 17, 600));
        pintarConEmojis(*p, disco, Qt::AlignCenter, primerCaracter(chat.name));
    }
    if (extras.availabilityColor && !chat.isGroup) {
        p->setPen(QPen(*extras.availabilityColor, 2.5));
        p->setBrush(Qt::NoBrush);
        p->drawEllipse(QRectF(caja).adjusted(1.25, 1.25, -1.25, -1.25));
    }
}

// Works out the width of everything after the name first, gives the name the rest, and then paints
// from left to right with `x` as the running edge. The widths summed in `marcas` must match the
// steps of `x` below; changing one without the other makes the marks overlap the time or leaves a
// hole.
void HoverChatListItem::pintarTitulo(QPainter* p, const QStyleOptionViewItem& option, const Chat& chat,
                                     const ExtrasDeFila& extras, const QRect& linea, bool resaltado,
                                     int anchoHora) const {
    const TolvanColors c = TolvanColorsX::colors(option.widget);
    const QFont fuenteNombre = fuenteDe(option.font, 14, 700);
    const QFont fuenteMarca = fuenteDe(option.font, 11, 700);
    const QFontMetrics mn(fuenteNombre), mm(fuenteMarca);
    // The left part ends where the time begins.
    const int disponible = std::max(0, linea.width() - anchoHora - 8);
    const QString etiqueta = MilestonesBadge::etiqueta(extras.milestoneCount);
    const bool fijado = chat.pinnedAt.has_value();
    const bool silenciado = chat.isMuted.value_or(false);
    const bool conIndicador = extras.milestoneCount > 0;
    // Decides between the full label and the bare number from the widths of the uncut name and of
    // the marks, so it has to come before the name is shortened.
    const bool compacto =
        conIndicador &&
        indicadorCompacto(
            {anchoConEmojis(chat.name, fuenteNombre), static_cast<double>(mm.horizontalAdvance(etiqueta)),
             chat.visita ? std::optional<double>(mm.horizontalAdvance(QStringLiteral("Visita"))) : std::nullopt, fijado,
             silenciado},
            disponible);
    // Widths of what follows the name, so the name gives way first.
    const QString textoIndicador = compacto ? QString::number(extras.milestoneCount) : etiqueta;
    // The 26 covers the insets of 6 and 4, the star's 14 and 2 to spare: a label 60 wide gives a
    // badge of 86 with 62 for its text. The cap is 60 % of the room, 138 of 231, beyond which the
    // label is elided.
    const int anchoIndicador =
        conIndicador ? std::min(static_cast<int>(disponible * 0.6), mm.horizontalAdvance(textoIndicador) + 26) : 0;
    // The tag counts its text plus 10 of padding and 8 of gap, each icon 17, and the badge 6 more
    // than its width, which are the 4 after the name and the 2 before the badge.
    int marcas = (chat.visita ? 18 + mm.horizontalAdvance(QStringLiteral("Visita")) : 0) + (fijado ? 17 : 0) +
                 (silenciado ? 17 : 0) + (conIndicador ? anchoIndicador + 6 : 0);
    const int espacio = std::max(0, disponible - marcas);
    const QString nombre = recortarConEmojis(chat.name, fuenteNombre, espacio);
    // Rounded up so that the marks don't touch the last letter, but held to the name's share,
    // which can be 0 when the marks use up the line.
    const int anchoNombre = std::min(espacio, static_cast<int>(std::ceil(anchoConEmojis(nombre, fuenteNombre))));
    p->setFont(fuenteNombre);
    p->setPen(resaltado ? c.acento : c.texto);
    pintarConEmojis(*p, QRect(linea.left(), linea.top(), espacio, linea.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    nombre);
    int x = linea.left() + anchoNombre + 4;
    if (chat.visita) {
        const int w = mm.horizontalAdvance(QStringLiteral("Visita")) + 10;
        const QRect tag(x, linea.top() + 3, w, 16);
        p->setPen(Qt::NoPen);
        p->setBrush(conAlfa(c.azul, 0.15));
        p->drawRoundedRect(tag, 8, 8);
        p->setPen(c.azul);
        p->setFont(fuenteMarca);
        p->drawText(tag, Qt::AlignCenter, QStringLiteral("Visita"));
        x += w + 8;
    }
    p->setFont(fuenteDe(option.font, 12, 400));
    p->setPen(c.textoSecundario);
    if (fijado) {
        pintarIcono(*p, "push_pin", QRectF(x + 1, linea.center().y() - 7 + 0.5, 14, 14), c.textoSecundario);
        x += 17;
    }
    if (silenciado) {
        pintarIcono(*p, "notifications_off", QRectF(x + 1, linea.center().y() - 7 + 0.5, 14, 14), c.textoSecundario);
        x += 17;
    }
    if (!conIndicador) {
        // Forgets the box of an earlier paint; otherwise insigniaDe would go on answering for a
        // badge no longer on screen.
        insignias_.remove(chat.id);
        return;
    }
    const QRect insignia(x + 2, linea.top() + 2, anchoIndicador, linea.height() - 4);
    p->setPen(QPen(conAlfa(c.advertencia, 0.4), 1));
    p->setBrush(conAlfa(c.advertencia, 0.15));
    p->drawRoundedRect(insignia, 8, 8);
    p->setPen(c.advertencia);
    p->setFont(fuenteMarca);
    const QRect dentro = insignia.adjusted(6, 0, -4, 0);
    pintarIcono(*p, "star", QRectF(dentro.left(), dentro.center().y() - 6 + 0.5, 12, 12), c.advertencia);
    const QRect texto = dentro.adjusted(14, 0, 0, 0);
    p->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter, mm.elidedText(textoIndicador, Qt::ElideRight, texto.width()));
    // Stored relative to the row's corner, so the box stays right when scrolling moves the row.
    insignias_.insert(chat.id, insignia.translated(-option.rect.topLeft()));
}

// Narrows the line from both ends: `fin`, the first pixel past the free room, moves left past the
// unread mark, `x` moves right past the icons, and the text is cut to what lies between.
void HoverChatListItem::pintarSegundaLinea(QPainter* p, const QStyleOptionViewItem& option, const Chat& chat,
                                           const ExtrasDeFila& extras, const QRect& linea) const {
    const TolvanColors c = TolvanColorsX::colors(option.widget);
    int fin = linea.right() + 1;
    switch (indicadorDeNoLeidos(chat.unreadCount, chat.markedUnread)) {
        case IndicadorDeNoLeidos::cantidad: {
            const QFont f = fuenteDe(option.font, 11, 700);
            const QString n = textoDeNoLeidos(chat.unreadCount);
            // At least as wide as its height of 20, so a single digit sits in a circle: 7 + 12 =
            // 19 becomes 20, while a text 21 wide gives a pill of 33.
            const int ancho = std::max(20, QFontMetrics(f).horizontalAdvance(n) + 12);
            const QRect pastilla(fin - ancho, linea.top(), ancho, 20);
            p->setPen(Qt::NoPen);
            p->setBrush(c.acento);
            p->drawRoundedRect(pastilla, 10, 10);
            p->setPen(c.sobreAcento);
            p->setFont(f);
            p->drawText(pastilla, Qt::AlignCenter, n);
            fin = pastilla.left() - 8;
            break;
        }
        case IndicadorDeNoLeidos::punto: {
            // A dot of 12 placed 4 down is centred in the line's 20; with the gap of 8 it takes 20
            // from the text's room.
            const QRect punto(fin - 12, linea.top() + 4, 12, 12);
            p->setPen(Qt::NoPen);
            p->setBrush(c.acento);
            p->drawEllipse(punto);
            fin = punto.left() - 8;
            break;
        }
        case IndicadorDeNoLeidos::nada:
            break;
    }
    int x = linea.left();
    // Someone typing replaces the delivery tick and the preview, but not the unread mark, which is
    // already painted and has already narrowed the room.
    if (extras.typingLabel) {
        const QFont f = fuenteDe(option.font, 13, 400, true);
        p->setFont(f);
        p->setPen(c.acento);
        const QString texto = textoDeEscritura(*extras.typingLabel, chat.isGroup);
        pintarConEmojis(*p, QRect(x, linea.top(), fin - x, linea.height()), Qt::AlignLeft | Qt::AlignVCenter,
                        recortarConEmojis(texto, f, fin - x));
        return;
    }
    if (chat.tilde) {
        const MessageStatus s = *chat.tilde;
        // The starting values serve any status not tested below. A read message keeps the double
        // tick and changes only its colour, while a failed one changes both.
        NombreDeIcono marca = "done_all";
        QColor color = c.textoSecundario;
        if (s == MessageStatus::pending) marca = "schedule";
        if (s == MessageStatus::sent) marca = "done";
        if (s == MessageStatus::read) color = c.acento;
        if (s == MessageStatus::failed) {
            marca = "error";
            color = c.peligro;
        }
        pintarIcono(*p, marca, QRectF(x, linea.center().y() - 8 + 0.5, 16, 16), color);
        x += 20;
    }
    const bool sinLeer = chat.unreadCount > 0 || chat.markedUnread;
    const ResumenDeMensaje resumen = vistaPreviaDeEtiqueta(chat.lastMessage);
    QString texto = textoSinMarcas(resumen.texto);
    // The row has a single text line, so line breaks become spaces before the text is measured and
    // cut.
    texto.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QFont f = fuenteDe(option.font, 13, sinLeer ? 600 : 400);
    p->setFont(f);
    p->setPen(sinLeer ? c.texto : c.textoSecundario);
    // The icon takes 16 plus a gap of 4, so it is dropped when that would leave no room for text.
    // It stays in the secondary colour even in an unread chat, where the text is darker and
    // heavier.
    if (const auto icono = iconoDeVistaPrevia(resumen.tipo); icono && fin - x > 20) {
        pintarIcono(*p, *icono, QRectF(x, linea.center().y() - 8 + 0.5, 16, 16), c.textoSecundario);
        x += 20;
    }
    pintarConEmojis(*p, QRect(x, linea.top(), std::max(0, fin - x), linea.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    recortarConEmojis(texto, f, std::max(0, fin - x)));
}

}  // namespace tolvan
