/*
 * Reads the tasks listed in a message and words the line shown for each. deMensaje picks the
 * usable entries, fromJson settles the state and column of one, and texto joins team, state,
 * column and due text. The state is kept as raw text and only turned into a label on display.
 */
#include "features/workspace/domain/models/tarea_creada.h"

#include "features/workspace/domain/models/columna_de_tarea.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"
#include "features/workspace/domain/models/task_workflow.h"

#include <QStringList>

#include <nlohmann/json.hpp>

namespace tolvan {

std::vector<TareaCreada> TareaCreada::deMensaje(const Json& message) {
    std::vector<TareaCreada> out;
    const Json* lista = campo(message, "tareasCreadas");
    if (!lista || !lista->is_array()) return out;
    for (const Json& e : *lista) {
        if (e.is_object() && dado(e, "id")) out.push_back(fromJson(e));
    }
    return out;
}

TareaCreada TareaCreada::fromJson(const Json& map) {
    TareaCreada t;
    t.id = formaDeTexto(map, "id");
    t.titulo = formaDeTexto(map, "titulo");
    t.chatId = formaDeTexto(map, "chatId");
    t.equipoNombre = soloTexto(campo(map, "equipoNombre"));
    t.equipoColor = soloTexto(campo(map, "equipoColor"));
    const bool cerrada = esTrue(campo(map, "cerrada"));
    const auto workflow = soloTexto(campo(map, "workflowState"));
    const auto estado = soloTexto(campo(map, "estado"));
    // A closed task ignores "workflowState" and takes "estado", so one with "active" and
    // "completed" in those fields ends as completed. With neither text usable the state is
    // pending.
    if (!cerrada && workflow) {
        t.estado = *workflow;
    } else if (estado) {
        t.estado = *estado;
    } else {
        t.estado = QStringLiteral("pending");
    }
    // A closed task gets no column, so its line shows the state alone.
    if (!cerrada) {
        QString respaldo = QStringLiteral("pending");
        if (dado(map, "workflowState")) {
            respaldo = formaDeTexto(map, "workflowState");
        } else if (dado(map, "estado")) {
            respaldo = formaDeTexto(map, "estado");
        }
        if (const Json* c = campo(map, "columna")) {
            // The state passed along is the fallback for the column map.
            if (auto col = ColumnaDeTarea::fromJson(*c, TaskWorkflow::parse(respaldo))) {
                t.columna = col->nombreVisible();
            }
        }
    }
    t.vence = soloTexto(campo(map, "vence")).value_or(QString());
    return t;
}

// A state text that parse does not know is shown with the label of active.
QString TareaCreada::estadoTexto() const { return TaskWorkflow::parse(estado).etiqueta(); }

QString TareaCreada::texto() const {
    QStringList partes;
    partes << QStringLiteral("Tarea para ") + equipoNombre.value_or(QStringLiteral("otro grupo"));
    // For example "Activa / Diseño" with a column, "Activa" without one.
    partes << (columna ? estadoTexto() + QStringLiteral(" / ") + *columna : estadoTexto());
    const QString v = vence.trimmed();
    if (!v.isEmpty()) partes << v;
    return partes.join(QStringLiteral(" · "));
}

}  // namespace tolvan
