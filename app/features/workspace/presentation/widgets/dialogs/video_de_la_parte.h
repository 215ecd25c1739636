#pragma once

// A video player from the on-demand video part: the part is loaded on first use, and its view
// (surface and player) is driven through the meta-object system. The view stays with this
// object until someone takes it with `vista`.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

namespace tolvan {

class VideoDeLaParte : public QObject {
    Q_OBJECT
public:
    // Loads the part when needed and makes a player; throws std::runtime_error when the part
    // cannot be loaded.
    static QCoro::Task<std::unique_ptr<VideoDeLaParte>> crear();
    ~VideoDeLaParte() override;

    // Opens a file or an address; `abierto` follows once.
    void abrir(const QUrl& direccion);
    void reproducir();
    void pausar();
    void irA(qint64 ms);
    // Playback speed, 1 the normal one.
    void fijarVelocidad(double velocidad);
    qint64 posicion() const;
    qint64 duracion() const;
    bool reproduciendo() const;
    double proporcion() const;
    bool abiertoBien() const { return abiertoBien_; }
    // The view, handed to `parent`.
    QWidget* vista(QWidget* parent);

Q_SIGNALS:
    // Once per opening: whether the video can play, and why not.
    void abierto(bool bien, const QString& error);
    void cambiado();

private Q_SLOTS:
    void alListo();
    void alFallar(const QString& error);

private:
    explicit VideoDeLaParte(QWidget* vista);

    QPointer<QWidget> vista_;
    bool avisado_ = false;
    bool abiertoBien_ = false;
};

}  // namespace tolvan
