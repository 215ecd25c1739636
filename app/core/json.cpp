#include "core/json.h"

#include "core/log.h"

#include <QByteArray>
#include <nlohmann/json.hpp>

#include <limits>
#include <string>

namespace tolvan {
namespace {

// The deepest nesting of lists and maps a decoded text may have (a top-level list or map is
// level 1). Deeper texts are refused, so that no value from outside can exhaust the stack
// of the code that later copies, compares or writes it out recursively.
constexpr int kJsonMaxDepth = 128;

constexpr std::string_view kReplacementEscape = "\\uFFFD";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads the four hex digits of a \u escape starting at text[pos] (the backslash).
// Returns -1 when the escape is not complete.
int readUnicodeEscape(std::string_view text, size_t pos) {
    if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
    int value = 0;
    for (size_t i = pos + 2; i < pos + 6; ++i) {
        const int h = hexValue(text[i]);
        if (h < 0) return -1;
        value = value * 16 + h;
    }
    return value;
}

// Length of the well-formed UTF-8 sequence starting at text[pos], or 0 when malformed.
size_t utf8SequenceLength(std::string_view text, size_t pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char b0 = byte(pos);
    size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;  // encoded surrogates are not UTF-8
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (pos + len > text.size()) return 0;
    const unsigned char b1 = byte(pos + 1);
    if (b1 < lo || b1 > hi) return 0;
    for (size_t i = 2; i < len; ++i) {
        const unsigned char b = byte(pos + i);
        if (b < 0x80 || b > 0xBF) return 0;
    }
    return len;
}

struct Scan {
    bool changed = false;  // out holds the mended text
    bool tooDeep = false;  // more than maxDepth lists and maps open at once; out is unusable
};

// One pass over the text that mends string literals (see repairJsonText) and counts the
// lists and maps open outside them, stopping as soon as more than maxDepth are. On any
// prefix the parser accepts, that count is the parser's own nesting depth.
Scan scanJsonText(std::string_view text, std::string& out, int maxDepth) {
    Scan scan;
    bool& changed = scan.changed;
    int depth = 0;
    bool inString = false;
    size_t copiedUpTo = 0;  // text[0, copiedUpTo) is already in out (only once changed)

    const auto replace = [&](size_t from, size_t length, std::string_view with) {
        if (!changed) {
            out.clear();
            out.reserve(text.size() + 16);
            changed = true;
        }
        out.append(text.substr(copiedUpTo, from - copiedUpTo));
        out.append(with);
        copiedUpTo = from + length;
    };

    size_t i = 0;
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (!inString) {
            if (c == '"') {
                inString = true;
            } else if (c == '[' || c == '{') {
                if (++depth > maxDepth) {
                    scan.tooDeep = true;
                    return scan;
                }
            } else if (c == ']' || c == '}') {
                --depth;
            }
            ++i;
            continue;
        }
        if (c == '"') {
            inString = false;
            ++i;
        } else if (c == '\\') {
            const int unit = readUnicodeEscape(text, i);
            if (unit < 0) {
                i += (i + 1 < text.size()) ? 2 : 1;  // other escape; the parser judges it
            } else if (unit >= 0xD800 && unit <= 0xDBFF) {
                const int next = readUnicodeEscape(text, i + 6);
                if (next >= 0xDC00 && next <= 0xDFFF) {
                    i += 12;
                } else {
                    replace(i, 6, kReplacementEscape);
                    i += 6;
                }
            } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                replace(i, 6, kReplacementEscape);
                i += 6;
            } else {
                i += 6;
            }
        } else if (c < 0x80) {
            ++i;
        } else {
            const size_t len = utf8SequenceLength(text, i);
            if (len == 0) {
                replace(i, 1, kReplacementUtf8);
                ++i;
            } else {
                i += len;
            }
        }
    }
    if (changed) out.append(text.substr(copiedUpTo));
    return scan;
}

constexpr const char* kTooDeepMessage = "JSON anidado a más de 128 niveles";
static_assert(kJsonMaxDepth == 128, "kTooDeepMessage names the limit");

// The text to hand to the parser (the mended copy when one was needed), or nothing when
// the text is nested too deep to be decoded at all.
std::optional<std::string_view> prepare(std::string_view text, std::string& repaired) {
    const Scan scan = scanJsonText(text, repaired, kJsonMaxDepth);
    if (scan.tooDeep) {
        logLine("json",
                std::string(kTooDeepMessage) + ": texto de " + std::to_string(text.size()) + " bytes rechazado");
        return std::nullopt;
    }
    return scan.changed ? std::string_view(repaired) : text;
}

}  // namespace

bool repairJsonText(std::string_view text, std::string& out) {
    return scanJsonText(text, out, std::numeric_limits<int>::max()).changed;
}

Json parseJson(std::string_view text) {
    std::string repaired;
    const std::optional<std::string_view> source = prepare(text, repaired);
    if (!source) throw JsonParseError(kTooDeepMessage);
    try {
        return Json::parse(source->begin(), source->end());
    } catch (const nlohmann::json::exception& e) {
        throw JsonParseError(e.what());
    }
}

Json parseJsonBytes(const QByteArray& text) {
    return parseJson(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

std::optional<Json> tryParseJson(std::string_view text) {
    std::string repaired;
    const std::optional<std::string_view> source = prepare(text, repaired);
    if (!source) return std::nullopt;
    Json value = Json::parse(source->begin(), source->end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::optional<Json> tryParseJsonBytes(const QByteArray& text) {
    return tryParseJson(std::string_view(text.constData(), static_cast<size_t>(text.size())));
}

std::string encodeJson(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

QByteArray encodeJsonBytes(const Json& value) {
    const std::string text = encodeJson(value);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace tolvan
