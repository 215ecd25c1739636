#pragma once

// The Qt Multimedia side of voice notes: the player and recorder port, the transition
// sound, and the measuring of an attached audio file. Without an audio device or a media
// backend they fail as the voice-note service expects and the program goes on. The program
// reaches them through the audio part (parte_audio.cpp), loaded on first use, so that its
// start does not load Qt Multimedia and the sound libraries behind it.

#include "features/multimedia/services/audio_service.h"
#include "features/multimedia/services/puerto_de_audio.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tolvan {

// The port over QMediaPlayer (with its QAudioOutput), QMediaRecorder and a QAudioSource
// that measures the input level.
std::unique_ptr<PuertoDeAudio> crearPuertoDeAudioQt();

// The transition sound: the program's short chime at volume 0.6, at most 1.5 s.
class SonidoDeTransicionQt : public SonidoDeTransicion {
public:
    SonidoDeTransicionQt();
    ~SonidoDeTransicionQt() override;
    QCoro::Task<void> reproducir() override;
    void parar() override;
    void dispose();

private:
    struct Partes;
    std::unique_ptr<Partes> partes_;
};

// The length of an audio file in whole seconds (at least 1), or none when no player can
// open it within `limiteMs`.
QCoro::Task<std::optional<int>> duracionDeAudio(QString ruta, int limiteMs = 5000);

}  // namespace tolvan
