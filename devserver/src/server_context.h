#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

namespace tolvan::devserver {

class ControlPanel;
class SocketHub;
class WorkspaceState;

// What every handler may reach.
class ServerContext {
public:
    ServerContext(WorkspaceState& state, ControlPanel& control, SocketHub& sockets, QString uploadsDir)
        : state(state), control(control), sockets(sockets), uploadsDir(std::move(uploadsDir)) {}

    WorkspaceState& state;
    ControlPanel& control;
    SocketHub& sockets;
    const QString uploadsDir;
    // Stored uploads: server-made file name -> content type.
    std::map<QString, QByteArray> uploads;
    // Largest file that POST /api/upload accepts (60 MB, as the client's default limit).
    int64_t maxUploadBytes = 60LL * 1024 * 1024;
};

}  // namespace tolvan::devserver
