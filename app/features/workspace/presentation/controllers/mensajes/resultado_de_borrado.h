#pragma once

#include <QString>

#include <optional>

namespace tolvan {

// The summary of a bulk delete: how many messages were selected (unsent ones included),
// how many of them could not be deleted, and the reason of the first failure.
struct ResultadoDeBorrado {
    int seleccionados = 0;
    int fallidos = 0;
    std::optional<QString> motivo;

    // The text for the selection bar; nothing when nothing failed.
    std::optional<QString> aviso() const;
};

}  // namespace tolvan
