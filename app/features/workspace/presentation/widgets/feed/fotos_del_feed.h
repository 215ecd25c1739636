#pragma once

// The photos of the feed's bubbles: each decoded in the background at the width bucket of
// its box (never at full size on the UI thread) and kept in the shared memory cache of
// decoded pictures; the feed asks here at paint time and repaints when one arrives. A photo
// being sent is decoded from its bytes the same way.

#ifndef Q_MOC_RUN
#include "core/media/imagen_de_red.h"
#include "features/workspace/domain/models/message.h"
#endif

#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

namespace tolvan {

class FotosDelFeed : public QObject {
    Q_OBJECT

public:
    static constexpr int kFundidoMs = 150;

    explicit FotosDelFeed(QObject* parent = nullptr);
    ~FotosDelFeed() override;

    struct Vista {
        QImage imagen;        // null while it loads or when it failed
        bool fallo = false;   // it could not be had or decoded
        double opacidad = 1;  // fading in after it arrived
    };
    // The photo of the message at that decode width (a bucket), started when needed.
    Vista foto(const Message& m, int anchoDeDecodificacion);
    // The sticker's picture, decoded at 180 px wide.
    Vista sticker(const Message& m);
    // A photo is still fading in: the feed keeps repainting.
    bool fundiendo() const;

Q_SIGNALS:
    // A photo arrived or failed: repaint.
    void cambio();

private:
    Vista obtener(const std::optional<PedidoDeImagen>& pedido, const QString& clave, const QString& id);
    void cargar(const PedidoDeImagen& pedido, const QString& clave, const QString& id);

    QSet<QString> enCamino_;
    QSet<QString> fallidas_;
    QHash<QString, qint64> llegadas_;
    QElapsedTimer reloj_;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace tolvan
