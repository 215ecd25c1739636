#pragma once

// The contacts of the new-chat panel as its tiles show them, and the direct chat a contact's
// tap opens.

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tolvan {

class WorkspaceController;

// A contact as its tile shows it.
struct ContactoDeLista {
    QString id;
    QString name;
    QString phone;
    QString info;
    QString avatarUrl;
};

// The controller's contacts whose name or phone holds the query (case ignored), in order.
std::vector<ContactoDeLista> contactosQueCoinciden(const std::vector<Json>& contactos, const QString& query);
std::vector<ContactoDeLista> contactosQueCoinciden(const WorkspaceController& controlador, const QString& query);
// `_handleContactTap`: with a server and the contact's id, opens (or creates) the direct chat
// and answers the open chat's id; otherwise answers the first direct chat (not a group, not a
// broadcast) with the contact's name, or nothing.
QCoro::Task<std::optional<QString>> chatDeContacto(WorkspaceController& controlador, QString id, QString name);

}  // namespace tolvan
