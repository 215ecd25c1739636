/*
 * Plays a local video file for the preview by wrapping a QMediaPlayer and its audio output. The
 * load has to be awaited through preparar() first; only after it succeeds do position, duration
 * and playback changes reach listeners as cambiado. The video surface is made on the first request
 * and attached to the same player.
 */
#include "features/workspace/presentation/widgets/dialogs/reproductor_de_previa.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QPointer>
#include <QUrl>
#include <QVideoWidget>
#include <qcoro/qcorosignal.h>

#include <chrono>
#include <stdexcept>

namespace tolvan {
namespace {

using namespace std::chrono_literals;

class ReproductorLocal final : public ReproductorDePrevia {
public:
    explicit ReproductorLocal(const QString& ruta)
        : ruta_(ruta), reproductor_(new QMediaPlayer(this)), audio_(new QAudioOutput(this)) {
        // GStreamer opens nothing without an audio output.
        reproductor_->setAudioOutput(audio_);
    }
    ~ReproductorLocal() override {
        // Cut the signals before stopping: stop() changes the playback state, and cambiado must
        // not go out from an object being destroyed.
        disconnect(reproductor_, nullptr, this, nullptr);
        reproductor_->stop();
    }

    QCoro::Task<void> preparar() override {
        // The object can be destroyed while the coroutine is suspended, so the loop and the check
        // after it look at this pointer before touching any member.
        QPointer<QMediaPlayer> reproductor(reproductor_);
        reproductor_->setSource(QUrl::fromLocalFile(ruta_));
        while (reproductor) {
            const auto estado = reproductor->mediaStatus();
            if (estado == QMediaPlayer::LoadedMedia || estado == QMediaPlayer::BufferedMedia) break;
            if (estado == QMediaPlayer::InvalidMedia || reproductor->error() != QMediaPlayer::NoError)
                throw std::runtime_error(reproductor->errorString().toStdString());
            // The 15 seconds count from the latest status change, not from the start, since each
            // pass waits afresh.
            auto espera = qCoro(reproductor.get(), &QMediaPlayer::mediaStatusChanged, 15s);
            const auto nuevo = co_await espera;
            if (!nuevo) throw std::runtime_error("el video no abrió a tiempo");
        }
        if (!reproductor) co_return;
        connect(reproductor_, &QMediaPlayer::positionChanged, this, &ReproductorDePrevia::cambiado);
        connect(reproductor_, &QMediaPlayer::durationChanged, this, &ReproductorDePrevia::cambiado);
        connect(reproductor_, &QMediaPlayer::playbackStateChanged, this, &ReproductorDePrevia::cambiado);
    }
    void irA(qint64 ms) override { reproductor_->setPosition(ms); }
    void pausar() override { reproductor_->pause(); }
    void reproducir() override { reproductor_->play(); }
    qint64 posicion() const override { return reproductor_->position(); }
    qint64 duracion() const override { return reproductor_->duration(); }
    bool reproduciendo() const override { return reproductor_->playbackState() == QMediaPlayer::PlayingState; }
    double proporcion() const override {
        const QSize tam = reproductor_->metaData().value(QMediaMetaData::Resolution).toSize();
        // 1920x1080 gives about 1.78; 0 means the resolution is not known.
        return tam.height() > 0 ? double(tam.width()) / tam.height() : 0;
    }
    QWidget* vista(QWidget* parent) override {
        // The parent owns the surface. If it deletes it, the QPointer turns null and the next call
        // builds another; until then later parents are ignored.
        if (!superficie_) {
            superficie_ = new QVideoWidget(parent);
            reproductor_->setVideoOutput(superficie_);
        }
        return superficie_;
    }

private:
    QString ruta_;
    QMediaPlayer* reproductor_;
    QAudioOutput* audio_;
    QPointer<QVideoWidget> superficie_;
};

}  // namespace

std::unique_ptr<ReproductorDePrevia> crearReproductorDePrevia(const QString& ruta) {
    return std::make_unique<ReproductorLocal>(ruta);
}

}  // namespace tolvan
