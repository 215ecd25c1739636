#pragma once

#include "core/clock.h"

#include <QString>

#include <functional>
#include <optional>

namespace tolvan {

// The user's own typing signal: "typing" goes out at most once per 3 s per chat while keys
// keep coming, and "stopped" 4 s after the last key, on switching chats and on parar().
class EscrituraPropia {
public:
    static constexpr int64_t kRepetirMs = 3000;
    static constexpr int64_t kInactividadMs = 4000;

    EscrituraPropia(Clock& clock, std::function<void(const QString& chatId, bool isTyping)> enviar);

    // One key pressed in the composer of this chat.
    void teclear(const QString& chatId);
    // Stops the signal; sends "stopped" when a chat was being typed in.
    void parar();
    // Cancels the idle timer without sending anything.
    void cancelar();

    const std::optional<QString>& chatEscribiendo() const { return chat_; }

private:
    Clock& clock_;
    std::function<void(const QString&, bool)> enviar_;
    std::optional<QString> chat_;
    std::optional<int64_t> ultimoEnviado_;
    Timer inactividad_;
};

}  // namespace tolvan
