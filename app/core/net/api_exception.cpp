/*
 * Turns a failed request's RequestError into the exception that callers handle, choosing its
 * message and building the what() text once, at construction.
 */
#include "core/net/api_exception.h"

#include <nlohmann/json.hpp>

namespace tolvan {

ApiException::ApiException(std::optional<int> s, QString m, std::optional<TransportErrorKind> k,
                           std::shared_ptr<const Json> b)
    : statusCode(s), message(std::move(m)), kind(k), body(std::move(b)) {
    // Stored because what() returns a pointer into it; later changes to message do not reach it.
    what_ = toString().toStdString();
}

ApiException ApiException::from(const RequestError& error) {
    const Json* decoded = error.body.get();
    const bool isObject = decoded && decoded->is_object();
    QString message;
    // This flag, not emptiness, marks a message as found, so an empty `error` text still wins over
    // the error's own message.
    bool haveMessage = false;
    if (isObject) {
        const auto it = decoded->find("error");
        if (it != decoded->end() && it->is_string()) {
            message = QString::fromStdString(it->get<std::string>());
            haveMessage = true;
        }
    }
    if (!haveMessage && error.message) {
        message = *error.message;
        haveMessage = true;
    }
    if (!haveMessage) message = QStringLiteral("Error de red");
    std::shared_ptr<const Json> body;
    if (isObject) body = std::make_shared<const Json>(*decoded);
    return ApiException(error.statusCode, message, error.kind, std::move(body));
}

QString ApiException::toString() const {
    return QStringLiteral("ApiException(") + (statusCode ? QString::number(*statusCode) : QStringLiteral("null")) +
           QStringLiteral("): ") + message;
}

}  // namespace tolvan
