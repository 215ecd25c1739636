#pragma once

// Who answered an event invitation and how: the answers (`RespuestaDeAsistencia`), the
// people (`PersonaDeAsistencia`) and the attendance of one event (`AsistenciaDeEvento`).

#include "core/json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvan {

class Clock;

class RespuestaDeAsistencia {
public:
    enum Valor : uint8_t { voy, noVoy, talVez };

    constexpr RespuestaDeAsistencia(Valor v) : valor_(v) {}
    constexpr operator Valor() const { return valor_; }
    constexpr int index() const { return valor_; }

    // Wire value: "yes", "no", "maybe".
    std::string_view valor() const;
    // Label: "Voy", "No voy", "Tal vez".
    QString etiqueta() const;
    std::string_view nombre() const;
    QString toString() const;

    // The member with that wire value; nothing for any other value, also a non-text one.
    static std::optional<RespuestaDeAsistencia> fromString(const Json& value);
    static std::optional<RespuestaDeAsistencia> fromString(std::string_view value);

private:
    Valor valor_;
};

struct PersonaDeAsistencia {
    QString userId;
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<int64_t> atMs;

    // Nothing unless the value is a map with a non-empty text "userId".
    static std::optional<PersonaDeAsistencia> fromMap(const Json& value);
    Json toMap() const;

    friend bool operator==(const PersonaDeAsistencia&, const PersonaDeAsistencia&) = default;
};

class AsistenciaDeEvento {
public:
    QList<PersonaDeAsistencia> going;
    QList<PersonaDeAsistencia> notGoing;
    QList<PersonaDeAsistencia> maybe;
    QList<PersonaDeAsistencia> pending;
    // Totals as the server sent them, by answer key ("going", "notGoing", ...).
    QMap<QString, int64_t> counts;
    std::optional<RespuestaDeAsistencia> mine;

    // Reads an attendance map; unusable parts read as empty.
    static AsistenciaDeEvento fromMap(const Json& map);
    Json toMap() const;

    // Each count is the length of its list when that is not empty, else the total read
    // under its key, else 0.
    int64_t cuantosVan() const;
    int64_t cuantosNoVan() const;
    int64_t cuantosTalVez() const;
    int64_t cuantosSinResponder() const;

    // The optimistic copy after the user's own answer (absent: withdrawn).
    AsistenciaDeEvento conMiRespuesta(std::optional<RespuestaDeAsistencia> respuesta,
                                      const std::optional<QString>& avatarUrl, const QString& userId,
                                      const QString& name, const Clock& clock) const;

    // "1 va · 2 tal vez · 3 no van", or "Nadie respondió todavía".
    QString resumen() const;

    friend bool operator==(const AsistenciaDeEvento&, const AsistenciaDeEvento&) = default;
};

}  // namespace tolvan
