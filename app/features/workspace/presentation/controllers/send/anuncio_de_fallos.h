#pragma once

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

// Tells the user that a send failed, once per transition to failed: the failure phrase goes
// to the main screen while the message's chat is open and the message is still failed. A
// missing server confirmation while the socket is down first asks whether the device has
// internet at all; without it the cause becomes "no internet" (and is stored).
class AnuncioDeFallos {
public:
    struct Enlaces {
        std::function<bool()> descartado;
        std::function<bool()> conectado;
        // The message with that id in that chat, or null; looked up again after the probe.
        std::function<Json*(const QString& chatId, const QString& id)> mensaje;
        std::function<QString()> chatActivoId;
        std::function<void(const QString& chatId, const Json& message)> guardarNoEnviado;
        // The main screen's hook: shows the phrase of the failed message.
        std::function<void(const QString& chatId, const QString& messageId, const QString& frase)> alExplicarFallo;
        // true: internet; false: none; nothing: undecided. A failure counts as undecided.
        std::function<QCoro::Task<std::optional<bool>>()> hayInternet;
    };

    explicit AnuncioDeFallos(Enlaces enlaces);
    ~AnuncioDeFallos();
    AnuncioDeFallos(const AnuncioDeFallos&) = delete;
    AnuncioDeFallos& operator=(const AnuncioDeFallos&) = delete;

    QCoro::Task<void> anunciar(QString chatId, QString messageId);

private:
    bool descartado() const { return enlaces_.descartado && enlaces_.descartado(); }
    Json* mensaje(const QString& chatId, const QString& id) const {
        return enlaces_.mensaje ? enlaces_.mensaje(chatId, id) : nullptr;
    }

    Enlaces enlaces_;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
