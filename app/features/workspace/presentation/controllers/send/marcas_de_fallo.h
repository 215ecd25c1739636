#pragma once

// How the send road writes a failure into a message map, and the small decisions around
// it, as pure functions on the map so that the workspace controller keeps the lookup,
// the storage and the notifications.

#include "core/json.h"
#include "features/workspace/domain/models/fallo_de_envio.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

// A message whose kind is a file (picture, video, voice note, document): it carries an upload.
bool esTipoAdjunto(const Json& message);

// A message of mine that did not go out: `isMe` true and `status` "failed" or "pending".
bool esNoEnviado(const Json& message);

// Marks the message failed: `status` "failed", no `uploadProgress`, the failure record
// when given; a "cancelado" record removes the cause, otherwise the given cause (else the
// one derived from the new record, else the one derived from the message) is written with
// the reason. Gives whether the message
// already was failed before, which means the failure is not announced again.
bool marcarFallido(Json& message, std::optional<CausaDeFallo> causa = std::nullopt,
                   const std::optional<FalloDeEnvio>& fallo = std::nullopt,
                   const std::optional<QString>& motivo = std::nullopt);

// The confirmation timer ran out. Only a message still "pending" changes: it becomes
// "failed" with the cause sinServidor; an attachment also gets the "sin_confirmar"
// record (its file did reach the server, so a retry only sends the message). Gives
// whether the message changed.
bool marcarSinConfirmar(Json& message);

// The failure that a "message.rejected" event gives: code rechazado with the trimmed
// error as its text when the error is non-blank text, the cause classified from the
// error, and the error as the reason when it is text.
struct RechazoDelServidor {
    std::optional<FalloDeEnvio> fallo;
    CausaDeFallo causa;
    std::optional<QString> motivo;
};
RechazoDelServidor rechazoDelServidor(const Json& payload);

// The copy of an unsent message written to the local store: without "bytes" (in-memory
// pictures are never cached), with "createdAtMs" = now when it is missing or null.
Json copiaNoEnviada(const Json& message, int64_t ahoraMs);

// How a failure is announced: not at all (a cut upload, a message without id), at once,
// or after probing whether the device has internet (a missing server confirmation while
// the socket is down or a failure without connection: without internet the cause
// becomes sinInternet).
enum class ModoDeAnuncio { ninguno, ahora, trasProbarInternet };
ModoDeAnuncio modoDeAnuncio(const Json& message, bool conectado);

// After a probe that said there is no internet: a message still failed takes the cause
// sinInternet. Gives whether it changed (then it must be stored again).
bool aplicarSinInternet(Json& message);

}  // namespace tolvan
