/*
 * Turns the JSON map of a task into the values its card paints. The milestoneCardData overload
 * that takes a controller supplies the active members and the system clock to the one with a
 * member list, which builds a photo index and hands it to the one that reads the map. To fill many
 * cards, build one FotosDeResponsables and call that last overload directly, so the index and the
 * names already looked up are shared. A missing title, notes or progress becomes empty text or
 * zero.
 */
#include "features/workspace/presentation/viewmodels/datos_de_tarjeta.h"

#include "core/net/api_config.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/domain/models/fotos_de_tarea.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/ticket.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

std::optional<TaskCardPerson> creadorDeTarea(const Json& tarea) {
    const Json* creador = campo(tarea, "createdBy");
    if (!creador || !creador->is_object()) return std::nullopt;
    const QString nombre = textoDeCualquierValor(campo(*creador, "name")).trimmed();
    if (nombre.isEmpty()) return std::nullopt;
    return TaskCardPerson{nombre, ApiConfig::mediaUrl(soloTexto(campo(*creador, "avatarUrl")))};
}

namespace {

// Members are stored and assignees searched under this same form; if one side stopped using it, "
// Ana" and "ana" would no longer meet.
QString nombreComparable(const QString& nombre) { return nombre.trimmed().toLower(); }

// Entries that are not objects count in neither number: two objects, one of them done, plus a
// stray text give 1 of 2.
void llenarSubtareas(TaskCardData& d, const Json& tarea) {
    const Json* lista = campo(tarea, "checklist");
    if (!lista || !lista->is_array()) return;
    for (const Json& item : *lista) {
        if (!item.is_object()) continue;
        ++d.subtasksTotal;
        if (esTrue(campo(item, "isDone"))) ++d.subtasksDone;
    }
}

}  // namespace

FotosDeResponsables::FotosDeResponsables(const std::vector<Member>& miembros) {
    porNombre_.reserve(qsizetype(miembros.size()));
    // The first member of a name keeps it; a relative photo is the server's: its address, as
    // every other media path.
    for (const Member& m : miembros) {
        const QString nombre = nombreComparable(m.name);
        if (!porNombre_.contains(nombre)) porNombre_.insert(nombre, ApiConfig::mediaUrl(m.avatarUrl));
    }
}

// Answers from vistos_ when this exact spelling was asked before. A miss is stored too, so a name
// without a member is searched only once. "Ana" and "ana " take separate entries there but reach
// the same one in porNombre_.
std::optional<QString> FotosDeResponsables::de(const QString& nombre) {
    const auto visto = vistos_.constFind(nombre);
    if (visto != vistos_.cend()) return *visto;
    // An absent key yields an empty optional, so an unknown name has no photo.
    const std::optional<QString> foto = porNombre_.value(nombreComparable(nombre));
    vistos_.insert(nombre, foto);
    return foto;
}

TaskCardData milestoneCardData(const Json& tarea, const std::vector<Member>& miembros, const RelojLocal& reloj) {
    FotosDeResponsables fotos(miembros);
    return milestoneCardData(tarea, fotos, reloj);
}

TaskCardData milestoneCardData(const Json& tarea, FotosDeResponsables& deResponsables, const RelojLocal& reloj) {
    TaskCardData d;
    d.title = soloTexto(campo(tarea, "title")).value_or(QString());
    const FechaLimiteVista fecha = fechaLimiteDeTarea(tarea, reloj);
    d.dueLabel = fecha.texto;
    d.overdue = fecha.vencida;
    if (const Json* responsables = campo(tarea, "assignees"); responsables && responsables->is_array()) {
        d.people.reserve(responsables->size());
        for (const Json& r : *responsables) {
            const auto nombre = textoOValor(&r);
            // A skipped entry leaves people shorter than the assignees list.
            if (!nombre) continue;
            d.people.push_back({*nombre, deResponsables.de(*nombre)});
        }
    }
    d.progress = numeroFinito(campo(tarea, "progress")).value_or(0);
    llenarSubtareas(d, tarea);
    d.important = esTexto(campo(tarea, "status"), "critical");
    d.isQuestion = TipoDeTicket::de(tarea) == TipoDeTicket::pregunta;
    d.answered = RespuestaDePregunta::de(tarea).has_value();
    d.notes = soloTexto(campo(tarea, "notes")).value_or(QString());
    const JsonList fotos = fotosDeTarea(tarea);
    // The test keeps front() off an empty list; without photos the cover stays unset and the count
    // is 0.
    if (!fotos.empty()) d.cover = adjuntoDeImagen(fotos.front());
    d.photoCount = int(fotos.size());
    d.creator = creadorDeTarea(tarea);
    if (const Json* equipo = campo(tarea, "desdeEquipo"))
        if (const auto ref = EquipoRef::desde(*equipo)) d.fromTeam = EquipoDeTarjeta{ref->id, ref->nombre, ref->color};
    return d;
}

TaskCardData milestoneCardData(const WorkspaceController& controller, const Json& tarea) {
    return milestoneCardData(tarea, controller.activeMembersTyped(), RelojLocal::delSistema());
}

}  // namespace tolvan
