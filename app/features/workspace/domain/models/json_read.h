#pragma once

// Small readers shared by the record views: how a value inside a JSON map is taken as a
// text, a flag or a number when the wire may send it in another form. Each reader says
// exactly which forms it accepts; none of them throws.

#include "core/json.h"
#include "core/lectura_de_mapas.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tolvan {

// Thrown by the strict record readers when a present value has the wrong kind; the
// message reader catches it and drops only that part of the message.
class ErrorDeLectura : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An immutable JSON value shared between copies of a record view (a map kept as it came,
// such as a quoted message). Null stands for "absent".
using JsonCompartido = std::shared_ptr<const Json>;

// True when the value holds lists or maps nested deeper than `limite` levels. Checked
// without recursion, so that a hostile value cannot exhaust the stack.
bool anidamientoMayorQue(const Json& value, int limite);

// A text as a JSON string, and none as null: how the record views write texts out.
Json textoComoJson(const QString& text);
Json textoComoJson(const std::optional<QString>& text);

// The nesting the record views accept in a map they copy or write out in full.
inline constexpr int kAnidamientoMaximo = 128;

// campo(map, key): the value under `key` when `map` is an object holding that key, else
// nullptr (core/lectura_de_mapas.h).

// UTF-8 text as UTF-16. Surrogates written as three-byte sequences (as a UTF-16 source
// that was converted unit by unit produces them) come through as those code units, so
// that sanearUtf16 can join a split pair or mark a lone half; other malformed bytes
// become U+FFFD.
QString textoDeUtf8(std::string_view utf8);
std::string utf8DeTexto(const QString& text);

// A JSON string as text; nothing for any other kind of value.
std::optional<QString> soloTexto(const Json* value);

// True when the value is a JSON string equal to `text`.
bool esTexto(const Json* value, std::string_view text);

// A JSON string that is not blank, trimmed and mended with sanearUtf16; nothing for a
// blank text or any other kind of value.
std::optional<QString> textoLimpio(const Json* value);

// The text form of a value: a string as it is, a boolean as "true"/"false", a number in
// its decimal form; nothing for null, a missing value, a list or a map.
std::optional<QString> textoOValor(const Json* value);

// The text form of any value, empty for a missing value or null. Lists and maps give
// their JSON encoding (empty when nested deeper than kAnidamientoMaximo).
QString textoDeCualquierValor(const Json* value);

// A number that is finite, as floating point; nothing otherwise.
std::optional<double> numeroFinito(const Json* value);

// Flag read leniently: a boolean stays, a number is true unless it is 0, the texts
// "true" and "false" give those values; anything else is nothing.
std::optional<bool> boolLeniente(const Json* value);

// True only when the value is the boolean true.
bool esTrue(const Json* value);
// False only when the value is the boolean false.
bool noEsFalse(const Json* value);

// Integer read leniently: an integer stays; a finite number, or a text that parses as a
// decimal number, is rounded to the nearest integer with halves away from zero. Values
// that do not fit in 64 bits, non-finite values and anything else give nothing.
std::optional<int64_t> enteroLeniente(const Json* value);

// Integer part of a number (truncated toward zero); nothing for non-numbers, non-finite
// values and values that do not fit in 64 bits.
std::optional<int64_t> parteEntera(const Json* value);

// Rounds half away from zero; nothing when the result does not fit in 64 bits or the
// value is not finite.
std::optional<int64_t> redondear(double value);
// Truncates toward zero, with the same limits.
std::optional<int64_t> truncar(double value);

// Parses a whole decimal number text (surrounding blanks allowed); nothing otherwise.
std::optional<double> numeroDeTexto(QStringView text);

}  // namespace tolvan
