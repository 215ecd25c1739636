#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <vector>

class QUrl;

namespace tolvan {

// HTTP headers as name/value pairs, in order.
using HttpHeaders = std::vector<std::pair<QString, QString>>;

// Every server address of the program, derived from the one API base address that is
// fixed at build time (TOLVAN_API_BASE). Static members only.
class ApiConfig {
public:
    ApiConfig() = delete;

    // The API base address: scheme, host, optional port; no path, no trailing slash.
    static QString apiBase();

    // The real-time WebSocket address for a device token.
    static QString wsUrl(const QString& token);
    // The pairing WebSocket address.
    static QString wsPairingUrl(const QString& pairing, const QString& secret);
    // Absolute address of a media path or address; nothing for an absent or empty path, and
    // nothing for a relative path that would leave the API host.
    static std::optional<QString> mediaUrl(const std::optional<QString>& path);
    // Shareable link of a chat.
    static QString linkDeChat(const QString& chatId);

    // The headers every media request of the API server sends: at most one entry,
    // Authorization with the device's bearer token.
    static const HttpHeaders& mediaHeaders();
    // The headers to attach to a media request for this address: mediaHeaders() when the
    // address has the API base's scheme, host and port, none for any other address.
    static HttpHeaders mediaHeadersFor(const QUrl& url);
    static HttpHeaders mediaHeadersFor(const QString& url);
    // True when the address has the API base's scheme, host and port.
    static bool isApiOrigin(const QUrl& url);

    // Replaces the media headers: Authorization "Bearer <token>", or none when the token
    // is absent or empty.
    static void setMediaToken(const std::optional<QString>& token);

#if defined(TOLVAN_TEST_SEAMS)
    // Points the client at another server (a loopback test server). Empty: back to the
    // built-in base. Compiled only into builds with test seams.
    static void setApiBaseForTesting(const QString& base);
#endif
};

}  // namespace tolvan
