#pragma once

// The image of one attachment of a task, as the views draw it: its bytes (a photo not yet
// uploaded), its media address, or a local file this device made.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolvan {

struct AdjuntoDeImagen {
    std::optional<QString> id;
    std::optional<QByteArray> bytes;
    std::optional<QString> mediaUrl;  // as the map has it: relative to the server, or absolute
    std::optional<QString> path;      // a local file; only on attachments this device made

    bool operator==(const AdjuntoDeImagen&) const = default;
};

}  // namespace tolvan
