#include "features/workspace/presentation/controllers/mensajes/apertura_de_chat_directo.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/texto_de_error.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan {

namespace {

bool esDirecto(const Json& chat) {
    return chat.is_object() && !esVerdadero(chat, "isGroup") && !esVerdadero(chat, "isSelf") &&
           !esVerdadero(chat, "isBroadcast");
}

bool textoIgual(const Json* v, const std::string& texto) {
    return v && v->is_string() && v->get_ref<const std::string&>() == texto;
}

// Whether the chat's members name that user: as a text id or as a map with its "id" (or
// "userId").
bool tieneMiembro(const Json& chat, const std::string& userId) {
    const Json* miembros = campo(chat, "members");
    if (!miembros || !miembros->is_array()) return false;
    for (const auto& m : *miembros)
        if (textoIgual(&m, userId) || textoIgual(campo(m, "id"), userId) || textoIgual(campo(m, "userId"), userId))
            return true;
    return false;
}

std::optional<QString> idDelChatDirecto(const Json& chat) {
    const Json* id = campo(chat, "id");
    if (!id || !id->is_string() || id->get_ref<const std::string&>().empty()) return std::nullopt;
    return QString::fromStdString(id->get<std::string>());
}

}  // namespace

std::optional<QString> AperturaDeChatDirecto::buscar(const JsonList& chats, const QString& nombre,
                                                     const QString& userId, const std::optional<QString>& miUserId) {
    const std::string id = userId.trimmed().toStdString();
    if (!id.empty()) {
        for (const auto& chat : chats)
            if (esDirecto(chat) && textoIgual(campo(chat, "peerUserId"), id)) return idDelChatDirecto(chat);
        // A chat with the user's own id among its members is any chat of theirs: no answer.
        if (miUserId && miUserId->toStdString() == id) return std::nullopt;
        for (const auto& chat : chats)
            if (esDirecto(chat) && !campo(chat, "peerUserId") && tieneMiembro(chat, id)) return idDelChatDirecto(chat);
        // Names are not unique and a shared card's name is chosen by someone else: with an id
        // known a name never picks a chat.
        return std::nullopt;
    }
    const std::string buscado = nombre.toStdString();
    for (const auto& chat : chats)
        if (esDirecto(chat) && !campo(chat, "peerUserId") && textoIgual(campo(chat, "name"), buscado))
            return idDelChatDirecto(chat);
    return std::nullopt;
}

QCoro::Task<bool> AperturaDeChatDirecto::abrir(QString nombre, QString userId) {
    error_.reset();
    if (const auto hallado = buscar(anfitrion_.chatsEnLista(), nombre, userId, contexto_.miUserId())) {
        anfitrion_.abrirChatDirecto(*hallado);
        contexto_.notificar();
        co_return true;
    }
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return false;

    const std::weak_ptr<int> vivo = contexto_.vida();
    QString texto = QStringLiteral("No se pudo abrir el chat");
    // Without the person's id there is nobody to ask the server about.
    if (userId.trimmed().isEmpty()) {
        fallar(texto);
        co_return false;
    }
    try {
        auto pedido = servidor->createChat(nombre, false, QStringList{userId.trimmed()}, true);
        Json chat = co_await pedido;
        if (vivo.expired() || contexto_.descartado()) co_return false;
        if (idDelChatDirecto(chat)) {
            if (!chat.contains("messages") || !chat["messages"].is_array()) chat["messages"] = Json::array();
            if (!chat.contains("milestones") || !chat["milestones"].is_array()) chat["milestones"] = Json::array();
            anfitrion_.agregarYElegir(std::move(chat));
            contexto_.notificar();
            co_return true;
        }
        logLine("chat", QStringLiteral("el chat directo con %1 llegó sin id").arg(userId));
    } catch (const ApiException& e) {
        if (vivo.expired() || contexto_.descartado()) co_return false;
        logLine("chat", QStringLiteral("no se pudo abrir el chat con %1: %2").arg(userId, e.toString()));
        texto = e.message;
    } catch (...) {
        if (vivo.expired() || contexto_.descartado()) co_return false;
        logLine(
            "chat",
            QStringLiteral("no se pudo abrir el chat con %1: %2").arg(userId, textoDeError(std::current_exception())));
    }
    fallar(texto);
    co_return false;
}

void AperturaDeChatDirecto::fallar(const QString& texto) {
    error_ = texto;
    anfitrion_.ponerUltimoError(texto);
    contexto_.notificar();
}

}  // namespace tolvan
