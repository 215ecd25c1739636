/*
 * Builds a group member from its JSON map: mistyped texts throw, mistyped flags do not.
 */
#include "features/workspace/domain/models/member.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

namespace tolvan {

Member Member::fromMap(const Json& map) {
    Member m;
    m.id = textoEstricto(map, "id");
    m.name = textoEstricto(map, "name");
    // Anything but the boolean true, even the text "true" or the number 1, reads as false.
    m.isAdmin = esTrue(campo(map, "isAdmin"));
    m.isResponsable = esTrue(campo(map, "isResponsable"));
    m.avatarUrl = textoOpcionalEstricto(map, "avatarUrl");
    return m;
}

}  // namespace tolvan
