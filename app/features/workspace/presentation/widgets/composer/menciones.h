#pragma once

// @mentions in the composer as pure functions: the query being typed at the caret, the
// state of the suggestion list and its keyboard steps, the insertion of a chosen name, and
// the member ids a text still mentions when it is sent.

#include "features/workspace/domain/models/member.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

// The query of an @mention being typed right before the caret: an "@" at the start of the
// text or after white space, then only ASCII letters, digits and "_" up to the caret. The
// word as typed (not lower-cased); nothing when the caret ends no such mention or lies
// outside the text.
std::optional<QString> consultaDeMencion(const QString& texto, int caret);

// The suggestion list's state, recomputed on every change of the text or the caret.
struct EstadoDeSugerencias {
    std::vector<Member> sugerencias;  // matching members, in the chat's order
    bool mostrar = false;
    bool todos = false;  // the list starts with the whole-group entry
    int resaltada = 0;
    QString ultimaConsulta;

    // Entries of the list: "todos" when offered, then the members.
    int cantidad() const { return static_cast<int>(sugerencias.size()) + (todos ? 1 : 0); }
    // Hides the list and forgets its entries.
    void ocultar();
};

// One update of the list (only group chats offer mentions; members match when their
// lower-cased name starts with the lower-cased query; "todos" when it starts with it too).
// The highlight goes back to the first entry when the list was hidden or the query changed,
// and never stays past the last entry.
void _updateMentionSuggestions(EstadoDeSugerencias& estado, bool esGrupo, const QString& texto, int caret,
                               const std::vector<Member>& miembros);

// The highlight after an arrow step (+1 down, -1 up), wrapping over `cantidad` entries.
int moverResaltada(int resaltada, int paso, int cantidad);

// What the highlighted entry stands for: the whole group (no member) or a member.
struct EleccionDeMencion {
    QString nombre;
    std::optional<QString> id;
};
std::optional<EleccionDeMencion> eleccionResaltada(const EstadoDeSugerencias& estado);

// The text after a chosen mention replaces the "@" and the word typed before the caret by
// "@" + name + " ", and the caret right after that blank.
struct TextoConCaret {
    QString texto;
    int caret = 0;
    friend bool operator==(const TextoConCaret&, const TextoConCaret&) = default;
};
std::optional<TextoConCaret> _insertarMencion(const QString& texto, int caret, const QString& nombre);

// The mentions inserted while typing: name → member id in insertion order; a later
// mention under the same name replaces the id.
class MapaDeMenciones {
public:
    void agregar(const QString& nombre, const QString& id);
    void limpiar() { entradas_.clear(); }
    bool vacio() const { return entradas_.empty(); }
    // The ids whose "@" + name still occurs in the text, in insertion order, each once.
    QStringList idsEn(const QString& texto) const;

private:
    std::vector<std::pair<QString, QString>> entradas_;
};

}  // namespace tolvan
