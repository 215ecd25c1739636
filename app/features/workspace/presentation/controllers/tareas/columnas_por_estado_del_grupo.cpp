/*
 * Edits the active chat's board: its columns, grouped by task state, and the column each task sits
 * in. Except for creation with a server, a change shows at once: a snapshot is taken, the lists
 * are replaced, listeners are notified, and then the server is asked. If the server rejects a
 * column change or a task's move, the snapshot goes back. Without a server the local change stands
 * as the result. Since the controller can go away during a wait, vida is tested before its state
 * is used again. In the optional text results, empty means done or nothing to do.
 */
#include "features/workspace/presentation/controllers/tareas/columnas_por_estado_del_grupo.h"

#include "features/workspace/presentation/controllers/tareas/reglas_del_tablero.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/net/api_exception.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

// A task's or column's id as text: a text as it is, any other value by its JSON text.
std::optional<QString> idDe(const Json& map) {
    // A numeric id 7 becomes "7", so ids compare as text whichever way the JSON carries them.
    const Json* id = campo(map, "id");
    if (!id || id->is_null()) return std::nullopt;
    return id->is_string() ? QString::fromStdString(id->get<std::string>()) : QString::fromStdString(id->dump());
}

QStringList idsDeEstado(const TableroPorEstado& tablero, TaskWorkflow estado) {
    QStringList ids;
    for (const auto& c : tablero.de(estado)) ids.push_back(c.id);
    return ids;
}

const Json& tareasDe(const Json& chat) {
    // Shared empty list, so that a reference can be returned even when the chat has no task array.
    // Otherwise the result refers into chat and is valid only as long as chat is.
    static const Json vacia = Json::array();
    const Json* t = campo(chat, "milestones");
    return t && t->is_array() ? *t : vacia;
}

// The ids of the open tasks that sit in that column.
std::set<QString> abiertasEn(const Json& chat, const TableroPorEstado& tablero, const QString& columnaId) {
    std::set<QString> ids;
    for (const auto& t : tareasDe(chat)) {
        // Closed tasks are left out, so moving or deleting their column does not rewrite their
        // label or state.
        if (!t.is_object() || esVerdadero(t, "closed")) continue;
        const auto id = idDe(t);
        if (id && columnaDeTarea(t, tablero).id == columnaId) ids.insert(*id);
    }
    return ids;
}

QString idDelChat(const Json& chat) { return idDe(chat).value_or(QString()); }

}  // namespace

// Builds a new list in the same order, in which the tasks named in ids take the given label and
// state and the others are copied unchanged. The input is not modified, and anything but an array
// gives an empty list.
Json tareasPuestas(const Json& tareas, const std::set<QString>& ids, TaskWorkflow estado,
                   const std::optional<QString>& labelId) {
    Json lista = Json::array();
    if (!tareas.is_array()) return lista;
    for (const auto& t : tareas) {
        const auto id = t.is_object() ? idDe(t) : std::nullopt;
        if (!id || !ids.count(*id)) {
            lista.push_back(t);
            continue;
        }
        Json copia = t;
        // A null label stands for the state's base column; callers pass no labelId in that case.
        copia["labelId"] = labelId ? Json(labelId->toStdString()) : Json();
        // A task already in the target state keeps its status and workflowState; only its label
        // changes.
        if (WorkspaceController::workflowOfMilestone(t) != estado) {
            copia["workflowState"] = estado.name().toStdString();
            const Json* status = campo(t, "status");
            // "critical" survives a move between unfinished states, while a task leaving completed
            // becomes "active". Entering completed overwrites "critical" too.
            copia["status"] = estado == TaskWorkflow::completed ? "completed"
                              : status && *status == "critical" ? "critical"
                                                                : "active";
        }
        lista.push_back(std::move(copia));
    }
    return lista;
}

// Turns a requested order into a complete one. Unknown and repeated ids are dropped, and current
// ids that were not requested follow in their present order: actual a, b, c with pedidos c, x, c
// gives c, a, b.
QStringList ordenNuevo(const QStringList& actual, const QStringList& pedidos) {
    QStringList orden;
    for (const auto& id : pedidos)
        if (actual.contains(id) && !orden.contains(id)) orden.push_back(id);
    for (const auto& id : actual)
        if (!orden.contains(id)) orden.push_back(id);
    return orden;
}

// Prefers the server's own words, when the error has a status code and a message that is not
// blank. Otherwise texto is completed with advice, so callers pass it without a final period.
QString motivoDe(const std::exception& error, const QString& texto) {
    if (const auto* api = dynamic_cast<const ApiException*>(&error);
        api && api->statusCode && !api->message.trimmed().isEmpty())
        return api->message;
    return texto + QStringLiteral(". Revisá la conexión y probá de nuevo.");
}

// ---- Operations ----

QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>> ColumnasPorEstadoDelGrupo::crearColumnaPorEstado(
    QString nombre, TaskWorkflow estado) {
    using Resultado = std::pair<std::optional<QString>, std::optional<QString>>;
    // The result is a pair, error first and new column id second. The name is trimmed before both
    // the empty test and the comparison, which covers the columns of all states, not just this
    // one.
    nombre = nombre.trimmed();
    if (nombre.isEmpty()) co_return Resultado{QStringLiteral("Poné un nombre"), std::nullopt};
    const auto chat = anfitrion_.chatActivo();
    if (!chat) co_return Resultado{QStringLiteral("Esa columna ya no está"), std::nullopt};
    const QString chatId = idDelChat(*chat);
    const TableroPorEstado tablero = tableroDeChat(*chat);
    for (const auto& c : tablero.todas())
        if (mismoNombre(c.nombre, nombre))
            co_return Resultado{QStringLiteral("Ya hay una columna con ese nombre"), std::nullopt};

    const auto servidor = contexto_.servidorParaCambios();
    if (!servidor) {
        // With no server to assign an id, one is made from the clock and the column goes to the
        // end of its state.
        const QString id = QStringLiteral("col_") + QString::number(contexto_.ahora() * 1000);
        ColumnaDeEstado nueva;
        nueva.id = id;
        nueva.nombre = nombre;
        nueva.estado = estado;
        anfitrion_.ponerTablero(chatId,
                                tablero.con([&](TableroPorEstado::PorEstado& p) { p[estado].push_back(nueva); }));
        contexto_.notificar();
        co_return Resultado{std::nullopt, id};
    }
    // Nothing is shown before the answer, because the column's id comes from the server. A failure
    // therefore has no snapshot to restore.
    const std::weak_ptr<int> vida = contexto_.vida();
    Json respuesta;
    try {
        auto pedido = servidor->crearColumnaDeTablero(chatId, nombre, estado);
        respuesta = co_await pedido;
    } catch (const std::exception& e) {
        co_return Resultado{motivoDe(e, QStringLiteral("No se pudo crear la columna")), std::nullopt};
    }
    // With the controller gone, both halves stay empty: no error to show and no column to select.
    if (!vivo(vida)) co_return Resultado{};
    _aplicarRespuestaDeTablero(chatId, respuesta);
    const Json* columna = campo(respuesta, "columna");
    // An answer without a usable "columna" still counts as created, but no id is returned.
    co_return Resultado{std::nullopt, columna && columna->is_object() ? idDe(*columna) : std::nullopt};
}

QCoro::Task<std::optional<QString>> ColumnasPorEstadoDelGrupo::renombrarColumnaPorEstado(QString columnaId,
                                                                                         QString nombre) {
    nombre = nombre.trimmed();
    if (nombre.isEmpty()) co_return QStringLiteral("Poné un nombre");
    const auto chat = anfitrion_.chatActivo();
    // An empty board stands in when no chat is open, so that both missing cases can share the test
    // and message below.
    const TableroPorEstado tablero = chat ? tableroDeChat(*chat) : TableroPorEstado();
    const ColumnaDeEstado* columna = tablero.columna(columnaId);
    if (!chat || !columna) co_return QStringLiteral("Esa columna ya no está");
    if (columna->base) co_return QStringLiteral("La columna de base de un estado no se renombra");
    // The column itself is skipped, so confirming its present name is not refused as a duplicate.
    for (const auto& c : tablero.todas())
        if (c.id != columnaId && mismoNombre(c.nombre, nombre))
            co_return QStringLiteral("Ya hay una columna con ese nombre");

    const QString chatId = idDelChat(*chat);
    const TaskWorkflow estado = columna->estado;
    // Must be taken before ponerTablero, since it is what a failed request puts back.
    Foto foto = _fotoDelTablero(*chat);
    anfitrion_.ponerTablero(chatId, tablero.con([&](TableroPorEstado::PorEstado& p) {
        for (auto& c : p[estado])
            if (c.id == columnaId) c = c.copyWith({.nombre = nombre});
    }));
    contexto_.notificar();
    const auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    // Only the name is given here; pasarColumnaAEstado uses the same request with only the state.
    auto pedido = servidor->cambiarColumnaDeTablero(columnaId, nombre, std::nullopt);
    auto cambio =
        _cambioDeTablero(chatId, std::move(foto), std::move(pedido), QStringLiteral("No se pudo renombrar la columna"));
    co_return co_await cambio;
}

// Shifts the column by paso places within its state and leaves the saving to
// ordenarColumnasDeEstado. In a, b, c, moving b by 1 gives a, c, b; moving it by -2 would land on
// index -1, so nothing happens and no error is returned.
QCoro::Task<std::optional<QString>> ColumnasPorEstadoDelGrupo::moverColumnaEnSuEstado(QString columnaId, int paso) {
    const auto chat = anfitrion_.chatActivo();
    if (!chat) co_return std::nullopt;
    const TableroPorEstado tablero = tableroDeChat(*chat);
    const ColumnaDeEstado* columna = tablero.columna(columnaId);
    if (!columna) co_return std::nullopt;
    const TaskWorkflow estado = columna->estado;
    QStringList ids = idsDeEstado(tablero, estado);
    const auto desde = ids.indexOf(columnaId);
    const auto hasta = desde + paso;
    if (hasta < 0 || hasta >= ids.size()) co_return std::nullopt;
    ids.move(desde, hasta);
    auto orden = ordenarColumnasDeEstado(estado, ids);
    co_return co_await orden;
}

QCoro::Task<std::optional<QString>> ColumnasPorEstadoDelGrupo::ordenarColumnasDeEstado(TaskWorkflow estado,
                                                                                       QStringList ids) {
    const auto chat = anfitrion_.chatActivo();
    if (!chat) co_return std::nullopt;
    const TableroPorEstado tablero = tableroDeChat(*chat);
    const QStringList actual = idsDeEstado(tablero, estado);
    const QStringList nuevo = ordenNuevo(actual, ids);
    // An order that changes nothing ends here, without a notification or a server request.
    if (nuevo.join(u'|') == actual.join(u'|')) co_return std::nullopt;

    const QString chatId = idDelChat(*chat);
    Foto foto = _fotoDelTablero(*chat);
    anfitrion_.ponerTablero(chatId, tablero.con([&](TableroPorEstado::PorEstado& p) {
        TableroPorEstado::Columnas ordenadas;
        // nuevo contains all current ids of the state, so rebuilding the list from it loses no
        // column, even if the caller named only some.
        for (const auto& id : nuevo)
            if (const ColumnaDeEstado* c = tablero.columna(id)) ordenadas.push_back(*c);
        p[estado] = std::move(ordenadas);
    }));
    contexto_.notificar();
    const auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    auto pedido = servidor->ordenarColumnasDeTablero(chatId, estado, nuevo);
    auto cambio = _cambioDeTablero(chatId, std::move(foto), std::move(pedido),
                                   QStringLiteral("No se guardó el orden de las columnas"));
    co_return co_await cambio;
}

// Moves a column, with its open tasks, to the end of another state. The result carries the former
// state and the former order of that state's columns, which deshacerPasoDeColumna needs to undo
// the step.
QCoro::Task<PasoDeColumna> ColumnasPorEstadoDelGrupo::pasarColumnaAEstado(QString columnaId, TaskWorkflow estado) {
    const auto chat = anfitrion_.chatActivo();
    const TableroPorEstado tablero = chat ? tableroDeChat(*chat) : TableroPorEstado();
    const ColumnaDeEstado* columna = tablero.columna(columnaId);
    // Read before any change. If the column is missing, the order of the requested state fills the
    // field.
    const QStringList ordenAntes = idsDeEstado(tablero, columna ? columna->estado : estado);
    if (!chat || !columna)
        co_return PasoDeColumna{columnaId, estado, ordenAntes, QStringLiteral("Esa columna ya no está")};
    const TaskWorkflow anterior = columna->estado;
    if (columna->base)
        co_return PasoDeColumna{columnaId, anterior, ordenAntes,
                                QStringLiteral("La columna de base de un estado no se pasa a otro")};
    if (anterior == estado) co_return PasoDeColumna{columnaId, estado, ordenAntes, std::nullopt};

    const QString chatId = idDelChat(*chat);
    // Worked out against the old board, where the column still belongs to its former state.
    const std::set<QString> tareas = abiertasEn(*chat, tablero, columnaId);
    const ColumnaDeEstado pasada = columna->copyWith({.estado = estado});
    Foto foto = _fotoDelTablero(*chat);
    anfitrion_.ponerTablero(chatId, tablero.con([&](TableroPorEstado::PorEstado& p) {
        std::erase_if(p[anterior], [&](const ColumnaDeEstado& c) { return c.id == columnaId; });
        p[estado].push_back(pasada);
    }));
    // The tasks keep this column as their label but take its new state; without this step they
    // would disagree with the column they sit in.
    anfitrion_.ponerTareas(chatId, tareasPuestas(tareasDe(*chat), tareas, estado, columnaId));
    contexto_.notificar();
    const auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return PasoDeColumna{columnaId, anterior, ordenAntes, std::nullopt};
    auto pedido = servidor->cambiarColumnaDeTablero(columnaId, std::nullopt, estado);
    auto cambio = _cambioDeTablero(chatId, std::move(foto), std::move(pedido),
                                   QStringLiteral("No se pudo pasar la columna a ") + estado.etiqueta());
    // On failure the snapshot is already back by now, and the error travels in the result next to
    // the undo data.
    const std::optional<QString> error = co_await cambio;
    co_return PasoDeColumna{columnaId, anterior, ordenAntes, error};
}

// Undoes a move in two steps, because the column returns at the end of its old state. If b left a,
// b, c, the first step gives a, c, b and the second restores a, b, c. If the second fails, the
// column stays in its old state and only the order is not recovered.
QCoro::Task<std::optional<QString>> ColumnasPorEstadoDelGrupo::deshacerPasoDeColumna(PasoDeColumna paso) {
    const std::weak_ptr<int> vida = contexto_.vida();
    auto vuelta = pasarColumnaAEstado(paso.columnaId, paso.estadoAnterior);
    const PasoDeColumna hecho = co_await vuelta;
    if (hecho.error) co_return hecho.error;
    // The next step works on the controller again, so it is skipped once the controller is gone.
    if (!vivo(vida)) co_return std::nullopt;
    auto orden = ordenarColumnasDeEstado(paso.estadoAnterior, paso.ordenAnterior);
    co_return co_await orden;
}

// Deletes a column after choosing where its open tasks go: the requested column if it exists, else
// the first other column of the same state, else the state's base column. A column that no longer
// exists counts as already deleted.
QCoro::Task<std::optional<QString>> ColumnasPorEstadoDelGrupo::borrarColumnaPorEstado(
    QString columnaId, std::optional<QString> destinoId) {
    const auto chat = anfitrion_.chatActivo();
    if (!chat) co_return std::nullopt;
    const TableroPorEstado tablero = tableroDeChat(*chat);
    const ColumnaDeEstado* columna = tablero.columna(columnaId);
    if (!columna) co_return std::nullopt;
    if (columna->base) co_return QStringLiteral("La columna de base de un estado no se borra");
    const TaskWorkflow estado = columna->estado;

    std::optional<ColumnaDeEstado> destino;
    if (const ColumnaDeEstado* d = destinoId ? tablero.columna(*destinoId) : nullptr) destino = *d;
    if (!destino)
        for (const auto& c : tablero.de(estado))
            if (c.id != columnaId) {
                destino = c;
                break;
            }
    // The only column of its state: the state falls back to its base column, which takes
    // the tasks.
    if (!destino) destino = ColumnaDeEstado::baseDe(estado);
    // Reached when the caller names the column being deleted as its own destination.
    if (destino->id == columnaId) co_return QStringLiteral("Elegí otra columna para sus tareas");

    const QString chatId = idDelChat(*chat);
    const std::set<QString> tareas = abiertasEn(*chat, tablero, columnaId);
    Foto foto = _fotoDelTablero(*chat);
    anfitrion_.ponerTablero(chatId, tablero.con([&](TableroPorEstado::PorEstado& p) {
        std::erase_if(p[estado], [&](const ColumnaDeEstado& c) { return c.id == columnaId; });
    }));
    // The destination may belong to another state, so the tasks take that state as well as the
    // label.
    anfitrion_.ponerTareas(chatId, tareasPuestas(tareasDe(*chat), tareas, destino->estado,
                                                 destino->base ? std::nullopt : std::optional<QString>(destino->id)));
    contexto_.notificar();
    const auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    // The destination the tasks were moved to here is always named, so that the server puts
    // them in the same column.
    auto pedido = servidor->borrarColumnaDeTablero(columnaId, destino->id);
    auto cambio =
        _cambioDeTablero(chatId, std::move(foto), std::move(pedido), QStringLiteral("No se pudo borrar la columna"));
    co_return co_await cambio;
}

// Puts a task in a column and, if orden is given, renumbers the tasks it names. The result is
// false when the task is not found or its move fails, and true otherwise, even if a later position
// update fails.
QCoro::Task<bool> ColumnasPorEstadoDelGrupo::moverTareaAColumnaPorEstado(QString taskId, ColumnaDeEstado columna,
                                                                         std::optional<QStringList> orden) {
    const auto chat = anfitrion_.chatActivo();
    if (!chat) co_return false;
    const Json& tareas = tareasDe(*chat);
    const Json* tarea = nullptr;
    for (const auto& t : tareas)
        if (t.is_object() && idDe(t) == taskId) {
            tarea = &t;
            break;
        }
    if (!tarea) co_return false;
    const QString chatId = idDelChat(*chat);
    // Compared before the list is replaced. It decides whether the server is asked for a move or
    // only for new positions.
    const bool cambiada = columnaDeTarea(*tarea, tableroDeChat(*chat)).id != columna.id;
    Foto foto = _fotoDelTablero(*chat);

    Json lista = tareasPuestas(tareas, {taskId}, columna.estado,
                               columna.base ? std::nullopt : std::optional<QString>(columna.id));
    // Positions are indexes in orden: t3, t1 gives t3 position 0 and t1 position 1. Tasks not
    // named keep theirs.
    if (orden)
        for (int p = 0; p < orden->size(); ++p)
            for (auto& t : lista)
                if (t.is_object() && idDe(t) == (*orden)[p]) {
                    t["position"] = p;
                    break;
                }
    anfitrion_.ponerTareas(chatId, std::move(lista));
    contexto_.notificar();

    const auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return true;
    const std::weak_ptr<int> vida = contexto_.vida();
    if (cambiada) {
        std::optional<int> posicion;
        // The moved task's position travels with the move, so both reach the server in one
        // request.
        if (orden && orden->contains(taskId)) posicion = static_cast<int>(orden->indexOf(taskId));
        try {
            auto pedido = servidor->moverTareaAColumnaDeEstado(taskId, columna.id, posicion);
            co_await pedido;
        } catch (const std::exception& e) {
            if (!vivo(vida)) co_return false;
            logLine("ws", QStringLiteral("[tablero] no se pudo mover %1 a %2: %3")
                              .arg(taskId, columna.id, QString::fromUtf8(e.what())));
            _volverALaFoto(chatId, foto);
            contexto_.notificar();
            co_return false;
        }
        // The server has already accepted the move, so the result is true even though the
        // remaining positions are not sent.
        if (!vivo(vida)) co_return true;
    }
    if (orden)
        for (int i = 0; i < orden->size(); ++i) {
            // Already placed by the move. With orden t3, t1 and t1 moved, only t3 is sent here.
            if (cambiada && (*orden)[i] == taskId) continue;
            try {
                auto pedido = servidor->cambiarCamposDeTarea((*orden)[i], Json{{"position", i}});
                co_await pedido;
            } catch (const std::exception&) {
                // The first failure ends the renumbering; the move and the order shown locally are
                // kept.
                break;
            }
            if (!vivo(vida)) break;
        }
    co_return true;
}

// ---- Private steps ----

struct ColumnasPorEstadoDelGrupo::FotoDelTablero {
    Json labels = Json::array();
    // Empty when the chat had no column order, which is different from having an empty one.
    std::optional<Json> orden;
    Json tareas = Json::array();
};

// Copies the three lists that a board change can touch, so later edits to the chat do not alter
// the snapshot.
ColumnasPorEstadoDelGrupo::Foto ColumnasPorEstadoDelGrupo::_fotoDelTablero(const Json& chat) {
    auto foto = std::make_shared<FotoDelTablero>();
    if (const Json* l = campo(chat, "labels"); l && l->is_array()) foto->labels = *l;
    if (const Json* o = campo(chat, "boardColumnOrder"); o && o->is_array()) {
        Json orden = Json::array();
        // Keys that are not text are stored as their JSON text, so 7 becomes "7".
        for (const auto& k : *o) orden.push_back(k.is_string() ? k : Json(k.dump()));
        foto->orden = std::move(orden);
    }
    foto->tareas = tareasDe(chat);
    return foto;
}

void ColumnasPorEstadoDelGrupo::_volverALaFoto(const QString& chatId, const Foto& foto) {
    anfitrion_.ponerListas(chatId, foto->labels, foto->orden, foto->tareas);
}

// Common ending of renaming, ordering, moving and deleting a column. The caller has already
// applied the change and started the request; this waits for it, then adopts the server's board or
// restores the snapshot and returns the reason. Parameters are taken by value because they must
// survive the wait.
QCoro::Task<std::optional<QString>> ColumnasPorEstadoDelGrupo::_cambioDeTablero(QString chatId, Foto foto,
                                                                                QCoro::Task<Json> pedido,
                                                                                QString texto) {
    const std::weak_ptr<int> vida = contexto_.vida();
    Json respuesta;
    std::optional<QString> motivo;
    try {
        respuesta = co_await pedido;
    } catch (const std::exception& e) {
        // With the controller gone there is nothing to restore and nobody to tell, so no error is
        // returned.
        if (!vivo(vida)) co_return std::nullopt;
        logLine("ws", QStringLiteral("[tablero] %1: %2").arg(texto, QString::fromUtf8(e.what())));
        motivo = motivoDe(e, texto);
    }
    if (!vivo(vida)) co_return std::nullopt;
    if (motivo) {
        _volverALaFoto(chatId, foto);
        contexto_.notificar();
        co_return motivo;
    }
    _aplicarRespuestaDeTablero(chatId, respuesta);
    co_return std::nullopt;
}

// Replaces the local board with the one in the answer, found either under "tablero" or at the top
// level, as an "estados" array. An answer with neither leaves the board as it is.
void ColumnasPorEstadoDelGrupo::_aplicarRespuestaDeTablero(const QString& chatId, const Json& respuesta) {
    const Json* tablero = campo(respuesta, "tablero");
    if (!tablero) {
        const Json* estados = campo(respuesta, "estados");
        if (estados && estados->is_array()) tablero = &respuesta;
    }
    if (!tablero || !tablero->is_object()) return;
    const Json* estados = campo(*tablero, "estados");
    if (!estados || !estados->is_array()) return;
    try {
        anfitrion_.ponerTablero(chatId, TableroPorEstado::fromJson(*estados));
    } catch (const std::exception& e) {
        // A board that cannot be parsed is only logged. The request itself succeeded, so the local
        // version stays and the caller gets no error.
        logLine("ws", QStringLiteral("[tablero] tablero ilegible: %1").arg(QString::fromUtf8(e.what())));
        return;
    }
    contexto_.notificar();
}

}  // namespace tolvan
