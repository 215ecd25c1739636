/*
 * Describes the terms a pin can have and converts a pinned message from and to its JSON map. Each
 * term is a bare enum value, and its wire text, length and label come from switches over it.
 * fromMap gives nothing when the id or the end time is unusable but throws on a mistyped optional
 * field; toMap writes back the same keys.
 */
#include "features/workspace/domain/models/mensaje_fijado.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {}  // namespace

const std::array<PlazoDeFijado, 3>& PlazoDeFijado::values() {
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::array<PlazoDeFijado, 3> todos{horas24, dias7, dias30};
    return todos;
}

QString PlazoDeFijado::valor() const {
    switch (value_) {
        case horas24:
            return QStringLiteral("24h");
        case dias7:
            return QStringLiteral("7d");
        case dias30:
            return QStringLiteral("30d");
    }
    // Reached only by a value outside the enum, which then counts as 24 hours, as it does in
    // duracionMs and etiqueta.
    return QStringLiteral("24h");
}

int64_t PlazoDeFijado::duracionMs() const {
    // One hour is 3,600,000 ms. Thirty days make 2,592,000,000 ms, more than a signed 32-bit
    // integer holds, hence the 64-bit constant.
    constexpr int64_t hora = 60LL * 60 * 1000;
    switch (value_) {
        case horas24:
            return 24 * hora;
        case dias7:
            return 7 * 24 * hora;
        case dias30:
            return 30 * 24 * hora;
    }
    return 24 * hora;
}

QString PlazoDeFijado::etiqueta() const {
    switch (value_) {
        case horas24:
            return QStringLiteral("24 horas");
        case dias7:
            return QStringLiteral("7 días");
        case dias30:
            return QStringLiteral("30 días");
    }
    return QStringLiteral("24 horas");
}

QString PlazoDeFijado::toString() const {
    // Indexed by the enum value, so the order must follow the declaration of Value.
    static const char* const nombres[] = {"horas24", "dias7", "dias30"};
    return QStringLiteral("PlazoDeFijado.") + QLatin1String(nombres[value_]);
}

std::optional<MensajeFijado> MensajeFijado::fromMap(const Json& value) {
    const auto messageId = soloTexto(campo(value, "messageId"));
    if (!messageId || messageId->isEmpty()) return std::nullopt;
    const Json* expira = campo(value, "expiresAt");
    if (!expira || !expira->is_number()) return std::nullopt;
    // The fraction is cut, not rounded: 1500.9 becomes 1500.
    const auto expiresAt = parteEntera(expira);
    if (!expiresAt) return std::nullopt;  // NaN, infinite or beyond 64 bits: no usable end
    MensajeFijado f;
    f.messageId = *messageId;
    // A text of another kind does not fail here: the number 42 becomes "42", and a missing one
    // becomes empty.
    f.text = formaDeTexto(value, "text");
    f.expiresAt = *expiresAt;
    f.type = textoOpcionalEstricto(value, "type");
    f.sender = textoOpcionalEstricto(value, "sender");
    f.pinnedBy = textoOpcionalEstricto(value, "pinnedBy");
    f.pinnedAt = enteroEstricto(value, "pinnedAt");
    return f;
}

// Absent optional fields get no key at all rather than a null; fromMap reads both as nothing.
Json MensajeFijado::toMap() const {
    Json j = Json::object();
    j["messageId"] = textoComoJson(messageId);
    j["text"] = textoComoJson(text);
    j["expiresAt"] = expiresAt;
    if (type) j["type"] = textoComoJson(*type);
    if (sender) j["sender"] = textoComoJson(*sender);
    if (pinnedBy) j["pinnedBy"] = textoComoJson(*pinnedBy);
    if (pinnedAt) j["pinnedAt"] = *pinnedAt;
    return j;
}

}  // namespace tolvan
