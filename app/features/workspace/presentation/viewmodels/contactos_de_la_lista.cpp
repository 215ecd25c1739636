/*
 * Filters the contacts for the new-chat panel and finds the chat a tapped contact leads to. With a
 * server and an id the controller opens the chat; otherwise the held chats are searched by name.
 */
#include "features/workspace/presentation/viewmodels/contactos_de_la_lista.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QPointer>

#include <nlohmann/json.hpp>

namespace tolvan {

// The query is lower-cased here but not trimmed, so its spaces count; an empty one keeps every
// contact.
std::vector<ContactoDeLista> contactosQueCoinciden(const std::vector<Json>& contactos, const QString& query) {
    const QString q = query.toLower();
    std::vector<ContactoDeLista> r;
    for (const Json& c : contactos) {
        ContactoDeLista k{textoDe(c, "id").value_or(QString()), textoDe(c, "name").value_or(QString()),
                          textoDe(c, "phone").value_or(QString()), textoDe(c, "info").value_or(QString()),
                          textoDe(c, "avatarUrl").value_or(QString())};
        if (q.isEmpty() || k.name.toLower().contains(q) || k.phone.toLower().contains(q)) r.push_back(std::move(k));
    }
    return r;
}

std::vector<ContactoDeLista> contactosQueCoinciden(const WorkspaceController& controlador, const QString& query) {
    return contactosQueCoinciden(controlador.contacts(), query);
}

QCoro::Task<std::optional<QString>> chatDeContacto(WorkspaceController& controlador, QString id, QString name) {
    // The controller may be destroyed during the wait, so after it only this guarded pointer is
    // used. A chat that could not be opened answers nothing and does not fall back to the search
    // by name.
    QPointer<WorkspaceController> c(&controlador);
    if (controlador.modoServidor() && !id.isEmpty()) {
        auto pedido = controlador.openDirectChatWith(name, id);
        const bool abierto = co_await pedido;
        if (!abierto || !c) co_return std::nullopt;
        co_return c->activeChatId();
    }
    for (const Json& chat : controlador.chats()) {
        const bool grupo =
            campo(chat, "isGroup") && campo(chat, "isGroup")->is_boolean() && campo(chat, "isGroup")->get<bool>();
        const bool difusion = campo(chat, "isBroadcast") && campo(chat, "isBroadcast")->is_boolean() &&
                              campo(chat, "isBroadcast")->get<bool>();
        // The name must match exactly, case included. A chat without a text name gives no value,
        // which differs even from an empty name.
        if (!grupo && !difusion && textoDe(chat, "name") == name) co_return textoDe(chat, "id");
    }
    co_return std::nullopt;
}

}  // namespace tolvan
