#pragma once

// The feed's row decisions, worked out once per change of the chat's messages: day
// separators, the unread divider, author runs, collapsed runs of task notices, the gaps
// between bubbles, and the keys that find a message's row again. Pure functions of the
// messages (oldest first), with no widget.

#include "core/tabla_por_partes.h"
#include "features/workspace/domain/models/message.h"

#include <QHash>
#include <QString>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

// One message as the feed receives it: the typed view, and whether the full reader refused
// its map (the view is then the fallback reading).
struct MensajeDelFeed {
    std::shared_ptr<const Message> mensaje;
    bool respaldo = false;
};

class ReglasDelFeed {
public:
    static constexpr double kMargenLateral = 20;

    // The author key of a message: senderId, else sender, else empty.
    static QString autorDe(const Message& m);
    // Whether `actual` starts a new author run after `anterior` (none for the oldest).
    static bool empiezaTanda(const Message* anterior, const Message& actual);
    // A "system" message that is not deleted.
    static bool esAviso(const Message& m);

    enum class Forma {
        mensaje,   // an ordinary row (bubble, sticker, notice, deleted shell)
        respaldo,  // the fallback bubble of an unreadable map
        avisos,    // the block of a collapsed run of notices, on the run's oldest message
        vacia,     // another message of a collapsed run: an empty row that keeps its key
    };

    struct Fila {
        Forma forma = Forma::mensaje;
        bool separadorDeDia = false;
        bool divisorNoLeidos = false;
        bool primeraDeTanda = false;
        // Run gap g: 0 for a notice, 8 at a run start, 2 inside a run. The band is pushed
        // down by g − 2 (never below 0).
        int hueco = 0;
        // For Forma::avisos: the run's positions [desde, hasta], and whether the search hit
        // lies in it (then the block shows open).
        int desde = 0;
        int hasta = 0;
        bool abierto = false;
        // Extra room above the bubble for its reactions (ChatMessageBubble::holguraInferior).
        double holgura = 0;

        double desplazamientoDeBanda() const { return hueco > 2 ? hueco - 2 : 0; }
        // Space inside the band above and below the content.
        double espacioArriba() const { return hueco > 0 ? 1 + holgura : 0; }
        double espacioAbajo() const { return hueco > 0 ? 1 : 0; }
    };

    // One row decision per message position.
    static std::vector<Fila> planear(const std::vector<MensajeDelFeed>& mensajes,
                                     const std::optional<QString>& primerNoLeidoId,
                                     std::optional<int> searchFocusedIndex, const QTimeZone& zona);

    // The positions [desde, hasta] whose decisions may change when the message at `p` is
    // another one: itself, the next one (its separator and run start read `p`), and every
    // notice of the runs around it (which `p` may join, split or leave).
    static std::pair<int, int> tramoAfectado(const std::vector<MensajeDelFeed>& mensajes, int p);
    // The decisions of the positions [desde, hasta] as planear() gives them for the whole
    // list, when no notice run crosses either end (as tramoAfectado's ranges): only those
    // messages and the one before them are read.
    static std::vector<Fila> planearTramo(const std::vector<MensajeDelFeed>& mensajes, int desde, int hasta,
                                          const std::optional<QString>& primerNoLeidoId,
                                          std::optional<int> searchFocusedIndex, const QTimeZone& zona);

    // Ids that are non-empty and occur exactly once, with their positions; an id seen twice
    // gets no key at all.
    static TablaPorPartes<QString, int> posicionesUnicas(const std::vector<MensajeDelFeed>& mensajes);

    // "1 mensaje no leído", else the count and " mensajes no leídos".
    static QString textoDeNoLeidos(int noLeidos);
    static QString textoDeChatVacio();
};

}  // namespace tolvan
