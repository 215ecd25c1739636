/*
 * Gives each error kind a fixed name and builds the text that RequestError shows through what().
 */
#include "core/net/request_error.h"

namespace tolvan {

const char* transportErrorKindName(TransportErrorKind kind) {
    switch (kind) {
        case TransportErrorKind::connectTimeout:
            return "connectTimeout";
        case TransportErrorKind::sendTimeout:
            return "sendTimeout";
        case TransportErrorKind::receiveTimeout:
            return "receiveTimeout";
        case TransportErrorKind::badCertificate:
            return "badCertificate";
        case TransportErrorKind::httpStatus:
            return "httpStatus";
        case TransportErrorKind::cancelled:
            return "cancelled";
        case TransportErrorKind::connectionFailed:
            return "connectionFailed";
        case TransportErrorKind::unknown:
            return "unknown";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "unknown";
}

RequestError::RequestError(TransportErrorKind k, std::optional<QString> m, std::optional<int> s,
                           std::shared_ptr<const Json> b)
    : kind(k), message(std::move(m)), statusCode(s), body(std::move(b)) {
    // The text is built once, because what() is noexcept and hands out a pointer into it; later
    // changes to the public fields do not reach it. A 404 with message "Not Found" gives
    // "RequestError(httpStatus, 404): Not Found", and an absent status prints as null.
    what_ = std::string("RequestError(") + transportErrorKindName(kind) + ", " +
            (statusCode ? std::to_string(*statusCode) : std::string("null")) +
            "): " + (message ? message->toStdString() : std::string());
}

}  // namespace tolvan
