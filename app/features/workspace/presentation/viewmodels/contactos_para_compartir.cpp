/*
 * Prepares the contacts that can be shared, matches them against a query and passes the chosen
 * ones to the controller. Each entry carries a copy of its source map, so compartirContactos sends
 * the full contact and not just the fields read here.
 */
#include "features/workspace/presentation/viewmodels/contactos_para_compartir.h"

#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {
namespace {

QString textoDelContacto(const Json& m, const char* clave) {
    const auto it = m.find(clave);
    return it != m.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString sinBlancos(QString s) {
    static const QRegularExpression kBlanco(QStringLiteral("\\s"));
    s.remove(kBlanco);
    return s;
}

}  // namespace

ContactoParaCompartir ContactoParaCompartir::deMapa(const Json& contacto) {
    ContactoParaCompartir c;
    // Anything but an object gives an empty contact without a map, which compartirContactos later
    // skips.
    if (!contacto.is_object()) return c;
    c.id = textoDelContacto(contacto, "id");
    c.nombre = textoDelContacto(contacto, "name");
    c.usuario = textoDelContacto(contacto, "username");
    c.telefono = textoDelContacto(contacto, "phone");
    c.avatarUrl = textoDelContacto(contacto, "avatarUrl");
    c.esAgente = textoDelContacto(contacto, "isAgent") == QLatin1String("true");
    c.mapa_ = std::make_shared<const Json>(contacto);
    return c;
}

// The query is expected in lower case, since only the name and the username are lowered. "@ana"
// looks for "ana" in the username but for "@ana" in the name. Blanks are ignored on both sides of
// the phone comparison: "115 555" finds "+54 11 5555".
bool ContactoParaCompartir::coincide(const QString& consulta) const {
    if (consulta.isEmpty()) return true;
    const QString sinArroba = consulta.startsWith(u'@') ? consulta.mid(1) : consulta;
    if (nombre.toLower().contains(consulta)) return true;
    if (usuario.toLower().contains(sinArroba)) return true;
    return sinBlancos(telefono).contains(sinBlancos(consulta));
}

std::vector<ContactoParaCompartir> contactosCompartibles(const JsonList& contactos) {
    std::vector<ContactoParaCompartir> r;
    for (const Json& m : contactos) {
        if (!m.is_object()) continue;
        ContactoParaCompartir c = ContactoParaCompartir::deMapa(m);
        if (c.nombre.trimmed().isEmpty() || c.esAgente) continue;
        r.push_back(std::move(c));
    }
    // The stable sort keeps contacts whose names differ only in case in the order they came.
    std::stable_sort(r.begin(), r.end(), [](const ContactoParaCompartir& a, const ContactoParaCompartir& b) {
        return a.nombre.toLower() < b.nombre.toLower();
    });
    return r;
}

std::vector<ContactoParaCompartir> contactosCompartibles(const WorkspaceController& controller) {
    return contactosCompartibles(controller.contacts());
}

void compartirContactos(WorkspaceController& controller, const std::vector<ContactoParaCompartir>& contactos) {
    JsonList mapas;
    for (const ContactoParaCompartir& c : contactos)
        if (c.mapa_) mapas.push_back(*c.mapa_);
    controller.compartirContactos(mapas);
}

}  // namespace tolvan
