/*
 * Plays a local file for the preview by forwarding to a VideoDeLaParte that `preparar` creates and
 * opens asynchronously. Until that object is stored, the controls do nothing, the readings give
 * zero or false and `vista` returns an empty widget, so callers await `preparar` first.
 */
#include "partes/vista_previa_de_video/reproductor_de_previa.h"

#include "features/workspace/presentation/widgets/dialogs/video_de_la_parte.h"

#include <QPointer>
#include <QUrl>
#include <qcoro/qcorosignal.h>

#include <chrono>
#include <stdexcept>

namespace tolvan {
namespace {

using namespace std::chrono_literals;

// The preview player over the video part, on a local file.
class ReproductorLocal final : public ReproductorDePrevia {
public:
    explicit ReproductorLocal(const QString& ruta) : ruta_(ruta) {}

    QCoro::Task<void> preparar() override {
        // The player may be destroyed while the coroutine is suspended, so `yo` is tested after
        // each co_await, before a member is touched again.
        QPointer<ReproductorLocal> yo(this);
        auto creacion = VideoDeLaParte::crear();
        std::unique_ptr<VideoDeLaParte> video = co_await std::move(creacion);
        if (!yo) co_return;
        video_ = std::move(video);
        // The wait starts before `abrir`, so an answer signalled during that call is not missed.
        // After 15 s it yields an empty optional, which becomes the timeout error.
        auto espera = qCoro(video_.get(), &VideoDeLaParte::abierto, 15s);
        video_->abrir(QUrl::fromLocalFile(ruta_));
        const auto abierto = co_await espera;
        if (!yo) co_return;
        if (!abierto) throw std::runtime_error("el video no abrió a tiempo");
        if (!std::get<0>(*abierto)) throw std::runtime_error(std::get<1>(*abierto).toStdString());
        // Linked only after a successful opening, so listeners hear nothing of the opening itself.
        connect(video_.get(), &VideoDeLaParte::cambiado, this, &ReproductorDePrevia::cambiado);
    }
    void irA(qint64 ms) override {
        if (video_) video_->irA(ms);
    }
    void pausar() override {
        if (video_) video_->pausar();
    }
    void reproducir() override {
        if (video_) video_->reproducir();
    }
    qint64 posicion() const override { return video_ ? video_->posicion() : 0; }
    qint64 duracion() const override { return video_ ? video_->duracion() : 0; }
    bool reproduciendo() const override { return video_ && video_->reproduciendo(); }
    double proporcion() const override { return video_ ? video_->proporcion() : 0; }
    QWidget* vista(QWidget* parent) override { return video_ ? video_->vista(parent) : new QWidget(parent); }

private:
    QString ruta_;
    std::unique_ptr<VideoDeLaParte> video_;
};

}  // namespace

std::unique_ptr<ReproductorDePrevia> crearReproductorDePrevia(const QString& ruta) {
    return std::make_unique<ReproductorLocal>(ruta);
}

}  // namespace tolvan
