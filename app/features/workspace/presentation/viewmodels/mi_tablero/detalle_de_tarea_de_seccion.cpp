/*
 * Gathers what the detail view of a section task shows into one value that the view can keep. Most
 * fields come from the parsed task, while question, deadline, photo and activity data are read
 * from its raw map. The small readers tolerate absent or mistyped fields, leaving a text empty or
 * a flag false. People are resolved by the same function the card uses, so both show the same
 * ones.
 */
#include "features/workspace/presentation/viewmodels/mi_tablero/detalle_de_tarea_de_seccion.h"

#include "features/workspace/domain/models/fotos_de_tarea.h"
#include "features/workspace/domain/models/ticket.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/datos_de_mi_tablero.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

QString textoDe(const Json& mapa, const char* clave) {
    if (!mapa.is_object()) return {};
    const auto it = mapa.find(clave);
    if (it == mapa.end() || !it->is_string()) return {};
    return QString::fromStdString(it->get<std::string>());
}

// One entry of the activity list: who and what, then when.
QString lineaDeActividad(const Json& entrada, const RelojLocal& reloj) {
    // Trimming removes the joining space when the user or the details are missing.
    QString texto = QString(textoDe(entrada, "user") + QLatin1Char(' ') + textoDe(entrada, "details")).trimmed();
    const QString hora = horaDeActividad(entrada, reloj);
    if (!hora.isEmpty()) texto += QStringLiteral(" · ") + hora;
    return texto;
}

// Only a boolean true counts as closed; a missing key, a number or a text leaves the task open.
bool cerrada(const Json& raw) {
    const auto it = raw.find("closed");
    return it != raw.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

// No text when there are neither subtasks nor progress. A progress of 0.5 with 1 of 2 done gives
// "50% · 1 de 2 subtareas hechas"; without subtasks it gives "50% completado".
std::optional<QString> textoDeProgreso(double progress, int hechas, int total) {
    if (total <= 0 && progress <= 0) return std::nullopt;
    const long p = std::lround(progress * 100);
    if (total > 0) return QStringLiteral("%1% · %2 de %3 subtareas hechas").arg(p).arg(hechas).arg(total);
    return QStringLiteral("%1% completado").arg(p);
}

// Zero photos give an empty heading, one gives "Foto" and three give "Fotos (3)".
QString encabezadoDeFotos(int cantidad) {
    if (cantidad <= 0) return {};
    return cantidad == 1 ? QStringLiteral("Foto") : QStringLiteral("Fotos (%1)").arg(cantidad);
}

DetalleDeTareaDeSeccion detalleDeTarea(const MobileTask& task, const FotoDeSecciones* foto, bool puedeMover,
                                       const RelojLocal& reloj) {
    const Json& raw = task.raw();
    DetalleDeTareaDeSeccion d;
    d.id = task.id;
    d.titulo = task.title;
    d.chatId = task.chatId;
    d.chatName = task.chatName;
    d.personal = task.personal;
    d.pregunta = TipoDeTicket::de(raw) == TipoDeTicket::pregunta;
    d.respondida = RespuestaDePregunta::de(raw).has_value();
    d.critica = task.critical;
    d.bloqueDePregunta = PreguntaDeTicket::de(raw);
    // Depends only on an id and on the task not being closed; having an answer already does not
    // rule out another.
    d.puedeResponder = !task.id.isEmpty() && !cerrada(raw);
    d.vence = fechaLimiteDeTarea(raw, reloj);
    d.notas = task.notes;
    for (const Json& f : fotosDeTarea(raw))
        d.fotos.push_back(
            {textoDe(f, "id"), textoDe(f, "name"), textoDe(f, "type"), textoDe(f, "mediaUrl"), QByteArray(), false});
    d.estado = task.workflowState;
    d.puedeMover = puedeMover;
    d.personas = _taskPeople(task, foto);
    const int total = static_cast<int>(task.checklist.size());
    d.progreso = textoDeProgreso(task.progress, task.subtasksDone(), total);
    // Kept within 0 and 1, so a progress of 1.2 gives a full 1.0.
    d.fraccion = std::clamp(task.progress, 0.0, 1.0);
    for (const TaskSubtask& s : task.checklist) d.subtareas.push_back({s.id, s.title, s.isDone});
    // A missing or non-array log leaves the list empty, and entries that are not objects are
    // skipped, so one malformed entry does not lose the rest.
    const auto actividad = raw.find("activityLog");
    if (actividad != raw.end() && actividad->is_array())
        for (const Json& entrada : *actividad)
            if (entrada.is_object()) d.actividad.push_back(lineaDeActividad(entrada, reloj));
    d.messageId = task.messageId();
    // The copy texts come straight from the raw map, so they are empty when it holds no string
    // there, whatever the parsed title and notes show.
    d.tituloParaCopiar = textoDe(raw, "title");
    d.notasParaCopiar = textoDe(raw, "notes");
    return d;
}

}  // namespace tolvan
