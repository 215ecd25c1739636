#pragma once

// The dialog in which a chat video plays: from the media cache's local copy when there is
// one, else streamed from its address with the media headers; "No se pudo reproducir el
// video" with "Descargar" when it cannot be opened. The player itself comes from a
// replaceable factory (Qt Multimedia by default).

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

// An opened video: its surface and its picture's proportions; `listo` once it can play.
class ControladorDeVideo : public QObject {
    Q_OBJECT
public:
    using Fabrica = std::function<std::unique_ptr<ControladorDeVideo>()>;
    static Fabrica& fabrica();

    // Opens a local file or a network address (with the media headers) and starts playing
    // once ready; `listo` or `fallo` follows.
    virtual void abrir(const QUrl& direccion, bool local) = 0;
    virtual double proporcion() const = 0;
    // The video surface, made once.
    virtual QWidget* vista(QWidget* parent) = 0;
    // Playback, for the controls (times in milliseconds). A player that offers no control
    // keeps these defaults.
    virtual qint64 posicion() const { return 0; }
    virtual qint64 duracion() const { return 0; }
    virtual bool reproduciendo() const { return false; }
    virtual void reproducir() {}
    virtual void pausar() {}
    virtual void irA(qint64) {}
    virtual void setVelocidad(double) {}

Q_SIGNALS:
    void listo();
    void fallo(const QString& error);
    // The video part could not be loaded: the video itself was not tried.
    void sinParte(const QString& error);
    // Position, length or playing state changed.
    void cambiado();
};

class ControlesDeVideo;
class IndicadorDeCarga;

class VideoPlayerDialog : public QWidget {
    Q_OBJECT
public:
    VideoPlayerDialog(QString url, std::optional<QString> nombre, QWidget* ventana);
    ~VideoPlayerDialog() override;

    bool fallo() const { return fallo_; }
    // The video part could not be loaded; "Reintentar" tries again.
    bool sinParte() const { return reintentar_ != nullptr; }
    bool listo() const { return vista_ != nullptr; }
    ControladorDeVideo* controlador() const { return controlador_.get(); }
    ControlesDeVideo* controles() const { return controles_; }
    // The size of the video area for the available box: the picture's proportion, 16:9
    // while it reports 0.
    static QSizeF tamanoDeVideo(QSizeF disponible, double proporcion);

    void _descargar();
    void cerrar();

Q_SIGNALS:
    void cerrado();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void abrir();
    void alListo();
    void alFallar();
    void alFaltarLaParte();
    void ubicar();

    QString url_;
    std::optional<QString> nombre_;
    bool fallo_ = false;
    bool cerrado_ = false;
    std::unique_ptr<ControladorDeVideo> controlador_;
    QWidget* vista_ = nullptr;
    QWidget* esquina_ = nullptr;
    ControlesDeVideo* controles_ = nullptr;
    IndicadorDeCarga* espera_ = nullptr;
    QWidget* reintentar_ = nullptr;
    std::shared_ptr<bool> vida_ = std::make_shared<bool>(true);
};

}  // namespace tolvan
