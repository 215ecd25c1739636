/*
 * Picks the handler for a request and gives handlers their tools for reading input and building
 * answers. findRoute tries the table rows in order with matchPattern, and the captured path values
 * it returns are what Request::param later reads. Replies carry either encoded JSON or a file
 * path, with the defaults of Reply filling in the rest.
 */
#include "route_table.h"

#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>

namespace tolvan::devserver {

// A missing name gives an empty string, the same as an unknown parameter, so handlers meet it as
// an id that finds nothing.
std::string Request::param(const std::string& name) const {
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

std::optional<Json> Request::jsonObject() const {
    if (body.trimmed().isEmpty()) return std::nullopt;
    auto parsed = tryParseJsonBytes(body);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    return parsed;
}

Reply Reply::json(int status, const Json& body) {
    Reply reply;
    reply.status = status;
    reply.body = encodeJsonBytes(body);
    return reply;
}

Reply Reply::error(int status, const QString& text) { return json(status, Json{{"error", text.toStdString()}}); }

Reply Reply::file(const QString& path, const QByteArray& contentType) {
    Reply reply;
    reply.filePath = path;
    reply.contentType = contentType;
    return reply;
}

// For "/api/chats/<chatId>/read", the path "/api/chats/a%2Fb/read" gives chatId "a/b": splitting
// comes before decoding. A trailing slash adds an empty segment and so breaks the match.
bool matchPattern(const QString& pattern, const QString& path, std::map<std::string, std::string>& params) {
    const QStringList want = pattern.split(u'/');
    const QStringList have = path.split(u'/');
    if (want.size() != have.size()) return false;
    std::map<std::string, std::string> found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        const QString& w = want[i];
        if (w.startsWith(u'<') && w.endsWith(u'>') && w.size() > 2) {
            if (have[i].isEmpty()) return false;
            found[w.mid(1, w.size() - 2).toStdString()] = QUrl::fromPercentEncoding(have[i].toUtf8()).toStdString();
        } else if (w != have[i]) {
            return false;
        }
    }
    // Written only on a full match; a failed one leaves the caller's map as it was.
    params = std::move(found);
    return true;
}

RouteMatch findRoute(std::span<const Route> routes, const QByteArray& method, const QString& path) {
    RouteMatch match;
    for (const Route& route : routes) {
        std::map<std::string, std::string> params;
        if (!matchPattern(QString::fromLatin1(route.pattern), path, params)) continue;
        // Kept while the search goes on, so a path match with the wrong method ends with pathKnown
        // true and no route, unlike an unknown path.
        match.pathKnown = true;
        if (method == route.method) {
            match.route = &route;
            match.params = std::move(params);
            return match;
        }
    }
    return match;
}

}  // namespace tolvan::devserver
