#pragma once

// A poll carried by a message: the poll as read (`Encuesta` with its options and voters),
// the user's selection after a tap, the optimistic copy after voting, the closing rule,
// the percentage of an option and the chat-list preview.

#include "core/json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace tolvan {

class Clock;

struct VotoDeEncuesta {
    QString userId;
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<int64_t> votedAtMs;

    // Throws ErrorDeLectura when "avatarUrl" is neither text nor null or "votedAtMs" is
    // neither a number nor null.
    static VotoDeEncuesta fromMap(const Json& map);
    Json toMap() const;

    friend bool operator==(const VotoDeEncuesta&, const VotoDeEncuesta&) = default;
};

struct OpcionDeEncuesta {
    QString id;
    QString text;
    int64_t count = 0;
    QList<VotoDeEncuesta> voters;

    // Throws ErrorDeLectura on a "count" that is no number or a "voters" that is no list.
    static OpcionDeEncuesta fromMap(const Json& map);
    Json toMap() const;

    friend bool operator==(const OpcionDeEncuesta&, const OpcionDeEncuesta&) = default;
};

class Encuesta {
public:
    QString question;
    QList<OpcionDeEncuesta> options;
    bool multiple = false;
    bool hideVoters = false;
    std::optional<int64_t> closesAtMs;
    bool closed = false;
    QStringList myVotes;
    int64_t totalVoters = 0;

    // Reads a poll map; a value of the wrong kind anywhere fails the whole poll
    // (ErrorDeLectura), entries that are not maps are skipped.
    static Encuesta fromMap(const Json& map);
    Json toMap() const;

    // The user's selection after tapping an option.
    QStringList seleccionAlTocar(const QString& optionId) const;
    // The poll as it looks once the user's selection is stored.
    Encuesta conMiSeleccion(const QStringList& seleccion, const std::optional<QString>& avatarUrl,
                            const QString& userId, const QString& name, const Clock& clock) const;
    // Closed by the server, or at or past its closing time.
    bool cerrada(const Clock& clock) const;
    // The option's share of the voters in whole percent (0 without voters).
    int64_t porcentaje(const OpcionDeEncuesta& opcion) const;

    friend bool operator==(const Encuesta&, const Encuesta&) = default;
};

// "📊 Encuesta: " followed by the question, unchanged.
QString vistaPreviaDeEncuesta(const QString& question);

}  // namespace tolvan
