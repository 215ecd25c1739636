/*
 * The stored speed is read once at construction; afterwards the value in memory answers reads, and
 * poner updates preferences, memory and listeners in that order.
 */
#include "features/multimedia/services/audio_service.h"

#include "core/preferences.h"

namespace tolvan {

VelocidadDeAudio::VelocidadDeAudio(Preferences& preferencias) : preferencias_(preferencias) {
    const auto guardada = preferencias_.getDouble(QString::fromLatin1(kClave));
    if (guardada && valida(*guardada)) valor_ = *guardada;
}

bool VelocidadDeAudio::valida(double velocidad) { return velocidad == 1.0 || velocidad == 1.5 || velocidad == 2.0; }

bool VelocidadDeAudio::poner(double velocidad) {
    if (!valida(velocidad)) return false;
    // Written even when the speed is unchanged; listeners hear only real changes.
    preferencias_.setDouble(QString::fromLatin1(kClave), velocidad);
    if (velocidad == valor_) return true;
    valor_ = velocidad;
    cambios_.add(velocidad);
    return true;
}

}  // namespace tolvan
