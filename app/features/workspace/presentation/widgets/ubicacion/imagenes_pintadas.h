#pragma once

// The network pictures that views paint themselves (the map tiles of the location cards and
// of the location sheet, the pictures of link previews in the feed). A picture is asked for
// when it is first painted: taken from its disk store, decoded in the background at its
// size and kept in the shared memory cache of decoded pictures. `cambio` tells the views to
// paint again: when a picture arrives or fails, and every frame while one fades in. A fade
// is counted on the clock from the picture's arrival, painted or not, and the frames stop
// when the last fade is over.

#ifndef Q_MOC_RUN
#include "core/clock.h"
#include "core/media/imagen_de_red.h"
#endif

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

namespace tolvan {

class ImagenesPintadas : public QObject {
    Q_OBJECT

public:
    // Map tiles fade in over 120 ms.
    static constexpr int kFundidoDeTeselaMs = 120;

    static ImagenesPintadas& instancia();

    struct Vista {
        QImage imagen;        // null while it loads or after a failure
        bool fallo = false;   // it could not be had or decoded in this run
        double opacidad = 1;  // fading in after it arrived
    };
#ifndef Q_MOC_RUN
    // The picture of the request, started when needed; it fades in over `fundidoMs` after it
    // arrives (at once with animations off).
    Vista imagen(const PedidoDeImagen& pedido, int fundidoMs = 0);
#endif
    // The zoom-16 tile of that address from the tile store, at 256 × 256.
    Vista tesela(const QString& url);
    // Forgets the failures and the fades (tests).
    void olvidar();
    // A picture is fading in now.
    bool fundiendo() const;
    // Fades count on that clock from now on (tests; the system's by default).
    void setReloj(Clock& reloj);

Q_SIGNALS:
    void cambio();

private:
    ImagenesPintadas();
#ifndef Q_MOC_RUN
    void cargar(const PedidoDeImagen& pedido, const QString& clave, int fundidoMs);
#endif
    void cuadroDeFundido();

    QSet<QString> enCamino_;
    QSet<QString> fallidas_;
    struct Llegada {
        qint64 ms = 0;
        int fundidoMs = 0;
    };
    QHash<QString, Llegada> llegadas_;
    Clock* reloj_;
    Timer fundido_;
};

}  // namespace tolvan
