#pragma once

#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/clock.h"
#include "core/json.h"
#include "core/net/broadcast.h"
#include "features/workspace/presentation/controllers/send/cadena_de_notas.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace tolvan {

class AudioService;
class SonidoDeTransicion;
class VelocidadDeAudio;
enum class EstadoDelReproductor;

// The inline playback of voice notes in the open chat: which note plays or loads, its
// position in seconds and as a fraction, the paused note, and the chain to the next note.
// Indices are positions in the active chat's message list; the playing and the paused note
// are also remembered by their id, so that their positions follow them when messages are
// inserted or removed before them. A note with a media address
// (and a server) plays through the audio service; any other note plays on a simulated 1 s
// clock up to its given length.
class ReproduccionDeNotas {
public:
    // What playback needs of its owner. Messages come as copies: nothing here keeps a
    // pointer into the owner's chats.
    class Anfitrion {
    public:
        virtual ~Anfitrion() = default;
        // The message at that position of the active chat's list; none past its end.
        virtual std::optional<Json> mensajeActivo(int index) const = 0;
        // The active chat's message list; an empty array when it has none.
        virtual Json mensajesActivos() const = 0;
        // The position in the active chat's list of the first message with that text id.
        virtual std::optional<int> posicionDeMensaje(const QString& id) const = 0;
        virtual bool chatCerrado() const = 0;
        // Whether a note with a media address plays through the player (else every note
        // plays on the simulated clock, as in demo mode).
        virtual bool conReproductor() const = 0;
        // A relative media path made absolute; none for an empty value.
        virtual std::optional<QString> direccionDeMedio(const QString& path) const = 0;
        // The fine audio signal: every position change.
        virtual void avisarAudio() = 0;
        // The chain moved on to the note with that id.
        virtual void alEncadenarNota(const QString& messageId) = 0;
    };

    // The speed setting and the sound may be null; the owner outlives the playback.
    // The context's notification hears of every change of the playing, loading and paused
    // notes; once it is disposed nothing more is reported.
    ReproduccionDeNotas(Clock& clock, AudioService& audio, SonidoDeTransicion* sonido, VelocidadDeAudio* velocidad,
                        ContextoDelControlador& contexto, Anfitrion& anfitrion);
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

    std::optional<int> playingChatAudioIndex() const { return posicionActual(playing_, idSonando_); }
    std::optional<int> loadingChatAudioIndex() const { return posicionActual(loading_, idSonando_); }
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
    // Where the note remembered at `guardada` with that id is now: found by its id, or the
    // remembered position when the note has no text id or the list no longer holds it.
    std::optional<int> posicionActual(std::optional<int> guardada, const QString& id) const;
    // The text id of the message at that position of the active chat; empty without one.
    QString idEn(int index) const;
    QString chatActivo() const { return contexto_.chatActivoId(); }
    bool chatCerrado() const { return anfitrion_.chatCerrado(); }
    bool descartado() const { return cerrado_ || contexto_.descartado(); }
    void notificar() { contexto_.notificar(); }
    void avisarAudio() { anfitrion_.avisarAudio(); }
    QCoro::Task<void> reproducir(uint64_t generacion, QString url, std::optional<QString> localPath,
                                 std::optional<double> desde);
    QCoro::Task<void> buscar(int64_t ms, double fraccion);

    Clock& clock_;
    AudioService& audio_;
    VelocidadDeAudio* velocidad_;
    ContextoDelControlador& contexto_;
    Anfitrion& anfitrion_;
    CadenaDeNotas cadena_;

    // The loading note is always the playing one, so both follow idSonando_.
    std::optional<int> playing_;
    std::optional<int> loading_;
    QString idSonando_;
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
    QString idEnPausa_;
    QString chatDeNotaEnPausa_;
    double fraccionEnPausa_ = 0;
    // Each start takes a new value, so that a late answer of an earlier start changes
    // nothing.
    uint64_t generacion_ = 0;
    bool cerrado_ = false;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
