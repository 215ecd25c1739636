#pragma once

#include "features/workspace/presentation/controllers/send/reloj_monotono.h"

#include <QString>

#include <cstdint>

namespace tolvan {

class Clock;

// The temporary ids of the user's sends. A temporary id is the optimistic message's `id`,
// the envelope's `clientTempId` and the key of the send queue, the confirmation timers,
// the uploads and their progress until the server's copy replaces the message, so two
// sends must never share one.
class IdsTemporales {
public:
    explicit IdsTemporales(Clock& clock) : clock_(clock), reloj_(clock) {}

    // A text message: epoch milliseconds in decimal, strictly increasing within the run
    // (the next free millisecond when the clock has not moved since the last id).
    QString paraTexto();
    // Every other send: epoch milliseconds, "-" and the per-controller counter.
    QString paraAdjunto();

    // The counter's next value (starts at 0).
    int64_t contador() const { return contador_; }

private:
    Clock& clock_;
    RelojMonotono reloj_;
    int64_t contador_ = 0;
};

}  // namespace tolvan
