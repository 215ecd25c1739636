#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolvan::devserver {

class ServerContext;

// One HTTP request as the handlers see it.
struct Request {
    QByteArray method;  // "GET", "POST", ...
    QString path;       // percent-encoded path, without the query
    QUrlQuery query;
    QByteArray body;
    QByteArray contentType;
    QByteArray userAgent;
    std::map<std::string, std::string> params;  // from the route pattern, e.g. "chatId"
    std::string token;                          // the bearer token when the route needs a device
    std::string userId;                         // whom the token belongs to

    std::string param(const std::string& name) const;
    // The body as a JSON object; nothing when it is empty, not JSON or not an object.
    std::optional<Json> jsonObject() const;
};

// What a handler answers: a JSON body, raw bytes, or a file to stream.
struct Reply {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QString filePath;  // when set, the file is streamed as the body

    static Reply json(int status, const Json& body);
    static Reply error(int status, const QString& text);  // {"error": text}
    static Reply file(const QString& path, const QByteArray& contentType);
};

// Who may call a route.
enum class Access {
    Public,   // anyone (invitations)
    Device,   // a valid bearer token
    Control,  // only with --test, only from loopback
};

using Handler = Reply (*)(ServerContext& ctx, const Request& request);

struct Route {
    const char* method;
    const char* pattern;  // literal segments and <name> placeholders: "/api/chats/<chatId>/read"
    Access access;
    Handler handler;
};

// Matches a path against a pattern segment by segment; a <name> segment takes one
// non-empty segment, percent-decoded into `params`. The path is given percent-encoded, so
// an encoded slash stays inside its segment.
bool matchPattern(const QString& pattern, const QString& path, std::map<std::string, std::string>& params);

struct RouteMatch {
    const Route* route = nullptr;
    bool pathKnown = false;  // some route has this path, maybe with another method
    std::map<std::string, std::string> params;
};

RouteMatch findRoute(std::span<const Route> routes, const QByteArray& method, const QString& path);

}  // namespace tolvan::devserver
