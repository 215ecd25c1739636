#pragma once

// Strict readers of the task, board, team, history, pin, receipt and agent records: a
// value of the wrong kind is a format error instead of a fallback. An absent key and a
// JSON null are "not given" everywhere and never fail.

#include "core/json.h"
#include "features/workspace/domain/models/json_read.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolvan {

// A record map holds a value of the wrong kind where a reader needs a certain one: the
// one reading error of the strict record readers.
using ErrorDeFormato = ErrorDeLectura;

[[noreturn]] void fallaDeFormato(std::string_view clave, std::string_view esperado);

// The value under `key` unless it is missing or null.
const Json* dado(const Json& map, std::string_view key);

// A text; `porDefecto` when not given; another kind fails.
QString textoEstricto(const Json& map, std::string_view key, const QString& porDefecto = {});

// A text that must be given; not given or another kind fails.
QString textoRequerido(const Json& map, std::string_view key);

// An optional text of a server record: taken only when it is a text that is not blank
// after trimming (then mended with sanearUtf16); not given or blank gives nothing;
// another kind fails.
std::optional<QString> textoOpcionalEstricto(const Json& map, std::string_view key);

// A number truncated toward zero; nothing when not given. Another kind fails, and so
// does a number that is not finite or does not fit in 64 bits.
std::optional<int64_t> enteroEstricto(const Json& map, std::string_view key);

// A finite number as a real; nothing when not given; another kind (or NaN/infinity)
// fails.
std::optional<double> realEstricto(const Json& map, std::string_view key);

// A boolean; nothing when not given; another kind fails.
std::optional<bool> booleanoEstricto(const Json& map, std::string_view key);

// A list; nullptr when not given; another kind fails.
const Json* listaEstricta(const Json& map, std::string_view key);

// A map; nullptr when not given; another kind fails.
const Json* mapaEstricto(const Json& map, std::string_view key);
// A map that must be given; not given or another kind fails.
const Json& mapaRequerido(const Json& map, std::string_view key);

// The text form of any value (a number as its digits); empty when not given.
QString formaDeTexto(const Json& map, std::string_view key);
// The same, but the text "null" when not given.
QString formaDeTextoONull(const Json& map, std::string_view key);

// A number (finite, fitting in 64 bits) truncated toward zero; nothing for anything
// else. For the readers that never fail.
std::optional<int64_t> enteroSiEsNumero(const Json& map, std::string_view key);

// A string-keyed copy of a value that is a map, or nothing.
std::optional<Json> copiaDeMapa(const Json* value);

}  // namespace tolvan
