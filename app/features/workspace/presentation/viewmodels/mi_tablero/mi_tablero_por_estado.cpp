/*
 * Turns a sections snapshot into the board kept by state and works out what changed since the
 * previous one. Tasks are first placed in columns; that placement then feeds the board snapshot,
 * its cards and their team notes. Cards are shared pointers carried over from the earlier board
 * when nothing in them changed, and the comparison of two boards relies on this, since it tells
 * cards apart by pointer rather than by content.
 */
#include "features/workspace/presentation/viewmodels/mi_tablero/mi_tablero_por_estado.h"

#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/datos_de_mi_tablero.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// The result is a reference into `porColumna` or to one shared empty list, so it must not be kept
// past a change to this object or its destruction.
const QStringList& ColumnasDeMiTableroPorEstado::tareasDe(const QString& columnaId) const {
    static const QStringList kNinguna;
    const auto it = porColumna.constFind(columnaId);
    return it == porColumna.constEnd() ? kNinguna : *it;
}

std::optional<QString> ColumnasDeMiTableroPorEstado::columnaDeTarea(const QString& taskId) const {
    const auto it = columnaDe.constFind(taskId);
    if (it == columnaDe.constEnd()) return std::nullopt;
    return *it;
}

// Each distinct task id ends up in exactly one column, and in all three tables. Appending in
// snapshot order is what gives every column's list the order of the user's tasks.
ColumnasDeMiTableroPorEstado columnasDeMiTableroPorEstado(const FotoDeSecciones& foto) {
    ColumnasDeMiTableroPorEstado r;
    if (!foto.tableroPorEstado) return r;
    const TableroPorEstado& tablero = *foto.tableroPorEstado;
    r.porColumna.reserve(int(tablero.todas().size()));
    r.indice.reserve(int(foto.tasks.size()));
    for (std::size_t i = 0; i < foto.tasks.size(); ++i) {
        const MobileTask& t = foto.tasks[i];
        // A repeated id keeps its first copy, as the controller's look-up by id does.
        if (r.indice.contains(t.id)) continue;
        r.indice.insert(t.id, int(i));
        const ColumnaDeEstado* columna = nullptr;
        // A stored placement counts only while its column exists and belongs to the task's current
        // state. A task placed in a pending column that has since become active falls through to
        // the entry column of active.
        if (const auto it = foto.colocacion.find(t.id); it != foto.colocacion.end()) {
            columna = tablero.columna(it->second);
            if (columna && columna->estado != t.workflowState) columna = nullptr;
        }
        if (!columna) columna = &tablero.entrada(t.workflowState);
        r.columnaDe.insert(t.id, columna->id);
        r.porColumna[columna->id].push_back(t.id);
    }
    return r;
}

namespace {

// Whether the cards' people (names and pictures) read the same from both snapshots.
bool mismaGente(const FotoDeSecciones& a, const FotoDeSecciones& b) {
    // People are compared by position, so the same people in another order count as different.
    // That only costs making the cards again, never a stale name or picture.
    if (a.people.size() != b.people.size()) return false;
    for (std::size_t i = 0; i < a.people.size(); ++i) {
        const AvailabilityPerson& x = a.people[i];
        const AvailabilityPerson& y = b.people[i];
        if (x.userId != y.userId || x.name != y.name || x.avatarUrl != y.avatarUrl) return false;
    }
    return true;
}

// The card's note: the task's column on its group's board when it differs from its own.
std::optional<QString> notaDeLaTarjeta(const MobileTask& t, const TableroPorEstado& tablero,
                                       const ColumnasDeMiTableroPorEstado& columnas) {
    // Tasks whose record has no "columna" leave here, before any column is looked up or read from
    // the record.
    if (t.personal || !t.raw().contains("columna")) return std::nullopt;
    std::optional<ColumnaDeEstado> mia;
    // `mia` stays empty when the task has no place on the board; the comparison below then accepts
    // any team column whose board has a name.
    if (const auto id = columnas.columnaDeTarea(t.id))
        if (const ColumnaDeEstado* c = tablero.columna(*id)) mia = *c;
    const std::optional<ColumnaDeTarea> delEquipo = _columnaDelEquipoQueDifiere(t, mia);
    if (!delEquipo) return std::nullopt;
    return textoDeNotaDelEquipo(*delEquipo);
}

}  // namespace

FotoDelTablero fotoDelTableroDeMiTablero(const FotoDeSecciones& foto, const ColumnasDeMiTableroPorEstado& columnas,
                                         const FotoDelTablero* antes, const FotoDeSecciones* seccionesAntes) {
    FotoDelTablero r;
    r.titulo = QStringLiteral("Mi tablero");
    r.porEstado = true;
    r.puedeArmarColumnas = true;
    if (!foto.tableroPorEstado) return r;
    r.estados = *foto.tableroPorEstado;
    r.columnasPorEstado.reserve(r.estados.todas().size());
    for (const ColumnaDeEstado& c : r.estados.todas()) r.columnasPorEstado.push_back({c, columnas.tareasDe(c.id)});
    // The records of the tasks shown before: one that is still the same record, with the
    // same people, makes the same card. (The earlier snapshot is alive, so its records are.)
    QHash<QString, const Json*> registros;
    // If the people differ, `registros` stays empty: every look-up below gives null, no record
    // matches, and each card is made again and compared by value.
    if (antes && seccionesAntes && mismaGente(foto, *seccionesAntes)) {
        registros.reserve(int(seccionesAntes->tasks.size()));
        for (const MobileTask& t : seccionesAntes->tasks) registros.insert(t.id, &t.raw());
    }
    r.tarjetas.reserve(columnas.indice.size());
    for (auto it = columnas.indice.constBegin(); it != columnas.indice.constEnd(); ++it) {
        // `indice` holds positions in `foto.tasks`, so `columnas` must have been built from this
        // same snapshot.
        const MobileTask& t = foto.tasks[std::size_t(it.value())];
        // The note and the busy look depend on more than the record: on where My board has
        // the task, and on the changes under way.
        const std::optional<QString> nota = notaDeLaTarjeta(t, r.estados, columnas);
        const bool ocupada = foto.tareasOcupadas.count(t.id) > 0;
        std::shared_ptr<const TarjetaDelTablero> previa = antes ? antes->tarjetas.value(t.id) : nullptr;
        // The record is compared by address, not by content, which is cheap and enough to skip
        // making the card. The note and the busy flag are compared apart because they can change
        // while the record stays the same.
        if (previa && registros.value(t.id) == &t.raw() && previa->datos.notaDelEquipo == nota &&
            previa->datos.ocupada == ocupada) {
            r.tarjetas.insert(t.id, std::move(previa));
            continue;
        }
        TarjetaDelTablero tarjeta{t.id, t.id, _taskCardData(t, &foto, false), t.workflowState};
        // Both fields are set before the comparison below, so that it covers the complete card.
        tarjeta.datos.notaDelEquipo = nota;
        tarjeta.datos.ocupada = ocupada;
        // An equal card keeps the old pointer even though its record is a new object; otherwise
        // `cambioDelTablero` would report it as changed.
        if (previa && *previa == tarjeta) {
            r.tarjetas.insert(t.id, std::move(previa));
            continue;
        }
        r.tarjetas.insert(t.id, std::make_shared<const TarjetaDelTablero>(std::move(tarjeta)));
    }
    return r;
}

// Cards and columns are walked from the new board only. A removed card shows up through its
// column's shorter list, and a removed column through `cambio.columnas`.
CambioDelTablero cambioDelTablero(const FotoDelTablero& antes, const FotoDelTablero& ahora) {
    CambioDelTablero cambio;
    cambio.columnas = antes.columnasPorEstado.size() != ahora.columnasPorEstado.size();
    // The loop is skipped when the sizes differ, so indexing `antes` stays in range, and it stops
    // at the first difference.
    for (std::size_t i = 0; !cambio.columnas && i < ahora.columnasPorEstado.size(); ++i) {
        const ColumnaDeEstado& a = antes.columnasPorEstado[i].columna;
        const ColumnaDeEstado& b = ahora.columnasPorEstado[i].columna;
        cambio.columnas = !(a == b);
    }
    // This compares pointers. A card that was not there before gives null on the left and so
    // counts as changed.
    for (auto it = ahora.tarjetas.constBegin(); it != ahora.tarjetas.constEnd(); ++it)
        if (antes.tarjetas.value(it.key()) != it.value()) cambio.tarjetas.insert(it.key());
    for (const ColumnaDeEstadoDelTablero& col : ahora.columnasPorEstado) {
        const ColumnaDeEstadoDelTablero* previa = antes.columnaPorEstado(col.columna.id);
        // A column counts as changed when it is new, when its list of ids differs in content or
        // order, or when one of its cards was made again. The last check needs `cambio.tarjetas`
        // to be complete, hence the loop above comes first.
        bool cambiada = !previa || previa->tarjetas != col.tarjetas;
        for (qsizetype i = 0; !cambiada && i < col.tarjetas.size(); ++i)
            cambiada = cambio.tarjetas.contains(col.tarjetas[i]);
        if (cambiada) cambio.columnasConCambios.insert(col.columna.id);
    }
    return cambio;
}

std::optional<ColumnaDeTarea> _columnaDelEquipoQueDifiere(const MobileTask& task,
                                                          const std::optional<ColumnaDeEstado>& mia) {
    if (task.personal) return std::nullopt;
    std::optional<ColumnaDeTarea> delEquipo;
    // The column is decoded from the task's record here, and that may throw; one bad record must
    // not stop the whole board from being built.
    try {
        delEquipo = task.columnaDelEquipo();
    } catch (...) {
        // A mistyped column on the wire shows no note.
        return std::nullopt;
    }
    if (!delEquipo || !delEquipo->tablero || delEquipo->tablero->trimmed().isEmpty()) return std::nullopt;
    // Names are compared rather than ids, so two columns that share a name on different boards
    // produce no note.
    if (mia && mismoNombre(mia->nombre, delEquipo->nombre)) return std::nullopt;
    return delEquipo;
}

QString textoDeNotaDelEquipo(const ColumnaDeTarea& columna) {
    return QStringLiteral("En ") + columna.tablero.value_or(QString()) + QStringLiteral(": ") + columna.nombre;
}

// Tells the user that dropping the task in this column changes its state for everyone, so a move
// between two columns of the same state gives no text.
std::optional<QString> textoDePasaA(TaskWorkflow estadoDeLaTarea, TaskWorkflow estadoDeLaColumna) {
    if (estadoDeLaTarea == estadoDeLaColumna) return std::nullopt;
    return QStringLiteral("Pasa a ") + estadoDeLaColumna.etiqueta() + QStringLiteral(" para todos");
}

}  // namespace tolvan
