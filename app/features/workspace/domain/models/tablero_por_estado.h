#pragma once

// The per-state board: the three workflow states, each split into one or more columns.
// An immutable value; every change builds a new board.

#include "core/json.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

// "base:" followed by the state's wire name.
QString idDeBase(TaskWorkflow estado);
// The state of a base column id ("base:" + a state's wire name); nothing otherwise.
std::optional<TaskWorkflow> estadoDeIdDeBase(const QString& id);
// TaskWorkflow::parse of an optional text (not given or unknown gives active); a value
// that is not a text is a format error.
TaskWorkflow estadoDeTexto(const Json* value);
// Trimmed, lower-cased, Spanish accents and ñ folded, inner runs of white space as one
// blank: the form in which column names are compared.
QString normalizarNombre(const QString& text);
bool mismoNombre(const QString& a, const QString& b);

// One column of a per-state board.
struct ColumnaDeEstado {
    QString id;
    QString nombre;
    TaskWorkflow estado = TaskWorkflow::active;
    bool base = false;
    bool entrada = false;
    std::optional<QString> color;

    static ColumnaDeEstado fromJson(const Json& map);
    Json toJson() const;

    struct Cambios {
        std::optional<bool> entrada = std::nullopt;
        std::optional<TaskWorkflow> estado = std::nullopt;
        std::optional<QString> nombre = std::nullopt;
    };
    // A copy with the given fields replaced; id, base flag and colour are kept.
    ColumnaDeEstado copyWith(const Cambios& cambios) const;

    // The colour takes no part in equality and hashing.
    bool operator==(const ColumnaDeEstado& other) const;
    std::size_t hash() const;
    // "Columna(id, nombre, estado[, entrada])"
    QString toString() const;

    // The state's base column as the board creates it.
    static ColumnaDeEstado baseDe(TaskWorkflow estado);
};

class TableroPorEstado {
public:
    using Columnas = std::vector<ColumnaDeEstado>;
    using PorEstado = std::map<TaskWorkflow::Value, Columnas>;

    // The board of three base columns.
    TableroPorEstado();
    // Normalises whatever it is given: every state present, a state without columns gets
    // its base column, every column takes the state it is listed under, and the first
    // column of each state (only it) is its entry column.
    explicit TableroPorEstado(const PorEstado& columnas);

    // Reads [{"estado", "columnas": [...]}, ...]; a later entry of a state replaces an
    // earlier one. Throws ErrorDeFormato on a mistyped value.
    static TableroPorEstado fromJson(const Json& list);
    Json toJson() const;

    // The board of a group from its label maps and saved order keys ("status:" + state,
    // "label:" + label id). Throws ErrorDeFormato on a mistyped label.
    static TableroPorEstado deGrupo(const Json& labels, const Json& ordenDeClaves);

    const Columnas& de(TaskWorkflow estado) const;
    const Columnas& todas() const;
    int cantidad() const;
    const ColumnaDeEstado& entrada(TaskWorkflow estado) const;
    // The state's first column flagged base, else its entry column.
    const ColumnaDeEstado& base(TaskWorkflow estado) const;
    // The first column (in the order of todas) with that id; nullptr when none has it.
    // Looked up by id, not by scanning. Column references stay valid while this board or
    // a copy of it lives.
    const ColumnaDeEstado* columna(const QString& id) const;
    const ColumnaDeEstado* columna(const std::optional<QString>& id) const;
    // "status:" + state for a base column, "label:" + id for any other, in todas order.
    const std::vector<QString>& ordenPlano() const;

    // A new board after `editar` changed copies of the three column lists.
    TableroPorEstado con(const std::function<void(PorEstado&)>& editar) const;

    // Stores the board in a group's chat map: "labels" becomes the non-base columns in
    // board order (each written over the former label map of the same id, with "id",
    // "name", "estado" and a running "position"), "boardColumnOrder" the order keys.
    void escribirEnChat(Json& chat) const;

    bool operator==(const TableroPorEstado& other) const;

private:
    struct Datos;
    std::shared_ptr<const Datos> datos_;
};

}  // namespace tolvan

template <>
struct std::hash<tolvan::ColumnaDeEstado> {
    std::size_t operator()(const tolvan::ColumnaDeEstado& c) const noexcept { return c.hash(); }
};
