#pragma once

// The playback controls of a playing video, in a bar under it: play and pause, the position, a progress bar
// to seek with (played part and handle in bright green), the length and the playback speed.
// They hide after 3 s without interaction while the video plays, and any pointer movement
// or press over the video brings them back.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif

#include <QPointer>
#include <QWidget>

#include <array>

class QLabel;
class QSlider;
class QToolButton;

namespace tolvan {

class ControladorDeVideo;

class ControlesDeVideo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAlto = 48;
    static constexpr int kOcultarTrasMs = 3000;
    static constexpr std::array<double, 8> kVelocidades = {0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2};

    // `sobre` is the view the controls lie over: its pointer events show them again.
    ControlesDeVideo(ControladorDeVideo* controlador, QWidget* sobre, QWidget* parent, Clock& clock = Clock::system());

    double velocidad() const { return velocidad_; }
    // The speed as the button writes it: "1x", "0.25x", "1.5x".
    static QString textoDeVelocidad(double velocidad);

    void alternar();
    void elegirVelocidad(double velocidad);
    // Shows the controls and starts the wait to hide them again.
    void mostrar();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;

private:
    void actualizar();
    void programarOcultar();

    QPointer<ControladorDeVideo> controlador_;
    QPointer<QWidget> sobre_;
    Clock& clock_;
    Timer ocultar_;
    double velocidad_ = 1;
    bool arrastrando_ = false;
    QToolButton* reproducir_;
    QLabel* posicion_;
    QSlider* progreso_;
    QLabel* duracion_;
    QToolButton* velocidadBoton_;
};

}  // namespace tolvan
