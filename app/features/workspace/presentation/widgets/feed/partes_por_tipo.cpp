#include "features/workspace/presentation/widgets/feed/partes_por_tipo.h"

#include "core/clock.h"
#include "core/media/tamano_de_imagen.h"
#include "core/media/tipos_de_archivo.h"
#include "core/ui/iconos/icono.h"
#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "features/workspace/presentation/widgets/contenido/burbuja_de_contacto.h"
#include "features/workspace/presentation/widgets/contenido/burbuja_de_encuesta.h"
#include "features/workspace/presentation/widgets/contenido/burbuja_de_evento.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/contenido/tarjeta_de_documento.h"
#include "features/workspace/presentation/widgets/feed/animaciones_del_feed.h"
#include "features/workspace/presentation/widgets/feed/estado_de_envio.h"
#include "features/workspace/presentation/widgets/feed/fotos_del_feed.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"
#include "features/workspace/presentation/widgets/ubicacion/burbuja_de_ubicacion.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <memory>

namespace tolvan {

// A broken picture centred in the box: a frame with a mountain and a crossed corner.
void pintarImagenRotaDeBurbuja(QPainter& p, const QRectF& caja, const QColor& tinta) {
    const QRectF icono(caja.center() - QPointF(14, 12), QSizeF(28, 24));
    p.setPen(QPen(tinta, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(icono, 3, 3);
    p.drawLine(icono.topLeft() + QPointF(4, 16), icono.topLeft() + QPointF(11, 9));
    p.drawLine(icono.topLeft() + QPointF(11, 9), icono.topLeft() + QPointF(16, 14));
    p.drawLine(icono.topRight() + QPointF(-6, 3), icono.topRight() + QPointF(-2, 7));
}

namespace {

const Clock& relojDe(const ContextoDeFila& ctx) { return ctx.reloj ? *ctx.reloj : Clock::system(); }

// A poll or an event counts as sent unless it is pending or failed.
bool enviado(const Message& m) {
    return !(m.status && (*m.status == MessageStatus::pending || *m.status == MessageStatus::failed));
}

void espacio(std::vector<Parte>& partes, double alto) {
    partes.push_back({QSizeF(0, alto), false, [](QPainter&, const QRectF&) {}});
}

// The video tile: the second raised surface rounded 14, and in its centre the send control
// when there is one, else a play circle (radius 26, black at 45 %) with a white 32 px play icon.
Parte marcoDeVideo(QSizeF tamano, const QColor& fondo, std::optional<RanuraDeEnvio> anillo, const TolvanColors& c) {
    Parte parte{tamano, false, {}};
    parte.pintar = [=](QPainter& p, const QRectF& r) {
        const QRectF caja(r.topLeft(), tamano);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        p.drawRoundedRect(caja, 14, 14);
        if (anillo) {
            anillo->pintar(p, caja, c);
            return;
        }
        p.setBrush(QColor(0, 0, 0, 115));
        p.drawEllipse(caja.center(), 26, 26);
        pintarIcono(p, NombreDeIcono("play_arrow"), QRectF(caja.center() - QPointF(16, 16), QSizeF(32, 32)), Qt::white);
    };
    if (anillo) parte.zonas.push_back(anillo->zona(QRectF(QPointF(0, 0), tamano)));
    return parte;
}

// A bubble's photo in its box: the picture covering the box (fading in when it arrives), a
// thin spinner while it loads, a broken picture when it failed; the upload ring on top.
Parte fotoDeBurbuja(const Message& m, QSizeF tamano, std::optional<RanuraDeEnvio> anillo, const ContextoDeFila& ctx) {
    const TolvanColors c = ctx.colores;
    FotosDelFeed* fotos = ctx.fotos;
    AnimacionesDelFeed* animaciones = ctx.animaciones;
    const int ancho = anchoDeDecodificacion(330, ctx.proporcionDePixeles);
    Parte parte{tamano, false, {}};
    // A tap on the photo opens it in the viewer.
    parte.zonas.push_back({QRectF(QPointF(0, 0), tamano), QString::fromLatin1(kAccionAbrirFoto), m.id});
    parte.pintar = [=, mensaje = std::make_shared<const Message>(m)](QPainter& p, const QRectF& r) {
        const QRectF caja(r.topLeft(), tamano);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath recorte;
        recorte.addRoundedRect(caja, 14, 14);
        p.setClipPath(recorte);
        p.fillRect(caja, c.superficieMasAlta);
        const FotosDelFeed::Vista v = fotos ? fotos->foto(*mensaje, ancho) : FotosDelFeed::Vista{};
        if (!v.imagen.isNull()) {
            // Covering the box: the middle part of a picture of another shape.
            const QSizeF origen = v.imagen.size();
            const double escala = std::max(caja.width() / origen.width(), caja.height() / origen.height());
            const QSizeF visto(caja.width() / escala, caja.height() / escala);
            const QRectF fuente(QPointF((origen.width() - visto.width()) / 2, (origen.height() - visto.height()) / 2),
                                visto);
            p.setOpacity(v.opacidad);
            p.drawImage(caja, v.imagen, fuente);
            p.setOpacity(1);
            if (v.opacidad < 1 && animaciones) animaciones->pedirCuadro(p, caja, AnimacionesDelFeed::kCuadroMs);
        } else if (v.fallo) {
            pintarImagenRotaDeBurbuja(p, caja, c.textoSecundario);
        } else if (!anillo) {
            const QRectF arco(caja.center() - QPointF(11, 11), QSizeF(22, 22));
            p.setPen(QPen(c.acento, 2, Qt::SolidLine, Qt::RoundCap));
            p.drawArc(arco, 90 * 16, -100 * 16);
        }
        p.setClipping(false);
        if (anillo) anillo->pintar(p, caja, c);
        p.restore();
    };
    // Zones laid out later win: the ring's lies over the photo's.
    if (anillo) parte.zonas.push_back(anillo->zona(QRectF(QPointF(0, 0), tamano)));
    return parte;
}

// The send control of a note or file still going out: the upload ring of that side.
std::optional<Parte> controlDeEnvio(const EntradaDePartes& e, double lado) {
    if (!e.subiendo) return std::nullopt;
    const TolvanColors& c = e.ctx.colores;
    const auto vista = CirculoDeSubida::vista(*e.m.uploadProgress, true, c);
    return Parte{QSizeF(lado, lado), false,
                 [vista, c](QPainter& p, const QRectF& r) { CirculoDeSubida::pintar(p, r, vista, false, c); }};
}

// A voice note (`archivo` false) or the player of an audio file's card.
Parte nota(const EntradaDePartes& en, bool archivo, int largo, double ancho) {
    const Message& m = en.m;
    const ContextoDeFila& ctx = en.ctx;
    NotaDeVoz::Entrada e{m.id,  en.b.propio,  archivo,      m.sender,  std::nullopt, largo,
                         ancho, std::nullopt, std::nullopt, ctx.notas, ctx.colores,  ctx.base};
    // A voice note shows its author's photo: mine, or the member's of its sender.
    if (!archivo) {
        if (en.b.propio)
            e.fotoDelAutor = ctx.miFoto;
        else if (m.senderId && ctx.fotosDeMiembros.contains(*m.senderId))
            e.fotoDelAutor = ctx.fotosDeMiembros.value(*m.senderId);
        e.control = controlDeEnvio(en, 34);
        if (!en.b.tarea) e.pie = en.pie;
    }
    return NotaDeVoz::parte(e);
}

// The card of a file, with its player for audio files that went out.
void tarjetaDeArchivo(const EntradaDePartes& en, std::vector<Parte>& partes) {
    const Message& m = en.m;
    const double am = en.anchoMaximo;
    const bool sinSalir = en.subiendo || en.b.noSalio;
    const bool conDireccion = m.mediaUrl && !m.mediaUrl->isEmpty();
    TarjetaDeDocumento::Entrada e{m.text.trimmed(),
                                  m.size,
                                  m.mediaUrl,
                                  std::nullopt,
                                  !sinSalir,
                                  std::nullopt,
                                  am - 2 * ChatMessageBubble::kRellenoHorizontal,
                                  en.ctx.colores,
                                  en.ctx.base};
    if (sinSalir)
        e.control = controlDeEnvio(en, 40).value_or(Parte{QSizeF(40, 40), false, [](QPainter&, const QRectF&) {}});
    if (!sinSalir && conDireccion && esAudioReproducible(m.text))
        e.reproductor = nota(en, true, static_cast<int>(m.duration.value_or(0)), std::clamp(am - 40, 0.0, 300.0));
    partes.push_back(TarjetaDeDocumento::parte(e));
    espacio(partes, 6);
}

void nada(const EntradaDePartes&, std::vector<Parte>&) {}

// A picture in its box; one whose address does not look like a picture is a file card.
void partesDeImagen(const EntradaDePartes& e, std::vector<Parte>& partes) {
    const Message& m = e.m;
    if (!e.b.pareceImagen) {
        tarjetaDeArchivo(e, partes);
        return;
    }
    if (!m.bytes && (!m.mediaUrl || m.mediaUrl->isEmpty())) return;
    const double contenido = e.anchoMaximo - 2 * ChatMessageBubble::kRellenoHorizontal;
    partes.push_back(fotoDeBurbuja(m, ChatMessageBubble::cajaDeImagen(contenido, ChatMessageBubble::proporcionDe(m)),
                                   e.ranura, e.ctx));
    espacio(partes, 6);
}

void partesDeVideo(const EntradaDePartes& e, std::vector<Parte>& partes) {
    const Message& m = e.m;
    const double contenido = e.anchoMaximo - 2 * ChatMessageBubble::kRellenoHorizontal;
    Parte tile =
        marcoDeVideo(QSizeF(std::min(250.0, contenido), 180), e.ctx.colores.superficieMasAlta, e.ranura, e.ctx.colores);
    // A tap plays the video once it has an address and nothing is being sent; the ring's own
    // zone stays on top.
    if (!e.ranura && m.mediaUrl && !m.mediaUrl->trimmed().isEmpty())
        tile.zonas.insert(tile.zonas.begin(),
                          {QRectF(QPointF(0, 0), tile.tamano), QString::fromLatin1(kAccionAbrirVideo), m.id});
    partes.push_back(std::move(tile));
    espacio(partes, 6);
}

void partesDeAudio(const EntradaDePartes& e, std::vector<Parte>& partes) {
    partes.push_back(
        nota(e, false, static_cast<int>(e.m.duration.value_or(10)), std::clamp(e.anchoMaximo - 24, 0.0, 300.0)));
    if (e.b.tarea) espacio(partes, 2);
}

void partesDeEncuesta(const EntradaDePartes& e, std::vector<Parte>& partes) {
    if (!e.b.conTarjeta) return;
    const ContextoDeFila& ctx = e.ctx;
    const BurbujaDeEncuesta::Entrada entrada{
        *e.m.poll(),
        e.b.propio,
        enviado(e.m),
        ChatMessageBubble::anchoDeTarjeta(e.anchoMaximo, BurbujaDeEncuesta::kAnchoMaximo),
        ctx.colores,
        ctx.base,
        ctx.base.pixelSize() > 0 ? double(ctx.base.pixelSize()) : 14.0,
        relojDe(ctx)};
    partes.push_back(BurbujaDeEncuesta::parte(entrada, e.pie));
}

void partesDeContacto(const EntradaDePartes& e, std::vector<Parte>& partes) {
    if (!e.b.conTarjeta) return;
    partes.push_back(
        BurbujaDeContacto::parte(*e.m.contact(), BurbujaDeContacto::anchoPara(e.anchoMaximo), e.ctx.colores, e.ctx.base));
}

void partesDeEvento(const EntradaDePartes& e, std::vector<Parte>& partes) {
    if (!e.b.conTarjeta) return;
    const BurbujaDeEvento::Entrada entrada{
        *e.m.event(),    e.b.propio,
        enviado(e.m),  ChatMessageBubble::anchoDeTarjeta(e.anchoMaximo, BurbujaDeEvento::kAnchoMaximo),
        e.ctx.colores, e.ctx.base,
        relojDe(e.ctx)};
    partes.push_back(BurbujaDeEvento::parte(entrada, e.pie));
}

void partesDeUbicacion(const EntradaDePartes& e, std::vector<Parte>& partes) {
    if (!e.b.conTarjeta) return;
    partes.push_back(BurbujaDeUbicacion::parte(
        {*e.m.location(), ChatMessageBubble::anchoDeTarjeta(e.anchoMaximo, BurbujaDeUbicacion::kAnchoMaximo),
         e.ctx.colores, e.ctx.base}));
}

bool sinPie(const Message&, const ChatMessageBubble::Banderas&) { return false; }
// The poll and event cards take the footer into their own views.
bool pieEnLaTarjeta(const Message&, const ChatMessageBubble::Banderas& b) { return b.conTarjeta; }
// The voice note takes it, except on a task, whose place line goes under the note.
bool pieEnLaNota(const Message&, const ChatMessageBubble::Banderas& b) { return !b.tarea; }

// In MessageType's order.
constexpr std::array<FabricaDePartes, MessageType::kCantidad> kFabricas{{
    {MessageType::user, nada, sinPie},
    {MessageType::system, nada, sinPie},
    {MessageType::image, partesDeImagen, sinPie},
    {MessageType::video, partesDeVideo, sinPie},
    {MessageType::audio, partesDeAudio, pieEnLaNota},
    {MessageType::file, tarjetaDeArchivo, sinPie},
    {MessageType::sticker, nada, sinPie},
    {MessageType::poll, partesDeEncuesta, pieEnLaTarjeta},
    {MessageType::contact, partesDeContacto, sinPie},
    {MessageType::event, partesDeEvento, pieEnLaTarjeta},
    {MessageType::location, partesDeUbicacion, sinPie},
}};

constexpr bool fabricasEnOrden() {
    for (int i = 0; i < MessageType::kCantidad; ++i)
        if (kFabricas[static_cast<size_t>(i)].tipo.index() != i) return false;
    return true;
}
static_assert(fabricasEnOrden(), "one factory per MessageType, in its order");

}  // namespace

const FabricaDePartes& fabricaDePartes(MessageType tipo) { return kFabricas[static_cast<size_t>(tipo.index())]; }

}  // namespace tolvan
