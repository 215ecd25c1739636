#pragma once

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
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
    // What the notice needs of its owner. The message is named by chat and id and looked
    // up again after the probe: nothing here keeps a pointer into the owner's chats.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        virtual bool conectado() const = 0;
        // Runs `ver` on the message with that id in that chat; false when there is none.
        virtual bool verMensaje(const QString& chatId, const QString& id,
                                const std::function<void(const Json&)>& ver) const = 0;
        // Runs `cambio` on the message with that id in that chat; false when there is none.
        virtual bool cambiarMensaje(const QString& chatId, const QString& id,
                                    const std::function<void(Json&)>& cambio) = 0;
        // Stores the copy of that unsent message.
        virtual void guardarNoEnviado(const QString& chatId, const QString& id) = 0;
        // Shows the phrase of the failed message on the main screen.
        virtual void alExplicarFallo(const QString& chatId, const QString& messageId, const QString& frase) = 0;
        // true: internet; false: none; nothing: undecided. A failure counts as undecided.
        virtual QCoro::Task<std::optional<bool>> hayInternet() = 0;
    };

    // The owner outlives the notice.
    AnuncioDeFallos(ContextoDelControlador& contexto, Anfitrion& anfitrion);
    ~AnuncioDeFallos();
    AnuncioDeFallos(const AnuncioDeFallos&) = delete;
    AnuncioDeFallos& operator=(const AnuncioDeFallos&) = delete;

    QCoro::Task<void> anunciar(QString chatId, QString messageId);

private:
    bool descartado() const { return contexto_.descartado(); }

    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
