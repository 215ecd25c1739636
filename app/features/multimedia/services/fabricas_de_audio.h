#pragma once

// What the audio part and the program agree on: the makers the part hands over when it
// starts (features/multimedia/services/modulo_de_audio.h loads it).

#include "features/multimedia/services/audio_service.h"
#include "features/multimedia/services/puerto_de_audio.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace tolvan {

// What the audio part hands over when it starts.
struct FabricasDeAudio {
    std::unique_ptr<PuertoDeAudio> (*puerto)() = nullptr;
    std::unique_ptr<SonidoDeTransicion> (*sonido)() = nullptr;
    // The length of an audio file in whole seconds (at least 1), or none.
    QCoro::Task<std::optional<int>> (*duracion)(QString ruta, int limiteMs) = nullptr;
};

}  // namespace tolvan

extern "C" {
// NOLINTNEXTLINE(readability-identifier-naming): a C type, named as the C entry it points at
typedef int (*tolvan_audio_iniciar_fn)(tolvan::FabricasDeAudio* fabricas);
}
