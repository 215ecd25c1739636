#pragma once

// The header area of the open chat: the wide header or the narrow one, whichever the
// screen's layout asks for, both following the active chat.

#include <QWidget>

namespace tolvan {

class ChatHeaderDesktop;
class ChatHeaderMobile;
class WorkspaceController;

class CabeceraDelChat : public QWidget {
    Q_OBJECT

public:
    explicit CabeceraDelChat(WorkspaceController& controller, QWidget* parent = nullptr);

    ChatHeaderDesktop* escritorio() const { return escritorio_; }
    ChatHeaderMobile* telefono() const { return telefono_; }

    // Shows the narrow header (true) or the wide one.
    void setAngosta(bool angosta);
    bool angosta() const { return angosta_; }
    // Rebuilds the header in use from the active chat.
    void actualizar();

private:
    ChatHeaderDesktop* escritorio_ = nullptr;
    ChatHeaderMobile* telefono_ = nullptr;
    bool angosta_ = false;
};

}  // namespace tolvan
