#include "features/workspace/presentation/widgets/composer/estado_del_compositor.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/composer/reglas_del_compositor.h"
#include "features/workspace/presentation/widgets/feed/formato_de_mensaje.h"

#include <nlohmann/json.hpp>

namespace tolvan {

EstadoDelCompositor leerEstadoDelCompositor(const WorkspaceController& c) {
    EstadoDelCompositor e;
    const Json& chat = c.activeChat();
    e.hayChat = chat.is_object() && !c.chatCerrado();
    if (e.hayChat) {
        e.chatId = textoDe(chat, "id").value_or(QString());
        e.esGrupo = esVerdadero(chat, "isGroup");
        e.nombre = textoDe(chat, "name");
        if (!e.esGrupo) {
            const std::optional<QString> persona = c.personaDelChat(chat);
            if (persona && c.estaBloqueado(persona)) e.bloqueadoId = persona;
        }
    }
    if (const Json* r = c.respondiendoA()) {
        const QString texto = textoDe(*r, "text").value_or(QString());
        const std::optional<QString> tipo = textoDe(*r, "type").value_or(QStringLiteral("user"));
        e.respuesta = RespuestaMostrada{autorDeRespuesta(textoDe(*r, "sender").value_or(QString())),
                                        FormatoDeMensaje::sinMarcas(vistaPreviaDeMensaje(tipo, texto).texto)};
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
    g.previewSeconds = c.previewSeconds().value_or(0);
    return e;
}

}  // namespace tolvan
