#pragma once

#include "core/json.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <string>

namespace tolvan::devserver {

class SocketHub;
class WorkspaceState;

// A flood of texts into one chat: a member's messages stored and pushed to the members'
// open sockets as "message.new", at a steady rate for a while, the way a very busy chat
// would send them. For benchmarks, through the control interface.
//
// The rate is kept against the real clock: every tick sends the messages that are due by
// then, so a slow tick is made up by the next one instead of lowering the rate.
class InundacionDeMensajes : public QObject {
    Q_OBJECT
public:
    InundacionDeMensajes(WorkspaceState& state, SocketHub& sockets, QObject* parent = nullptr);

    // Starts a flood (ending one that runs): `porSegundo` messages a second from `senderId`
    // into `chatId` for `duracionMs`. False, with the reason in Spanish, when the chat does
    // not exist, the sender is not a member or the numbers are out of range.
    bool empezar(const std::string& chatId, const std::string& senderId, int porSegundo, int64_t duracionMs,
                 QString& error);
    void parar();
    // {"running", "sent", "perSecond", "elapsedMs", "chatId"}
    Json estado() const;

private:
    void enviarLosDebidos();

    WorkspaceState& state_;
    SocketHub& sockets_;
    QTimer tic_;
    QElapsedTimer reloj_;
    std::string chatId_;
    std::string senderId_;
    int porSegundo_ = 0;
    int64_t duracionMs_ = 0;
    int64_t enviados_ = 0;
    int64_t duroMs_ = 0;  // how long the last flood ran, once it ended
};

}  // namespace tolvan::devserver
