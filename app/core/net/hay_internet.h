#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tolvan {

class Clock;

// What a host-name lookup gave.
enum class LookupOutcome {
    addresses,    // one or more addresses
    none,         // no address
    socketError,  // no network, or the name cannot be resolved
    otherError,
};

using HostLookup = std::function<QCoro::Task<LookupOutcome>(QString host)>;

// Tells a failure without internet from a failure of the server by resolving the API host
// within 3 s: true when it resolves, false when it does not (or the lookup fails for lack
// of network), nothing when there is nothing to decide (a literal address or localhost)
// or the answer is unknown (time limit, other failures). Never fails.
QCoro::Task<std::optional<bool>> hayInternet();
QCoro::Task<std::optional<bool>> hayInternet(QString apiBase, HostLookup lookup, Clock& clock);

// The system's name lookup.
QCoro::Task<LookupOutcome> systemHostLookup(QString host);

}  // namespace tolvan
