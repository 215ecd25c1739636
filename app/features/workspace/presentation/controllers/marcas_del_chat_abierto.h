#pragma once

// What the open chat shows beside its messages: how many of them were unread when it was
// opened and the first of those (where the unread divider goes), and the chat's access links
// with their live presence.

#include "core/json.h"

#include <QString>

#include <optional>

namespace tolvan {

class CronologiaDelChat;

class MarcasDelChatAbierto {
public:
    int noLeidosAlAbrir() const { return noLeidosAlAbrir_; }
    const std::optional<QString>& primerNoLeidoId() const { return primerNoLeidoId_; }
    const JsonList& enlaces() const { return enlaces_; }

    // A chat is opened with `noLeidos` unread messages: no divider until its messages are
    // loaded.
    void abrir(int noLeidos);
    // Puts the divider over the loaded messages: the count becomes the number of others'
    // visible messages among the newest, up to the count at opening, and the first unread is
    // the oldest of them with a text id. False, and nothing changes, when none was unread.
    bool fijarPrimerNoLeido(const CronologiaDelChat& mensajes);

    void ponerEnlaces(JsonList enlaces);
    void quitarEnlaces();
    // A `link.presence` payload: the held link with its "linkId" takes "online" and
    // "lastSeenAt"; false when no held link has that id.
    bool presenciaDeEnlace(const QString& linkId, const Json& payload);
    // A `link.closed` payload replaces the held link with its "id".
    void enlaceCerrado(const Json& payload);

    // A message of someone else that is not a system line: one that can be unread.
    static bool esAjenoVisible(const Json& message);
    static int ajenosCargados(const CronologiaDelChat& mensajes);

private:
    int noLeidosAlAbrir_ = 0;
    std::optional<QString> primerNoLeidoId_;
    JsonList enlaces_;
};

}  // namespace tolvan
