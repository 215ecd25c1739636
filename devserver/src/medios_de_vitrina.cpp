/*
 * Draws the showcase's media in memory, computing each pixel or sound sample from a formula.
 * avatar and foto hand a colour function to png, which packs the rows into a PNG; stickerAnimado
 * gives gifAnimado a function that picks palette entries, and tono builds a WAV around its
 * samples. The pictures depend only on their arguments, so a seed gives the same picture each
 * time. guardar is separate: it puts finished bytes in the uploads folder and records their
 * content type.
 */
#include "medios_de_vitrina.h"

#include "gif_animado.h"
#include "server_context.h"

#include <QDir>
#include <QFile>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tolvan::devserver::vitrina {
namespace {

// The CRC-32 that PNG uses, with a table built on the first call. The cast to uint8_t is needed
// because a signed char above 0x7F would spread its sign bits into the index.
uint32_t crc(const QByteArray& datos) {
    static const auto tabla = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (const char b : datos) c = tabla[(c ^ static_cast<uint8_t>(b)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void bigEndian(QByteArray& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.append(static_cast<char>((v >> s) & 0xFF));
}

// Appends one PNG chunk: length, type, data, CRC. The length counts the data alone while the CRC
// covers type and data, so the empty IEND has length 0 and takes 12 bytes. `tipo` must have four
// characters.
void trozo(QByteArray& png, const char* tipo, const QByteArray& datos) {
    bigEndian(png, static_cast<uint32_t>(datos.size()));
    QByteArray conTipo(tipo, 4);
    conTipo += datos;
    png += conTipo;
    bigEndian(png, crc(conTipo));
}

// An RGB picture from a function of (x, y) to 0xRRGGBB.
template <typename F>
QByteArray png(int ancho, int alto, F color) {
    QByteArray crudo;
    crudo.reserve((ancho * 3 + 1) * alto);
    for (int y = 0; y < alto; ++y) {
        // Each row begins with its filter byte, 0 for none. A 96-pixel row is therefore 289 bytes,
        // and a 96 by 96 picture 27744 before compression.
        crudo.append('\0');
        for (int x = 0; x < ancho; ++x) {
            const uint32_t c = color(x, y);
            crudo.append(static_cast<char>((c >> 16) & 0xFF));
            crudo.append(static_cast<char>((c >> 8) & 0xFF));
            crudo.append(static_cast<char>(c & 0xFF));
        }
    }
    QByteArray salida("\x89PNG\r\n\x1a\n", 8);
    QByteArray cabecera;
    bigEndian(cabecera, static_cast<uint32_t>(ancho));
    bigEndian(cabecera, static_cast<uint32_t>(alto));
    // 8 bits per channel, RGB colour, then the standard compression and filter methods and no
    // interlacing.
    cabecera.append("\x08\x02\x00\x00\x00", 5);
    trozo(salida, "IHDR", cabecera);
    trozo(salida, "IDAT", qCompress(crudo, 9).mid(4));  // qCompress prefixes the length
    trozo(salida, "IEND", {});
    return salida;
}

// Blends channel by channel: t = 0 gives `a`, 1 gives `b`. Nothing clamps the result, so a t that
// pushes a channel outside 0..255 would spoil the colour. The hills in foto go up to nearly 1.5,
// which their two greens can bear.
uint32_t mezclar(uint32_t a, uint32_t b, double t) {
    auto canal = [&](int s) {
        const double va = (a >> s) & 0xFF, vb = (b >> s) & 0xFF;
        return static_cast<uint32_t>(va + (vb - va) * t) << s;
    };
    return canal(16) | canal(8) | canal(0);
}

const uint32_t kColores[] = {0xE57373, 0x64B5F6, 0x81C784, 0xFFB74D, 0xBA68C8, 0x4DB6AC, 0xF06292, 0x9575CD};

}  // namespace

// A round avatar: a diagonal gradient of two colours with a lighter ring of circles.
QByteArray avatar(int semilla) {
    // `semilla` must not be negative, since % keeps the sign and would index before the array. The
    // step of 3 keeps the two colours different.
    const uint32_t a = kColores[semilla % 8], b = kColores[(semilla + 3) % 8];
    return png(96, 96, [&](int x, int y) {
        const double dx = x - 47.5, dy = y - 47.5;
        const double r = std::sqrt(dx * dx + dy * dy);
        // x + y runs from 0 to 190, so the gradient spans exactly corner to corner. The rings are
        // 3 pixels wide and 18 apart, shifted outward or inward by the seed.
        uint32_t c = mezclar(a, b, (x + y) / 190.0);
        if (std::fmod(r + semilla * 3, 18) < 3) c = mezclar(c, 0xFFFFFF, 0.35);
        return c;
    });
}

// A landscape-like photo: sky, sun, hills.
QByteArray foto(int semilla, int ancho, int alto) {
    const uint32_t cielo = kColores[semilla % 8];
    return png(ancho, alto, [&](int x, int y) {
        const double fx = double(x) / ancho, fy = double(y) / alto;
        // The skyline moves between 0.50 and 0.74 of the height, with one to three waves depending
        // on the seed. Hills are tested before the sun, so they would cover it.
        const double colina = 0.62 + 0.12 * std::sin(fx * 6.28 * (1 + semilla % 3) + semilla);
        if (fy > colina) return mezclar(0x2E7D32, 0x1B5E20, (fy - colina) * 3);
        const double sx = fx - 0.75, sy = fy - 0.25;
        if (sx * sx + sy * sy < 0.006) return 0xFFF59Du;
        return mezclar(cielo, 0xFFFFFF, fy);
    });
}

// An animated sticker: a round face that bounces and blinks, on a transparent ground, 14
// frames of 80 ms, looping.
QByteArray stickerAnimado() {
    static const uint32_t paleta[16] = {0xFFFFFF, 0xFFCA28, 0xF9A825, 0x5D4037, 0xE53935, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                        0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    constexpr int kLado = 160, kCuadros = 14;
    return gifAnimado(kLado, kLado, kCuadros, 8, paleta, [](int cuadro, int x, int y) {
        // Half the phase runs from 0 towards pi, which makes one bounce per loop: the centre is at
        // 86 on frame 0, at 72 on frame 7, and returns without a jump. The blink falls on that top
        // frame.
        const double fase = 6.2832 * cuadro / kCuadros;
        const double cy = 86 - 14 * std::abs(std::sin(fase / 2));
        const double dx = x - 80.0, dy = y - cy;
        const double r = std::sqrt(dx * dx + dy * dy);
        // The results are palette indexes, and the first match wins: 0 ground, 2 rim, 3 eyes, 4
        // smile, 1 face.
        if (r > 62) return 0;
        if (r > 58) return 2;
        // Eyes (closed on one frame) and a smile.
        const bool parpadea = cuadro == kCuadros / 2;
        for (const double ox : {-22.0, 22.0}) {
            const double ex = dx - ox, ey = dy + 14;
            if (parpadea ? (std::abs(ey) < 2 && std::abs(ex) < 8) : ex * ex + ey * ey < 64) return 3;
        }
        if (dy > 8 && dy < 30 && std::abs(r - 34) < 3) return 4;
        return 1;
    });
}

// A mono 16-bit WAV of a soft tone that fades in and out.
QByteArray tono(double segundos, double hz) {
    const int tasa = 16000;
    const int muestras = static_cast<int>(segundos * tasa);
    QByteArray datos;
    for (int i = 0; i < muestras; ++i) {
        const double t = double(i) / tasa;
        // Fades over a quarter of a second at each end. A tone under half a second never reaches
        // full level: 0.2 s peaks at 0.4.
        const double env = std::min(1.0, std::min(t, segundos - t) * 4);
        const auto v = static_cast<int16_t>(6000 * env * std::sin(6.2832 * hz * t) * (0.6 + 0.4 * std::sin(t * 5)));
        datos.append(static_cast<char>(v & 0xFF));
        datos.append(static_cast<char>((v >> 8) & 0xFF));
    }
    auto le = [](QByteArray& out, uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) out.append(static_cast<char>((v >> (8 * k)) & 0xFF));
    };
    QByteArray wav("RIFF");
    // The RIFF size leaves out its own first 8 bytes, so it is the 44-byte header less 8, plus the
    // samples.
    le(wav, 36 + datos.size(), 4);
    wav += "WAVEfmt ";
    le(wav, 16, 4);
    le(wav, 1, 2);
    le(wav, 1, 2);
    le(wav, tasa, 4);
    le(wav, tasa * 2, 4);
    le(wav, 2, 2);
    le(wav, 16, 2);
    wav += "data";
    le(wav, datos.size(), 4);
    return wav + datos;
}

// An existing file of that name is overwritten. `nombre` should be plain, with no '/' and nothing
// that a URL would percent-encode, because serveMedia refuses such names.
std::string guardar(ServerContext& ctx, const QString& nombre, const QByteArray& bytes, const QByteArray& tipo) {
    QFile archivo(QDir(ctx.uploadsDir).filePath(nombre));
    if (archivo.open(QIODevice::WriteOnly)) archivo.write(bytes);
    ctx.uploads[nombre] = tipo;
    return QString(QStringLiteral("/uploads/") + nombre).toStdString();
}

}  // namespace tolvan::devserver::vitrina
