#include "server_context.h"

#include "workspace_extras.h"

#include <nlohmann/json.hpp>

namespace tolvan::devserver {

ServerContext::ServerContext(WorkspaceState& state, ControlPanel& control, SocketHub& sockets, QString uploadsDir)
    : state(state), control(control), sockets(sockets), uploadsDir(std::move(uploadsDir)) {}

ServerContext::~ServerContext() = default;

}  // namespace tolvan::devserver
