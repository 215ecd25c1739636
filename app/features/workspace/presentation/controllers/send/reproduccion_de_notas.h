#pragma once

#include "core/clock.h"
#include "core/json.h"
#include "core/net/broadcast.h"
#include "features/workspace/presentation/controllers/send/cadena_de_notas.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class AudioService;
class SonidoDeTransicion;
class VelocidadDeAudio;
enum class EstadoDelReproductor;

// The inline playback of voice notes in the open chat: which note plays or loads, its
// position in seconds and as a fraction, the paused note, and the chain to the next note.
// Indices are positions in the active chat's message list. A note with a media address
// (and a server) plays through the audio service; any other note plays on a simulated 1 s
// clock up to its given length.
class ReproduccionDeNotas {
public:
    // What playback needs of the workspace controller. Every member may be empty.
    struct Enlaces {
        std::function<QString()> chatActivoId;
        // The active chat's message list, or null when it has none.
        std::function<const Json*()> mensajesActivos;
        std::function<bool()> chatCerrado;
        // Whether there is a server (demo mode plays everything on the simulated clock).
        std::function<bool()> conServidor;
        std::function<bool()> descartado;
        // A relative media path made absolute; none for an empty value.
        std::function<std::optional<QString>(const QString&)> direccionDeMedio;
        // General change notification (playing, loading, paused notes).
        std::function<void()> notificar;
        // The fine audio signal: every position change.
        std::function<void()> avisoDeAudio;
        // The chain moved on to the note with that id.
        std::function<void(const QString& messageId)> alEncadenarNota;
        // Whether a note is playing through the player (the earpiece switch).
        std::function<void(bool)> avisarAlOido;
    };

    // The speed setting and the sound may be null.
    ReproduccionDeNotas(Clock& clock, AudioService& audio, SonidoDeTransicion* sonido, VelocidadDeAudio* velocidad,
                        Enlaces enlaces);
    ~ReproduccionDeNotas();
    ReproduccionDeNotas(const ReproduccionDeNotas&) = delete;
    ReproduccionDeNotas& operator=(const ReproduccionDeNotas&) = delete;

    void playChatAudio(int index, int seconds);
    void stopChatAudio();
    // Remembers the playing note as paused at its position and pauses the player.
    void pauseChatAudio();
    // A note that is not playing only moves its remembered position; the playing note is
    // sought (at 0.97 or more it will not chain into the next).
    void seekChatAudio(int index, double fraction, int noteSeconds);
    // Moves the playing note back by ms (earpiece rewind).
    void _retrocederNota(int64_t ms);
    // A chat was opened: the chain stops when its note belongs to another chat.
    void cambioDeChat(const QString& chatId) { cadena_.cambioDeChat(chatId); }

    std::optional<int> playingChatAudioIndex() const { return playing_; }
    std::optional<int> loadingChatAudioIndex() const { return loading_; }
    int chatPlaybackSeconds() const { return segundos_; }
    double chatPlaybackProgress() const { return progreso_; }
    int duracionDeNota() const { return duracionDeNota_; }
    bool enReproductor() const { return enReproductor_; }
    std::optional<double> saltoPendiente() const { return saltoPendiente_; }
    // The paused note when its chat is the active chat.
    std::optional<int> audioEnPausaIndex() const;
    double fraccionEnPausa() const { return fraccionEnPausa_; }
    CadenaDeNotas& cadena() { return cadena_; }

    // The owner's disposal: stops timers and subscriptions; nothing is reported after it.
    void cerrar();

private:
    void alAvanzar(int64_t posicionMs);
    void alCambiarEstado(EstadoDelReproductor estado);
    void aplicarVelocidad();
    void seguirCadena(PasoDeCadena paso);
    void cancelarSeguimiento();
    QString chatActivo() const { return enlaces_.chatActivoId ? enlaces_.chatActivoId() : QString(); }
    bool chatCerrado() const { return enlaces_.chatCerrado && enlaces_.chatCerrado(); }
    bool descartado() const { return cerrado_ || (enlaces_.descartado && enlaces_.descartado()); }
    void notificar() {
        if (enlaces_.notificar) enlaces_.notificar();
    }
    void avisarAudio() {
        if (enlaces_.avisoDeAudio) enlaces_.avisoDeAudio();
    }
    void avisarAlOido();
    QCoro::Task<void> reproducir(uint64_t generacion, QString url, std::optional<QString> localPath,
                                 std::optional<double> desde);
    QCoro::Task<void> buscar(int64_t ms, double fraccion);

    Clock& clock_;
    AudioService& audio_;
    VelocidadDeAudio* velocidad_;
    Enlaces enlaces_;
    CadenaDeNotas cadena_;

    std::optional<int> playing_;
    std::optional<int> loading_;
    int segundos_ = 0;
    double progreso_ = 0;
    int duracionDeNota_ = 0;
    bool enReproductor_ = false;
    std::optional<double> saltoPendiente_;
    Timer relojSimulado_;
    Subscription subPosicion_;
    Subscription subEstado_;
    Subscription subVelocidad_;
    std::optional<int> notaEnPausa_;
    QString chatDeNotaEnPausa_;
    double fraccionEnPausa_ = 0;
    // Each start takes a new value, so that a late answer of an earlier start changes
    // nothing.
    uint64_t generacion_ = 0;
    bool cerrado_ = false;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
