#pragma once

// Takes a photo with the webcam: ffmpeg reads the first camera and writes JPEG frames, the
// newest shows as a live preview with a thirds grid, and the shutter writes it as a JPEG in
// the temporary folder and closes with its path.

#include "features/multimedia/services/lector_de_cuadros.h"

#include <QByteArray>
#include <QImage>
#include <QWidget>

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers below
#include "core/clock.h"
#endif

#include <memory>
#include <optional>

class QLabel;
class QToolButton;

namespace tolvan {

class ProcesoEnVivo;

class CameraLiveViewerDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kIntentos = 50;
    static constexpr int kEsperaPorIntentoMs = 100;

    CameraLiveViewerDialog(QWidget* ventana, Clock& clock = Clock::system());
    ~CameraLiveViewerDialog() override;

    static QStringList argumentosDeFfmpeg();

    bool transmitiendo() const { return transmitiendo_; }
    std::optional<QString> error() const { return error_; }
    const QByteArray& ultimoCuadro() const { return ultimo_; }
    QRect tarjeta() const;
    int altoDeVista() const;

    void _capturePhoto();
    void _cancel();

Q_SIGNALS:
    void terminado(std::optional<QString> ruta);
    // A short message for a toast.
    void aviso(const QString& texto);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    void _startCamera();
    void alLlegar(const QByteArray& trozo);
    void intentar();
    void ponerError(const QString& mensaje);
    void cerrarCon(std::optional<QString> ruta);
    void ubicar();

    Clock& clock_;
    std::unique_ptr<ProcesoEnVivo> proceso_;
    LectorDeCuadros lector_;
    bool transmitiendo_ = false;
    bool cerrado_ = false;
    std::optional<QString> error_;
    QByteArray ultimo_;
    QImage imagen_;
    int intentos_ = 0;
    Timer espera_;
    QToolButton* cancelar_ = nullptr;
    QToolButton* disparador_ = nullptr;
    QToolButton* flash_ = nullptr;
};

}  // namespace tolvan
