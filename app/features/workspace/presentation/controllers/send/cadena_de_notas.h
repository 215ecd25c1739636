#pragma once

#include "core/json.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace tolvan {

class SonidoDeTransicion;

// A message map that can be played as a voice note: type "audio", not deleted, with a
// non-empty text "mediaUrl" or "localPath".
bool esNotaDeVozReproducible(const Json& value);

// The index of the voice note that follows the one at `index` in a chain: walking
// forward, system messages and deleted messages are skipped, a playable voice note (of
// anybody) is the answer, anything else ends the walk.
std::optional<int> siguienteNotaEncadenable(const Json& messages, int index);

// One step of the chain: the chat and the next note.
struct PasoDeCadena {
    QString chatId;
    std::shared_ptr<const Json> nota;

    // The note's "id" when it is text.
    std::optional<QString> id() const;
    // The note's "duration" in whole seconds, 10 when it has none.
    int duracion() const;
};

// Plays the next voice note of a chat after one ended by itself, with a short transition
// sound in between. Any start of another note, a cut (stop, pause, closing or changing
// the chat) or a newer step makes a waiting step give up: `generacion` settles the race.
class CadenaDeNotas {
public:
    // The sound may be null (no transition sound).
    explicit CadenaDeNotas(SonidoDeTransicion* sonido);
    ~CadenaDeNotas();
    CadenaDeNotas(const CadenaDeNotas&) = delete;
    CadenaDeNotas& operator=(const CadenaDeNotas&) = delete;

    // A note started playing (the note may be null when the index was past the end).
    void empezo(const QString& chatId, const Json* nota);
    // The current note ended by itself: the step to the next note of that chat, if any.
    std::optional<PasoDeCadena> alTerminarSola(const QString& chatId, const Json& messages);

    using Mensajes = std::function<Json()>;
    using Reproducir = std::function<void(int index, const PasoDeCadena& paso)>;
    using SigueAbierto = std::function<bool(const QString& chatId)>;
    // Plays the transition sound, then, unless something changed meanwhile and while the
    // step's chat is still open, plays the step's note wherever it now is in the list.
    QCoro::Task<void> seguir(PasoDeCadena paso, Mensajes mensajes, Reproducir reproducir, SigueAbierto sigueAbierto);

    // Stops the chain: a waiting step no longer plays and the sound stops.
    void cortar();
    // The playing note was sought: at 0.97 or more it will not chain; below, it will.
    void salto(double fraccion);
    // Another chat was opened: cuts when the current note belongs to a different chat.
    void cambioDeChat(const QString& chatId);

    // The position of the note in the list: the entry equal to it, else the first entry
    // with its non-empty "id"; -1 when none.
    static int _ubicar(const Json& lista, const Json& nota);

    bool cortada() const { return cortada_; }
    uint64_t generacion() const { return generacion_; }
    const std::optional<QString>& chatActual() const { return chatActual_; }

private:
    void pararSonido();

    SonidoDeTransicion* sonido_;
    uint64_t generacion_ = 0;
    std::optional<QString> chatActual_;
    std::shared_ptr<const Json> notaActual_;
    bool cortada_ = false;
    bool encadenando_ = false;
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);
};

}  // namespace tolvan
