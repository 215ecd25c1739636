/*
 * Builds the columns of the label board and turns their text keys back into columns. The key
 * carries the identity: equality and qHash both use it alone, and parse rebuilds a column through
 * the same two factories that write it.
 */
#include "features/workspace/domain/models/board_column.h"

#include <QHashFunctions>

namespace tolvan {

namespace {

QString prefijoDeColumnaDeEstado() { return QStringLiteral("status:"); }
QString prefijoDeColumnaDeEtiqueta() { return QStringLiteral("label:"); }

}  // namespace

BoardColumn BoardColumn::deEstado(TaskWorkflow workflow) {
    BoardColumn c;
    c.workflow_ = workflow;
    c.key_ = prefijoDeColumnaDeEstado() + workflow.name();
    return c;
}

BoardColumn BoardColumn::deEtiqueta(QString labelId) {
    BoardColumn c;
    // The key has to be built before the next line moves labelId away.
    c.key_ = prefijoDeColumnaDeEtiqueta() + labelId;
    c.labelId_ = std::move(labelId);
    return c;
}

std::optional<BoardColumn> BoardColumn::parse(const QString& key) {
    const QString etiqueta = prefijoDeColumnaDeEtiqueta();
    const QString estado = prefijoDeColumnaDeEstado();
    if (key.startsWith(etiqueta)) return deEtiqueta(key.mid(etiqueta.size()));
    if (!key.startsWith(estado)) return std::nullopt;
    const QString nombre = key.mid(estado.size());
    // Comparing with the known names keeps an unknown state from becoming a column.
    for (TaskWorkflow w : TaskWorkflow::values())
        if (w.name() == nombre) return deEstado(w);
    return std::nullopt;
}

size_t qHash(const BoardColumn& columna, size_t seed) { return ::qHash(columna.key(), seed); }

}  // namespace tolvan
