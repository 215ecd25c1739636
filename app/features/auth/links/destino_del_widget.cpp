/*
 * Reads in-app routes back into a board or task destination or a chat id. Both readers split the
 * path with segmentosDeRuta(), which undoes the percent-encoding for each segment.
 * pendingWidgetDestino() gives access to one destination shared by the whole program.
 */
#include "features/auth/links/destino_del_widget.h"

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

namespace tolvan {
namespace {}  // namespace

QStringList segmentosDeRuta(const QUrl& url) {
    // Split before decoding, so that an encoded "/" stays inside its segment.
    QStringList out;
    // "/tarea/a%2Fb" gives "tarea" and "a/b"; empty parts are skipped, so a trailing "/" changes
    // nothing.
    for (const QString& part : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts)) {
        out << QUrl::fromPercentEncoding(part.toUtf8());
    }
    return out;
}

namespace {

std::optional<QUrl> parse(const QString& text) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    return url;
}

}  // namespace

QString DestinoDelWidget::toString() const {
    return QStringLiteral("DestinoDelWidget(") + taskId.value_or(QStringLiteral("null")) + QStringLiteral(", ") +
           chatId.value_or(QStringLiteral("null")) + QStringLiteral(")");
}

std::optional<DestinoDelWidget> destinoDelWidgetDeRuta(const QString& route) {
    const auto url = parse(route);
    if (!url) return std::nullopt;
    const QStringList parts = segmentosDeRuta(*url);
    // A destination without a task stands for the board, while nullopt means the route is neither
    // board nor task.
    if (parts.size() == 1 && parts[0] == QStringLiteral("tablero")) return DestinoDelWidget{};
    if (parts.size() == 2 && parts[0] == QStringLiteral("tarea")) {
        DestinoDelWidget destino;
        destino.taskId = parts[1];
        const QUrlQuery query(*url);
        const QString chat = query.queryItemValue(QStringLiteral("chat"), QUrl::FullyDecoded);
        // A missing and an empty chat parameter both read as an empty string and leave chatId
        // unset.
        if (!chat.isEmpty()) destino.chatId = chat;
        return destino;
    }
    return std::nullopt;
}

std::optional<QString> chatIdDeRuta(const QString& route) {
    // With the "#" left in, QUrl would take the rest as a fragment and the path would be empty.
    const QString rest = route.startsWith(u'#') ? route.mid(1) : route;
    const auto url = parse(rest);
    if (!url) return std::nullopt;
    const QStringList parts = segmentosDeRuta(*url);
    if (parts.size() == 2 && parts[0] == QStringLiteral("chat")) return parts[1];
    return std::nullopt;
}

ValorObservable<std::optional<DestinoDelWidget>>& pendingWidgetDestino() {
    static ValorObservable<std::optional<DestinoDelWidget>> instance;
    return instance;
}

}  // namespace tolvan
