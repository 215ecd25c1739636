/*
 * Sends background push data to the chat notification helpers according to its type, and forwards
 * notification actions unchanged. No state is kept between calls.
 */
#include "features/auth/push/push_service.h"

#include "features/auth/push/avisos_android.h"

namespace tolvan {

void PushService::atenderDatos(const Datos& datos) {
    // A missing key reads as an empty string, so data without a type matches neither branch below.
    auto value = [&datos](const char* key) {
        auto it = datos.find(QString::fromLatin1(key));
        return it == datos.end() ? QString() : it->second;
    };
    const QString chatId = value("chatId");
    if (chatId.isEmpty()) return;
    const QString type = value("type");
    if (type == QStringLiteral("read.sync")) {
        clearChat(chatId);
    } else if (type == QStringLiteral("message.deleted")) {
        AvisosAndroid::alEliminarse(chatId, value("messageId"));
    }
}

void PushService::clearChat(const QString& chatId) { AvisosAndroid::borrar(chatId); }

void firebaseBackgroundHandler(const PushService::Datos& datos) { PushService::atenderDatos(datos); }

void respuestaEnSegundoPlano(const RespuestaDeAviso& respuesta) { AvisosAndroid::atenderRespuesta(respuesta); }

}  // namespace tolvan
