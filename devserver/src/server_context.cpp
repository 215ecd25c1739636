/*
 * Holds references to the shared services, which must outlive it, and builds the flood object on
 * first request.
 */
#include "server_context.h"

#include "inundacion_de_mensajes.h"
#include "workspace_extras.h"

#include <nlohmann/json.hpp>

namespace tolvan::devserver {

ServerContext::ServerContext(WorkspaceState& state, ControlPanel& control, SocketHub& sockets, QString uploadsDir)
    : state(state), control(control), sockets(sockets), uploadsDir(std::move(uploadsDir)) {}

// Defined here because unique_ptr needs both owned types complete to delete them.
ServerContext::~ServerContext() = default;

InundacionDeMensajes& ServerContext::inundacion() {
    if (!inundacion_) inundacion_ = std::make_unique<InundacionDeMensajes>(state, sockets);
    return *inundacion_;
}

}  // namespace tolvan::devserver
