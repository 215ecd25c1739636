#include "features/workspace/presentation/widgets/partes_de_burbuja/burbuja_de_respaldo.h"

#include "features/workspace/domain/models/tipo_de_mensaje.h"
#include "core/ui/controles/icono_pintado.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tolvan {

void pintarIconoDeTipo(QPainter& p, IconoDeTipo icono, const QRectF& cuadro, const QColor& color) {
    pintarEnRejilla(p, cuadro, color, 1.8, [icono](QPainter& q) {
        switch (icono) {
            case IconoDeTipo::imagen:
                q.drawRoundedRect(QRectF(3.5, 4.5, 17, 15), 2.5, 2.5);
                q.drawEllipse(QPointF(9, 9.5), 1.6, 1.6);
                q.drawPolyline(QPolygonF(
                    {QPointF(4, 17.5), QPointF(9.5, 12.5), QPointF(13, 15.5), QPointF(16, 13), QPointF(20, 16.5)}));
                break;
            case IconoDeTipo::video:
                q.drawRoundedRect(QRectF(2.5, 6.5, 13, 11), 2.5, 2.5);
                q.drawPolygon(
                    QPolygonF({QPointF(15.5, 10.5), QPointF(21.5, 7.5), QPointF(21.5, 16.5), QPointF(15.5, 13.5)}));
                break;
            case IconoDeTipo::microfono: {
                q.drawRoundedRect(QRectF(9, 3, 6, 11), 3, 3);
                QPainterPath arco;
                arco.moveTo(5.5, 11);
                arco.cubicTo(5.5, 18.5, 18.5, 18.5, 18.5, 11);
                q.drawPath(arco);
                q.drawLine(QPointF(12, 16.8), QPointF(12, 21));
                q.drawLine(QPointF(9, 21), QPointF(15, 21));
                break;
            }
            case IconoDeTipo::archivo:
                q.drawPolygon(
                    QPolygonF({QPointF(6, 3), QPointF(14, 3), QPointF(19, 8), QPointF(19, 21), QPointF(6, 21)}));
                q.drawPolyline(QPolygonF({QPointF(14, 3), QPointF(14, 8), QPointF(19, 8)}));
                break;
            case IconoDeTipo::persona: {
                q.drawEllipse(QPointF(12, 8), 4, 4);
                QPainterPath hombros;
                hombros.moveTo(4.5, 20.5);
                hombros.cubicTo(4.5, 14.5, 19.5, 14.5, 19.5, 20.5);
                q.drawPath(hombros);
                break;
            }
            case IconoDeTipo::calendario:
                q.drawRoundedRect(QRectF(3.5, 5, 17, 15.5), 2.5, 2.5);
                q.drawLine(QPointF(3.5, 10), QPointF(20.5, 10));
                q.drawLine(QPointF(8, 3), QPointF(8, 7));
                q.drawLine(QPointF(16, 3), QPointF(16, 7));
                break;
            case IconoDeTipo::ubicacion: {
                QPainterPath pin;
                pin.moveTo(12, 21.5);
                pin.cubicTo(7, 16, 5, 12.5, 5, 9.5);
                pin.cubicTo(5, 5.4, 8.1, 2.5, 12, 2.5);
                pin.cubicTo(15.9, 2.5, 19, 5.4, 19, 9.5);
                pin.cubicTo(19, 12.5, 17, 16, 12, 21.5);
                q.drawPath(pin);
                q.drawEllipse(QPointF(12, 9.5), 2.5, 2.5);
                break;
            }
            case IconoDeTipo::encuesta:
                q.drawRoundedRect(QRectF(3.5, 3.5, 17, 17), 2.5, 2.5);
                q.drawLine(QPointF(8, 16), QPointF(8, 12));
                q.drawLine(QPointF(12, 16), QPointF(12, 8));
                q.drawLine(QPointF(16, 16), QPointF(16, 10.5));
                break;
            case IconoDeTipo::mensaje: {
                QPainterPath globo;
                globo.addRoundedRect(QRectF(3, 4, 18, 13), 3, 3);
                q.drawPath(globo);
                q.drawPolyline(QPolygonF({QPointF(8, 17), QPointF(7, 21), QPointF(12, 17)}));
                break;
            }
        }
    });
}

EtiquetaDeTipo etiquetaDeTipo(MessageType tipo) {
    switch (tipo) {
        case MessageType::image:
            return {QStringLiteral("Foto"), IconoDeTipo::imagen};
        case MessageType::sticker:
            return {QStringLiteral("Sticker"), IconoDeTipo::imagen};
        case MessageType::video:
            return {QStringLiteral("Video"), IconoDeTipo::video};
        case MessageType::audio:
            return {QStringLiteral("Audio"), IconoDeTipo::microfono};
        case MessageType::file:
            return {QStringLiteral("Archivo"), IconoDeTipo::archivo};
        case MessageType::contact:
            return {QStringLiteral("Contacto"), IconoDeTipo::persona};
        case MessageType::event:
            return {QStringLiteral("Evento"), IconoDeTipo::calendario};
        case MessageType::location:
            return {QStringLiteral("Ubicación"), IconoDeTipo::ubicacion};
        case MessageType::poll:
            return {QStringLiteral("Encuesta"), IconoDeTipo::encuesta};
        default:
            return {QStringLiteral("Mensaje"), IconoDeTipo::mensaje};
    }
}

BurbujaDeRespaldo::Vista BurbujaDeRespaldo::vista(const Message& m, const std::optional<QString>& direccion) {
    Vista v;
    const EtiquetaDeTipo tipo = etiquetaDeTipo(m.type);
    v.propio = m.isMe.value_or(false);
    v.icono = tipo.icono;
    v.titulo = tipo.texto;
    if (!v.propio && !m.sender.isEmpty()) v.titulo += QStringLiteral(" · ") + m.sender;
    v.direccion = direccion && !direccion->isEmpty() ? direccion : std::nullopt;
    v.abreVisor = descriptorDe(m.type).abreVisor;
    if (!v.direccion)
        v.linea = QStringLiteral("No se pudo mostrar este mensaje");
    else if (v.abreVisor)
        v.linea = QStringLiteral("Tocá para ver o descargar");
    else
        v.linea = QStringLiteral("Tocá para descargar");
    // The bubble's clock, as every other bubble shows it: the time text, or the creation time.
    const QString hora = clockLabel(m.createdAtMs, m.time);
    if (!hora.isEmpty()) v.linea += QStringLiteral(" · ") + hora;
    v.tituloDelVisor = m.sender.isEmpty() ? QStringLiteral("Imagen") : QStringLiteral("Imagen de ") + m.sender;
    if (!m.id.isEmpty()) v.claveDeCache = QStringLiteral("msg_") + m.id;
    return v;
}

ContenidoDeRespaldo::Vista ContenidoDeRespaldo::vista(MessageType tipo) {
    const EtiquetaDeTipo e = etiquetaDeTipo(tipo);
    Vista v;
    v.icono = e.icono;
    v.titulo = e.texto;
    v.etiquetaAccesible = e.texto + QStringLiteral(". Este mensaje no se puede mostrar");
    return v;
}

Parte ContenidoDeRespaldo::parte(MessageType tipo, double ancho, const TolvanColors& colores, const QFont& base) {
    const Vista v = vista(tipo);
    QFont titulo = base;
    titulo.setPixelSize(14);
    QFont texto = base;
    texto.setPixelSize(12);
    const QFontMetricsF mt(titulo), mx(texto);
    constexpr double kIcono = 20, kHueco = 8;
    const double libre = std::max(1.0, ancho - kIcono - kHueco);
    // The sentence wraps when the bubble is narrow.
    const QRectF frase = mx.boundingRect(QRectF(0, 0, libre, 1e6), Qt::TextWordWrap, v.texto);
    const double w = std::min(ancho, kIcono + kHueco + std::max(mt.horizontalAdvance(v.titulo), frase.width()));
    const double alto = std::max(kIcono, mt.height() + frase.height());
    return Parte(
        QSizeF(std::ceil(w), std::ceil(alto)), false, [v, titulo, texto, libre, colores](QPainter& p, const QRectF& r) {
            const QFontMetricsF ft(titulo);
            pintarIconoDeTipo(p, v.icono, QRectF(r.left(), r.top() + (r.height() - kIcono) / 2, kIcono, kIcono),
                              colores.textoSecundario);
            const double x = r.left() + kIcono + kHueco;
            p.setFont(titulo);
            p.setPen(colores.texto);
            p.drawText(QRectF(x, r.top(), libre, ft.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       ft.elidedText(v.titulo, Qt::ElideRight, libre));
            p.setFont(texto);
            p.setPen(colores.textoSecundario);
            p.drawText(QRectF(x, r.top() + ft.height(), libre, r.height() - ft.height()),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, v.texto);
        });
}

}  // namespace tolvan
