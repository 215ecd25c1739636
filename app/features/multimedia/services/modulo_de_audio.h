#pragma once

// The program's way to the Qt Multimedia side of voice notes. That side lives in the audio
// part (the library tolvan_parte_audio in the data folder), loaded the first time a note
// plays or records, or earlier on a worker thread once the first window painted, so that
// the start does not load Qt Multimedia and the sound libraries behind it.

#include "features/multimedia/services/audio_service.h"
#include "features/multimedia/services/fabricas_de_audio.h"
#include "features/multimedia/services/puerto_de_audio.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tolvan {

// Loads the audio part from a folder; its makers are empty when it is missing or refuses.
FabricasDeAudio cargarModuloDeAudio(const QString& carpeta);
// The part's makers from the parts' folder, loading it first (a caller waits while another thread loads it);
// nullptr when it cannot be loaded, which is logged once.
const FabricasDeAudio* moduloDeAudio();
// Starts loading the part on a worker thread without waiting.
void precargarModuloDeAudio();

// The voice-note service of the program: ServicioDeAudio over the part's port, made on
// first use; without the part a note fails as one without a player.
std::shared_ptr<AudioService> crearServicioDeAudio();
// The transition sound, made from the part when it first plays; silent without the part.
std::shared_ptr<SonidoDeTransicion> crearSonidoDeTransicion();
// The length of an audio file in whole seconds (at least 1), measured by the part's player;
// none when no player can open it within `limiteMs`, or without the part.
QCoro::Task<std::optional<int>> medirAudio(QString ruta, int limiteMs = 5000);

}  // namespace tolvan
