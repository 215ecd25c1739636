#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>

namespace tolvan::devserver {

class ControlPanel;
class InundacionDeMensajes;
class SocketHub;
class WorkspaceState;
struct WorkspaceExtras;

// What every handler may reach.
class ServerContext {
public:
    ServerContext(WorkspaceState& state, ControlPanel& control, SocketHub& sockets, QString uploadsDir);
    ~ServerContext();
    ServerContext(const ServerContext&) = delete;
    ServerContext& operator=(const ServerContext&) = delete;

    WorkspaceState& state;
    ControlPanel& control;
    SocketHub& sockets;
    const QString uploadsDir;
    // Stored uploads: server-made file name -> content type.
    std::map<QString, QByteArray> uploads;
    // Largest file that POST /api/upload accepts (60 MB, as the client's default limit).
    int64_t maxUploadBytes = 60LL * 1024 * 1024;
    // The capabilities GET /api/me announces: groups' boards by state (off unless asked
    // for) and the work log.
    int columnasPorEstado = 0;
    int registrarTrabajo = 1;
    // The workspace beyond chats and messages (workspace_extras.h), made on first use by
    // extras().
    std::unique_ptr<WorkspaceExtras> workspaceExtras;

    // The flood of the control interface, made on first use.
    InundacionDeMensajes& inundacion();

private:
    std::unique_ptr<InundacionDeMensajes> inundacion_;
};

}  // namespace tolvan::devserver
