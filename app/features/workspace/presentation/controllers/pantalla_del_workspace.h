#pragma once

namespace tolvan {

// What the workspace controller needs of the main screen that shows it: whether the open
// chat is on screen, and the screen's reaction to the chats the controller opens or creates.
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
};

}  // namespace tolvan
