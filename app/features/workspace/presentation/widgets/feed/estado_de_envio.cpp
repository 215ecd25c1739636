/*
 * Turns the sending state of a message into what is drawn and read aloud for it: upload progress,
 * retry buttons, failure notices and status ticks. The `vista` functions choose colors, icons and
 * labels from the state and the palette, and the `pintar` functions draw a ready view without
 * deciding on state again. The icons chosen here go through one function that maps them to named
 * glyphs. Painters are saved and restored, so drawing one piece does not alter the next.
 */
#include "features/workspace/presentation/widgets/feed/estado_de_envio.h"

#include "core/ui/iconos/icono.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// Replaces the color's opacity instead of multiplying it. The color arrives by value, so the
// palette's own entry stays as it was.
QColor colorConAlfa(QColor c, double alfa) {
    c.setAlphaF(static_cast<float>(alfa));
    return c;
}

}  // namespace

// Works out the ring for an upload. Progress is held between 0 and 1, and a value that is not a
// number becomes 0. Both ends count as indeterminate and carry no spoken percentage: 0.426 reads
// "43 % subido", while 0 and 1 give a turning ring.
CirculoDeSubida::Vista CirculoDeSubida::vista(double progreso, bool sobreImagen, const TolvanColors& c) {
    Vista v;
    v.color = sobreImagen ? c.texto : c.acento;
    const double p = std::isnan(progreso) ? 0 : std::clamp(progreso, 0.0, 1.0);
    v.fraccion = p;
    v.indeterminado = !(p > 0 && p < 1);
    v.porcentaje = static_cast<int>(std::lround(p * 100));
    if (!v.indeterminado) v.valorAccesible = QString::number(v.porcentaje) + QStringLiteral(" % subido");
    return v;
}

void CirculoDeSubida::pintar(QPainter& p, const QRectF& cuadro, const Vista& v, bool sobreImagen, const TolvanColors& c,
                             double giro) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double lado = std::min(cuadro.width(), cuadro.height());
    // The ring is fitted to the largest centred square, so a box that is not square still gives a
    // circle.
    const QRectF q(cuadro.center() - QPointF(lado / 2, lado / 2), QSizeF(lado, lado));
    // Over a picture the ring needs its own dark or light ground, so a mostly opaque disc in the
    // background color goes under it.
    if (sobreImagen) {
        p.setPen(Qt::NoPen);
        p.setBrush(colorConAlfa(c.fondo, 0.72));
        p.drawEllipse(q);
    }
    const QRectF anillo = q.adjusted(4.5, 4.5, -4.5, -4.5);  // inset 3 plus half the 3 px stroke
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colorConAlfa(v.color, 0.22), 3));
    p.drawEllipse(anillo);
    p.setPen(QPen(v.color, 3, Qt::SolidLine, Qt::RoundCap));
    // Qt measures arcs in sixteenths of a degree from three o'clock, counterclockwise. Starting at
    // 90 puts the arc at the top and a negative span runs clockwise: a fraction of 0.25 spans
    // -1440, a quarter turn. While indeterminate the arc stays a quarter long and `giro`, in whole
    // turns, moves its start; 0.25 starts it at three o'clock.
    if (v.indeterminado)
        p.drawArc(anillo, static_cast<int>((90 - giro * 360) * 16), -90 * 16);
    else
        p.drawArc(anillo, 90 * 16, static_cast<int>(-v.fraccion * 360 * 16));
    // The centre mark is a filled rounded square over a picture and a cross elsewhere. For a side
    // of 40 the square measures 16.8 and the cross 9.
    if (sobreImagen) {
        const double s = 0.42 * lado;
        p.setPen(Qt::NoPen);
        p.setBrush(v.color);
        p.drawRoundedRect(QRectF(q.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), s * 0.2, s * 0.2);
    } else {
        const double s = 0.45 * lado / 2;
        p.setPen(QPen(v.color, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(q.center() + QPointF(-s / 2, -s / 2), q.center() + QPointF(s / 2, s / 2));
        p.drawLine(q.center() + QPointF(-s / 2, s / 2), q.center() + QPointF(s / 2, -s / 2));
    }
    p.restore();
}

BotonReintentarEnvio::Vista BotonReintentarEnvio::vista(bool sobreImagen, const TolvanColors& c) {
    Vista v;
    v.color = sobreImagen ? c.texto : c.acento;
    // Over a picture the fill is the background color, nearly opaque, to stand out from the image;
    // elsewhere a faint tint of the icon's own color is enough.
    v.relleno = sobreImagen ? colorConAlfa(c.fondo, 0.72) : colorConAlfa(v.color, 0.14);
    return v;
}

void BotonReintentarEnvio::pintar(QPainter& p, const QRectF& cuadro, const Vista& v) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(v.relleno);
    p.drawEllipse(cuadro);
    // The icon takes 55% of the shorter side, so a 40 px box holds a 22 px icon.
    const double s = 0.55 * std::min(cuadro.width(), cuadro.height());
    pintarIconoDeEnvio(p, IconoDeEnvio::subir, QRectF(cuadro.center() - QPointF(s / 2, s / 2), QSizeF(s, s)), v.color);
    p.restore();
}

// Describes a failed send inside the bubble. With no recorded failure it falls back to a general
// reason and still offers a retry; a recorded one offers it if its code allows. A cancelled send
// is shown in the secondary color and read without the "No se envió" prefix.
AvisoDeEnvioFallido::Vista AvisoDeEnvioFallido::vista(const std::optional<FalloDeEnvio>& fallo, const TolvanColors& c) {
    Vista v;
    v.cancelado = fallo && fallo->codigo() == CodigoDeFallo::cancelado;
    v.motivo = fallo ? fallo->texto() : QStringLiteral("No se pudo enviar");
    v.reintentable = !fallo || fallo->codigo().reintentable();
    v.color = v.cancelado ? c.textoSecundario : c.legible(c.peligro, c.burbujaPropia, 4.5);
    v.icono = v.cancelado ? IconoDeEnvio::cancelado : IconoDeEnvio::error;
    v.etiquetaAccesible = v.cancelado ? v.motivo : QStringLiteral("No se envió: ") + v.motivo;
    // Retry is added before removal, so it comes first when present, and removal remains as the
    // single action when a retry is not possible.
    if (v.reintentable)
        v.acciones.push_back({QStringLiteral("reintentar-envio"), IconoDeEnvio::reintentar,
                              QStringLiteral("Reintentar"), c.acento, true});
    v.acciones.push_back(
        {QStringLiteral("quitar-envio"), IconoDeEnvio::borrar, QStringLiteral("Quitar"), c.textoSecundario, false});
    return v;
}

// The same failure as text for a fuller explanation. The title tells a cancelled send from a
// failed one, and the extra detail is filled in when a failure was recorded. A failure that cannot
// be retried gives "Quitar" and "Cerrar".
AvisoDeEnvioFallido::Detalle AvisoDeEnvioFallido::detalle(const std::optional<FalloDeEnvio>& fallo) {
    Detalle d;
    const bool cancelado = fallo && fallo->codigo() == CodigoDeFallo::cancelado;
    d.titulo = cancelado ? QStringLiteral("Envío cancelado") : QStringLiteral("No se pudo enviar");
    d.motivo = fallo ? fallo->texto() : QStringLiteral("No se pudo enviar");
    if (fallo) d.detalle = fallo->detalle();
    d.acciones << QStringLiteral("Quitar");
    if (!fallo || fallo->codigo().reintentable()) d.acciones << QStringLiteral("Reintentar");
    d.acciones << QStringLiteral("Cerrar");
    return d;
}

// The side button keeps its place in both cases but changes its meaning: it retries when that can
// help, and otherwise offers the reason for the failure.
BotonReintentarAlCostado::Vista BotonReintentarAlCostado::vista(bool reintentable) {
    if (reintentable)
        return {IconoDeEnvio::reintentar, QStringLiteral("Reintentar"), QStringLiteral("Reintentar envío")};
    return {IconoDeEnvio::exclamacion, QStringLiteral("Por qué no se envió"),
            QStringLiteral("No se envió. Ver por qué")};
}

void BotonReintentarAlCostado::pintar(QPainter& p, const QRectF& caja44, const Vista& v, const TolvanColors& c) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The disc is 40 px centred in a 44 px box, which leaves 2 px around it for the outline and
    // the shadow.
    const QRectF disco(caja44.center() - QPointF(20, 20), QSizeF(40, 40));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(0x2E000000));
    // The shadow is the same disc in black at about 18% opacity, 1 px lower. It is drawn first so
    // that the real disc covers it except for a thin edge below.
    p.drawEllipse(disco.translated(0, 1));
    p.setBrush(c.superficie);
    p.setPen(QPen(c.rojo, 1.5));
    p.drawEllipse(disco);
    pintarIconoDeEnvio(p, v.icono, QRectF(disco.center() - QPointF(11, 11), QSizeF(22, 22)), c.rojo);
    p.restore();
}

MessageStatusTick::Vista MessageStatusTick::vista(const std::optional<MessageStatus>& estado, bool conReintento,
                                                  const TolvanColors& c) {
    // A message without a status is shown as sent.
    const MessageStatus e = estado.value_or(MessageStatus::sent);
    switch (e) {
        case MessageStatus::pending:
            return {IconoDeEnvio::reloj, 12, c.textoSecundario, QStringLiteral("Enviando")};
        case MessageStatus::sent:
            return {IconoDeEnvio::unaMarca, 12, c.textoSecundario, QStringLiteral("Enviado")};
        case MessageStatus::delivered:
            return {IconoDeEnvio::dosMarcas, 12, c.textoSecundario, QStringLiteral("Entregado")};
        case MessageStatus::read:
            return {IconoDeEnvio::dosMarcas, 12, c.legible(c.azul, c.burbujaPropia, 2.2), QStringLiteral("Leído")};
        case MessageStatus::failed:
            // Both versions look the same; the retry one differs in its spoken label, which
            // invites a tap, and in the flag set at the end.
            if (conReintento)
                return {IconoDeEnvio::error, 14, c.rojo, QStringLiteral("No se envió. Tocá para reintentar"), true};
            return {IconoDeEnvio::error, 14, c.rojo, QStringLiteral("No se envió")};
    }
    // Reached only by a value outside the cases above, which is then shown as sent.
    return {IconoDeEnvio::unaMarca, 12, c.textoSecundario, QStringLiteral("Enviado")};
}

MessageStatusTick::Vista MessageStatusTick::cancelado(const TolvanColors& c) {
    return {IconoDeEnvio::cancelado, 13, c.textoSecundario, QStringLiteral("Envío cancelado")};
}

void pintarIconoDeEnvio(QPainter& p, IconoDeEnvio icono, const QRectF& q, const QColor& color) {
    const auto nombre = [icono]() -> NombreDeIcono {
        switch (icono) {
            case IconoDeEnvio::reloj:
                return "schedule";
            case IconoDeEnvio::unaMarca:
                return "done";
            case IconoDeEnvio::dosMarcas:
                return "done_all";
            case IconoDeEnvio::error:
                return "error";
            case IconoDeEnvio::exclamacion:
                return "priority_high";
            case IconoDeEnvio::cancelado:
                return "block";
            case IconoDeEnvio::reintentar:
                return "refresh";
            case IconoDeEnvio::subir:
                return "file_upload";
            case IconoDeEnvio::borrar:
                // Leaves the switch for the final return, so a value with no case of its own would
                // also draw the "delete" glyph. A new icon therefore needs its own case here.
                break;
        }
        return "delete";
    };
    pintarIcono(p, nombre(), q, color);
}

}  // namespace tolvan
