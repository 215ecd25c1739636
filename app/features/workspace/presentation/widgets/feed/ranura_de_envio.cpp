/*
 * Draws the upload ring or retry circle centred in a media box and works out where taps land on
 * them and on the failure notice. Painting and tap zone both start from the centre of `caja`, so
 * they line up only when given the same box. The notice's zones are measured from its finished
 * text layout, so layout, font and action list must be the ones it is drawn with.
 */
#include "features/workspace/presentation/widgets/feed/ranura_de_envio.h"

#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

namespace tolvan {

QRectF RanuraDeEnvio::cuadro(const QRectF& caja) const {
    return QRectF(caja.center() - QPointF(lado / 2, lado / 2), QSizeF(lado, lado));
}

void RanuraDeEnvio::pintar(QPainter& p, const QRectF& caja, const TolvanColors& c) const {
    if (anillo) CirculoDeSubida::pintar(p, cuadro(caja), *anillo, true, c);
    if (reintento) BotonReintentarEnvio::pintar(p, cuadro(caja), *reintento);
}

ZonaDeToque RanuraDeEnvio::zona(const QRectF& caja) const {
    // With `lado` at 40 the zone is 44 wide and reaches 2 px past the drawing on each side.
    const double t = std::max(lado, 44.0);
    return {QRectF(caja.center() - QPointF(t / 2, t / 2), QSizeF(t, t)),
            QString::fromLatin1(anillo ? kAccionCancelarEnvio : kAccionReintentarEnvio), id};
}

std::vector<ZonaDeToque> zonasDelAviso(const QTextLayout& layout, const AvisoDeEnvioFallido::Vista& aviso,
                                       const QFont& fuente, const QString& id) {
    std::vector<ZonaDeToque> zonas;
    // The extra one is the line break: a reason of 20 characters puts the first action at position
    // 21.
    const int inicioAcciones = static_cast<int>(aviso.motivo.size()) + 1;
    const QFontMetricsF fm(fuente);
    QRectF motivo;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine linea = layout.lineAt(i);
        const QRectF r = linea.naturalTextRect().translated(19, 2);
        if (linea.textStart() < inicioAcciones) {
            // The icon before the reason belongs to the line too.
            motivo = motivo.united(r.adjusted(-19, 0, 0, 0));
            continue;
        }
        const double alto = std::max(44.0, r.height());
        double x = r.left();
        for (const auto& a : aviso.acciones) {
            const double w = fm.horizontalAdvance(a.texto);
            const bool quitar = a.clave == QLatin1String(kAccionQuitarEnvio);
            zonas.push_back({QRectF(x - 8, r.center().y() - alto / 2, w + 16, alto),
                             QString::fromLatin1(quitar ? kAccionQuitarEnvio : kAccionReintentarEnvio), id});
            // Steps over the blanks that join the actions in the text; another gap or font here
            // would shift the later zones off their words.
            x += w + fm.horizontalAdvance(QStringLiteral("   "));
        }
        break;
    }
    // The reason first: an action's taller zone laid over it wins.
    if (!motivo.isEmpty()) zonas.insert(zonas.begin(), {motivo, QString::fromLatin1(kAccionDetalleDelFallo), id});
    return zonas;
}

}  // namespace tolvan
