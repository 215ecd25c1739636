/*
 * Derives the program's server addresses from one base address and decides which requests may
 * carry the bearer token. The base is read again on each call, so every derived address follows
 * its current value. setMediaToken() fills a header list shared by the whole process, and
 * mediaHeadersFor() hands out a copy only when scheme, host and port match the base. mediaUrl()
 * applies the same origin test to relative paths.
 */
#include "core/net/api_config.h"

#include "core/build_config.h"

#include <QUrl>

namespace tolvan {
namespace {

// Built on first use; it stays empty until setMediaToken() stores a token.
HttpHeaders& headers() {
    static HttpHeaders instance;
    return instance;
}

#if defined(TOLVAN_TEST_SEAMS)
QString& baseOverride() {
    static QString instance;
    return instance;
}
#endif

// Fills in the scheme's usual port, so an https address without a port equals one with :443. An
// unknown scheme without a port gives -1.
int effectivePort(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    const int fallback = scheme == QLatin1String("https") || scheme == QLatin1String("wss") ? 443
                         : scheme == QLatin1String("http") || scheme == QLatin1String("ws") ? 80
                                                                                            : -1;
    return url.port(fallback);
}

// Keeps an explicit port but ignores any path of the base. The query is appended as it stands, so
// callers must percent-encode its values first.
QString wsAddress(const QString& query) {
    const QUrl base(ApiConfig::apiBase());
    QString out = base.scheme() == QLatin1String("https") ? QStringLiteral("wss://") : QStringLiteral("ws://");
    out += base.host(QUrl::FullyEncoded);
    if (base.port() != -1) out += QLatin1Char(':') + QString::number(base.port());
    out += QStringLiteral("/ws?") + query;
    return out;
}

QString queryValue(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// The empty-host check keeps two addresses without a host from matching each other.
bool sameOrigin(const QUrl& url, const QUrl& base) {
    if (!url.isValid() || url.isRelative()) return false;
    return url.scheme().compare(base.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(base.host(), Qt::CaseInsensitive) == 0 && !url.host().isEmpty() &&
           effectivePort(url) == effectivePort(base);
}

}  // namespace

QString ApiConfig::apiBase() {
#if defined(TOLVAN_TEST_SEAMS)
    if (!baseOverride().isEmpty()) return baseOverride();
#endif
    return QString::fromUtf8(build::kApiBase);
}

#if defined(TOLVAN_TEST_SEAMS)
void ApiConfig::setApiBaseForTesting(const QString& base) { baseOverride() = base; }
#endif

QString ApiConfig::wsUrl(const QString& token) { return wsAddress(QStringLiteral("token=") + queryValue(token)); }

QString ApiConfig::wsPairingUrl(const QString& pairing, const QString& secret) {
    return wsAddress(QStringLiteral("pairing=") + queryValue(pairing) + QStringLiteral("&secret=") +
                     queryValue(secret));
}

std::optional<QString> ApiConfig::mediaUrl(const std::optional<QString>& path) {
    if (!path || path->isEmpty()) return std::nullopt;
    if (path->startsWith(QLatin1String("http"))) return *path;
    // A relative path always hangs from the root of the API server, and what it resolves to
    // must stay on that server: "@host", "//host" and the like never reach another host.
    const QString rooted = path->startsWith(QLatin1Char('/')) ? *path : QLatin1Char('/') + *path;
    // Parsed alone first: "//host/x" yields an authority and is refused below, while "@host" has
    // already become the plain path "/@host".
    const QUrl relative(rooted, QUrl::TolerantMode);
    if (!relative.isValid() || !relative.scheme().isEmpty() || !relative.authority().isEmpty()) return std::nullopt;
    const QUrl base(apiBase());
    const QUrl resolved = base.resolved(relative);
    if (!resolved.isValid() || !sameOrigin(resolved, base) || !resolved.userInfo().isEmpty()) return std::nullopt;
    return resolved.toString();
}

// Encoding keeps the id a single path segment: "a/b" becomes "a%2Fb". The five listed characters
// stay unescaped.
QString ApiConfig::linkDeChat(const QString& chatId) {
    return apiBase() + QStringLiteral("/chat/") + QString::fromLatin1(QUrl::toPercentEncoding(chatId, "!*'()"));
}

// Returns the live list, so a held reference shows the effect of a later setMediaToken().
const HttpHeaders& ApiConfig::mediaHeaders() { return headers(); }

bool ApiConfig::isApiOrigin(const QUrl& url) { return sameOrigin(url, QUrl(apiBase())); }

HttpHeaders ApiConfig::mediaHeadersFor(const QUrl& url) {
    if (!isApiOrigin(url)) return {};
    return headers();
}

// Strict parsing makes a malformed address invalid, and isApiOrigin() then refuses it the headers.
HttpHeaders ApiConfig::mediaHeadersFor(const QString& url) { return mediaHeadersFor(QUrl(url, QUrl::StrictMode)); }

void ApiConfig::setMediaToken(const std::optional<QString>& token) {
    // Replaced as a whole, never edited in place.
    HttpHeaders next;
    if (token && !token->isEmpty())
        next.emplace_back(QStringLiteral("Authorization"), QStringLiteral("Bearer ") + *token);
    headers() = std::move(next);
}

}  // namespace tolvan
