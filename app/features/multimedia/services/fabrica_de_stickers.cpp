/*
 * Adapts the background sticker job to the maker's signature, turning a crop in pixels into
 * fractions of the picture.
 */
#include "features/multimedia/services/fabrica_de_stickers.h"

#include "features/multimedia/services/sticker_image.h"

#include <QBuffer>
#include <QImageReader>

namespace tolvan {
namespace {

QCoro::Task<std::optional<StickerHecho>> fabricar(QByteArray bytes, std::optional<QRect> recorte) {
    std::optional<RecorteDeSticker> fracciones;
    if (recorte) {
        QByteArray copia = bytes;
        QBuffer buffer(&copia);
        buffer.open(QIODevice::ReadOnly);
        // Asks for the picture's size without decoding its pixels here.
        const QSize tamano = QImageReader(&buffer).size();
        // With an unknown size the division is impossible, so the job gets no crop. In a 400 × 400
        // picture, a 200-pixel square at (100, 50) becomes 0.25, 0.125, 0.5, 0.5.
        if (tamano.width() > 0 && tamano.height() > 0)
            fracciones = RecorteDeSticker{double(recorte->x()) / tamano.width(), double(recorte->y()) / tamano.height(),
                                          double(recorte->width()) / tamano.width(),
                                          double(recorte->height()) / tamano.height()};
    }
    auto trabajo = crearStickerEnSegundoPlano(std::move(bytes), fracciones);
    const std::optional<StickerCreado> creado = co_await std::move(trabajo);
    if (!creado) co_return std::nullopt;
    co_return StickerHecho{creado->bytes, creado->animado};
}

}  // namespace

FabricaDeStickers fabricaDeStickersEnSegundoPlano() { return &fabricar; }

}  // namespace tolvan
