#pragma once

// A task's activity with its runs of attachments folded: consecutive entries of one person
// that each attach something become one entry "adjuntó 3 fotos".

#include "features/workspace/domain/models/milestone.h"

#include <QString>

#include <optional>
#include <vector>

namespace tolvan {

// One entry of the folded activity: a copy of the first entry of its run, whose details say
// what the run did, and how many entries it stands for (none for an entry left as it was).
struct EntradaResumida {
    ActivityLogEntry entrada;
    std::optional<int> agrupadas;
};

// The kind of attachment an entry's details name: "foto" for exactly "adjuntó la foto del
// mensaje", the word of "adjuntó <word>: …" (ASCII letters, digits or underscores), none
// otherwise.
std::optional<QString> tipoDeAdjunto(const ActivityLogEntry& entrada);

// The entries in order, each run of two or more attachments by one person folded into one.
std::vector<EntradaResumida> resumirActividad(const std::vector<ActivityLogEntry>& entradas);

}  // namespace tolvan
