#pragma once

// The contacts the user can share into the open chat, as the contacts picker lists them, and
// the sharing of the ones chosen. Every value of a contact map is read as text; anything else
// counts as empty.

#include "core/json.h"

#include <QString>

#include <memory>
#include <vector>

namespace tolvan {

class WorkspaceController;

// One contact as its row shows it; it keeps the map it was read from, which is what a share
// sends.
class ContactoParaCompartir {
public:
    QString id;
    QString nombre;  // as the map has it; the row shows it trimmed
    QString usuario;
    QString telefono;
    QString avatarUrl;
    bool esAgente = false;  // "isAgent" is the text "true"

    static ContactoParaCompartir deMapa(const Json& contacto);

    // "<id>|<name>": tells apart contacts without an id by their name.
    QString clave() const { return id + QStringLiteral("|") + nombre; }
    // `consulta` trimmed and in lower case: the name holds it, or the username holds it
    // without a leading "@", or the phone holds it, blanks removed on both sides.
    bool coincide(const QString& consulta) const;

private:
    friend void compartirContactos(WorkspaceController&, const std::vector<ContactoParaCompartir>&);

    std::shared_ptr<const Json> mapa_;
};

// The contacts with a non-blank name that are not agents, by lower-cased name.
std::vector<ContactoParaCompartir> contactosCompartibles(const JsonList& contactos);
std::vector<ContactoParaCompartir> contactosCompartibles(const WorkspaceController& controller);
// Shares them into the open chat, in that order.
void compartirContactos(WorkspaceController& controller, const std::vector<ContactoParaCompartir>& contactos);

}  // namespace tolvan
