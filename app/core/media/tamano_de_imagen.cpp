/*
 * Decodes, measures and re-encodes pictures, with the heavy work on a pool of its own.
 * anchoDeDecodificacion turns a drawing width into a bucket, and tamanoObjetivo turns a source
 * size and a width into the size that the reader is given before it reads. The plain functions
 * work on the calling thread; the coroutines run such work on the pool and await its future.
 * decodificarEnSegundoPlano then waits a second time, in a per-thread queue that a timer empties
 * one piece at a time. Pictures that cannot be read give none, while codificarRgba throws.
 */
#include "core/media/tamano_de_imagen.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QImageWriter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <deque>
#include <stdexcept>

namespace tolvan {

namespace {

struct PoolDeImagenes : QThreadPool {
    // On a single core the half is 0, which the lower bound raises to 1.
    PoolDeImagenes() { setMaxThreadCount(std::max(1, QThread::idealThreadCount() / 2)); }
};
Q_GLOBAL_STATIC(PoolDeImagenes, poolDeImagenes)

// The finished pieces waiting for their turn, and the timer that hands one back per turn: a
// timer of 0 ms fires at most once per turn of the loop.
class Entregas : public QObject {
public:
    Entregas() {
        timer_.setInterval(0);
        connect(&timer_, &QTimer::timeout, this, &Entregas::una);
    }
    // The handle is not owned: the suspended coroutine must stay alive until its turn, because una
    // resumes it without a check.
    void poner(std::coroutine_handle<> continuacion) {
        cola_.push_back(continuacion);
        if (!timer_.isActive()) timer_.start();
    }
    int cuantas() const { return static_cast<int>(cola_.size()); }

private:
    void una() {
        if (cola_.empty()) {
            timer_.stop();
            return;
        }
        const std::coroutine_handle<> siguiente = cola_.front();
        // Taken out, and the timer stopped if nothing is left, before resuming: the resumed
        // coroutine may ask for another turn at once, and poner must then find a consistent queue
        // and start the timer again.
        cola_.pop_front();
        if (cola_.empty()) timer_.stop();
        siguiente.resume();
    }

    std::deque<std::coroutine_handle<>> cola_;
    QTimer timer_;
};

// One queue per thread, gone with the application (the UI thread's) or with its thread.
Entregas& entregas() {
    // The guarded pointer turns null when the queue is deleted by its parent or by deleteLater, so
    // a later call makes a new one instead of using a dead object.
    thread_local QPointer<Entregas> e;
    if (!e) {
        e = new Entregas;
        QThread* hilo = QThread::currentThread();
        if (QCoreApplication::instance() && hilo == QCoreApplication::instance()->thread()) {
            e->setParent(QCoreApplication::instance());
        } else {
            QObject::connect(hilo, &QThread::finished, e, &QObject::deleteLater);
        }
    }
    return *e;
}

}  // namespace

void TurnoDeEntrega::await_suspend(std::coroutine_handle<> continuacion) const { entregas().poner(continuacion); }

int entregasEnEspera() { return entregas().cuantas(); }

QThreadPool* hilosDeImagenes() { return poolDeImagenes(); }

int anchoDeDecodificacion(double ancho, double proporcion) {
    const double px = ancho * proporcion;
    // Must come before the search: a NaN fails each comparison there, and zero or less would fit
    // the smallest bucket.
    if (!std::isfinite(px) || px <= 0) return kAnchosDeDecodificacion.back();
    // A width of 100 at a ratio of 1.5 needs 150 pixels and gets the 256 bucket.
    for (int balde : kAnchosDeDecodificacion) {
        if (balde >= px) return balde;
    }
    return kAnchosDeDecodificacion.back();
}

int anchoDeDecodificacionEn(const QWidget* contexto, double ancho) {
    const double proporcion = contexto ? contexto->devicePixelRatioF() : 1.0;
    return anchoDeDecodificacion(ancho, proporcion > 0 ? proporcion : 1.0);
}

// Here a is the source's width and b its height. The results are rounded up so that the box stays
// covered, and the products are made in 64 bits because two int sides can overflow 32.
std::optional<QSize> tamanoObjetivo(int a, int b, int ancho, std::optional<int> alto) {
    if (a <= 0 || b <= 0) return std::nullopt;
    const auto techo = [](int64_t x, int64_t divisor) { return (x + divisor - 1) / divisor; };
    // True when fitting the width would leave the picture lower than the box, so the height
    // decides. For 4000 × 1000 in a 500 × 500 box the width alone would give 500 × 125; the height
    // gives 2000 × 500.
    if (alto && static_cast<int64_t>(b) * ancho < static_cast<int64_t>(a) * *alto) {
        if (*alto >= b) return std::nullopt;
        const int64_t w = std::max<int64_t>(1, techo(static_cast<int64_t>(a) * *alto, b));
        return QSize(static_cast<int>(w), *alto);
    }
    // The width decides: 4000 × 3000 at 512 gives 512 × 384. A source no wider than the box is
    // left as it is.
    if (ancho < a) {
        const int64_t h = std::max<int64_t>(1, techo(static_cast<int64_t>(b) * ancho, a));
        return QSize(ancho, static_cast<int>(h));
    }
    return std::nullopt;
}

std::optional<ImagenDecodificada> decodificarATamano(const QByteArray& bytes, int ancho, std::optional<int> alto) {
    if (bytes.isEmpty()) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    const QSize original = lector.size();
    // Some pictures do not tell their size before they are decoded. They are read at full size,
    // and the reader is asked again afterwards.
    if (original.isValid()) {
        if (const auto objetivo = tamanoObjetivo(original.width(), original.height(), ancho, alto)) {
            lector.setScaledSize(*objetivo);
        }
    }
    QImage imagen = lector.read();
    if (imagen.isNull()) return std::nullopt;
    return ImagenDecodificada{std::move(imagen), original.isValid() ? original : lector.size()};
}

// The bytes are taken by value, so they stay valid in the coroutine while it is suspended; the
// worker's lambda holds its own QByteArray, which shares the data.
QCoro::Task<std::optional<ImagenDecodificada>> decodificarEnSegundoPlano(QByteArray bytes, int ancho,
                                                                         std::optional<int> alto) {
    auto futuro =
        QtConcurrent::run(hilosDeImagenes(), [bytes, ancho, alto] { return decodificarATamano(bytes, ancho, alto); });
    std::optional<ImagenDecodificada> resultado = co_await futuro;
    auto turno = turnoDeEntrega();
    // The future is done by now. This second wait spreads out decodes that finish together.
    co_await turno;
    co_return resultado;
}

std::optional<CuadrosDecodificados> decodificarCuadros(const QByteArray& bytes, int ancho, int maxCuadros) {
    if (bytes.isEmpty() || maxCuadros < 1) return std::nullopt;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    const QSize original = lector.size();
    std::optional<QSize> objetivo;
    if (original.isValid()) objetivo = tamanoObjetivo(original.width(), original.height(), ancho);
    CuadrosDecodificados r;
    // The reader says -1 for a loop without end and 0 for a single play.
    const int vueltas = lector.loopCount();
    // The reader counts repeats after the first play, so 2 becomes 3 plays; without end becomes 0.
    r.veces = vueltas < 0 ? 0 : vueltas + 1;
    while (static_cast<int>(r.cuadros.size()) < maxCuadros) {
        if (objetivo) lector.setScaledSize(*objetivo);
        QImage cuadro = lector.read();
        // A frame that cannot be read ends the list, and the frames before it are kept. With none
        // before it the answer is none.
        if (cuadro.isNull()) break;
        // Asked after the read, since the delay belongs to the frame just read. Both lists grow
        // together, so one index serves a frame and its delay.
        const int demora = lector.nextImageDelay();
        r.cuadros.push_back(std::move(cuadro));
        r.demorasMs.push_back(demora <= 10 ? 100 : demora);
        // Ends a still picture after its one frame, and an animation when no frame is left.
        if (!lector.supportsAnimation() || !lector.canRead()) break;
    }
    if (r.cuadros.empty()) return std::nullopt;
    return r;
}

QCoro::Task<std::optional<CuadrosDecodificados>> decodificarCuadrosEnSegundoPlano(QByteArray bytes, int ancho,
                                                                                  int maxCuadros) {
    auto futuro = QtConcurrent::run(
        hilosDeImagenes(), [bytes, ancho, maxCuadros] { return decodificarCuadros(bytes, ancho, maxCuadros); });
    std::optional<CuadrosDecodificados> resultado = co_await futuro;
    co_return resultado;
}

QCoro::Task<std::optional<std::pair<int, int>>> medirImagen(QByteArray bytes) {
    if (bytes.isEmpty()) co_return std::nullopt;
    auto futuro = QtConcurrent::run(hilosDeImagenes(), [bytes]() -> std::optional<std::pair<int, int>> {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader lector(&buffer);
        QSize tamano = lector.size();
        // When the header gives no size, the first frame is decoded in full to measure it.
        if (!tamano.isValid()) {
            const QImage primera = lector.read();
            if (primera.isNull()) return std::nullopt;
            tamano = primera.size();
        }
        if (tamano.width() < 1 || tamano.height() < 1) return std::nullopt;
        // Height comes first in this pair, unlike in QSize.
        return std::pair<int, int>{tamano.height(), tamano.width()};
    });
    std::optional<std::pair<int, int>> medida = co_await futuro;
    co_return medida;
}

// Compares the first three bytes with the JPEG start bytes. The casts matter where char is signed:
// 255 would read as -1.
bool esJpeg(const QByteArray& bytes) {
    return bytes.size() > 3 && static_cast<uchar>(bytes[0]) == 255 && static_cast<uchar>(bytes[1]) == 216 &&
           static_cast<uchar>(bytes[2]) == 255;
}

// Compares the first four bytes of the PNG signature; the rest of the file is not checked.
bool esPng(const QByteArray& bytes) {
    return bytes.size() > 8 && static_cast<uchar>(bytes[0]) == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' &&
           bytes[3] == 'G';
}

QByteArray codificarRgba(int alto, int ancho, std::optional<int> calidad, const QByteArray& rgba) {
    // The view below reads alto × ancho × 4 bytes straight from the array, so a shorter one would
    // be read past its end.
    if (alto <= 0 || ancho <= 0 || rgba.size() != static_cast<qsizetype>(alto) * ancho * 4) {
        throw std::invalid_argument("los píxeles no son ancho × alto × 4 bytes");
    }
    // The view copies nothing and is valid just as long as rgba. The row length is given because
    // rows here have no padding.
    const QImage vista(reinterpret_cast<const uchar*>(rgba.constData()), ancho, alto, ancho * 4,
                       QImage::Format_RGBA8888);
    QByteArray salida;
    QBuffer buffer(&salida);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter escritor(&buffer, calidad ? "jpeg" : "png");
    if (calidad) escritor.setQuality(*calidad);
    // JPEG has no transparency, so the alpha channel is dropped for it; PNG keeps it.
    const QImage imagen = calidad ? vista.convertToFormat(QImage::Format_RGB888) : vista.copy();
    if (!escritor.write(imagen)) throw std::runtime_error("no se pudo codificar la imagen");
    return salida;
}

QCoro::Task<std::optional<QByteArray>> achicarFoto(QByteArray bytes, int ancho, int calidad) {
    // The kind is judged by the bytes and decides the output too: a JPEG stays a JPEG and a PNG
    // stays a PNG, for which the quality is not used.
    const bool jpeg = esJpeg(bytes);
    if (!jpeg && !esPng(bytes)) co_return std::nullopt;
    auto futuro = QtConcurrent::run(hilosDeImagenes(), [bytes, ancho, calidad, jpeg]() -> std::optional<QByteArray> {
        try {
            QBuffer buffer;
            buffer.setData(bytes);
            buffer.open(QIODevice::ReadOnly);
            QImageReader lector(&buffer);
            const QSize original = lector.size();
            const auto objetivo =
                original.isValid() ? tamanoObjetivo(original.width(), original.height(), ancho) : std::nullopt;
            // No target means that the picture is not wider than asked or its size is unknown;
            // either way it is not re-encoded.
            if (!objetivo) return std::nullopt;
            // Re-encoding writes a single frame, so an animated picture would lose its motion.
            if (lector.supportsAnimation() && lector.imageCount() > 1) return std::nullopt;
            lector.setScaledSize(*objetivo);
            // A failed read gives a null image, which stays null through the conversion, so one
            // test afterwards covers both.
            const QImage cuadro = lector.read().convertToFormat(QImage::Format_RGBA8888);
            if (cuadro.isNull()) return std::nullopt;
            QByteArray rgba(reinterpret_cast<const char*>(cuadro.constBits()), cuadro.sizeInBytes());
            // Rows may carry padding at their end. codificarRgba takes exactly width × 4 bytes a
            // row, so the rows are then copied one by one without it.
            if (cuadro.bytesPerLine() != cuadro.width() * 4) {
                rgba.clear();
                for (int y = 0; y < cuadro.height(); ++y)
                    rgba.append(reinterpret_cast<const char*>(cuadro.constScanLine(y)), cuadro.width() * 4);
            }
            QByteArray codificado =
                codificarRgba(cuadro.height(), cuadro.width(), jpeg ? std::optional<int>(calidad) : std::nullopt, rgba);
            // Bytes of equal size count as no gain, and the caller gets none.
            if (codificado.size() >= bytes.size()) return std::nullopt;
            return codificado;
        } catch (const std::exception&) {
            // The errors thrown by codificarRgba end here as none, so they do not reach the
            // coroutine through the future.
            return std::nullopt;
        }
    });
    std::optional<QByteArray> menor = co_await futuro;
    co_return menor;
}

}  // namespace tolvan
