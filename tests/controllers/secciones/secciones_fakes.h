/*
 * Lets a test decide when and how each request of the controller ends, with no server and no real
 * time. The test queues steps by operation name in the script of a source, calls the controller,
 * looks at the state in between and then opens the gate. The fakes run the script's step before
 * they apply an accepted change to their lists, so a step that fails leaves those lists as they
 * were. Each source has its own script and log, so the order of calls between the two is not
 * recorded. The fixture joins them to a controller on a manual clock, whose timers move only when
 * the test advances it.
 */
#pragma once

// Fakes of the sections controller's sources, at the repository layer: every call is
// logged, answers at once unless the test queued a step for it (held until released,
// and/or failing with a status), and returns the lists the test set.

#include "core/clock.h"
#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/secciones/finalizacion.h"
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tolvan::test {

// What the next call of one operation does.
struct Paso {
    // Shared between the test, which opens it, and the call that waits on it.
    std::shared_ptr<Finalizacion> puerta;  // held until terminar(); nothing: answers at once
    // Unset means success, which is not the same as 0. With a gate as well, the call waits first
    // and fails afterwards.
    std::optional<int> falla;              // a status (0: no answer at all, a network error)
    QString mensaje = QStringLiteral("rechazado por el servidor");
};

// Keeps one queue of steps for each operation and one log for them all. Steps have to be queued
// before the call they are meant for; a call that finds no step succeeds at once.
class Guion {
public:
    // Queues a step for the next call of `op`; returns its gate when `retenido`.
    std::shared_ptr<Finalizacion> siguiente(const QString& op, bool retenido, std::optional<int> falla = std::nullopt,
                                            QString mensaje = QStringLiteral("rechazado por el servidor")) {
        Paso paso{retenido ? Finalizacion::nueva() : nullptr, falla, std::move(mensaje)};
        // The copy in the queue shares its gate with the one returned, so opening the returned
        // gate releases the call.
        pasos_[op].push_back(paso);
        return paso.puerta;
    }
    // Runs the step of one call: logs it, waits for its gate, fails as told.
    QCoro::Task<void> correr(QString op, QString detalle) {
        // Logged before any wait, so a call that is still held, or that fails later, already
        // counts in `veces`. A line is the operation and its detail, such as "tasks ana", or just
        // "tasks" when the detail is empty.
        log.push_back(detalle.isEmpty() ? op : op + u' ' + detalle);
        Paso paso;
        if (auto it = pasos_.find(op); it != pasos_.end() && !it->second.empty()) {
            paso = it->second.front();
            // Taken out before the wait, so a second call made while this one is held gets the
            // next step and not the same one again.
            it->second.pop_front();
        }
        if (paso.puerta) {
            auto espera = Finalizacion::esperar(paso.puerta);
            co_await espera;
        }
        // Checked after the gate, so a held failure reaches the caller only when the test releases
        // it.
        if (paso.falla) {
            // A network error carries no status, unlike an answer the server gave.
            if (*paso.falla == 0) throw ApiException(std::nullopt, QStringLiteral("Error de red"));
            throw ApiException(*paso.falla, paso.mensaje);
        }
    }
    // Counts the lines that are the operation alone or the operation followed by a space. The
    // space matters: without it "crear" would also count the calls to "crearEnEstado", and
    // "borrar" those to "borrarHacia".
    int veces(const QString& op) const {
        int n = 0;
        for (const auto& l : log)
            if (l == op || l.startsWith(op + u' ')) ++n;
        return n;
    }
    QStringList log;

private:
    std::map<QString, std::deque<Paso>> pasos_;
};

// Goes through the real JSON parser, so the tests work with tasks built like those of the server.
// `tarea("t1")` is a pending task called "Tarea t1", in chat "g1", with nobody assigned and one
// subtask not yet done.
inline MobileTask tarea(const char* id, TaskWorkflow estado = TaskWorkflow::pending, QStringList assignees = {}) {
    Json ids = Json::array();
    for (const auto& a : assignees) ids.push_back(a.toStdString());
    return MobileTask::fromJson(
        Json{{"id", id},
             {"title", std::string("Tarea ") + id},
             {"chatId", "g1"},
             {"workflowState", estado.name().toStdString()},
             {"assigneeIds", ids},
             {"checklist", Json::array({{{"id", "s1"}, {"title", "uno"}, {"isDone", false}}})}});
}

// The id is used as the name too, and everybody is "Ocupado"; `yo` marks the person who is the
// signed-in user.
inline AvailabilityPerson persona(const char* id, bool yo = false) {
    return AvailabilityPerson::fromJson(
        Json{{"userId", id},
             {"name", id},
             {"isSelf", yo},
             {"availability", {{"id", "busy"}, {"name", "Ocupado"}, {"color", "#E53935"}}}});
}

// The lists are public for the test to fill and to change between calls. Of the writes, only
// `moveTask` changes what a later read answers; the availability ones are logged and leave `gente`
// and `opciones` alone.
class SeccionesFalsas : public FuenteDeSecciones {
public:
    Guion guion;
    std::vector<MobileTask> misTareas;
    std::vector<AvailabilityPerson> gente;
    std::vector<AvailabilityOption> opciones;
    std::map<QString, std::vector<MobileTask>> deOtros;
    EquiposEstado estadoDeEquipos = EquiposEstado::desactivado();
    std::map<QString, std::vector<MobileTask>> deEquipos;
    std::vector<std::pair<QString, PedidoAEquipo>> pedidos;  // every request, as sent

    QCoro::Task<std::vector<AvailabilityPerson>> people() override {
        // A failing step throws at the `co_await` below, so the caller gets the exception and no
        // list. The other reads work the same way.
        auto paso = guion.correr("people", {});
        co_await std::move(paso);
        auto copia = gente;  // co_return of a member would move out of it
        co_return copia;
    }
    QCoro::Task<std::vector<AvailabilityOption>> options() override {
        auto paso = guion.correr("options", {});
        co_await std::move(paso);
        auto copia = opciones;  // co_return of a member would move out of it
        co_return copia;
    }
    QCoro::Task<std::vector<MobileTask>> tasks(std::optional<QString> userId) override {
        // The answer is what the server held when the request came.
        std::vector<MobileTask> datos = userId ? deOtros[*userId] : misTareas;
        // My own tasks are logged without a detail and another person's with the id, so
        // `veces("tasks")` counts both.
        auto paso = guion.correr("tasks", userId.value_or(QString()));
        co_await std::move(paso);
        co_return datos;
    }
    QCoro::Task<EquiposEstado> equipos() override {
        auto paso = guion.correr("equipos", {});
        co_await std::move(paso);
        auto copia = estadoDeEquipos;  // co_return of a member would move out of it
        co_return copia;
    }
    QCoro::Task<std::vector<MobileTask>> tareasDeEquipo(QString equipoId) override {
        auto paso = guion.correr("tareasDeEquipo", equipoId);
        co_await std::move(paso);
        // A team the test did not set gets an empty list, not an error.
        auto copia = deEquipos[equipoId];  // co_return of a member would move out of it
        co_return copia;
    }
    QCoro::Task<std::vector<MobileTask>> pedidas(QString equipoId) override {
        auto paso = guion.correr("pedidas", equipoId);
        co_await std::move(paso);
        co_return std::vector<MobileTask>{};
    }
    QCoro::Task<Json> pedirTarea(QString equipoId, PedidoAEquipo pedido) override {
        // Recorded before the step runs, so a request that is then refused still appears here.
        pedidos.emplace_back(equipoId, pedido);
        auto paso = guion.correr("pedirTarea", equipoId + u' ' + pedido.title);
        co_await std::move(paso);
        co_return Json{{"id", "nueva"}};
    }
    QCoro::Task<QString> visitar(QString equipoId) override {
        auto paso = guion.correr("visitar", equipoId);
        co_await std::move(paso);
        co_return QStringLiteral("chat-") + equipoId;
    }
    // With no result and nothing to change, the script's task is handed on as it is; a failure
    // reaches whoever awaits it.
    QCoro::Task<void> salirDeVisita(QString equipoId) override { return guion.correr("salirDeVisita", equipoId); }
    QCoro::Task<void> setSubtaskDone(QString itemId, bool done) override {
        return guion.correr("setSubtaskDone", itemId + (done ? " true" : " false"));
    }
    QCoro::Task<void> answerQuestion(QString taskId, QString text, bool createTask) override {
        return guion.correr("answerQuestion", taskId + u' ' + text + (createTask ? " tarea" : ""));
    }
    // An accepted move changes what later task lists answer.
    QCoro::Task<void> moveTask(QString taskId, TaskWorkflow estado) override {
        auto paso = guion.correr("moveTask", taskId + u' ' + estado.name());
        co_await std::move(paso);
        // Reached only if the step did not fail, so a refused move leaves the server's state as it
        // was. An unknown id changes nothing.
        for (auto& t : misTareas)
            if (t.id == taskId) t = t.withWorkflow(estado);
    }
    QCoro::Task<void> createAvailability(QString name, QString color) override {
        return guion.correr("createAvailability", name + u' ' + color);
    }
    QCoro::Task<void> updateAvailability(QString optionId, QString name, QString color) override {
        return guion.correr("updateAvailability", optionId + u' ' + name + u' ' + color);
    }
    QCoro::Task<void> deleteAvailability(QString optionId) override {
        return guion.correr("deleteAvailability", optionId);
    }
    QCoro::Task<void> selectAvailability(QString optionId) override {
        return guion.correr("selectAvailability", optionId);
    }
};

class MiTableroFalso : public FuenteDeMiTablero {
public:
    Guion guion;
    // Empty stands for a user with no personal board yet, and most writes then succeed without
    // changing anything.
    std::optional<MiTablero> tablero;
    // What `moverA` answers; a test sets it when the controller should learn something from the
    // reply.
    Json respuestaDeMoverA = Json::object();
    // Shared by both ways of creating a column: the first gets "100" and the next "101". A refused
    // creation uses up no number.
    int siguienteId = 100;

    QCoro::Task<std::optional<MiTablero>> cargar() override {
        auto paso = guion.correr("cargar", {});
        co_await std::move(paso);
        auto copia = tablero;  // co_return of a member would move out of it
        co_return copia;
    }
    QCoro::Task<ColumnaPropia> crear(QString nombre, QString color) override {
        auto paso = guion.correr("crear", nombre);
        co_await std::move(paso);
        // The new column is only returned, not added to `tablero`, so a later `cargar` does not
        // show it unless the test puts it there.
        co_return ColumnaPropia{QString::number(siguienteId++), nombre, color};
    }
    QCoro::Task<ColumnaPropia> crearEnEstado(QString nombre, TaskWorkflow estado) override {
        auto paso = guion.correr("crearEnEstado", nombre + u' ' + estado.name());
        co_await std::move(paso);
        co_return ColumnaPropia{QString::number(siguienteId++), nombre, QStringLiteral("#123456")};
    }
    QCoro::Task<void> editar(QString columnaId, std::optional<QString> nombre, std::optional<QString> color) override {
        // A "-" in the log stands for a field that was not sent: changing only the name of 100 to
        // Hoy gives "editar 100 Hoy -".
        return guion.correr("editar", columnaId + u' ' + nombre.value_or("-") + u' ' + color.value_or("-"));
    }
    // An accepted pass or order changes what later reads answer.
    QCoro::Task<void> pasarAEstado(QString columnaId, TaskWorkflow estado) override {
        auto paso = guion.correr("pasarAEstado", columnaId + u' ' + estado.name());
        co_await std::move(paso);
        if (!tablero || !tablero->estados) co_return;
        // The board by state is not edited in place: `con` takes the change and its result
        // replaces the old board.
        tablero->estados = tablero->estados->con([&](TableroPorEstado::PorEstado& porEstado) {
            std::optional<ColumnaDeEstado> movida;
            for (auto& [e, lista] : porEstado)
                for (auto it = lista.begin(); it != lista.end(); ++it)
                    if (it->id == columnaId) {
                        // Copied before the erase, which destroys the original and makes the
                        // iterator invalid; for that reason the loop also stops right after it.
                        movida = it->copyWith({.estado = estado});
                        lista.erase(it);
                        break;
                    }
            // Added once the search is over, so no list grows while it is being walked. The column
            // lands at the end of its new state, and an unknown id moves nothing.
            if (movida) porEstado[estado].push_back(*movida);
        });
    }
    QCoro::Task<void> borrar(QString columnaId) override { return guion.correr("borrar", columnaId); }
    QCoro::Task<void> borrarHacia(QString columnaId, std::optional<QString> destino) override {
        return guion.correr("borrarHacia", columnaId + u' ' + destino.value_or("-"));
    }
    QCoro::Task<void> ordenar(QStringList ids) override { return guion.correr("ordenar", ids.join(u',')); }
    QCoro::Task<void> ordenarEstado(TaskWorkflow estado, QStringList ids) override {
        auto paso = guion.correr("ordenarEstado", estado.name() + u' ' + ids.join(u','));
        co_await std::move(paso);
        if (!tablero || !tablero->estados) co_return;
        tablero->estados = tablero->estados->con([&](TableroPorEstado::PorEstado& porEstado) {
            // Built from `ids` in their order. An id that is not in this state is skipped, and a
            // column that `ids` does not name is absent from the new list.
            TableroPorEstado::Columnas nueva;
            for (const QString& id : ids)
                for (const auto& c : porEstado[estado])
                    if (c.id == id) nueva.push_back(c);
            porEstado[estado] = nueva;
        });
    }
    // Accepted placements change what later reads answer.
    QCoro::Task<void> ubicar(QString taskId, std::optional<QString> columnaId) override {
        auto paso = guion.correr("ubicar", taskId + u' ' + columnaId.value_or("-"));
        co_await std::move(paso);
        // Without a board there is nowhere to note the placement, though the call still succeeds.
        // Otherwise an empty `columnaId` removes the task's placement.
        if (!tablero) co_return;
        if (columnaId)
            tablero->ubicaciones[taskId] = *columnaId;
        else
            tablero->ubicaciones.erase(taskId);
    }
    QCoro::Task<Json> moverA(QString taskId, QString columnaId) override {
        auto paso = guion.correr("moverA", taskId + u' ' + columnaId);
        co_await std::move(paso);
        // Notes the column in `colocacion`, not in `ubicaciones` as `ubicar` does. The tasks
        // belong to the other fake and keep their state, so a test that expects a new one must set
        // it there or in the reply.
        if (tablero) tablero->colocacion[taskId] = columnaId;
        auto copia = respuestaDeMoverA;  // co_return of a member would move out of it
        co_return copia;
    }
};

// The workspace side: a change counter that the test bumps, demo tasks and the people
// lists handed over.
class EnlaceFalso : public EnlaceDeSecciones {
public:
    // Borrows the `objectNameChanged` signal of a plain QObject, so this class needs no signal of
    // its own. With `contexto` as the receiver, Qt drops the connection when that object is
    // destroyed.
    QMetaObject::Connection seguirCambios(QObject* contexto, std::function<void()> alCambiar) override {
        return QObject::connect(&emisor_, &QObject::objectNameChanged, contexto, [f = std::move(alCambiar)] { f(); });
    }
    // Qt emits the signal only when the name really changes, so the counter gives a new one each
    // time: "1", "2" and so on.
    void cambio() { emisor_.setObjectName(QString::number(++contador_)); }
    std::vector<MobileTask> localTasks() override { return deMuestra; }
    // Keeps the size of each list handed over, so a test can check both how many times it happened
    // and with how many people.
    void onPeopleLoaded(const std::vector<AvailabilityPerson>& people) override { entregadas.push_back(people.size()); }
    std::optional<AvailabilityOption> shownAvailability(const AvailabilityPerson&) override { return std::nullopt; }
    QCoro::Task<void> refreshChats() override {
        ++recargasDeChats;
        co_return;
    }
    QCoro::Task<bool> abrirTareaComoEnElGrupo(MobileTask) override {
        const bool abre = abreComoEnElGrupo;
        co_return abre;
    }

    // What the main screen's opener answers.
    bool abreComoEnElGrupo = false;

    // The tasks a controller in demo mode shows; the test sets them before it refreshes.
    std::vector<MobileTask> deMuestra;
    std::vector<size_t> entregadas;
    int recargasDeChats = 0;

private:
    QObject emisor_;
    int contador_ = 0;
};

// A controller over the fakes, on a manual clock.
class SeccionesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The starting point of the tests: `t1` pending, `t2` active, and two people of whom `yo`
        // is the user.
        secciones.misTareas = {tarea("t1"), tarea("t2", TaskWorkflow::active)};
        secciones.gente = {persona("yo", true), persona("ana")};
        crear();
    }
    void crear(bool demo = false) {
        // Demo mode is a controller without sources. A second call destroys the earlier controller
        // and its connections with it.
        controller = std::make_unique<MobileWorkspaceController>(demo ? nullptr : &secciones, enlace,
                                                                 demo ? nullptr : &miTablero, clock);
        // Connected again for each controller; `avisos` is not set back to 0, so tests compare it
        // with an earlier value.
        QObject::connect(controller.get(), &MobileWorkspaceController::cambiado, [this] { ++avisos; });
    }
    // Looks the task up again at each use, because a refresh or a move can replace the
    // controller's list. Use the result at once and do not keep the reference.
    const MobileTask& mia(const char* id) {
        for (const auto& t : controller->tasks())
            if (t.id == QLatin1String(id)) return t;
        // Makes a missing task fail the test with its id in the message.
        throw std::runtime_error(std::string("no está ") + id);
    }

    ManualClock clock;
    SeccionesFalsas secciones;
    MiTableroFalso miTablero;
    EnlaceFalso enlace;
    // Declared after the clock, the sources and the link, so it is destroyed before them; it was
    // built on references and pointers to all of these.
    std::unique_ptr<MobileWorkspaceController> controller;
    int avisos = 0;
};

}  // namespace tolvan::test
