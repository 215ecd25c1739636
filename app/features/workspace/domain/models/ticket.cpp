/*
 * Reads the ticket side of a task map (its kind, answer and linked ticket) and writes the fields
 * for a newly chosen ticket. The readers return a default or nothing when the main field does not
 * fit.
 */
#include "features/workspace/domain/models/ticket.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {

TipoDeTicket TipoDeTicket::de(const Json& task) { return esTexto(campo(task, "kind"), "question") ? pregunta : tarea; }

QString TipoDeTicket::name() const { return value_ == pregunta ? QStringLiteral("pregunta") : QStringLiteral("tarea"); }

QString TipoDeTicket::etiqueta() const {
    return value_ == pregunta ? QStringLiteral("Pregunta") : QStringLiteral("Tarea");
}

QString TipoDeTicket::toString() const { return QStringLiteral("TipoDeTicket.") + name(); }

Json EleccionDeTicket::camposDelTicket() const {
    Json j = Json::object();
    // The kind is written even for a plain task, and importance travels as the status "critical".
    j["kind"] = tipo == TipoDeTicket::pregunta ? "question" : "task";
    if (importante) j["status"] = "critical";
    return j;
}

// Writes only what differs from the default, so a plain, unimportant task gives an empty map.
// Importance is a flag here, not a status.
Json EleccionDeTicket::camposAlCrear() const {
    Json j = Json::object();
    if (tipo == TipoDeTicket::pregunta) j["kind"] = "question";
    if (importante) j["important"] = true;
    return j;
}

std::optional<RespuestaDePregunta> RespuestaDePregunta::de(const Json& task) {
    const Json* answer = campo(task, "answer");
    if (!answer || !answer->is_object()) return std::nullopt;
    RespuestaDePregunta r;
    r.text = formaDeTexto(*answer, "text").trimmed();
    // Checked after trimming, so an answer of blanks counts as none.
    if (r.text.isEmpty()) return std::nullopt;
    r.byName = formaDeTexto(*answer, "byName").trimmed();
    return r;
}

std::optional<TicketEnlazado> TicketEnlazado::de(const Json& value) {
    const auto id = soloTexto(campo(value, "id"));
    if (!id) return std::nullopt;
    return TicketEnlazado{*id, formaDeTexto(value, "title")};
}

}  // namespace tolvan
