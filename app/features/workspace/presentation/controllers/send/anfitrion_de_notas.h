#pragma once

#include "core/json.h"
#include "features/workspace/presentation/controllers/send/grabacion_de_nota.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvan {

// What the voice notes need of the workspace controller that owns them: the open chat and
// its messages (as copies) and the send of a recorded file through the attachment road
// (disposal and notification are the controller's shared context, the reply target the send
// road's). The controller outlives its voice notes.
class AnfitrionDeNotas {
public:
    virtual ~AnfitrionDeNotas() = default;

    // The open chat was closed (the chat list shows alone) since it was opened.
    virtual bool chatCerrado() const = 0;
    // The message at that position of the active chat's list; none past its end.
    virtual std::optional<Json> mensajeActivo(int index) const = 0;
    // The active chat's message list; an empty array when it has none.
    virtual Json mensajesActivos() const = 0;
    // The position in the active chat's list of the first message with that text id.
    virtual std::optional<int> posicionDeMensaje(const QString& id) const = 0;
    // Runs `cambio` with notifications batched: one at most at its end.
    virtual void agrupar(const std::function<void()>& cambio) = 0;
    // The fine audio signal: every playback position change.
    virtual void avisarAudio() = 0;
    // A recording failed (no permission, recorder busy or missing); the text is for a toast.
    virtual void alFallarGrabacion(const QString& texto) = 0;
    // The chain moved on to the voice note with that id.
    virtual void alEncadenarNota(const QString& messageId) = 0;

    // Appends the recorded note to that chat (nothing when the chat is gone) and sends it
    // through the attachment road; completes when its envelope is queued or it failed.
    virtual QCoro::Task<void> enviarNotaGrabada(QString chatId, NotaGrabada nota, QString extension,
                                                std::optional<Json> reply) = 0;
};

}  // namespace tolvan
