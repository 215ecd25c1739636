#pragma once

// The frames of what moves in the feed (a photo fading in, an animated sticker, the typing
// dots, the older-page spinner). Painting asks here for the next frame of what it just
// painted moving: that zone is repainted when its next frame is due. Nothing ticks on its
// own: a zone that is not painted again (scrolled away, its window hidden or minimised, its
// animation over) asks for no frame, so the feed falls quiet. With animations turned off a
// frame still due repaints at once and asks for nothing more.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers it pulls in
#include "core/clock.h"
#endif

#include <QObject>
#include <QRect>
#include <QRegion>

#include <cstdint>
#include <vector>

class QPainter;
class QRectF;

namespace tolvan {

class AnimacionesDelFeed : public QObject {
    Q_OBJECT

public:
    // A frame of a fade or of the dots: about 60 a second.
    static constexpr int64_t kCuadroMs = 16;

    explicit AnimacionesDelFeed(Clock& reloj = Clock::system(), QObject* parent = nullptr);
    // Later frames count on that clock; what was asked on the old one is dropped.
    void setReloj(Clock& reloj);

    // Repaint that zone (widget coordinates) in `enMs`. A zone already waiting keeps the
    // earlier of the two times.
    void pedirCuadro(const QRect& zona, int64_t enMs);
    // The same for a box in the painter's coordinates, while it paints the widget.
    void pedirCuadro(const QPainter& p, const QRectF& caja, int64_t enMs);
    // Forgets every frame asked (the feed shows another chat).
    void olvidar();
    // Frames are waiting.
    bool esperando() const { return !pendientes_.empty(); }

Q_SIGNALS:
    void repintar(const QRegion& zona);

private:
    void programar();
    void vencer();

    struct Pendiente {
        QRect zona;
        int64_t vence = 0;
    };
    Clock* reloj_;
    std::vector<Pendiente> pendientes_;
    Timer proximo_;
    int64_t proximoVence_ = 0;
};

}  // namespace tolvan
