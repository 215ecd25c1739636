/*
 * Takes one snapshot of what the composer shows, drawing the chat and the reply from helper
 * functions and the recording straight from the controller's getters. The controller is const
 * here, so reading changes nothing.
 */
#include "features/workspace/presentation/widgets/composer/estado_del_compositor.h"

#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/datos_del_compositor.h"
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"
#include "features/workspace/presentation/widgets/feed/formato_de_mensaje.h"

namespace tolvan {

EstadoDelCompositor leerEstadoDelCompositor(const WorkspaceController& c) {
    EstadoDelCompositor e;
    // With no open chat, hayChat stays false and the id, name and blocked person keep their
    // defaults, so test hayChat before trusting them.
    if (const std::optional<ChatDelCompositor> chat = chatDelCompositor(c)) {
        e.hayChat = true;
        e.chatId = chat->id;
        e.esGrupo = chat->esGrupo;
        e.nombre = chat->nombre;
        e.bloqueadoId = chat->bloqueadoId;
    }
    if (const std::optional<RespuestaEnCurso> r = respuestaEnCurso(c)) {
        e.respuesta = RespuestaMostrada{autorDeRespuesta(r->sender),
                                        FormatoDeMensaje::sinMarcas(vistaPreviaDeMensaje(r->type, r->text).texto)};
    }
    EstadoDeGrabacionMostrado& g = e.grabacion;
    g.isRecording = c.isRecordingInline();
    g.isCancelled = c.recordingCancelled();
    g.recordingSeconds = c.inlineRecordingSeconds();
    g.dragX = c.recordingDragX();
    g.dragY = c.recordingDragY();
    g.liveAmplitudes = c.liveAmplitudes();
    g.isRecordingLocked = c.isRecordingLocked();
    g.isRecordingPreview = c.isRecordingPreview();
    // A preview without a length becomes 0 seconds; the snapshot does not tell the two apart.
    g.previewSeconds = c.previewSeconds().value_or(0);
    return e;
}

}  // namespace tolvan
