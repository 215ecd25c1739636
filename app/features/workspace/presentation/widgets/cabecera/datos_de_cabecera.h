#pragma once

// What the open chat's header shows of its snapshot: the subtitle that follows the other
// person's availability or who is typing, and the entries of the narrow header's menu.

#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/viewmodels/foto_de_cabecera.h"

#include <QString>

#include <vector>

namespace tolvan {

// The wide header's live subtitle: while someone types, their label and " está escribiendo…".
struct SubtituloVivo {
    QString texto;
    bool escribiendo = false;
};
SubtituloVivo subtituloVivo(const DatosDeCabecera& datos);

// One entry of the narrow header's menu.
struct EntradaDeCabecera {
    QString valor;  // the key is "chat-menu-" and the value
    NombreDeIcono icono;
    QString etiqueta;
    bool peligro = false;
};

// The menu's entries in order. `conSeleccionar`: the screen has a message to start a
// selection with; `conTareas`: the board and new-task screens are there.
std::vector<EntradaDeCabecera> entradasDelMenuDeCabecera(const DatosDeCabecera& datos, bool conSeleccionar,
                                                         bool conTareas);

}  // namespace tolvan
