/*
 * Changes the active chat's board locally first, notifies, then tells the server and puts the old
 * values back if the request fails. Label edits and column order go through confirmar, which takes
 * the request and the undo as closures; mover does the same by hand because it also sends
 * positions one by one. Creating a label with a server goes the other way round, since the id
 * comes from the answer. An undo starts from a fresh read of the chat, as other changes may have
 * landed during the await. Without a server the local change simply stands.
 */
#include "features/workspace/presentation/controllers/tareas/tablero_del_grupo.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "core/net/api_exception.h"
#include "core/texto_de_error.h"
#include "features/workspace/data/acceso_al_servidor.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

namespace {

std::optional<QString> idDelMapa(const Json& map) {
    const Json* id = campo(map, "id");
    if (!id || !id->is_string()) return std::nullopt;
    return QString::fromStdString(id->get<std::string>());
}

// An id that is not a text matches nothing, so odd entries are passed over.
bool mapaConId(const Json& map, const QString& id) {
    const Json* v = campo(map, "id");
    return v && v->is_string() && v->get<std::string>() == id.toStdString();
}

// Missing or non-array values become an empty array, so callers can loop over and append to the
// result without checks.
Json lista(std::optional<Json> valor) { return valor && valor->is_array() ? std::move(*valor) : Json::array(); }

}  // namespace

QString TableroDelGrupo::textoDeRechazo(const std::exception_ptr& error, const QString& propio) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        // The server's own words are shown only when it answered with a status code and a message
        // that is not blank. Other errors fall through to `propio` plus the advice to check the
        // connection.
        if (e.statusCode && !e.message.trimmed().isEmpty()) return e.message;
    } catch (...) {}
    return propio + QStringLiteral(". Revisá la conexión y probá de nuevo.");
}

QCoro::Task<std::optional<QString>> TableroDelGrupo::confirmar(
    std::function<QCoro::Task<void>(AccesoAlServidor&)> pedido, std::function<void()> deshacer, QString propio) {
    // The closures are taken by value because they must live in the coroutine frame until the
    // request ends. The result is a text only after a failure that was undone; success, no server
    // and a discarded session all give nullopt.
    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return std::nullopt;
    const std::weak_ptr<int> vivo = contexto_.vida();
    std::exception_ptr error;
    try {
        auto t = pedido(*servidor);
        co_await t;
    } catch (...) {
        // The error is kept and handled after the catch block, so the undo and the notification
        // run outside the handler.
        error = std::current_exception();
    }
    // The life token is tested before contexto_ is touched, as the object may be gone after the
    // await. An undo on a discarded session is skipped as well.
    if (!error || vivo.expired() || contexto_.descartado()) co_return std::nullopt;
    logLine("server", QStringLiteral("%1: %2").arg(propio, textoDeError(error)));
    deshacer();
    // Comes after the undo, so listeners read the restored values.
    contexto_.notificar();
    co_return textoDeRechazo(error, propio);
}

// ---- Moves ----

QCoro::Task<bool> TableroDelGrupo::mover(QString taskId, PedidoDeMovimiento pedido, std::optional<QStringList> orden) {
    const auto chatId = anfitrion_.chatActivo();
    if (!chatId) co_return false;
    Json tareas = lista(anfitrion_.delChat(*chatId, "milestones"));
    const auto it = std::find_if(tareas.begin(), tareas.end(), [&](const Json& t) { return mapaConId(t, taskId); });
    if (it == tareas.end()) co_return false;
    // A real copy, because the entry is overwritten below and the undo needs the old task after
    // the await.
    const Json anterior = *it;

    const Json campos = camposDeMovimiento(anterior, pedido);
    const bool conColumnas = anfitrion_.columnasPorEstado();
    // Two maps are kept from here on: `campos` is what the move asked and is the basis for
    // sending, `aplicados` may also hold the entry column's label and is what the local task gets.
    const Json aplicados = conColumnas ? conEntradaSiCambiaDeEstado(tablero(), campos) : campos;
    *it = conCamposDeTablero(anterior, aplicados);

    // The positions the order wrote, and what each task had before, for an undo.
    std::map<std::string, Json> posicionesPrevias;
    std::map<std::string, int> puestas;
    if (orden)
        for (int p = 0; p < orden->size(); ++p)
            for (auto& t : tareas)
                if (mapaConId(t, (*orden)[p])) {
                    const std::string id = (*orden)[p].toStdString();
                    // If an id comes twice in the order, the position saved is the one from before
                    // the first write and the last index wins. With [a, b, a], a ends at 2 and its
                    // original position is what an undo restores. A task without a position saves
                    // null.
                    if (!puestas.count(id)) posicionesPrevias[id] = t.value("position", Json());
                    t["position"] = p;
                    puestas[id] = p;
                    break;
                }
    QStringList cambiadas{taskId};
    for (const auto& [id, p] : puestas) cambiadas.push_back(QString::fromStdString(id));
    // The array is moved away here, so the iterator found above must not be used afterwards.
    anfitrion_.ponerTareas(*chatId, std::move(tareas), cambiadas);
    contexto_.notificar();

    auto servidor = contexto_.servidorParaCambios();
    if (!servidor) co_return true;
    // Reordering inside a column leaves the map empty. Then no move is sent, but the positions
    // below still are.
    if (!campos.empty()) {
        const std::weak_ptr<int> vivo = contexto_.vida();
        const Json envio = conColumnas ? envioConColumnasPorEstado(campos) : campos;
        std::exception_ptr error;
        try {
            auto t = servidor->moverHito(taskId, envio);
            co_await t;
        } catch (...) {
            error = std::current_exception();
        }
        if (vivo.expired() || contexto_.descartado()) co_return false;
        if (error) {
            logLine("tablero", QStringLiteral("no se pudo cambiar el hito %1: %2").arg(taskId, textoDeError(error)));
            // Gets the applied map and not the sent one, so a label added as the entry column is
            // reverted too.
            deshacerMovimiento(*chatId, taskId, anterior, aplicados, posicionesPrevias, puestas);
            co_return false;
        }
    }
    // Positions go out only after the move was accepted or was not needed. A failure among them is
    // logged there and does not turn the result into false.
    if (orden) {
        auto t = enviarPosiciones(*chatId, *orden);
        co_await t;
    }
    co_return true;
}

void TableroDelGrupo::deshacerMovimiento(const QString& chatId, const QString& taskId, const Json& anterior,
                                         const Json& campos, const std::map<std::string, Json>& posicionesPrevias,
                                         const std::map<std::string, int>& puestas) {
    const auto actuales = anfitrion_.delChat(chatId, "milestones");
    if (!actuales || !actuales->is_array()) return;
    // Works on the chat as it is now, since writing back the list from before the move would wipe
    // out changes made during the await.
    Json tareas = *actuales;
    QStringList cambiadas;
    for (auto& t : tareas) {
        if (mapaConId(t, taskId)) {
            revertirCamposDeTablero(t, anterior, campos);
            cambiadas.push_back(taskId);
        }
        // A position someone else set meanwhile stays.
        const auto id = idDelMapa(t);
        if (!id) continue;
        const auto puesta = puestas.find(id->toStdString());
        // The position goes back only while it still holds the index written by the move. If the
        // move wrote 3 and the task now has 5, the 5 stays; if it still has 3, the saved one
        // returns.
        if (puesta == puestas.end() || t.value("position", Json()) != Json(puesta->second)) continue;
        const Json& previa = posicionesPrevias.at(puesta->first);
        // Null stands for a task that had no position. Erasing the key makes it sort as unplaced
        // again.
        if (previa.is_null())
            t.erase("position");
        else
            t["position"] = previa;
        cambiadas.push_back(*id);
    }
    // When neither the task nor its positions are left to restore, nothing is written and nobody
    // is notified.
    if (cambiadas.isEmpty()) return;
    anfitrion_.ponerTareas(chatId, std::move(tareas), cambiadas);
    contexto_.notificar();
}

QCoro::Task<void> TableroDelGrupo::enviarPosiciones(QString chatId, QStringList orden) {
    const std::weak_ptr<int> vivo = contexto_.vida();
    // One request at a time, each sending the index in `orden` as the position. If the second of
    // three fails, the first is saved at 0 and the third is not sent.
    for (int i = 0; i < orden.size(); ++i) {
        auto servidor = contexto_.servidorParaCambios();
        if (!servidor || vivo.expired() || contexto_.descartado()) co_return;
        try {
            auto t = servidor->moverHito(orden[i], Json{{"position", i}});
            co_await t;
        } catch (...) {
            // The positions already sent stay; the rest keep their local order until the
            // next server copy.
            if (!vivo.expired())
                logLine("tablero", QStringLiteral("no se pudo guardar el orden en %1: %2")
                                       .arg(chatId, textoDeError(std::current_exception())));
            co_return;
        }
    }
}

// ---- Labels and column order ----

QCoro::Task<std::optional<QString>> TableroDelGrupo::crearEtiqueta(QString nombre, QString color) {
    const auto chatId = anfitrion_.chatActivo();
    if (!chatId) co_return std::nullopt;
    auto servidor = contexto_.servidorParaCambios();
    // Without a server the label is made here, with an id built from the context's current time.
    // Its position is the number of labels before it, so a fourth label gets 3.
    if (!servidor) {
        Json etiquetas = lista(anfitrion_.delChat(*chatId, "labels"));
        const QString id = QStringLiteral("lbl_%1").arg(contexto_.ahora());
        etiquetas.push_back(Json{{"id", id.toStdString()},
                                 {"name", nombre.toStdString()},
                                 {"color", color.toStdString()},
                                 {"position", etiquetas.size()}});
        anfitrion_.ponerEnElChat(*chatId, "labels", std::move(etiquetas));
        contexto_.notificar();
        co_return id;
    }
    const std::weak_ptr<int> vivo = contexto_.vida();
    // Nothing is shown before the answer, because tasks refer to a label by the id the server
    // gives it.
    Json creada;
    try {
        auto t = servidor->crearEtiquetaDeChat(*chatId, nombre, color);
        creada = co_await t;
    } catch (...) {
        logLine("tablero",
                QStringLiteral("no se pudo crear la columna: %1").arg(textoDeError(std::current_exception())));
        co_return std::nullopt;
    }
    if (vivo.expired() || contexto_.descartado()) co_return std::nullopt;
    const auto id = idDelMapa(creada);
    // A label without a text id could not be found again later, so it is not added.
    if (!id) co_return std::nullopt;
    // Read after the await, so labels that arrived while waiting are kept.
    Json etiquetas = lista(anfitrion_.delChat(*chatId, "labels"));
    // A live event may have brought it first.
    if (std::none_of(etiquetas.begin(), etiquetas.end(), [&](const Json& l) { return mapaConId(l, *id); })) {
        etiquetas.push_back(creada);
        anfitrion_.ponerEnElChat(*chatId, "labels", std::move(etiquetas));
    }
    contexto_.notificar();
    co_return id;
}

bool TableroDelGrupo::cambiarEtiquetaLocal(const QString& chatId, const QString& labelId,
                                           const std::function<void(Json&)>& cambio) {
    // Edits a copy of the label list and writes it back only when the label is found. Otherwise
    // `cambio` is not called, which is how the callers' `previo` stays empty.
    Json etiquetas = lista(anfitrion_.delChat(chatId, "labels"));
    for (auto& l : etiquetas)
        if (mapaConId(l, labelId)) {
            cambio(l);
            anfitrion_.ponerEnElChat(chatId, "labels", std::move(etiquetas));
            return true;
        }
    return false;
}

QCoro::Task<std::optional<QString>> TableroDelGrupo::renombrarEtiqueta(QString labelId, QString nombre) {
    const auto chatId = anfitrion_.chatActivo();
    if (!chatId) co_return std::nullopt;
    // Stays empty when the label is not in the local list. The undo then does nothing, though the
    // request is still sent.
    std::optional<Json> previo;
    const std::string nuevo = nombre.toStdString();
    cambiarEtiquetaLocal(*chatId, labelId, [&](Json& l) {
        previo = l.value("name", Json());
        l["name"] = nuevo;
    });
    contexto_.notificar();
    // Only the name goes back, and only while it is still the one written here.
    auto deshacer = [this, id = *chatId, labelId, previo, nuevo] {
        if (!previo) return;
        cambiarEtiquetaLocal(id, labelId, [&](Json& l) {
            if (l.value("name", Json()) == Json(nuevo)) l["name"] = *previo;
        });
    };
    auto pedido = [labelId, nuevo](AccesoAlServidor& s) {
        return s.cambiarEtiquetaDeChat(labelId, Json{{"name", nuevo}});
    };
    auto t = confirmar(pedido, deshacer, QStringLiteral("No se pudo renombrar la columna"));
    co_return co_await t;
}

QCoro::Task<std::optional<QString>> TableroDelGrupo::colorearEtiqueta(QString labelId, QString color) {
    const auto chatId = anfitrion_.chatActivo();
    if (!chatId) co_return std::nullopt;
    std::optional<Json> previo;
    const std::string nuevo = color.toStdString();
    cambiarEtiquetaLocal(*chatId, labelId, [&](Json& l) {
        previo = l.value("color", Json());
        l["color"] = nuevo;
    });
    contexto_.notificar();
    // Same guard as for the name: if another color arrived while waiting, it stays.
    auto deshacer = [this, id = *chatId, labelId, previo, nuevo] {
        if (!previo) return;
        cambiarEtiquetaLocal(id, labelId, [&](Json& l) {
            if (l.value("color", Json()) == Json(nuevo)) l["color"] = *previo;
        });
    };
    auto pedido = [labelId, nuevo](AccesoAlServidor& s) {
        return s.cambiarEtiquetaDeChat(labelId, Json{{"color", nuevo}});
    };
    auto t = confirmar(pedido, deshacer, QStringLiteral("No se pudo cambiar el color de la columna"));
    co_return co_await t;
}

QCoro::Task<std::optional<QString>> TableroDelGrupo::borrarEtiqueta(QString labelId) {
    const auto chatId = anfitrion_.chatActivo();
    if (!chatId) co_return std::nullopt;
    Json etiquetas = lista(anfitrion_.delChat(*chatId, "labels"));
    std::optional<Json> borrada;
    // The old index, needed to put the label back where it was.
    size_t lugar = 0;
    for (size_t i = 0; i < etiquetas.size(); ++i)
        if (mapaConId(etiquetas[i], labelId)) {
            // Copied before the erase, which shifts the entries behind it. The loop has to end
            // right after for the same reason.
            borrada = etiquetas[i];
            lugar = i;
            etiquetas.erase(etiquetas.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    Json tareas = lista(anfitrion_.delChat(*chatId, "milestones"));
    QStringList soltadas;
    for (auto& t : tareas) {
        const Json* l = campo(t, "labelId");
        if (l && l->is_string() && l->get<std::string>() == labelId.toStdString()) {
            t["labelId"] = nullptr;
            // Only tasks released here are remembered, so an undo does not give the label to tasks
            // that had none before.
            if (const auto id = idDelMapa(t)) soltadas.push_back(*id);
        }
    }
    // Both lists are written before the notification, so listeners do not find tasks that still
    // point to the deleted label.
    anfitrion_.ponerEnElChat(*chatId, "labels", std::move(etiquetas));
    anfitrion_.ponerEnElChat(*chatId, "milestones", std::move(tareas));
    contexto_.notificar();

    // The label goes back to its place unless it came back meanwhile; its tasks go back to it
    // unless they were moved elsewhere meanwhile.
    auto deshacer = [this, id = *chatId, labelId, borrada, lugar, soltadas] {
        if (borrada) {
            Json actuales = lista(anfitrion_.delChat(id, "labels"));
            if (std::none_of(actuales.begin(), actuales.end(), [&](const Json& l) { return mapaConId(l, labelId); })) {
                // The list may have shrunk meanwhile. A label from index 4 goes to the end, index
                // 2, when only two are left, since inserting past the end would be invalid.
                const size_t en = std::min(lugar, actuales.size());
                actuales.insert(actuales.begin() + static_cast<std::ptrdiff_t>(en), *borrada);
                anfitrion_.ponerEnElChat(id, "labels", std::move(actuales));
            }
        }
        Json tareas = lista(anfitrion_.delChat(id, "milestones"));
        for (auto& t : tareas) {
            const auto tid = idDelMapa(t);
            const Json* l = campo(t, "labelId");
            // A task that got another label during the await no longer has null here and is left
            // alone.
            if (tid && soltadas.contains(*tid) && (!l || l->is_null())) t["labelId"] = labelId.toStdString();
        }
        anfitrion_.ponerEnElChat(id, "milestones", std::move(tareas));
    };
    auto pedido = [labelId](AccesoAlServidor& s) { return s.borrarEtiquetaDeChat(labelId); };
    auto t = confirmar(pedido, deshacer, QStringLiteral("No se pudo eliminar la columna"));
    co_return co_await t;
}

QCoro::Task<std::optional<QString>> TableroDelGrupo::ordenarColumnas(QStringList claves) {
    const auto chatId = anfitrion_.chatActivo();
    if (!chatId) co_return std::nullopt;
    // Kept as an optional, so a chat that had no order is handed back nullopt and not an empty
    // list.
    const std::optional<Json> previo = anfitrion_.delChat(*chatId, "boardColumnOrder");
    Json nuevo = Json::array();
    for (const auto& k : claves) nuevo.push_back(k.toStdString());
    // The same order again changes nothing and sends nothing.
    if (previo && *previo == nuevo) co_return std::nullopt;
    // Passed as a copy, because the undo compares against `nuevo` later.
    anfitrion_.ponerEnElChat(*chatId, "boardColumnOrder", nuevo);
    contexto_.notificar();
    // An order that arrived meanwhile is newer than the one put back.
    auto deshacer = [this, id = *chatId, previo, nuevo] {
        if (anfitrion_.delChat(id, "boardColumnOrder") == std::optional<Json>(nuevo))
            anfitrion_.ponerEnElChat(id, "boardColumnOrder", previo);
    };
    auto pedido = [id = *chatId, claves](AccesoAlServidor& s) {
        return s.guardarOrdenDeColumnasDelTablero(id, claves);
    };
    auto t = confirmar(pedido, deshacer, QStringLiteral("No se pudo guardar el orden de las columnas"));
    co_return co_await t;
}

// ---- Reads ----

std::optional<QStringList> TableroDelGrupo::ordenDeColumnas() const {
    const auto chatId = anfitrion_.chatActivo();
    const auto orden = chatId ? anfitrion_.delChat(*chatId, "boardColumnOrder") : std::nullopt;
    // nullopt means that the chat has no readable order, while an empty list is an order without
    // keys.
    if (!orden || !orden->is_array()) return std::nullopt;
    QStringList r;
    for (const auto& k : *orden) r.push_back(QString::fromStdString(k.is_string() ? k.get<std::string>() : k.dump()));
    return r;
}

JsonList TableroDelGrupo::tareas() const {
    const auto chatId = anfitrion_.chatActivo();
    const Json l = lista(chatId ? anfitrion_.delChat(*chatId, "milestones") : std::nullopt);
    return JsonList(l.begin(), l.end());
}

JsonList TableroDelGrupo::etiquetas() const {
    const auto chatId = anfitrion_.chatActivo();
    const Json l = lista(chatId ? anfitrion_.delChat(*chatId, "labels") : std::nullopt);
    return JsonList(l.begin(), l.end());
}

std::vector<MilestoneLabel> TableroDelGrupo::etiquetasTipadas() const {
    std::vector<MilestoneLabel> r;
    for (const auto& l : etiquetas()) {
        // Each label is parsed in its own try, so an unreadable one is logged and skipped while
        // the others are kept.
        try {
            r.push_back(MilestoneLabel::fromMap(l));
        } catch (const std::exception& e) {
            logLine("tablero", QStringLiteral("columna ilegible: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    return r;
}

TableroPorEstado TableroDelGrupo::tablero() const {
    const auto chatId = anfitrion_.chatActivo();
    if (!chatId) return TableroPorEstado();
    // Builds a chat map with just the two keys tableroDeChat reads. The board is worked out anew
    // on each call, so a caller with many tasks can build it once and pass it to columnaDe and
    // tareasDe.
    Json chat = Json::object();
    if (auto l = anfitrion_.delChat(*chatId, "labels")) chat["labels"] = std::move(*l);
    if (auto o = anfitrion_.delChat(*chatId, "boardColumnOrder")) chat["boardColumnOrder"] = std::move(*o);
    return tableroDeChat(chat);
}

ColumnaDeEstado TableroDelGrupo::columnaDe(const Json& tarea, const std::optional<TableroPorEstado>& t) const {
    return columnaDeTarea(tarea, t ? *t : tablero());
}

JsonList TableroDelGrupo::tareasDe(const ColumnaDeEstado& columna, const std::optional<TableroPorEstado>& t) const {
    const auto chatId = anfitrion_.chatActivo();
    const Json l = lista(chatId ? anfitrion_.delChat(*chatId, "milestones") : std::nullopt);
    // `columna` is matched by id against the board used here, so both should come from the same
    // board.
    return tareasDeColumna(l, columna, t ? *t : tablero());
}

bool TableroDelGrupo::puedoArmarColumnas() const {
    const auto chatId = anfitrion_.chatActivo();
    const auto visita = chatId ? anfitrion_.delChat(*chatId, "visita") : std::nullopt;
    // Only a "visita" that is literally true denies it. A missing key, a value of another type or
    // no active chat all allow it.
    return !(visita && visita->is_boolean() && visita->get<bool>());
}

}  // namespace tolvan
