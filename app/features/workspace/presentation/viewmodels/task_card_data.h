#pragma once

// `TaskCardData`: everything the card of a task shows, as an immutable typed value built
// once per revision of the task (the group board builds it from a group task map with
// `milestoneCardData`).

#include "features/workspace/domain/models/adjunto_de_imagen.h"
#include "features/workspace/domain/models/ubicacion_de_tarea.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

// A person shown on a card.
struct TaskCardPerson {
    QString name;                      // never empty when built by creadorDeTarea
    std::optional<QString> avatarUrl;  // absolute photo address, or none (initials)

    bool operator==(const TaskCardPerson&) const = default;
};

// The team that asked for a task ("Desde" pill).
struct EquipoDeTarjeta {
    QString id;
    QString nombre;
    QString color;  // "#RRGGBB"

    bool operator==(const EquipoDeTarjeta&) const = default;
};

struct TaskCardData {
    QString title;
    // Where the task sits (its state and column), shown as the location line; the group
    // board leaves it empty (its columns already say it), My board sets it.
    std::optional<UbicacionDeTarea> location;
    std::optional<EquipoDeTarjeta> fromTeam;
    std::optional<TaskCardPerson> creator;
    QString notes;
    std::optional<AdjuntoDeImagen> cover;  // the first photo
    int photoCount = 0;
    std::optional<QString> chatName;  // not set by the group board
    QString dueLabel;
    bool overdue = false;
    std::vector<TaskCardPerson> people;
    double progress = 0;  // 0..1 as stored
    int subtasksDone = 0;
    int subtasksTotal = 0;
    bool important = false;
    bool isQuestion = false;
    bool answered = false;
    // A line under the card, on its surface: where the task stands on its group's board when
    // that is not where this board shows it ("En <board>: <column>"). My board sets it.
    std::optional<QString> notaDelEquipo;
    bool ocupada = false;  // a change of the task is under way: the card is drawn faded

    // "40%" without subtasks (the progress in whole per cent), else "2/5".
    QString progressLabel() const;

    bool operator==(const TaskCardData&) const = default;
};

}  // namespace tolvan
