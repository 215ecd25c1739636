#pragma once

// What the send composers hand back to whoever opened them: the photo or the video to send
// with its caption. Shared by the composers (in their on-demand parts) and their fronts.

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolvan {

struct ImagenAEnviar {
    QByteArray bytes;
    QString texto;
    bool editada = false;
};

struct VideoAEnviar {
    QString pie;
    std::optional<qint64> recorteDesdeMs;
    std::optional<qint64> recorteHastaMs;
};

}  // namespace tolvan
