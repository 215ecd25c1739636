/*
 * Takes links from the plugin and turns them into routes with _routeFor(), which rejects whatever
 * does not match a known form. In the tolvan scheme the first word may stand as the host; in other
 * schemes the path alone decides. initialLink() hands back the raw link, so its caller has to run
 * it through _routeFor(), while listen() passes on finished routes.
 */
#include "features/auth/links/deep_link_service.h"

#include "features/auth/links/destino_del_widget.h"
#include "tolvan/plugins/deep_links.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace tolvan {
namespace {

// Values go into routes percent-encoded, so that one holding "/", "?" or "#" stays one
// path segment when the route is read back.
QString segmento(const QString& value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

// "/tarea/<id>" with the chat as query when given.
QString rutaDeTarea(const QString& taskId, const QString& chat) {
    QString route = QStringLiteral("/tarea/") + QString::fromLatin1(QUrl::toPercentEncoding(taskId));
    if (!chat.isEmpty()) {
        route += QStringLiteral("?chat=") + QString::fromLatin1(QUrl::toPercentEncoding(chat));
    }
    return route;
}

std::optional<QString> rutaDelWidget(const QUrl& url, const QStringList& segments) {
    QStringList words;
    // The host counts as the first word: host "tarea" with path "/7" and no host with path
    // "/tarea/7" both give "tarea", "7".
    if (!url.host().isEmpty()) words << url.host();
    words << segments;
    if (words.size() == 1 && words[0] == QStringLiteral("tablero")) return QStringLiteral("/tablero");
    if (words.size() == 2 && words[0] == QStringLiteral("tarea")) {
        const QString chat = QUrlQuery(url).queryItemValue(QStringLiteral("chat"), QUrl::FullyDecoded);
        return rutaDeTarea(words[1], chat);
    }
    return std::nullopt;
}

}  // namespace

DeepLinkService::DeepLinkService(std::shared_ptr<DeepLinks> fuente) : fuente_(std::move(fuente)) {}

DeepLinkService::~DeepLinkService() { dispose(); }

std::optional<QString> DeepLinkService::initialLink() const {
    if (!fuente_) return std::nullopt;
    const QString link = fuente_->initialLink();
    if (link.isEmpty()) return std::nullopt;
    return link;
}

void DeepLinkService::listen(Callback callback) {
    // A second call while subscribed does nothing, and its callback is dropped; after dispose() a
    // new one is accepted.
    if (!fuente_ || suscripcion_) return;
    suscripcion_ = fuente_->listen([callback = std::move(callback)](const QString& link) {
        if (const auto route = _routeFor(link); route && callback) callback(*route);
    });
}

void DeepLinkService::dispose() {
    // The plugin is shared and may outlive this object, so without this it would go on calling the
    // callback.
    if (fuente_ && suscripcion_) fuente_->unlisten(*suscripcion_);
    // Clearing the id makes a repeated call harmless, as when the destructor follows an explicit
    // dispose().
    suscripcion_.reset();
}

std::optional<QString> DeepLinkService::_routeFor(const QString& link) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    const QStringList segments = segmentosDeRuta(url);
    const QString host = url.host();

    if (url.scheme() == QStringLiteral("tolvan")) {
        if (auto route = rutaDelWidget(url, segments)) return route;
        if ((host == QStringLiteral("activar") || host == QStringLiteral("chat")) && segments.size() == 1) {
            return QStringLiteral("/") + host + QStringLiteral("/") + segmento(segments[0]);
        }
        // Without this, an unknown host with path "/chat/5" would pass the path test below.
        if (!host.isEmpty()) return std::nullopt;
    }
    if (segments.size() == 2 && (segments[0] == QStringLiteral("activar") || segments[0] == QStringLiteral("chat"))) {
        return QStringLiteral("/") + segments[0] + QStringLiteral("/") + segmento(segments[1]);
    }
    return std::nullopt;
}

}  // namespace tolvan
