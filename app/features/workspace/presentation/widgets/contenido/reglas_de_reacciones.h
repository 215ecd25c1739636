#pragma once

// The rules of the reactions pill under a bubble and of the reactions panel: what the pill
// shows, the filter the panel applies, and the texts, keys and labels of its chips, person
// rows and the line of reactors without a known name.

#include "features/workspace/domain/models/reacciones_de_mensaje.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tolvan {

struct ReglasDeReacciones {
    static constexpr int kEmojisEnLaPastilla = 5;

    // The emojis of the first five groups, in group order.
    static QStringList emojisDeLaPastilla(const ReaccionesDeMensaje& r);
    // The total as a bare number when it is greater than 1; nothing otherwise.
    static std::optional<QString> totalDeLaPastilla(const ReaccionesDeMensaje& r);

    // The chosen filter while some group has that emoji; nothing (all) otherwise.
    static std::optional<QString> filtroEfectivo(const ReaccionesDeMensaje& r, const std::optional<QString>& filtro);
    // The line under the rows for reactors counted but not listed; empty when there are none.
    static QString lineaSinNombre(int64_t sinNombre, bool hayListados);
    // "Cambiar mi reacción" when I reacted, else "Sumar mi reacción".
    static QString textoDeSumar(const ReaccionesDeMensaje& r);
    // "Todas, " and the title.
    static QString etiquetaDeTodas(const ReaccionesDeMensaje& r);
    // "👍, 1 reacción" / "👍, 3 reacciones".
    static QString etiquetaDeGrupo(const GrupoDeReaccion& g);

    // "Vos" for me; the name; "Alguien que ya no está en el chat" when it is empty.
    static QString nombreMostrado(const PersonaQueReacciono& p);
    static bool nombreConocido(const PersonaQueReacciono& p) { return p.esMio || !p.name.isEmpty(); }
    // "reaccion-persona-" and "yo", the user id, or the shown name.
    static QString claveDePersona(const PersonaQueReacciono& p);
    static QString etiquetaDePersona(const PersonaQueReacciono& p);
};

}  // namespace tolvan
