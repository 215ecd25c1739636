/*
 * Turns ids into path segments, request failures into ApiException and answer bodies into checked
 * shapes. The repositories build a path with segmento or chatPath, await the call through
 * convertido, then hand the body to a reader. The strict readers raise a format error naming the
 * offending part, while the lenient ones drop what does not fit. The functions share no state, and
 * the shape readers return copies, so a result never depends on the body's lifetime.
 */
#include "features/workspace/data/rest_call.h"

#include "core/net/api_exception.h"
#include "core/net/request_error.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <QUrl>
#include <nlohmann/json.hpp>

#include <cmath>
#include <stdexcept>
#include <string>

namespace tolvan::rest {

QString segmento(const QString& id) {
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw std::invalid_argument("id que no puede ir en una ruta: \"" + id.toStdString() + "\"");
    // The extra characters are those Qt would otherwise encode. For example "a/b c" becomes
    // "a%2Fb%20c", still one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(id, "!~*'()"));
}

QString chatPath(const QString& chatId, const char* tail) {
    return QStringLiteral("/api/chats/") + segmento(chatId) + QLatin1String(tail);
}

QCoro::Task<Json> convertido(QCoro::Task<Json> request) {
    std::optional<ApiException> failure;
    try {
        co_return co_await std::move(request);
    } catch (const RequestError& error) {
        failure.emplace(ApiException::from(error));
    }
    // Reached only through the handler above, since success has already returned. The
    // RequestError's handler is finished before the converted error leaves.
    throw *failure;
}

Json mapa(const Json& body, std::string_view what) {
    if (!body.is_object()) fallaDeFormato(what, "un objeto");
    return body;
}

JsonList listaDeMapas(const Json& body, std::string_view what) {
    if (!body.is_array()) fallaDeFormato(what, "una lista");
    JsonList out;
    out.reserve(body.size());
    for (const auto& element : body) {
        if (!element.is_object()) fallaDeFormato(what, "una lista de objetos");
        out.push_back(element);
    }
    return out;
}

JsonList listaDeMapasLeniente(const Json& body) {
    JsonList out;
    if (!body.is_array()) return out;
    for (const auto& element : body)
        if (element.is_object()) out.push_back(element);
    return out;
}

Json mapaOVacio(const Json& body) { return body.is_object() ? body : Json::object(); }

std::optional<int64_t> enteroOpcional(const Json& body, std::string_view key) {
    if (!body.is_object()) return std::nullopt;
    const auto it = body.find(key);
    if (it == body.end() || it->is_null()) return std::nullopt;
    if (!it->is_number()) fallaDeFormato(key, "un número");
    if (it->is_number_integer()) return it->get<int64_t>();
    const double value = std::trunc(it->get<double>());
    // The limit lies just under the int64_t maximum, about 9.22e18, so the cast below stays
    // defined. 2.9 gives 2, -2.9 gives -2, and 1e19 is a format error.
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18) fallaDeFormato(key, "un número entero");
    return static_cast<int64_t>(value);
}

Json textos(const QStringList& list) {
    Json out = Json::array();
    for (const QString& text : list) out.push_back(text.toStdString());
    return out;
}

std::optional<Json> opcional(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    return Json(text->toStdString());
}

Json textoONull(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(); }

}  // namespace tolvan::rest
