#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QByteArray;
class QString;

namespace tolvan {

// The one JSON map type of the program: string keys in insertion order, mutable in place.
using Json = nlohmann::ordered_json;
// A list of maps, as the wire and the cache hold chats, messages and tasks.
using JsonList = std::vector<Json>;

// Thrown by parseJson when a text is not JSON at all, or nests lists and maps too deep.
class JsonParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Decodes a JSON text coming from outside (server, cache, files). A lone UTF-16 surrogate
// escape ("\ud800" without its partner) and bytes that are not UTF-8 inside strings are
// decoded as U+FFFD instead of making the whole text unreadable. Throws JsonParseError
// when the text is not JSON or nests lists and maps more than 128 levels deep.
Json parseJson(std::string_view text);
Json parseJsonBytes(const QByteArray& text);

// As parseJson (depth limit included), but gives nothing instead of throwing.
std::optional<Json> tryParseJson(std::string_view text);
std::optional<Json> tryParseJsonBytes(const QByteArray& text);

// Compact encoding; text that is not valid UTF-8 is written as U+FFFD, never thrown.
std::string encodeJson(const Json& value);
QByteArray encodeJsonBytes(const Json& value);

// Replaces lone surrogate escapes and malformed UTF-8 in string literals of a JSON text;
// returns the text unchanged (and false) when nothing needed mending.
bool repairJsonText(std::string_view text, std::string& out);

}  // namespace tolvan
