#pragma once

// What makes a sticker of a picture, and the maker the program gives the workspace
// controller: the picture made into a sticker by the background job, with the chosen square
// (in the picture's pixels) turned into fractions of the picture for it.

#include <QByteArray>
#include <QRect>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvan {

// A sticker made from a picture, and whether it is animated.
struct StickerHecho {
    QByteArray bytes;
    bool animado = false;
};
// Makes a sticker from picture bytes with an optional crop (in the picture's pixels); none
// when the picture cannot be decoded.
using FabricaDeStickers =
    std::function<QCoro::Task<std::optional<StickerHecho>>(QByteArray bytes, std::optional<QRect> recorte)>;

FabricaDeStickers fabricaDeStickersEnSegundoPlano();

}  // namespace tolvan
