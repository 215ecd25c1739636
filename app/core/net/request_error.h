#pragma once

#include "core/json.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace tolvan {

// How a failed request failed, as the HTTP client tells it.
enum class TransportErrorKind {
    connectTimeout,  // no connection within the connect limit
    sendTimeout,     // sending stalled
    receiveTimeout,  // the answer did not arrive in time
    badCertificate,
    httpStatus,        // an answer arrived with a status outside 200..299
    cancelled,         // the request's cancel handle fired
    connectionFailed,  // the connection could not be made or broke
    unknown,
};

const char* transportErrorKindName(TransportErrorKind kind);

// The HTTP client's error of one failed request: its kind, the answer (status and decoded
// body) when one arrived, and a message text. Repositories turn it into ApiException.
class RequestError : public std::exception {
public:
    RequestError(TransportErrorKind kind, std::optional<QString> message, std::optional<int> statusCode = std::nullopt,
                 std::shared_ptr<const Json> body = nullptr);

    TransportErrorKind kind;
    std::optional<QString> message;
    std::optional<int> statusCode;     // absent when no answer arrived
    std::shared_ptr<const Json> body;  // decoded answer body; null when none arrived

    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

}  // namespace tolvan
