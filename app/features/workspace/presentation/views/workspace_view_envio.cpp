// The main screen's answers to the send-status pieces of the feed's rows: the upload ring
// cuts the upload, the retry circle, "Reintentar" and the side button retry (or explain
// why not), "Quitar" discards the unsent message, and the reason line opens the failure's
// detail with the same choices.

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"
#include "features/workspace/presentation/widgets/feed/estado_de_envio.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include <QPointer>

namespace tolvan {

// Runs the action on the message and tells whether accion was one of the four handled here; false
// means nothing was done. The failure's detail comes back through this method with the button
// chosen, so a row and the alert run the same code for retrying and discarding.
bool WorkspaceView::tocarEstadoDeEnvio(const QString& messageId, const QString& accion) {
    WorkspaceController& c = *_controller;
    if (accion == QLatin1String(kAccionCancelarEnvio))
        c.cancelarEnvio(messageId);
    else if (accion == QLatin1String(kAccionReintentarEnvio))
        c.reintentarOExplicar(messageId);
    else if (accion == QLatin1String(kAccionQuitarEnvio))
        c.quitarMensajeNoEnviado(messageId);
    else if (accion == QLatin1String(kAccionDetalleDelFallo))
        mostrarDetalleDelFallo(messageId);
    else
        return false;
    return true;
}

// messageId is taken by value: the coroutine still needs it after the alert closes, when a
// caller's reference could be gone.
QCoro::Task<void> WorkspaceView::mostrarDetalleDelFallo(QString messageId) {
    if (!feed_->modelo()) co_return;
    ModeloDelFeed* modelo = feed_->modelo();
    const auto mensaje = modelo->mensajeEn(modelo->filaDe(messageId));
    // A message no longer in the feed's model has no failure to show, so no alert opens.
    if (!mensaje) co_return;
    const AvisoDeEnvioFallido::Detalle d = AvisoDeEnvioFallido::detalle(mensaje->fallo);
    const TolvanColors c = TolvanColorsX::colors(this);
    std::vector<BotonDeAlerta> botones;
    for (const QString& accion : d.acciones) {
        BotonDeAlerta b;
        b.texto = accion;
        // The choices are matched by their visible text. A label changed in AvisoDeEnvioFallido
        // but not here falls to the last branch and becomes a button that only closes.
        if (accion == QLatin1String("Quitar")) {
            b.clave = QStringLiteral("detalle-del-fallo-quitar");
            b.valor = QString::fromLatin1(kAccionQuitarEnvio);
            b.color = c.textoSecundario;
        } else if (accion == QLatin1String("Reintentar")) {
            b.clave = QStringLiteral("detalle-del-fallo-reintentar");
            b.valor = QString::fromLatin1(kAccionReintentarEnvio);
            b.color = c.acento;
        } else {
            // valor stays unset, so this button leads to no action on the message.
            b.clave = QStringLiteral("detalle-del-fallo-cerrar");
            b.color = c.texto;
            b.foco = true;
        }
        botones.push_back(b);
    }
    // With a detail, the reason comes first, then a blank line, then the detail; otherwise the
    // reason stands alone.
    const QString texto = d.detalle ? d.motivo + QStringLiteral("\n\n") + *d.detalle : d.motivo;
    QPointer<WorkspaceView> yo(this);
    auto pregunta = mostrarAlerta(this, QStringLiteral("detalle-del-fallo"), d.titulo, texto, std::move(botones));
    const QVariant elegida = co_await pregunta;
    // The view may have gone while the alert was open, and an invalid answer means no action was
    // chosen.
    if (!yo || !elegida.isValid()) co_return;
    yo->tocarEstadoDeEnvio(messageId, elegida.toString());
}

}  // namespace tolvan
