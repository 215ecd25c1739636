#pragma once

#include <QString>

#include <map>

namespace tolvan {

struct RespuestaDeAviso;

// Push data delivered by the phones' push service while the program is in the
// background. The desktop has no push service: nothing calls these there.
class PushService {
public:
    using Datos = std::map<QString, QString>;

    // "read.sync" clears the chat's notification; "message.deleted" takes the message out
    // of it; anything else is ignored. Data without a chat id is ignored.
    static void atenderDatos(const Datos& datos);
    static void clearChat(const QString& chatId);
};

// Background entry points the phone platform calls by name.
void firebaseBackgroundHandler(const PushService::Datos& datos);
void respuestaEnSegundoPlano(const RespuestaDeAviso& respuesta);

}  // namespace tolvan
