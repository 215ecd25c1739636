#pragma once

// The photos of the feed's bubbles: each decoded in the background at the width bucket of
// its box (never at full size on the UI thread) and kept in the shared memory cache of
// decoded pictures; the feed asks here at paint time and repaints when one arrives. A photo
// being sent is decoded from its bytes the same way. A photo fades in over the 150 ms after
// it arrived, counted on the clock whether or not it is painted meanwhile; with animations
// off it shows at once. Animated stickers come with their frames (StickersAnimados).

#ifndef Q_MOC_RUN
#include "core/clock.h"
#include "core/media/imagen_de_red.h"
#include "features/workspace/domain/models/message.h"
#endif

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace tolvan {

class StickersAnimados;

class FotosDelFeed : public QObject {
    Q_OBJECT

public:
    static constexpr int kFundidoMs = 150;

    explicit FotosDelFeed(Clock& reloj = Clock::system(), QObject* parent = nullptr);
    ~FotosDelFeed() override;
    // Fades and sticker frames count on that clock from now on.
    void setReloj(Clock& reloj);

    struct Vista {
        QImage imagen;        // null while it loads or when it failed
        bool fallo = false;   // it could not be had or decoded
        double opacidad = 1;  // fading in after it arrived
        // An animated sticker: when its next frame is due (none: it rests).
        std::optional<int64_t> siguienteCuadroEnMs;
    };
    // The photo of the message at that decode width (a bucket), started when needed.
    Vista foto(const Message& m, int anchoDeDecodificacion);
    // Where a sticker's picture comes from (none without bytes or an address that resolves)
    // and whether it may move: worked out once for a row, not at every frame it paints.
    struct FuenteDeSticker {
        std::optional<PedidoDeImagen> pedido;
        bool animable = false;
        QString id;
    };
    static FuenteDeSticker fuenteDeSticker(const Message& m);
    // The sticker's picture, decoded at 180 px wide; an animated one, its frame now.
    Vista sticker(const FuenteDeSticker& fuente);
    Vista sticker(const Message& m) { return sticker(fuenteDeSticker(m)); }
    // A photo is still fading in.
    bool fundiendo() const;
    StickersAnimados& animados() { return *animados_; }

Q_SIGNALS:
    // A photo arrived or failed: repaint.
    void cambio();

private:
    Vista obtener(const std::optional<PedidoDeImagen>& pedido, const QString& clave, const QString& id);
    void cargar(const PedidoDeImagen& pedido, const QString& clave, const QString& id);

    QSet<QString> enCamino_;
    QSet<QString> fallidas_;
    // When each photo arrived (clock time), while it may still be fading in.
    QHash<QString, int64_t> llegadas_;
    Clock* reloj_;
    StickersAnimados* animados_;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace tolvan
