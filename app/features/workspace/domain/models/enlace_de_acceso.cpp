/*
 * Turns the answers about access links into typed values without rejecting a whole answer for one
 * odd field. MisEnlaces::fromMap reads the waiting claims itself and hands the links to
 * EnlaceDeAcceso::deLista, which calls fromMap for each map it finds. Elements that are not maps
 * are skipped, so a result can be shorter than its list.
 */
#include "features/workspace/domain/models/enlace_de_acceso.h"

#include "features/workspace/domain/models/json_read.h"

#include <nlohmann/json.hpp>

namespace tolvan {

EnlaceDeAcceso EnlaceDeAcceso::fromMap(const Json& map) {
    EnlaceDeAcceso e;
    e.id = soloTexto(campo(map, "id"));
    e.label = soloTexto(campo(map, "label"));
    // Without a status the text stays empty, so activo() is false.
    e.status = soloTexto(campo(map, "status")).value_or(QString());
    e.online = esTrue(campo(map, "online"));
    e.lastSeenAt = parteEntera(campo(map, "lastSeenAt"));
    e.closedReason = soloTexto(campo(map, "closedReason"));
    e.huerfano = esTrue(campo(map, "huerfano"));
    // Falls back to 0, whereas a missing "lastSeenAt" stays empty and can be told apart from a
    // time of 0.
    e.movimientos = parteEntera(campo(map, "movimientos")).value_or(0);
    e.chatName = soloTexto(campo(map, "chatName"));
    e.tipo = soloTexto(campo(map, "tipo")).value_or(QString());
    if (const Json* dueno = campo(map, "owner"); dueno && dueno->is_object())
        e.duenoNombre = soloTexto(campo(*dueno, "name"));
    e.mine = esTrue(campo(map, "mine"));
    e.puedoSacar = esTrue(campo(map, "puedoSacar"));
    e.claimUrl = soloTexto(campo(map, "claimUrl"));
    return e;
}

std::vector<EnlaceDeAcceso> EnlaceDeAcceso::deLista(const JsonList& lista) {
    std::vector<EnlaceDeAcceso> r;
    r.reserve(lista.size());
    for (const Json& m : lista)
        if (m.is_object()) r.push_back(fromMap(m));
    return r;
}

MisEnlaces MisEnlaces::fromMap(const Json& map) {
    MisEnlaces r;
    if (const Json* pendientes = campo(map, "pendientes"); pendientes && pendientes->is_array()) {
        for (const Json& p : *pendientes) {
            if (!p.is_object()) continue;
            // The values are matched by position, so they must follow the field order of
            // ReclamoPendiente: label, chatName, token.
            r.pendientes.push_back({soloTexto(campo(p, "label")).value_or(QString()), soloTexto(campo(p, "chatName")),
                                    textoOValor(campo(p, "token")).value_or(QString())});
        }
    }
    if (const Json* links = campo(map, "links"); links && links->is_array())
        r.links = EnlaceDeAcceso::deLista(JsonList(links->begin(), links->end()));
    return r;
}

}  // namespace tolvan
