/*
 * Turns picture bytes into a still PNG sticker, an animated GIF sticker or a round PNG, working on
 * QImage pixels in memory. A sticker request is decoded frame by frame, the square to keep is
 * worked out from the first frame, and the frames kept are cropped to it and scaled before
 * encoding. The functions here share no mutable state; the coroutines at the end copy their
 * arguments into a worker and await its result. Input that cannot be decoded gives nullopt, while
 * a failed encoding throws, except in recortarEnCirculo, which answers nullopt for that too.
 */
#include "features/multimedia/services/sticker_image.h"

#include "core/media/tamano_de_imagen.h"
#include "features/multimedia/services/codificador_gif.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tolvan {
namespace {

QByteArray png(const QImage& imagen) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!QImageWriter(&buffer, "png").write(imagen)) throw std::runtime_error("no se pudo codificar el PNG");
    return bytes;
}

// Rounds halves away from zero.
int redondear(double v) { return static_cast<int>(std::lround(v)); }

// Area-average shrink: each output pixel is the mean of the source pixels it covers.
QImage promediarArea(const QImage& fuente, int lado) {
    // Premultiplied colour weights each pixel by its alpha, so the hidden colour of transparent
    // pixels does not bleed into the mean at soft edges.
    const QImage src = fuente.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QImage salida(lado, lado, QImage::Format_RGBA8888_Premultiplied);
    const double escalaX = static_cast<double>(src.width()) / lado;
    const double escalaY = static_cast<double>(src.height()) / lado;
    for (int oy = 0; oy < lado; ++oy) {
        const int y0 = static_cast<int>(oy * escalaY);
        // The block ends where the next one starts, but holds at least one row, so n below cannot
        // be zero. Shrinking 300 to 256 gives a scale of about 1.17: output 0 covers source row 0
        // alone, output 5 covers rows 5 and 6.
        const int y1 = std::max(y0 + 1, static_cast<int>((oy + 1) * escalaY));
        uchar* destino = salida.scanLine(oy);
        for (int ox = 0; ox < lado; ++ox) {
            const int x0 = static_cast<int>(ox * escalaX);
            const int x1 = std::max(x0 + 1, static_cast<int>((ox + 1) * escalaX));
            uint64_t suma[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; ++y) {
                const uchar* linea = src.constScanLine(y);
                for (int x = x0; x < x1; ++x)
                    for (int c = 0; c < 4; ++c) suma[c] += linea[x * 4 + c];
            }
            const uint64_t n = static_cast<uint64_t>(y1 - y0) * (x1 - x0);
            // Adding n / 2 before the integer division rounds to nearest instead of down: a sum of
            // 7 over 4 pixels gives 2, not 1.
            for (int c = 0; c < 4; ++c) destino[ox * 4 + c] = static_cast<uchar>((suma[c] + n / 2) / n);
        }
    }
    return salida.convertToFormat(QImage::Format_RGBA8888);
}

// Stretches to lado × lado without keeping proportions, so callers crop to a square first.
QImage escalarA(const QImage& imagen, int lado, bool reducirPorArea) {
    if (reducirPorArea) return promediarArea(imagen, lado);
    return imagen.convertToFormat(QImage::Format_RGBA8888)
        .scaled(lado, lado, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

struct Decodificada {
    std::vector<QImage> cuadros;
    std::vector<int> duraciones;
};

// Reads frames until the first failed read, so a file broken halfway still yields the frames
// before the break. cuadros and duraciones grow together and keep the same length, which
// crearSticker relies on when it adds up delays by frame index.
std::optional<Decodificada> decodificarTodo(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    Decodificada d;
    while (true) {
        QImage cuadro = lector.read();
        if (cuadro.isNull()) break;
        d.cuadros.push_back(std::move(cuadro));
        // Must follow read(), because the reader reports the delay that belongs to the frame just
        // read.
        d.duraciones.push_back(lector.nextImageDelay());
        // A format without animation stops after one picture, even if the file holds more.
        if (!lector.supportsAnimation() || !lector.canRead()) break;
    }
    if (d.cuadros.empty() || d.cuadros.front().width() == 0 || d.cuadros.front().height() == 0) return std::nullopt;
    return d;
}

}  // namespace

QString RecorteDeSticker::texto() const {
    return QStringLiteral("RecorteDeSticker(%1, %2, %3×%4)").arg(x).arg(y).arg(ancho).arg(alto);
}

bool _esPng(const QByteArray& bytes) { return bytes.size() >= 8 && bytes.startsWith("\x89PNG\r\n\x1a\n"); }

_Cuadrado _cuadradoDe(int ancho, int alto, const std::optional<RecorteDeSticker>& recorte) {
    const int s0 = std::min(ancho, alto);
    if (!recorte) return _Cuadrado{(ancho - s0) / 2, (alto - s0) / 2, s0};
    const int lado = std::clamp(redondear(std::min(recorte->ancho * ancho, recorte->alto * alto)), 1, std::max(1, s0));
    const int x = std::clamp(redondear(recorte->x * ancho), 0, std::max(0, ancho - lado));
    const int y = std::clamp(redondear(recorte->y * alto), 0, std::max(0, alto - lado));
    return _Cuadrado{x, y, lado};
}

// Compares only the width with lado, which is enough because the image is expected to be square.
QImage _escalar(const QImage& imagen, int lado) { return escalarA(imagen, lado, imagen.width() > lado); }

std::optional<QByteArray> normalizarSticker(const QByteArray& bytes) {
    if (bytes.isEmpty()) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage imagen = QImageReader(&buffer).read();
    if (imagen.isNull() || imagen.width() == 0 || imagen.height() == 0) return std::nullopt;
    // A PNG already at the final size goes back byte for byte, with no new encoding.
    if (imagen.width() == kLadoDeSticker && imagen.height() == kLadoDeSticker && _esPng(bytes)) return bytes;
    const int s = std::min(imagen.width(), imagen.height());
    const QImage cuadrado = imagen.copy((imagen.width() - s) / 2, (imagen.height() - s) / 2, s, s);
    return png(escalarA(cuadrado, kLadoDeSticker, s > kLadoDeSticker));
}

std::optional<StickerListo> crearSticker(const PedidoDeSticker& pedido) {
    if (pedido.bytes.isEmpty()) return std::nullopt;
    const auto decodificada = decodificarTodo(pedido.bytes);
    if (!decodificada) return std::nullopt;
    const bool animado = decodificada->cuadros.size() > 1;
    // A still picture without a crop goes through normalizarSticker, so a finished PNG sticker
    // stays unchanged. With a crop it is always encoded again.
    if (!animado && !pedido.recorte) {
        const auto normal = normalizarSticker(pedido.bytes);
        if (!normal) return std::nullopt;
        return StickerListo{*normal, false};
    }
    const QImage& primero = decodificada->cuadros.front();
    // The first frame fixes the square for the whole animation, so the crop does not move between
    // frames.
    const _Cuadrado q = _cuadradoDe(primero.width(), primero.height(), pedido.recorte);
    if (!animado) {
        const QImage recortado = primero.convertToFormat(QImage::Format_RGBA8888).copy(q.x, q.y, q.lado, q.lado);
        return StickerListo{png(_escalar(recortado, kLadoDeSticker)), false};
    }
    const int n = static_cast<int>(decodificada->cuadros.size());
    // Rounds the division up so that at most kMaxCuadrosDeSticker frames remain: 48 frames give
    // step 1, 49 give step 2 and keep 25, and 100 give step 3 and keep 34.
    const int paso = (n + kMaxCuadrosDeSticker - 1) / kMaxCuadrosDeSticker;
    std::vector<CuadroDeGif> cuadros;
    for (int i = 0; i < n; i += paso) {
        int duracion = 0;
        // A kept frame also takes the delays of the frames skipped after it, so the animation
        // lasts as long as before. With step 3 and 40 ms each, it shows for 120 ms. A total of
        // zero or less becomes 100 ms below.
        for (int j = i; j < std::min(i + paso, n); ++j) duracion += decodificada->duraciones[j];
        const QImage recortado =
            decodificada->cuadros[i].convertToFormat(QImage::Format_RGBA8888).copy(q.x, q.y, q.lado, q.lado);
        cuadros.push_back(CuadroDeGif{escalarA(recortado, kLadoDeStickerAnimado, q.lado > kLadoDeStickerAnimado),
                                      duracion > 0 ? duracion : 100});
    }
    QByteArray gif = codificarGif(cuadros, 0);
    if (gif.isEmpty()) throw std::runtime_error("no se pudo codificar el GIF");
    return StickerListo{gif, cuadros.size() > 1};
}

std::optional<QByteArray> recortarEnCirculo(const QByteArray& bytes, int lado, int maxLadoOriginal) {
    try {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader lector(&buffer);
        if (!lector.canRead()) return std::nullopt;
        // The size comes from the header where the format gives it. An invalid size does not
        // refuse the picture; it goes on to be decoded.
        const QSize cabecera = lector.size();
        if (cabecera.isValid() && (cabecera.width() > maxLadoOriginal || cabecera.height() > maxLadoOriginal)) {
            return std::nullopt;  // refused before decoding any pixel
        }
        lector.setAutoTransform(true);  // EXIF orientation
        QImage imagen = lector.read();
        if (imagen.isNull() || imagen.width() == 0 || imagen.height() == 0) return std::nullopt;
        imagen = imagen.convertToFormat(QImage::Format_RGBA8888);
        const int s = std::min(imagen.width(), imagen.height());
        QImage cuadrado = imagen.copy((imagen.width() - s) / 2, (imagen.height() - s) / 2, s, s);
        // Both branches end in RGBA8888, because the loop below reads four bytes per pixel in that
        // order.
        if (s != lado) {
            cuadrado = s > lado ? promediarArea(cuadrado, lado)
                                : cuadrado.scaled(lado, lado, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                      .convertToFormat(QImage::Format_RGBA8888);
        }
        QImage disco(lado, lado, QImage::Format_RGBA8888);
        // A new QImage has undefined pixels, and the loop skips those outside the disc, so they
        // must be cleared first.
        disco.fill(Qt::transparent);
        const double c = (lado - 1) / 2.0;
        for (int i = 0; i < lado; ++i) {
            const uchar* origen = cuadrado.constScanLine(i);
            uchar* destino = disco.scanLine(i);
            for (int j = 0; j < lado; ++j) {
                // Coverage of the pixel by a disc of radius lado / 2, fading over one pixel at the
                // rim. With lado 160 the centre is 79.5: a distance of 79.5 or less gives 1, a
                // distance of 80 gives 0.5, and a corner at about 112 gives 0.
                const double k = std::clamp(lado / 2.0 - std::hypot(j - c, i - c) + 0.5, 0.0, 1.0);
                if (k == 0) continue;
                destino[j * 4] = origen[j * 4];
                destino[j * 4 + 1] = origen[j * 4 + 1];
                destino[j * 4 + 2] = origen[j * 4 + 2];
                // Only alpha is scaled, since RGBA8888 is not premultiplied. An opaque rim pixel
                // with k 0.5 gets alpha 128.
                destino[j * 4 + 3] = static_cast<uchar>(std::lround(origen[j * 4 + 3] * k));
            }
        }
        return png(disco);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<StickerCreado>> crearStickerEnSegundoPlano(QByteArray bytes,
                                                                     std::optional<RecorteDeSticker> recorte) {
    // The request is captured by value, so the worker holds its own bytes and crop and does not
    // depend on this coroutine's frame.
    auto futuro = QtConcurrent::run([pedido = PedidoDeSticker{bytes, recorte}] { return crearSticker(pedido); });
    std::optional<StickerCreado> sticker = co_await futuro;
    co_return sticker;
}

QCoro::Task<std::optional<QByteArray>> recortarEnCirculoEnSegundoPlano(QByteArray bytes) {
    auto futuro = QtConcurrent::run([bytes] { return recortarEnCirculo(bytes, kLadoDeCirculo, kMaxLadoOriginal); });
    std::optional<QByteArray> disco = co_await futuro;
    co_return disco;
}

QCoro::Task<QByteArray> codificarRgbaEnSegundoPlano(int alto, int ancho, std::optional<int> calidad, QByteArray rgba) {
    // The height comes before the width, here and in the call to codificarRgba; two swapped ints
    // would still compile.
    auto futuro = QtConcurrent::run([=] { return codificarRgba(alto, ancho, calidad, rgba); });
    QByteArray bytes = co_await futuro;
    co_return bytes;
}

}  // namespace tolvan
