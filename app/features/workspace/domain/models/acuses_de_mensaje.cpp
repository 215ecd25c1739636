/*
 * Reads the receipt list of one message and serves it as four groups, one per receipt state.
 * AcusesDeMensaje::fromMap builds the recipients through AcuseDePersona::fromMap, which settles
 * the state of each person once, from the "status" text. The group methods then filter that same
 * list by state and sort copies of it, so the stored list keeps the order of the answer.
 */
#include "features/workspace/domain/models/acuses_de_mensaje.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {
namespace {

// Takes the list by value and sorts that copy; the member pointer chooses which time to compare,
// so read and delivered lists share this code.
std::vector<AcuseDePersona> masRecientePrimero(std::vector<AcuseDePersona> lista,
                                               std::optional<int64_t> AcuseDePersona::*tiempo) {
    // The sort is stable so that people with equal or missing times stay in answer order: times 5,
    // none, 9 come out as 9, 5, none.
    std::stable_sort(lista.begin(), lista.end(), [tiempo](const auto& a, const auto& b) {
        return (a.*tiempo).value_or(0) > (b.*tiempo).value_or(0);
    });
    return lista;
}

}  // namespace

EstadoDeAcuse EstadoDeAcuse::deTexto(const Json* status) {
    if (!status || !status->is_string()) return sinDatos;
    const auto& s = status->get_ref<const std::string&>();
    if (s == "read") return leido;
    if (s == "delivered") return entregado;
    if (s == "pending") return pendiente;
    return sinDatos;
}

QString EstadoDeAcuse::toString() const {
    // Indexed by the enum value, so the names must stay in the order of EstadoDeAcuse::Value.
    static const char* const nombres[] = {"leido", "entregado", "pendiente", "sinDatos"};
    return QStringLiteral("EstadoDeAcuse.") + QLatin1String(nombres[value_]);
}

AcuseDePersona AcuseDePersona::fromMap(const Json& map) {
    AcuseDePersona p;
    p.userId = formaDeTexto(map, "userId");
    p.name = formaDeTexto(map, "name");
    p.avatarUrl = textoOpcionalEstricto(map, "avatarUrl");
    p.isAgent = esTrue(campo(map, "isAgent"));
    // The two flags default in opposite ways: isAgent needs an explicit true, isMember is lost
    // only by an explicit false.
    p.isMember = noEsFalse(campo(map, "isMember"));
    p.estado = EstadoDeAcuse::deTexto(campo(map, "status"));
    p.readAt = enteroEstricto(map, "readAt");
    p.deliveredAt = enteroEstricto(map, "deliveredAt");
    return p;
}

AcusesDeMensaje AcusesDeMensaje::fromMap(const Json& map) {
    AcusesDeMensaje a;
    a.sentAt = enteroEstricto(map, "sentAt");
    if (const Json* lista = listaEstricta(map, "recipients")) {
        for (const Json& r : *lista) {
            // An entry that is not a map is skipped, but a map with a mistyped time throws and
            // ends the whole reading.
            if (r.is_object()) a.recipients.push_back(AcuseDePersona::fromMap(r));
        }
    }
    return a;
}

std::vector<AcuseDePersona> AcusesDeMensaje::_con(EstadoDeAcuse estado) const {
    std::vector<AcuseDePersona> out;
    for (const AcuseDePersona& p : recipients) {
        if (p.estado == estado) out.push_back(p);
    }
    return out;
}

std::vector<AcuseDePersona> AcusesDeMensaje::_porNombre(EstadoDeAcuse estado) const {
    std::vector<std::pair<QString, AcuseDePersona>> conClave;
    // Each name is lowered once and kept beside its person, so the comparisons of the sort don't
    // lower it again.
    for (AcuseDePersona& p : _con(estado)) conClave.emplace_back(p.name.toLower(), std::move(p));
    // Stable, so names that differ only in case, such as "Ana" and "ana", keep their answer order.
    std::stable_sort(conClave.begin(), conClave.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<AcuseDePersona> out;
    out.reserve(conClave.size());
    for (auto& [clave, p] : conClave) out.push_back(std::move(p));
    return out;
}

std::vector<AcuseDePersona> AcusesDeMensaje::leidos() const {
    return masRecientePrimero(_con(EstadoDeAcuse::leido), &AcuseDePersona::readAt);
}

// Filters by state, not by the presence of deliveredAt: a person whose state is leido is not
// listed here even when that time is set.
std::vector<AcuseDePersona> AcusesDeMensaje::entregados() const {
    return masRecientePrimero(_con(EstadoDeAcuse::entregado), &AcuseDePersona::deliveredAt);
}

std::vector<AcuseDePersona> AcusesDeMensaje::pendientes() const { return _porNombre(EstadoDeAcuse::pendiente); }

std::vector<AcuseDePersona> AcusesDeMensaje::sinDatos() const { return _porNombre(EstadoDeAcuse::sinDatos); }

}  // namespace tolvan
