#pragma once

// The pure rules of the chat list's operations: the time of a new pin, the names and the
// saved order of the filter bar, wallpapers, and the texts of failures.

#include "core/json.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <map>
#include <optional>
#include <vector>

namespace tolvan {

// At most this many chats are pinned at a time.
inline constexpr int kMaximoDeFijados = 3;

// The pinnedAt of a new pin: now, or one more than the newest pin when that is not older,
// so that the newest pin always has the largest value.
int64_t marcaDeNuevoFijado(int64_t ahora, const JsonList& chats);

// The display name of a filter key: the built-ins' own, else the `name` of the own filter
// that "filtro:<id>" names ("" when there is none).
QString nombreDeFiltro(const QString& clave, const JsonList& filtros);

// The bar order without the keys of the filters being deleted.
QStringList ordenSinBorrados(const QStringList& orden, const QStringList& borrar);

// A contact's key in a filter's members: its id, or its name when the id is empty.
QString idDeContacto(const Json& contacto);

// The wallpaper of a chat: its own, else the default of all chats ("*"), else nothing.
std::optional<Json> fondoPara(const std::map<QString, Json>& fondos, const QString& chatId);
// "predeterminado", the colour key of a coloured default, or "personalizado".
QString tipoDeFondo(const std::map<QString, Json>& fondos);

// The text for a failed request: the server's message of an ApiException (when it is not
// blank), else `propio`.
QString textoDeFalloDelServidor(const std::exception_ptr& error, const QString& propio);

}  // namespace tolvan
