#pragma once

// Pixel jobs that never run on the UI thread: a picture made into a sticker (a square
// 256 × 256 PNG, or a square 192 × 192 animated GIF of at most 48 frames), a photo cut into
// a 160 × 160 disc, and raw RGBA pixels encoded as PNG or JPEG. The jobs are plain
// functions; the fronts run each in a worker and hand the answer back to the UI thread.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvan {

// The square the user chose, as fractions of the picture.
struct RecorteDeSticker {
    double x = 0, y = 0, ancho = 1, alto = 1;
    QString texto() const;  // "RecorteDeSticker(x, y, ancho×alto)"
};

struct PedidoDeSticker {
    QByteArray bytes;
    std::optional<RecorteDeSticker> recorte;
};

struct StickerListo {
    QByteArray bytes;
    bool animado = false;
};
using StickerCreado = StickerListo;

// A square in source pixels.
struct _Cuadrado {
    int x = 0, y = 0, lado = 0;
    bool operator==(const _Cuadrado&) const = default;
};

inline constexpr int kLadoDeSticker = 256;
inline constexpr int kLadoDeStickerAnimado = 192;
inline constexpr int kMaxCuadrosDeSticker = 48;
inline constexpr int kLadoDeCirculo = 160;
inline constexpr int kMaxLadoOriginal = 6000;

// Jobs (run on the calling thread).
std::optional<StickerListo> crearSticker(const PedidoDeSticker& pedido);
std::optional<QByteArray> normalizarSticker(const QByteArray& bytes);
std::optional<QByteArray> recortarEnCirculo(const QByteArray& bytes, int lado = kLadoDeCirculo,
                                            int maxLadoOriginal = kMaxLadoOriginal);
_Cuadrado _cuadradoDe(int ancho, int alto, const std::optional<RecorteDeSticker>& recorte);
// Area-average when shrinking, bicubic-quality smoothing otherwise.
QImage _escalar(const QImage& imagen, int lado);
bool _esPng(const QByteArray& bytes);

// Fronts: run the job in a worker thread of its own and hand the answer back to the UI
// thread. (The image codecs are Qt's plugins, which Qt loads only when first used.)
QCoro::Task<std::optional<StickerCreado>> crearStickerEnSegundoPlano(QByteArray bytes,
                                                                     std::optional<RecorteDeSticker> recorte = {});
QCoro::Task<std::optional<QByteArray>> recortarEnCirculoEnSegundoPlano(QByteArray bytes);
QCoro::Task<QByteArray> codificarRgbaEnSegundoPlano(int alto, int ancho, std::optional<int> calidad, QByteArray rgba);

}  // namespace tolvan
