#pragma once

#include "route_table.h"

#include <QAbstractHttpServer>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <span>

namespace tolvan {
class Clock;
class Timer;
}  // namespace tolvan

namespace tolvan::devserver {

class ControlPanel;
class ServerContext;
class SocketHub;
class StateFile;
class WorkspaceState;

struct ServerOptions {
    bool testMode = false;  // serve /__control/
    QString seed = "demo";  // "demo" or "empty"
    QString uploadsDir;     // an existing folder
    QString stateFile;      // keep the workspace in this file ("": in memory only)
    bool columnasPorEstado = false;  // announce boards by state for groups
};

// REST under /api/, uploads under /uploads/, the WebSocket on /ws and, in test mode,
// the control interface under /__control/, all on one loopback port.
class DevServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    DevServer(const ServerOptions& options, Clock& clock, QObject* parent = nullptr);
    ~DevServer() override;

    // Listens on 127.0.0.1 only; gives the port, or 0 when it could not listen.
    quint16 listenOnLoopback(quint16 port);

    // With a state file: reads it when it exists (its workspace replaces the seed) and
    // from then on writes it after every change. True when there was nothing to read or
    // it was read; false with a reason otherwise.
    bool restoreState(QString* error);
    // Writes the state file now (at shutdown); true without a state file.
    bool saveState();

    // The one table of served routes.
    static std::span<const Route> routes();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Reply route(Request& request);
    void acceptSockets();

    ServerOptions options_;
    Clock& clock_;
    std::unique_ptr<WorkspaceState> state_;
    std::unique_ptr<ControlPanel> control_;
    std::unique_ptr<SocketHub> sockets_;
    std::unique_ptr<ServerContext> context_;
    std::unique_ptr<StateFile> stateFile_;
    std::map<uint64_t, Timer> delayed_;
    uint64_t nextDelay_ = 0;
};

}  // namespace tolvan::devserver
