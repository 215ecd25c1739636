#pragma once

#include "core/json.h"

#include <optional>

namespace tolvan {

// What the workspace controller needs of the main screen that shows it: whether the open
// chat is on screen, the screen's reaction to the chats the controller opens or creates,
// and the task whose details it shows, which follows the controller's copy of that task.
class PantallaDelWorkspace {
public:
    virtual ~PantallaDelWorkspace() = default;

    // Whether the open chat is on screen: only then are its new messages marked as read.
    virtual bool chatEnPantalla() const = 0;
    // A chat was opened.
    virtual void chatAbierto() = 0;
    // A chat was created and opened.
    virtual void chatCreado() = 0;
    // The direct chat with a person was opened from elsewhere (a contact, a profile, a
    // shared card): the chat list shows.
    virtual void chatDirectoAbierto() = 0;

    // The task whose details show, or nullptr.
    virtual const Json* tareaElegida() const = 0;
    // Its place in the open chat's tasks, when it has one there.
    virtual std::optional<int> indiceDeTareaElegida() const { return std::nullopt; }
    // The shown task's newest copy and its place in the open chat's tasks (nothing when it
    // belongs to another chat); nullptr when no held chat has it any more.
    virtual void tareaElegidaCambio(const Json* tarea, std::optional<int> indice) = 0;
    // A task of the open chat was chosen on its board: its details show, and the right
    // panel keeps the mode it is in.
    virtual void elegirTareaDelTablero(const Json& tarea, int indice) = 0;
    // The task details close: no task is chosen any more and the right panel goes back to
    // its list.
    virtual void closeMilestoneDetails() = 0;
};

}  // namespace tolvan
