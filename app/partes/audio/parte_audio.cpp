// The audio part: the Qt Multimedia port of voice notes and the transition sound, handed to
// the program through its makers (features/multimedia/services/fabricas_de_audio.h).

#include "features/multimedia/services/fabricas_de_audio.h"
#include "partes/audio/audio_qt.h"

namespace {

std::unique_ptr<tolvan::SonidoDeTransicion> crearSonido() { return std::make_unique<tolvan::SonidoDeTransicionQt>(); }

}  // namespace

// NOLINTNEXTLINE(readability-identifier-naming): the C entry the program looks up by this name
extern "C" __attribute__((visibility("default"))) int tolvan_audio_iniciar(tolvan::FabricasDeAudio* fabricas) {
    if (!fabricas) return 1;
    fabricas->puerto = &tolvan::crearPuertoDeAudioQt;
    fabricas->sonido = &crearSonido;
    fabricas->duracion = &tolvan::duracionDeAudio;
    return 0;
}
