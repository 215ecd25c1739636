#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/asistencia_de_evento.h"
#include "features/workspace/domain/models/evento.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class InteraccionesDeMensajes;
class WorkspaceController;

// The operations of WorkspaceController on the messages of the open chat: event answers,
// poll votes, reactions and the selection. A base of the controller and of nothing else, so
// that its header lists them apart; each forwards to the controller's companion
// (workspace_controller_respuestas.cpp).
class OperacionesDeRespuestas {
public:
    QCoro::Task<std::optional<QString>> responderEvento(QString messageId,
                                                        std::optional<RespuestaDeAsistencia> respuesta);
    QCoro::Task<std::optional<QString>> cambiarEvento(QString messageId, std::optional<Evento> nuevo,
                                                      bool cancelar = false);
    QCoro::Task<bool> votarEncuesta(QString messageId, QString optionId);
    bool puedoReaccionarEn(const Json& chat) const;
    void reactToMessage(const QString& messageId, const QString& emoji);
    void toggleMessageSelection(const QString& messageId);
    void clearMessageSelection();
    int selectedMessageCount() const;
    JsonList seleccionadosEnOrden() const;

protected:
    OperacionesDeRespuestas() = default;
    ~OperacionesDeRespuestas() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companions the operations forward to.
    InteraccionesDeMensajes& interaccionesDeMensajes() const;
};

}  // namespace tolvan
