#pragma once

// A group's board of states as the server keeps it: inside the chat map, as the client
// does. Its non-base columns are the chat's "labels" (each with "estado"); "boardColumnOrder"
// lists the order keys ("status:<state>" for a state's base column, "label:<id>" for the
// others). Every state has its base column ("base:<state>"); the first column of a state is
// its entry column.

#include "core/json.h"

#include <QString>

#include <optional>
#include <string>

namespace tolvan::devserver::tablero {

extern const char* const kEstados[3];
extern const char* const kNombresDeEstado[3];

bool esEstado(const std::optional<std::string>& s);

// {"estados": [{"estado", "nombre", "columnas": [{id, nombre, estado, base, entrada, color?}]}]}
Json tableroDeGrupo(const Json& chat);
// Stores a board ({"estados": ...}) in the chat map: "labels" becomes its non-base columns
// (each over the former label of its id, with "id", "name", "estado" and "position") and
// "boardColumnOrder" its order keys.
void guardarTablero(Json& chat, const Json& tablero);
// The column with that id, or nullptr.
const Json* columnaDe(const Json& tablero, const std::string& id);
// The state's first column (its entry column).
const Json& entradaDe(const Json& tablero, const std::string& estado);
// Names compare trimmed, in lower case, with Spanish accents and "ñ" folded and runs of
// blanks as one.
QString normalizarNombre(const QString& nombre);
// A column of the board other than `salvo` whose name compares equal to `nombre`.
bool nombreTomado(const Json& tablero, const QString& nombre, const std::string& salvo = {});

// Puts the task in the column: its state and its label (none for a base column); the status
// follows the state.
void ponerEnColumna(Json& task, const Json& columna);

}  // namespace tolvan::devserver::tablero
