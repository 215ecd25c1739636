#pragma once

// The sticker maker the program gives the workspace controller: the picture made into a
// sticker by the background job, with the chosen square (in the picture's pixels) turned
// into fractions of the picture for it.

#include "features/workspace/presentation/controllers/send/coleccion_de_stickers.h"

namespace tolvan {

FabricaDeStickers fabricaDeStickersEnSegundoPlano();

}  // namespace tolvan
