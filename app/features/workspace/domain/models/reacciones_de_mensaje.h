#pragma once

// The reactions of a message: a typed view of the reaction maps in display order, the
// editors that change those maps when the user taps an emoji or when people are blocked,
// and the counts and texts of the reaction pill and panel.

#include "core/json.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

class Clock;

// What the reactions panel knows of a member: a name and a face for people that the
// reaction maps name only by id.
struct MiembroResumen {
    std::optional<QString> avatarUrl;
    QString nombre;
};
using DirectorioDeMiembros = QHash<QString, MiembroResumen>;

// The directory built from a chat map's "members" list: each member map whose "id" is
// text, with its trimmed "name" and its "avatarUrl" when that is text.
DirectorioDeMiembros directorioDeMiembros(const Json& members);

struct PersonaQueReacciono {
    QString emoji;
    // Absent only in the placeholder of the signed-in user when their id is unknown.
    std::optional<QString> userId;
    QString name;
    std::optional<QString> avatarUrl;
    std::optional<int64_t> atMs;
    bool esMio = false;

    friend bool operator==(const PersonaQueReacciono&, const PersonaQueReacciono&) = default;
};

struct GrupoDeReaccion {
    QString emoji;
    int64_t count = 1;
    QList<PersonaQueReacciono> personas;
    std::optional<int64_t> firstAtMs;
    // Position among the accepted groups, in the order of the wire list.
    int orden = 0;

    // Reactors counted but not listed: count minus the people listed, within 0..count.
    int64_t sinNombre() const;
};

class ReaccionesDeMensaje {
public:
    // Reads the reaction maps (a JSON list; anything else reads as no reactions).
    static ReaccionesDeMensaje desde(const Json& reacciones, const std::optional<QString>& miReaccion,
                                     const std::optional<QString>& miId = std::nullopt,
                                     const DirectorioDeMiembros& miembros = {});

    // The reaction maps after the user tapped `emoji`; tapping the previous reaction takes
    // it away. Neither the input nor its maps are changed. Maps nested deeper than
    // kAnidamientoMaximo are left out of the result (here and in sinLasDe).
    static Json conMiToque(const Json& reacciones, const QString& emoji, const std::optional<QString>& avatarUrl,
                           const std::optional<QString>& userId, const QString& name,
                           const std::optional<QString>& previa, const Clock& clock);

    // The reaction maps without the reactions of the given users; nothing when no map
    // names any of them (the caller keeps its list as it is).
    static std::optional<Json> sinLasDe(const Json& reacciones, const QSet<QString>& userIds);

    const QList<GrupoDeReaccion>& grupos() const { return grupos_; }
    const std::optional<QString>& miReaccion() const { return miReaccion_; }

    int64_t total() const;
    // "1 reacción", or the total followed by " reacciones".
    QString titulo() const;
    int64_t sinNombre(const std::optional<QString>& emoji = std::nullopt) const;
    // The people of one emoji's group, or of all groups; the user's own entries first.
    QList<PersonaQueReacciono> personas(const std::optional<QString>& emoji = std::nullopt) const;
    QString descripcion() const;
    bool isNotEmpty() const { return !grupos_.isEmpty(); }

private:
    QList<GrupoDeReaccion> grupos_;
    std::optional<QString> miReaccion_;
};

}  // namespace tolvan
