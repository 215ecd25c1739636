#pragma once

// The sends that need no upload (sticker, event, poll, location, shared contact): their
// optimistic message, chat-list preview and envelope. The reply target is taken only when
// the value is valid and the kind carries replies, so an invalid send leaves it in place.

#include "core/json.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class Evento;
class NuevaEncuesta;
class Ubicacion;

struct EnvioSinSubida {
    std::shared_ptr<Json> mensaje;  // to be appended to the chat's messages
    QString vistaPrevia;
    std::shared_ptr<Json> sobre;  // null without a server: nothing is queued
};

// Takes (and clears) the reply target; called at most once per send.
using TomarRespuesta = std::function<std::optional<Json>()>;

// A sticker of the collection; none for an empty URL. Server mode only.
std::optional<EnvioSinSubida> envioDeSticker(const QString& chatId, const QString& tempId, const QString& mediaUrl,
                                             const TomarRespuesta& tomarRespuesta);
// Events, polls and locations: none when the value is not valid. `miUserId` is written as
// "senderId" when known.
std::optional<EnvioSinSubida> envioDeEvento(const QString& chatId, const QString& tempId, const Evento& evento,
                                            const TomarRespuesta& tomarRespuesta,
                                            const std::optional<QString>& miUserId, int64_t ahoraMs, bool conServidor);
// A poll never carries a reply: the target stays for the next message.
std::optional<EnvioSinSubida> envioDeEncuesta(const QString& chatId, const QString& tempId,
                                              const NuevaEncuesta& encuesta, const std::optional<QString>& miUserId,
                                              int64_t ahoraMs, bool conServidor);
std::optional<EnvioSinSubida> envioDeUbicacion(const QString& chatId, const QString& tempId, const Ubicacion& ubicacion,
                                               const TomarRespuesta& tomarRespuesta,
                                               const std::optional<QString>& miUserId, int64_t ahoraMs,
                                               bool conServidor);
// One shared contact from an entry with "id", "name" and optionally "username",
// "avatarUrl", "phone"; none when it is skipped (no name, or no id with a server).
std::optional<EnvioSinSubida> envioDeContacto(const QString& chatId, const QString& tempId, const Json& entrada,
                                              const TomarRespuesta& tomarRespuesta,
                                              const std::optional<QString>& miUserId, int64_t ahoraMs,
                                              bool conServidor);

}  // namespace tolvan
