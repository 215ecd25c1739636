#pragma once

// Tickets: whether a task is a plain task or a question, the choice made when one is
// created, a question's answer and the link between a question and its answer's task.
// The readers never fail.

#include "core/json.h"

#include <QString>

#include <optional>

namespace tolvan {

class TipoDeTicket {
public:
    enum Value { tarea, pregunta };

    constexpr TipoDeTicket(Value v) : value_(v) {}
    constexpr operator Value() const { return value_; }

    // pregunta when the task map's "kind" is "question", else tarea.
    static TipoDeTicket de(const Json& task);

    QString name() const;
    QString etiqueta() const;  // "Tarea", "Pregunta"
    QString toString() const;  // "TipoDeTicket.pregunta"

private:
    Value value_;
};

// The ticket choice made when a task is created; the default is a plain, unimportant task.
struct EleccionDeTicket {
    TipoDeTicket tipo = TipoDeTicket::tarea;
    bool importante = false;

    // Task-map fields for a task built or changed on this device.
    Json camposDelTicket() const;
    // The start of the body of the request that creates a task.
    Json camposAlCrear() const;

    bool operator==(const EleccionDeTicket& o) const { return tipo == o.tipo && importante == o.importante; }
};

struct RespuestaDePregunta {
    QString text;    // trimmed, never empty
    QString byName;  // trimmed, possibly empty

    // The task map's "answer", or nothing when it is not a map or its text is blank.
    static std::optional<RespuestaDePregunta> de(const Json& task);
};

struct TicketEnlazado {
    QString id;
    QString title;

    // Nothing unless the value is a map whose "id" is a text.
    static std::optional<TicketEnlazado> de(const Json& value);
};

}  // namespace tolvan
