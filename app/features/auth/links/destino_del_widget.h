#pragma once

#include "core/ui/valor_observable.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace tolvan {

// A destination asked for by a link of the task widgets: a task (in a chat when known),
// or, with both fields absent, just the board section.
struct DestinoDelWidget {
    std::optional<QString> taskId;
    std::optional<QString> chatId;

    bool operator==(const DestinoDelWidget&) const = default;
    // "DestinoDelWidget(<task>, <chat>)", an absent field printed as "null".
    QString toString() const;
};

// The non-empty path segments of an address, each decoded.
QStringList segmentosDeRuta(const QUrl& url);

// The destination of a route ("/tablero", "/tarea/<id>[?chat=<id>]"), or none.
std::optional<DestinoDelWidget> destinoDelWidgetDeRuta(const QString& route);
// The chat of a route "/chat/<id>" (one leading "#" allowed), or none.
std::optional<QString> chatIdDeRuta(const QString& route);

// The widget destination waiting to be opened by the main screen (absent at start).
ValorObservable<std::optional<DestinoDelWidget>>& pendingWidgetDestino();

}  // namespace tolvan
