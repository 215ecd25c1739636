#pragma once

// What a bubble reads of a message's attached maps without holding them: the quote of the
// answered message and whether any reaction is there.

#include "features/workspace/domain/models/message.h"

#include <QString>

#include <optional>

namespace tolvan {

// The answered message as a quote shows it: the texts under "id", "sender", "type" and
// "text" of the reply summary, each empty when absent or not a text.
struct ResumenCitado {
    QString id;
    QString sender;
    QString type;
    QString text;
};

// The summary of the message answered; none when "replyTo" is absent or not a map.
std::optional<ResumenCitado> resumenCitado(const Message& message);

// Whether the message's list of reactions holds any.
bool tieneReacciones(const Message& message);

}  // namespace tolvan
