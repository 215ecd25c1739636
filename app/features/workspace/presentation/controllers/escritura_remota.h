#pragma once

#include "core/clock.h"
#include "core/json.h"

#include <QString>

#include <functional>
#include <map>

namespace tolvan {

// Who is typing in each chat, from the server's "typing" events. A label lives 6 s after
// the last event of its chat; `alCambiar` is called with the chat id when a label appears,
// changes, is withdrawn or expires.
class EscrituraRemota {
public:
    static constexpr int64_t kVidaMs = 6000;

    EscrituraRemota(Clock& clock, std::function<void(const QString& chatId)> alCambiar);

    // Applies the payload of one "typing" event.
    void aplicar(const QString& chatId, const Json& payload);
    // Stops every expiry timer.
    void cancelar();

    const std::map<QString, QString>& porChat() const { return etiquetas_; }
    bool tieneVencimiento(const QString& chatId) const { return vencimientos_.count(chatId) > 0; }

private:
    Clock& clock_;
    std::function<void(const QString&)> alCambiar_;
    std::map<QString, QString> etiquetas_;
    std::map<QString, Timer> vencimientos_;
};

}  // namespace tolvan
