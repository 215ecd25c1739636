// The video part's thumbnail maker: the view "video.cuadros", never shown, opens a video
// without sound and takes one picture at the middle of each of `cuantos` equal stretches of
// it, in order. The program talks to it through Qt's meta-object system only:
//   method sacar(QUrl direccion, int cuantos, int alto)  starts (once per view);
//   signals cuadro(QByteArray jpeg) once per stretch, in order (empty when that picture could
//           not be taken), then terminado().
// Pictures are scaled to `alto` pixels high and encoded as JPEG.

#include "core/ui/deferred/registro_de_vistas.h"

#include <QAudioOutput>
#include <QBuffer>
#include <QImage>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWidget>

#include <algorithm>

namespace {

class ExtractorDeCuadros : public QWidget {
    Q_OBJECT
public:
    // How long one seek may take to bring its picture before the stretch is left empty.
    static constexpr int kEsperaPorCuadroMs = 3000;

    explicit ExtractorDeCuadros(QWidget* parent)
        : QWidget(parent),
          reproductor_(new QMediaPlayer(this)),
          audio_(new QAudioOutput(this)),
          sumidero_(new QVideoSink(this)) {
        setObjectName(QStringLiteral("video-cuadros"));
        hide();
        audio_->setMuted(true);
        // GStreamer opens nothing without an audio output.
        reproductor_->setAudioOutput(audio_);
        reproductor_->setVideoSink(sumidero_);
        espera_.setSingleShot(true);
        connect(&espera_, &QTimer::timeout, this, [this] { entregar(QByteArray()); });
        connect(reproductor_, &QMediaPlayer::mediaStatusChanged, this, &ExtractorDeCuadros::alCambiarEstado);
        connect(reproductor_, &QMediaPlayer::errorOccurred, this, [this] { terminar(); });
        connect(sumidero_, &QVideoSink::videoFrameChanged, this, &ExtractorDeCuadros::alLlegarCuadro);
    }
    ~ExtractorDeCuadros() override {
        disconnect(reproductor_, nullptr, this, nullptr);
        disconnect(sumidero_, nullptr, this, nullptr);
        reproductor_->stop();
    }

    Q_INVOKABLE void sacar(const QUrl& direccion, int cuantos, int alto) {
        if (iniciado_ || cuantos < 1) return;
        iniciado_ = true;
        cuantos_ = cuantos;
        alto_ = std::max(1, alto);
        reproductor_->setSource(direccion);
    }

Q_SIGNALS:
    void cuadro(const QByteArray& jpeg);
    void terminado();

private:
    void alCambiarEstado(QMediaPlayer::MediaStatus estado) {
        if (estado == QMediaPlayer::InvalidMedia) {
            terminar();
            return;
        }
        if ((estado == QMediaPlayer::LoadedMedia || estado == QMediaPlayer::BufferedMedia) && indice_ < 0) {
            if (reproductor_->duration() <= 0) {
                terminar();
                return;
            }
            // Paused, the player shows the picture at every position it is sent to.
            reproductor_->pause();
            pedir(0);
        }
    }

    void pedir(int indice) {
        indice_ = indice;
        const qint64 duracion = reproductor_->duration();
        objetivoMs_ = duracion * (2 * indice + 1) / (2 * cuantos_);
        esperando_ = true;
        espera_.start(kEsperaPorCuadroMs);
        reproductor_->setPosition(objetivoMs_);
    }

    void alLlegarCuadro(const QVideoFrame& cuadroDeVideo) {
        if (!esperando_ || !cuadroDeVideo.isValid()) return;
        // A picture left from before the seek does not count (times are microseconds).
        const qint64 inicio = cuadroDeVideo.startTime();
        if (inicio >= 0 && inicio / 1000 + 250 < objetivoMs_) return;
        const QImage imagen = cuadroDeVideo.toImage();
        if (imagen.isNull()) return;
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        imagen.scaledToHeight(alto_, Qt::SmoothTransformation).save(&buffer, "JPEG", 80);
        entregar(jpeg);
    }

    void entregar(const QByteArray& jpeg) {
        if (!esperando_) return;
        esperando_ = false;
        espera_.stop();
        Q_EMIT cuadro(jpeg);
        if (indice_ + 1 < cuantos_) {
            // On the next turn of the loop: the sink is still inside its own signal.
            QTimer::singleShot(0, this, [this] { pedir(indice_ + 1); });
        } else {
            terminar();
        }
    }

    void terminar() {
        if (terminado_) return;
        terminado_ = true;
        esperando_ = false;
        espera_.stop();
        reproductor_->stop();
        Q_EMIT terminado();
    }

    QMediaPlayer* reproductor_;
    QAudioOutput* audio_;
    QVideoSink* sumidero_;
    QTimer espera_;
    bool iniciado_ = false;
    bool esperando_ = false;
    bool terminado_ = false;
    int cuantos_ = 0;
    int alto_ = 112;
    int indice_ = -1;
    qint64 objetivoMs_ = 0;
};

}  // namespace

namespace tolvan {

void registrarExtractorDeCuadros(RegistroDeVistas* registro) {
    registro->registrar(QStringLiteral("video.cuadros"),
                        [](QWidget* parent) -> QWidget* { return new ExtractorDeCuadros(parent); });
}

}  // namespace tolvan

#include "extractor_de_cuadros.moc"
