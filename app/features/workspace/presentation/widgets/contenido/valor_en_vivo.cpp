/*
 * Joins the controller's two change signals to `refrescar` and builds the lookups that a holder
 * repeats on each of them. The lookups keep ids and a guarded pointer rather than the message, so
 * each call reads the current state.
 */
#include "features/workspace/presentation/widgets/contenido/valor_en_vivo.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"

namespace tolvan {

AvisoEnVivo::AvisoEnVivo(WorkspaceController& controlador, QObject* parent) : QObject(parent) {
    // This only connects: calling the virtual `refrescar` here would fail, as the derived part
    // with its lookup does not exist yet.
    connect(&controlador, &WorkspaceController::cambiado, this, [this] { refrescar(); });
    connect(&controlador.avisoDeMensajes, &AvisoFino::avisado, this, [this] { refrescar(); });
}

std::function<std::optional<Encuesta>()> buscarEncuesta(const WorkspaceController& controlador, QString chatId,
                                                        QString messageId) {
    // The lookup may outlive the controller; the pointer then turns null and the value counts as
    // absent.
    QPointer<const WorkspaceController> c(&controlador);
    return [c, chatId, messageId]() -> std::optional<Encuesta> {
        if (!c) return std::nullopt;
        return encuestaDelMensaje(*c, chatId, messageId);
    };
}

std::function<std::optional<Evento>()> buscarEvento(const WorkspaceController& controlador, QString chatId,
                                                    QString messageId) {
    QPointer<const WorkspaceController> c(&controlador);
    return [c, chatId, messageId]() -> std::optional<Evento> {
        if (!c) return std::nullopt;
        return eventoDelMensaje(*c, chatId, messageId);
    };
}

}  // namespace tolvan
