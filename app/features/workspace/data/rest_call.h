#pragma once

// Shared pieces of the REST repositories: path segments, the conversion of request errors
// into ApiException, and the readers of answer shapes. Internal to the data layer.

#include "core/json.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tolvan {

namespace rest {

// One path segment made from an id: percent-encoded as a URI component (letters, digits
// and - _ . ! ~ * ' ( ) stay), so that no id can add segments, a query or a fragment.
// Throws std::invalid_argument for an empty id and for "." or "..", which would still
// address another path.
QString segmento(const QString& id);

// "/api/chats/<chatId>" followed by `tail` (which starts with "/" when given).
QString chatPath(const QString& chatId, const char* tail = "");

// Awaits the request; a RequestError becomes ApiException::from(error). Other errors pass.
QCoro::Task<Json> convertido(QCoro::Task<Json> request);

// Answer shapes. A body of the wrong kind throws ErrorDeFormato (never ApiException).
Json mapa(const Json& body, std::string_view what);
JsonList listaDeMapas(const Json& body, std::string_view what);
JsonList listaDeMapasLeniente(const Json& body);
// A copy of the body when it is an object, else an empty object.
Json mapaOVacio(const Json& body);
// The number under `key` of an object body, truncated toward zero; nothing when the body
// is not an object or the key is missing or null; another kind is a format error.
std::optional<int64_t> enteroOpcional(const Json& body, std::string_view key);

Json textos(const QStringList& list);
std::optional<Json> opcional(const std::optional<QString>& text);
Json textoONull(const std::optional<QString>& text);

}  // namespace rest
}  // namespace tolvan
