#pragma once

// What the message info sheet reads of a message and of its receipts: the parts of the
// message it shows, which messages offer it, and the receipts' fetch, which reads the
// server's answer into AcusesDeMensaje so that the sheet never holds a map.

#include "core/json.h"
#include "features/workspace/domain/models/acuses_de_mensaje.h"

#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <cstdint>
#include <optional>

namespace tolvan {

class WorkspaceController;

// The parts of a message map the sheet shows.
struct MensajeParaInfo {
    QString id;    // `_messageId`: the map's id as text, empty when missing
    QString tipo;  // "image", "audio", …; empty when missing
    QString texto;
    std::optional<int64_t> createdAtMs;  // a number taken as an integer

    static MensajeParaInfo deMapa(const Json& message);
};

// The same parts of the message with that id in the held chat `chatId`; none when the chat
// holds no such message.
std::optional<MensajeParaInfo> mensajeParaInfo(const WorkspaceController& controller, const QString& chatId,
                                               const QString& messageId);

// Whether the menu offers the info of a message: mine (isMe true), not "system", not
// deleted, with a non-empty text id and a status other than "pending" and "failed" (a
// missing status passes).
bool puedeVerInfoDeMensaje(const Json& message);

// The receipts of a message of that chat, read from the server's answer. Fails as the
// controller's request does (at once without a server), or with ErrorDeFormato for an
// answer that does not read.
QCoro::Task<AcusesDeMensaje> pedirAcuses(WorkspaceController& controller, QString chatId, QString messageId);

}  // namespace tolvan
