#pragma once

// What the message-to-task sheet is given when it asks another team for a task instead of
// creating one: the teams that may receive the request (each with the people that can be
// chosen), the message the request quotes, where it is asked from, and which team comes
// chosen.

#include "features/workspace/domain/models/equipos_estado.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

struct PersonaDeEquipo {
    QString userId;
    QString nombre;

    bool operator==(const PersonaDeEquipo&) const = default;
};

// A team a task can be asked from.
struct EquipoDestino {
    QString id;
    QString nombre;
    QString color = QString::fromLatin1(kColorDeEquipoPorDefecto);
    std::optional<QString> chatId;
    std::vector<PersonaDeEquipo> personas;
    bool soyMiembro = false;

    bool operator==(const EquipoDestino&) const = default;
    bool tiene(const QString& userId) const;
};

// The message a request quotes; every text may be empty.
struct MensajeCitado {
    QString autor;
    QString texto;
    QString chat;
    QString hora;
};

struct TareaParaEquipo {
    std::vector<EquipoDestino> destinos;
    std::optional<MensajeCitado> citado;
    std::optional<QString> nombreDelChat;
    std::optional<QString> chatDeOrigen;
    std::optional<EquipoRef> equipoDeOrigen;
    std::optional<QString> equipoInicial;
    // Asked from one team's page: that team cannot be exchanged.
    bool destinoFijo = false;
};

}  // namespace tolvan
