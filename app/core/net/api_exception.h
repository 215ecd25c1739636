#pragma once

#include "core/json.h"
#include "core/net/request_error.h"

#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace tolvan {

// The one error of server calls.
class ApiException : public std::exception {
public:
    ApiException(std::optional<int> statusCode, QString message, std::optional<TransportErrorKind> kind = std::nullopt,
                 std::shared_ptr<const Json> body = nullptr);

    // The ApiException of a request error: the answer's status; as message the body's
    // `error` when the body is an object whose `error` is text, else the error's own
    // message, else "Error de red"; the body when it is an object.
    static ApiException from(const RequestError& error);

    std::optional<int> statusCode;  // absent when no answer arrived
    QString message;                // never empty of meaning; see from()
    std::optional<TransportErrorKind> kind;
    std::shared_ptr<const Json> body;  // a JSON object, or null

    // "ApiException(<status or null>): <message>"
    QString toString() const;
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string what_;
};

}  // namespace tolvan
