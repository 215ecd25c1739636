// The video part: brings the view "video.reproductor", a video surface with its player. The
// program talks to it through Qt's meta-object system only:
//   methods abrir(QUrl), reproducir(), pausar(), irA(qint64), fijarVelocidad(double),
//           posicion(), duracion(), reproduciendo(), proporcion();
//   signals listo() (once, when the video can play), fallido(QString), cambiado() (position,
//           length or playing state).
// Times are milliseconds; the proportion is width / height, 0 while unknown.
// It also brings "video.cuadros", the strip thumbnails of a video (extractor_de_cuadros.cpp).

#include "core/ui/deferred/registro_de_vistas.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMediaPlayer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <QPainter>
#include <QVideoFrame>
#include <QVideoSink>

namespace {

// The picture of the video, painted from the player's frames into an ordinary widget: a
// native video window would cover whatever the screens draw over the video (a play badge).
class SuperficieDeVideo : public QWidget {
public:
    explicit SuperficieDeVideo(QWidget* parent) : QWidget(parent), sumidero_(new QVideoSink(this)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
        QObject::connect(sumidero_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& cuadro) {
            if (!cuadro.isValid()) return;
            imagen_ = cuadro.toImage();
            update();
        });
    }
    QVideoSink* sumidero() const { return sumidero_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (imagen_.isNull()) return;
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const QSize tam = imagen_.size().scaled(size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - tam.width()) / 2, (height() - tam.height()) / 2), tam), imagen_);
    }

private:
    QVideoSink* sumidero_;
    QImage imagen_;
};

class VistaDeVideo : public QWidget {
    Q_OBJECT
public:
    explicit VistaDeVideo(QWidget* parent)
        : QWidget(parent),
          reproductor_(new QMediaPlayer(this)),
          audio_(new QAudioOutput(this)),
          superficie_(new SuperficieDeVideo(this)) {
        setObjectName(QStringLiteral("video-componente"));
        auto* capa = new QVBoxLayout(this);
        capa->setContentsMargins(0, 0, 0, 0);
        capa->addWidget(superficie_);
        // GStreamer opens nothing without an audio output.
        reproductor_->setAudioOutput(audio_);
        reproductor_->setVideoSink(superficie_->sumidero());
        // The surface does not take the pointer: presses go to whoever shows the view.
        superficie_->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(reproductor_, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus estado) {
            if ((estado == QMediaPlayer::LoadedMedia || estado == QMediaPlayer::BufferedMedia) && !avisado_) {
                avisado_ = true;
                Q_EMIT listo();
            } else if (estado == QMediaPlayer::InvalidMedia) {
                Q_EMIT fallido(reproductor_->errorString());
            }
        });
        connect(reproductor_, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& texto) { Q_EMIT fallido(texto); });
        connect(reproductor_, &QMediaPlayer::positionChanged, this, &VistaDeVideo::cambiado);
        connect(reproductor_, &QMediaPlayer::durationChanged, this, &VistaDeVideo::cambiado);
        connect(reproductor_, &QMediaPlayer::playbackStateChanged, this, &VistaDeVideo::cambiado);
    }
    ~VistaDeVideo() override {
        disconnect(reproductor_, nullptr, this, nullptr);
        reproductor_->stop();
    }

    Q_INVOKABLE void abrir(const QUrl& direccion) { reproductor_->setSource(direccion); }
    Q_INVOKABLE void reproducir() { reproductor_->play(); }
    Q_INVOKABLE void pausar() { reproductor_->pause(); }
    Q_INVOKABLE void irA(qint64 ms) { reproductor_->setPosition(ms); }
    Q_INVOKABLE void fijarVelocidad(double velocidad) { reproductor_->setPlaybackRate(velocidad); }
    Q_INVOKABLE qint64 posicion() const { return reproductor_->position(); }
    Q_INVOKABLE qint64 duracion() const { return reproductor_->duration(); }
    Q_INVOKABLE bool reproduciendo() const { return reproductor_->playbackState() == QMediaPlayer::PlayingState; }
    Q_INVOKABLE double proporcion() const {
        const QSize tam = reproductor_->metaData().value(QMediaMetaData::Resolution).toSize();
        return tam.height() > 0 ? double(tam.width()) / tam.height() : 0;
    }

Q_SIGNALS:
    void listo();
    void fallido(const QString& error);
    void cambiado();

private:
    QMediaPlayer* reproductor_;
    QAudioOutput* audio_;
    SuperficieDeVideo* superficie_;
    bool avisado_ = false;
};

}  // namespace

namespace tolvan {
void registrarExtractorDeCuadros(RegistroDeVistas* registro);
}

extern "C" __attribute__((visibility("default"))) int tolvan_parte_iniciar(tolvan::RegistroDeVistas* registro) {
    if (!registro) return 1;
    registro->registrar(QStringLiteral("video.reproductor"),
                        [](QWidget* parent) -> QWidget* { return new VistaDeVideo(parent); });
    tolvan::registrarExtractorDeCuadros(registro);
    return 0;
}

#include "parte_reproductor_de_video.moc"
