#pragma once

// The photos of the feed's bubbles: each decoded in the background at the width bucket of
// its box (never at full size on the UI thread) and kept in the shared memory cache of
// decoded pictures; the feed asks here at paint time and repaints when one arrives. A photo
// being sent is decoded from its bytes the same way.

#ifndef Q_MOC_RUN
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
    // A photo is still fading in: the feed keeps repainting.
    bool fundiendo() const;

Q_SIGNALS:
    // A photo arrived or failed: repaint.
    void cambio();

private:
    void cargar(const Message& m, int ancho);

    QSet<QString> enCamino_;
    QSet<QString> fallidas_;
    QHash<QString, qint64> llegadas_;
    QElapsedTimer reloj_;
    std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
};

}  // namespace tolvan
