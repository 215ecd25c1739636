/*
 * Reads loosely typed JSON values into optional C++ values, so a missing or unsuitable value
 * becomes none instead of an exception. Texts go through `textoDeUtf8`, which keeps surrogates
 * that were encoded one by one. Doubles pass a range check before they become integers. The
 * lenient readers also accept numbers or booleans written as text, while the strict ones take only
 * the JSON type itself.
 */
#include "features/workspace/domain/models/json_read.h"

#include "features/workspace/domain/models/text_helpers.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace tolvan {
namespace {

// 2^63 as a double: the first value that no longer fits in int64_t.
constexpr double kLimite64 = 9223372036854775808.0;

// Converting a double outside the range to int64_t is undefined, so callers check here first. Both
// ends are excluded, and NaN fails both comparisons.
bool cabeEn64(double v) { return v > -kLimite64 && v < kLimite64; }

// A surrogate code point written as UTF-8 (bytes ED A0..BF 80..BF) starting at pos.
bool esSurrogadoCodificado(std::string_view s, size_t pos) {
    // The length is tested first so that the two later bytes exist. The casts matter because plain
    // `char` may be signed, and 0xED would then compare as negative.
    return pos + 2 < s.size() && static_cast<unsigned char>(s[pos]) == 0xED &&
           static_cast<unsigned char>(s[pos + 1]) >= 0xA0 && static_cast<unsigned char>(s[pos + 1]) <= 0xBF &&
           (static_cast<unsigned char>(s[pos + 2]) & 0xC0) == 0x80;
}

QString textoDeNumero(const Json& v) {
    // The library also reports unsigned numbers as integers, so they are excluded here and read as
    // uint64_t below; large ones would otherwise turn negative.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        return QString::number(v.get<int64_t>());
    }
    if (v.is_number_unsigned()) return QString::number(v.get<uint64_t>());
    const double d = v.get<double>();
    // NaN and the infinities are handled before `dump`, which writes them as null.
    if (std::isnan(d)) return QStringLiteral("NaN");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::fromStdString(v.dump());
}

}  // namespace

QString textoDeUtf8(std::string_view utf8) {
    size_t pos = utf8.find('\xED');
    // 0xED also starts ordinary characters (U+D000 to U+D7FF), so the search goes on until a real
    // surrogate turns up. Without one, the whole text takes the direct conversion, because
    // `fromUtf8` would only spoil encoded surrogates.
    while (pos != std::string_view::npos && !esSurrogadoCodificado(utf8, pos)) {
        pos = utf8.find('\xED', pos + 1);
    }
    if (pos == std::string_view::npos) {
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    QString out;
    out.reserve(static_cast<qsizetype>(utf8.size()));
    size_t from = 0;
    for (size_t i = pos; i < utf8.size();) {
        if (esSurrogadoCodificado(utf8, i)) {
            out += QString::fromUtf8(utf8.data() + from, static_cast<qsizetype>(i - from));
            const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
            const auto b2 = static_cast<unsigned char>(utf8[i + 2]);
            // Rebuilds the code unit from the low six bits of both bytes. ED A0 BD gives 0xD000 |
            // 0x800 | 0x3D = 0xD83D; if ED B8 80 follows, it gives 0xDE00, and the two units form
            // one valid pair in the QString.
            out += QChar(static_cast<char16_t>(0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F)));
            i += 3;
            from = i;
        } else {
            ++i;
        }
    }
    out += QString::fromUtf8(utf8.data() + from, static_cast<qsizetype>(utf8.size() - from));
    return out;
}

std::string utf8DeTexto(const QString& text) { return text.toStdString(); }

std::optional<QString> soloTexto(const Json* value) {
    if (!value || !value->is_string()) return std::nullopt;
    return textoDeUtf8(value->get_ref<const std::string&>());
}

bool esTexto(const Json* value, std::string_view text) {
    return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

std::optional<QString> textoLimpio(const Json* value) {
    auto t = soloTexto(value);
    if (!t) return std::nullopt;
    const QString limpio = t->trimmed();
    if (limpio.isEmpty()) return std::nullopt;
    return sanearUtf16(limpio);
}

// Null, arrays and objects give none; `textoDeCualquierValor` deals with those itself.
std::optional<QString> textoOValor(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_string()) return textoDeUtf8(value->get_ref<const std::string&>());
    if (value->is_boolean()) {
        return value->get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (value->is_number()) return textoDeNumero(*value);
    return std::nullopt;
}

QString textoDeCualquierValor(const Json* value) {
    if (!value || value->is_null()) return QString();
    if (auto t = textoOValor(value)) return *t;
    // Checked before encoding, so a value nested too deeply becomes an empty text and never
    // reaches `encodeJson`.
    if (anidamientoMayorQue(*value, kAnidamientoMaximo)) return QString();
    return textoDeUtf8(encodeJson(*value));
}

// Walks the tree with its own list instead of recursion, so deep input cannot exhaust the call
// stack. The value itself is level 1: `[[1]]` reaches level 2, which exceeds a limit of 1 but not
// of 2.
bool anidamientoMayorQue(const Json& value, int limite) {
    if (!value.is_structured()) return false;
    std::vector<std::pair<const Json*, int>> pendientes{{&value, 1}};
    while (!pendientes.empty()) {
        // Copied, not referenced, because `pop_back` destroys the element.
        const auto [actual, nivel] = pendientes.back();
        pendientes.pop_back();
        if (nivel > limite) return true;
        for (const Json& hijo : *actual) {
            if (hijo.is_structured()) pendientes.emplace_back(&hijo, nivel + 1);
        }
    }
    return false;
}

std::optional<double> numeroFinito(const Json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    const double d = value->get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return d;
}

std::optional<bool> boolLeniente(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_boolean()) return value->get<bool>();
    if (value->is_number()) {
        const double d = value->get<double>();
        if (std::isnan(d)) return true;  // not equal to 0
        return d != 0.0;
    }
    if (value->is_string()) {
        const auto& s = value->get_ref<const std::string&>();
        // Only these exact spellings count; "True" or "1" as text gives none.
        if (s == "true") return true;
        if (s == "false") return false;
    }
    return std::nullopt;
}

bool esTrue(const Json* value) { return value && value->is_boolean() && value->get<bool>(); }

// Not the opposite of `esTrue`: for a missing value or a non-boolean this is true and `esTrue` is
// false.
bool noEsFalse(const Json* value) { return !(value && value->is_boolean() && !value->get<bool>()); }

std::optional<int64_t> redondear(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = std::round(value);  // halves away from zero
    // Checked after rounding, since the rounded value is the one converted. 2.5 gives 3 and -2.5
    // gives -3, whereas `truncar` gives 2 and -2.
    if (!cabeEn64(r)) return std::nullopt;
    return static_cast<int64_t>(r);
}

std::optional<int64_t> truncar(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double r = std::trunc(value);
    if (!cabeEn64(r)) return std::nullopt;
    return static_cast<int64_t>(r);
}

std::optional<double> numeroDeTexto(QStringView text) {
    const QByteArray ascii = text.trimmed().toLatin1();
    if (ascii.isEmpty()) return std::nullopt;
    const char* begin = ascii.constData();
    const char* end = begin + ascii.size();
    if (*begin == '+') ++begin;  // an explicit plus sign is still a number
    double out = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, out, std::chars_format::general);
    // The whole text has to be used up: "1,5" stops at the comma and gives none, as does a number
    // too large for a double.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    // from_chars also reads "nan" and "inf"; those are not finite and the callers drop them.
    return out;
}

std::optional<int64_t> enteroLeniente(const Json* value) {
    if (!value) return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto u = value->get<uint64_t>();
        // A larger value would wrap to a negative number.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value->is_number_integer()) return value->get<int64_t>();
    if (value->is_number_float()) return redondear(value->get<double>());
    if (value->is_string()) {
        const auto n = numeroDeTexto(textoDeUtf8(value->get_ref<const std::string&>()));
        if (!n) return std::nullopt;
        return redondear(*n);
    }
    return std::nullopt;
}

// Takes numbers only and drops the fraction: 2.9 gives 2, where `enteroLeniente` gives 3 and would
// also read the text "2.9".
std::optional<int64_t> parteEntera(const Json* value) {
    if (!value || !value->is_number()) return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto u = value->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(u);
    }
    if (value->is_number_integer()) return value->get<int64_t>();
    return truncar(value->get<double>());
}

Json textoComoJson(const QString& text) { return Json(text.toStdString()); }

// None becomes JSON null, which keeps it apart from an empty text.
Json textoComoJson(const std::optional<QString>& text) { return text ? textoComoJson(*text) : Json(nullptr); }

}  // namespace tolvan
