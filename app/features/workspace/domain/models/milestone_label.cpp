/*
 * Reads one label map through the strict readers; a missing position becomes 0, while a missing
 * color stays absent.
 */
#include "features/workspace/domain/models/milestone_label.h"

#include "features/workspace/domain/models/lectura_estricta.h"

namespace tolvan {

MilestoneLabel MilestoneLabel::fromMap(const Json& map) {
    MilestoneLabel l;
    l.id = textoEstricto(map, "id");
    l.name = textoEstricto(map, "name");
    l.color = textoOpcionalEstricto(map, "color");
    l.position = enteroEstricto(map, "position").value_or(0);
    return l;
}

}  // namespace tolvan
