#pragma once

#include "features/workspace/presentation/controllers/notificador.h"

#include <QString>

#include <optional>

namespace tolvan {

// One narrow signal of the workspace controller (typing, presence, receipts, one chat's
// messages, any message, audio), carrying the chat or user id it concerns so that a view
// bound to one chat or user can ignore signals about others.
class AvisoFino : public Notificador {
public:
    // The key of the last signal; nothing for a signal without key.
    const std::optional<QString>& clave() const { return clave_; }
    bool descartado() const { return isDisposed(); }

    // Stores the key and calls the listeners (nothing once disposed).
    void avisar(std::optional<QString> clave = std::nullopt);
    // True when the last signal had no key or had this one.
    bool afectaA(const QString& clave) const;

private:
    std::optional<QString> clave_;
};

}  // namespace tolvan
