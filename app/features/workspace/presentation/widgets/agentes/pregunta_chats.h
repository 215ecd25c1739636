#pragma once

// The question asked right after a grant was created or approved: which chats the assistant
// may read (none, a hand-picked set on the chat chooser, or all of them).

#include "core/clock.h"
#include "features/workspace/data/agentes_repository.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

namespace tolvan {

// Asks only for an active grant whose record carries a chat count; the grant as it stands
// after something was saved, or nothing ("Ninguno", dismissed, nothing saved, a failure).
QCoro::Task<std::optional<AccesoDelegado>> preguntarQueChats(QWidget* contexto, AccesoDelegado acceso,
                                                             std::shared_ptr<AgentesRepository> repositorio,
                                                             Clock& reloj = Clock::system());

}  // namespace tolvan
