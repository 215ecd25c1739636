/*
 * Answers the message info sheet from raw message maps. A lookup goes through the chat's timeline
 * to one map and copies what is needed into plain values, so no pointer into the timeline leaves
 * these functions. The eligibility test works on a map the caller already has, and the receipts
 * come through a request to the controller.
 */
#include "features/workspace/presentation/viewmodels/info_de_mensaje.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

MensajeParaInfo MensajeParaInfo::deMapa(const Json& m) {
    MensajeParaInfo r;
    r.id = textoDe(m, "id").value_or(QString());
    r.tipo = textoDe(m, "type").value_or(QString());
    r.texto = textoDe(m, "text").value_or(QString());
    r.createdAtMs = enteroSiEsNumero(m, "createdAtMs");
    return r;
}

std::optional<MensajeParaInfo> mensajeParaInfo(const WorkspaceController& c, const QString& chatId,
                                               const QString& messageId) {
    const CronologiaDelChat* mensajes = c.mensajesDe(chatId);
    const Json* m = mensajes ? mensajes->buscar(messageId.toStdString()) : nullptr;
    if (!m) return std::nullopt;
    return MensajeParaInfo::deMapa(*m);
}

bool puedeVerInfoDeMensaje(const Json& m) {
    if (!esVerdadero(m, "isMe")) return false;
    // Comparing the optional itself lets a map without a type pass, since nothing differs from
    // "system".
    if (textoDe(m, "type") == QStringLiteral("system")) return false;
    if (esVerdadero(m, "deleted")) return false;
    if (textoDe(m, "id").value_or(QString()).isEmpty()) return false;
    const std::optional<QString> status = textoDe(m, "status");
    return status != QStringLiteral("pending") && status != QStringLiteral("failed");
}

// Both ids are parameters by value, so they live in the coroutine's frame across the wait; the
// controller is not touched after it.
QCoro::Task<AcusesDeMensaje> pedirAcuses(WorkspaceController& controller, QString chatId, QString messageId) {
    auto pedido = controller.acusesDeMensaje(chatId, messageId);
    const Json respuesta = co_await pedido;
    co_return AcusesDeMensaje::fromMap(respuesta);
}

}  // namespace tolvan
