#pragma once

// Decode sizes: a drawing width becomes one of six width buckets, and a picture is decoded
// at the smallest size that still covers its box, never larger than its source. The
// decoding, measuring and re-encoding of pictures run on a worker thread and hand their
// result back to the UI thread; finished decodes are handed back one per turn of its loop.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <qcoro/qcorotask.h>

#include <array>
#include <coroutine>
#include <optional>
#include <utility>
#include <vector>

class QThreadPool;
class QWidget;

namespace tolvan {

// The workers of the pictures' work (decoding, measuring, shrinking, reading kept pictures):
// a pool of their own with half the cores (at least one). Qt's own work runs on the global
// pool (the raster engine fills a large area in parallel while a window paints, and waits for
// it): behind a queue of decodes there, painting would stall for as long as the queue lasts.
QThreadPool* hilosDeImagenes();

// The turn of the calling thread's event loop in which a finished piece of the pictures'
// work is handed back: one piece per turn, in the order they finished, so that many decodes
// that finish together are not all handled (and painted) in a single turn.
//     auto turno = turnoDeEntrega();
//     co_await turno;
struct TurnoDeEntrega {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> continuacion) const;
    void await_resume() const noexcept {}
};
inline TurnoDeEntrega turnoDeEntrega() { return {}; }
// How many finished pieces of this thread wait for their turn.
int entregasEnEspera();

// Decode-width buckets in physical pixels, ascending.
inline constexpr std::array<int, 6> kAnchosDeDecodificacion = {64, 128, 256, 512, 1024, 2048};

// The first bucket at least `ancho × proporcion` wide; 2048 for anything wider, zero,
// negative or not a number.
int anchoDeDecodificacion(double ancho, double proporcion);
// The same for the device pixel ratio of the widget's screen (1 without a widget).
int anchoDeDecodificacionEn(const QWidget* contexto, double ancho);

// The decode size (width, height) of an a × b source for a box `ancho` wide (and `alto`
// high, covering it), or none when the source needs no shrinking. Never enlarges, never 0.
std::optional<QSize> tamanoObjetivo(int a, int b, int ancho, std::optional<int> alto = std::nullopt);

// Decodes the first frame at tamanoObjetivo (cover) or at full size when no shrinking is
// needed; the full size of the source is given back too. Runs on the calling thread:
// meant for workers (see decodificarEnSegundoPlano).
struct ImagenDecodificada {
    QImage imagen;
    QSize original;
};
std::optional<ImagenDecodificada> decodificarATamano(const QByteArray& bytes, int ancho,
                                                     std::optional<int> alto = std::nullopt);
// The same on a worker thread; the UI thread never decodes a picture. The result comes back
// in its own turn (turnoDeEntrega).
QCoro::Task<std::optional<ImagenDecodificada>> decodificarEnSegundoPlano(QByteArray bytes, int ancho,
                                                                         std::optional<int> alto = std::nullopt);

// The frames of an animated picture (a GIF), each decoded as decodificarATamano would for
// `ancho`, with how long each stays (ms; a delay of 10 ms or less counts as 100, as browsers show
// such files) and how often the animation plays (0: for ever); at most `maxCuadros` frames.
// A still picture gives one frame. Runs on the calling thread: meant for workers.
struct CuadrosDecodificados {
    std::vector<QImage> cuadros;
    std::vector<int> demorasMs;
    int veces = 0;
};
std::optional<CuadrosDecodificados> decodificarCuadros(const QByteArray& bytes, int ancho, int maxCuadros);
// The same on a worker thread.
QCoro::Task<std::optional<CuadrosDecodificados>> decodificarCuadrosEnSegundoPlano(QByteArray bytes, int ancho,
                                                                                  int maxCuadros);

// The (height, width) of encoded image bytes, from their header; none for empty bytes,
// bytes that are no image, or a side under 1.
QCoro::Task<std::optional<std::pair<int, int>>> medirImagen(QByteArray bytes);

bool esJpeg(const QByteArray& bytes);
bool esPng(const QByteArray& bytes);

// Re-encodes a JPEG or PNG wider than `ancho` at that width (JPEG at `calidad`), decoding
// it straight at the target size on a worker thread; none when the bytes are not a still
// JPEG or PNG, are not wider, or the result is not smaller.
QCoro::Task<std::optional<QByteArray>> achicarFoto(QByteArray bytes, int ancho = 1280, int calidad = 82);

// Encodes ancho × alto RGBA pixels (R, G, B, A order) as PNG, or as JPEG at `calidad`.
// Throws std::invalid_argument when the pixel count does not match.
QByteArray codificarRgba(int alto, int ancho, std::optional<int> calidad, const QByteArray& rgba);

}  // namespace tolvan
