#pragma once

// The animated stickers of the feed (GIF files): the file decoded in the background at the
// sticker's decode width, every frame (at most 120) with how long it stays, kept for the last
// few stickers shown. Each animation starts when it is first painted; the frame shown is the
// one its time has come to, and the painter asks the feed for a frame when the next is due.
// With animations off, and once a sticker that plays a set number of times is done, the
// picture rests: the first frame, or the last one when it finished.

#ifndef Q_MOC_RUN
#include "core/clock.h"
#include "core/media/imagen_de_red.h"
#endif

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class StickersAnimados : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaxCuadros = 120;
    static constexpr int kMaxAnimaciones = 8;

    explicit StickersAnimados(Clock& reloj = Clock::system(), QObject* parent = nullptr);
    ~StickersAnimados() override;
    // Animations count time on that clock from now on.
    void setReloj(Clock& reloj);

    // Whether the sticker's picture may move: a GIF file (by its name, or by its bytes).
    static bool esAnimable(const std::optional<QString>& mediaUrl, const std::optional<QByteArray>& bytes);

    struct Cuadro {
        QImage imagen;  // null while it loads or after a failure
        bool fallo = false;
        // When the next frame is due; none: the picture rests.
        std::optional<int64_t> siguienteEnMs;
    };
#ifndef Q_MOC_RUN
    // The frame to paint now of the sticker of that request (its `clave` names it), loading
    // it when needed.
    Cuadro cuadro(const PedidoDeImagen& pedido);
#endif
    // Where a frame shows on the device: the size of its box in device pixels, and how far
    // past a whole pixel its top-left corner lies (each part in [0, 1)).
    struct EnPantalla {
        QSizeF tamano;
        QPointF fase;
        double escala = 1;  // the device's pixel ratio
        friend bool operator==(const EnPantalla&, const EnPantalla&) = default;
    };
    // The frame `cuadro` of the sticker named `clave` drawn as a smooth-scaled picture shows
    // at that place: an image to paint at the whole device pixel, which gives the pixels the
    // frame drawn into its box there gives. Each frame is drawn once for a place and kept
    // while the sticker shows there (a frame of a sticker at rest costs a copy, not a
    // scaling). Null when `cuadro` is no frame of a kept animation.
    QImage enPantalla(const QString& clave, const QImage& cuadro, const EnPantalla& donde);
    // The picture drawn into that box as smooth scaling draws it, on a transparent ground.
    static QImage dibujar(const QImage& cuadro, const EnPantalla& donde);

    // How many animations are decoded and kept.
    int guardadas() const { return static_cast<int>(animaciones_.size()); }

Q_SIGNALS:
    // A sticker's frames arrived, or it failed: repaint.
    void cambio();

private:
    struct Animacion {
        std::vector<QImage> cuadros;
        std::vector<int64_t> finesMs;  // when each frame ends, from the start of a play
        int veces = 0;                 // plays; 0: for ever
        std::optional<int64_t> inicioMs;
        // The frames drawn for the place they showed last (null: not drawn yet).
        std::vector<QImage> dibujados;
        std::optional<EnPantalla> dibujadosPara;
    };
#ifndef Q_MOC_RUN
    void cargar(const PedidoDeImagen& pedido);
#endif
    void guardar(const QString& clave, std::shared_ptr<Animacion> animacion);

    Clock* reloj_;
    QHash<QString, std::shared_ptr<Animacion>> animaciones_;
    QStringList uso_;  // least recently shown first
    QSet<QString> enCamino_;
    QSet<QString> fallidas_;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace tolvan
