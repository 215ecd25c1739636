#pragma once

#include "core/clock.h"

#include <QString>

#include <functional>
#include <map>
#include <set>

namespace tolvan {

// Read marks of chats that keep receiving messages while open: at most one per chat per
// second, the first at once and the last one never lost (it goes out when the second has
// passed, or at once on mandarPendientes()).
class LimitadorDeLeidos {
public:
    static constexpr int64_t kVentanaMs = 1000;

    LimitadorDeLeidos(Clock& clock, std::function<void(const QString& chatId)> enviar,
                      std::function<bool()> descartado);

    void marcar(const QString& chatId);
    // Cancels every window and sends the owed marks now.
    void mandarPendientes();

    bool enVentana(const QString& chatId) const { return temporizadores_.count(chatId) > 0; }
    bool debe(const QString& chatId) const { return pendientes_.count(chatId) > 0; }

private:
    void enviarYAbrirVentana(const QString& chatId);
    void alCerrarVentana(const QString& chatId);

    Clock& clock_;
    std::function<void(const QString&)> enviar_;
    std::function<bool()> descartado_;
    std::map<QString, Timer> temporizadores_;
    std::set<QString> pendientes_;
};

}  // namespace tolvan
