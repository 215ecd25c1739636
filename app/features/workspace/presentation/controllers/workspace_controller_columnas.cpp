// The workspace controller's per-state columns of a group, work log and lending of tasks
// from my board: the link to the companions that do the work, and the operations forwarded
// to them.

#include "core/net/api_exception.h"
#include "features/workspace/presentation/controllers/tareas/prestamo_de_tareas.h"
#include "features/workspace/presentation/controllers/tareas/seguimiento_de_tareas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// The controller's side of the companions' interfaces.
class WorkspaceController::EnlaceDeColumnas final : public Enlace,
                                                    public ColumnasPorEstadoDelGrupo::Anfitrion,
                                                    public SeguimientoDeTareas::Anfitrion,
                                                    public PrestamoDeTareas::Anfitrion {
public:
    // Members are initialised in declaration order, so c_ is bound before the three companions
    // receive *this. Moving c_ below them would hand each a link whose reference is not set yet.
    explicit EnlaceDeColumnas(WorkspaceController& c)
        : c_(c), columnas(c.contexto(), *this), seguimiento(c.contexto(), *this), prestamo(c.contexto(), *this) {}

    // An empty list gives nullopt before activeChat() is asked. Otherwise the caller gets a copy
    // of the chat, so editing it changes nothing in the list; changes go through the poner methods
    // below.
    std::optional<Json> chatActivo() const override {
        if (c_.chats().empty()) return std::nullopt;
        return c_.activeChat();
    }
    // Returns a copy, not the pointer, so a companion can keep it across a co_await while the list
    // is sorted or extended. An unknown id gives nullopt.
    std::optional<Json> chat(const QString& chatId) const override {
        const Json* ch = c_._chatPorId(chatId);
        if (!ch) return std::nullopt;
        return *ch;
    }
    // An id that is no longer in the list is ignored without an error. The board is written into
    // the chat first, because _persistChat() is given only the id and not the new content.
    void ponerTablero(const QString& chatId, const TableroPorEstado& tablero) override {
        Json* ch = c_._chatPorId(chatId);
        if (!ch) return;
        tablero.escribirEnChat(*ch);
        c_._persistChat(chatId);
    }
    // Replaces the whole task list and merges nothing: if the chat holds three tasks and one is
    // passed, one remains. A companion must send the complete list.
    void ponerTareas(const QString& chatId, Json tareas) override {
        Json* ch = c_._chatPorId(chatId);
        if (!ch) return;
        (*ch)["milestones"] = std::move(tareas);
        c_._persistChat(chatId);
    }
    // Labels, order and tasks change together and are followed by a single _persistChat(), so no
    // save is requested with new columns and old tasks.
    void ponerListas(const QString& chatId, Json labels, std::optional<Json> orden, Json tareas) override {
        Json* ch = c_._chatPorId(chatId);
        if (!ch) return;
        (*ch)["labels"] = std::move(labels);
        // Without an order the stored key is erased, so an old order cannot outlive the columns it
        // named. An empty array is still an order and is stored; erasing a missing key does
        // nothing.
        if (orden)
            (*ch)["boardColumnOrder"] = std::move(*orden);
        else
            ch->erase("boardColumnOrder");
        (*ch)["milestones"] = std::move(tareas);
        c_._persistChat(chatId);
    }

    // Gives a reference to the list, unlike chat(), so it should not be held across a co_await
    // during which chats may be added or sorted.
    const std::vector<Json>& chatsEnLista() const override { return c_.chats(); }

    // The one the task creation uses: fetched (or made in the demo) and listed when missing.
    QCoro::Task<QString> chatPropioParaTareas() override {
        // The controller forwards this to CreacionDeTareas::chatPropio(), so columns and task
        // creation reach the own chat by the same route. The local keeps the task in this
        // coroutine's frame until its result is taken.
        auto propio = c_._chatPropioParaTareas();
        co_return co_await propio;
    }

private:
    // Does not own the controller: the controller owns this link through columnas_.
    WorkspaceController& c_;

public:
    // Built after the controller's reference, which they reach through this link.
    ColumnasPorEstadoDelGrupo columnas;
    SeguimientoDeTareas seguimiento;
    PrestamoDeTareas prestamo;
};

// Builds the link on first use and returns the same one afterwards, so the companions keep their
// state between calls. The const_cast lets const queries come through here and relies on the
// controller not being declared const. The static_cast holds because this is where columnas_ is
// filled, with this type.
WorkspaceController::EnlaceDeColumnas& WorkspaceController::_columnas() const {
    if (!columnas_) columnas_.reset(new EnlaceDeColumnas(const_cast<WorkspaceController&>(*this)));
    return static_cast<EnlaceDeColumnas&>(*columnas_);
}

// WorkspaceController derives from this class, which is what makes the downcast valid. It is not
// checked at run time, so this class must not be instantiated on its own.
WorkspaceController& OperacionesDeColumnasYTrabajo::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeColumnasYTrabajo::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

// Const, yet it returns a companion that can be changed, so that queries and changes share one way
// in.
ColumnasPorEstadoDelGrupo& OperacionesDeColumnasYTrabajo::columnas() const {
    return controlador()._columnas().columnas;
}

SeguimientoDeTareas& OperacionesDeColumnasYTrabajo::seguimiento() const {
    return controlador()._columnas().seguimiento;
}

PrestamoDeTareas& OperacionesDeColumnasYTrabajo::prestamo() const { return controlador()._columnas().prestamo; }

// ---- Per-state columns ----

QCoro::Task<std::pair<std::optional<QString>, std::optional<QString>>>
OperacionesDeColumnasYTrabajo::crearColumnaPorEstado(QString nombre, TaskWorkflow estado) {
    // There is no co_await here: the companion's task goes straight to the caller. The name is
    // moved because this parameter dies at the return, while the task may still be running.
    return columnas().crearColumnaPorEstado(std::move(nombre), estado);
}

QCoro::Task<std::optional<QString>> OperacionesDeColumnasYTrabajo::renombrarColumnaPorEstado(QString columnaId,
                                                                                             QString nombre) {
    return columnas().renombrarColumnaPorEstado(std::move(columnaId), std::move(nombre));
}

QCoro::Task<std::optional<QString>> OperacionesDeColumnasYTrabajo::moverColumnaEnSuEstado(QString columnaId, int paso) {
    return columnas().moverColumnaEnSuEstado(std::move(columnaId), paso);
}

QCoro::Task<std::optional<QString>> OperacionesDeColumnasYTrabajo::ordenarColumnasDeEstado(TaskWorkflow estado,
                                                                                           QStringList ids) {
    return columnas().ordenarColumnasDeEstado(estado, std::move(ids));
}

// The PasoDeColumna it yields is what deshacerPasoDeColumna() takes, so a caller that offers undo
// has to keep it.
QCoro::Task<PasoDeColumna> OperacionesDeColumnasYTrabajo::pasarColumnaAEstado(QString columnaId, TaskWorkflow estado) {
    return columnas().pasarColumnaAEstado(std::move(columnaId), estado);
}

QCoro::Task<std::optional<QString>> OperacionesDeColumnasYTrabajo::deshacerPasoDeColumna(PasoDeColumna paso) {
    return columnas().deshacerPasoDeColumna(std::move(paso));
}

QCoro::Task<std::optional<QString>> OperacionesDeColumnasYTrabajo::borrarColumnaPorEstado(
    QString columnaId, std::optional<QString> destino) {
    return columnas().borrarColumnaPorEstado(std::move(columnaId), std::move(destino));
}

QCoro::Task<bool> OperacionesDeColumnasYTrabajo::moverTareaAColumnaPorEstado(QString taskId, ColumnaDeEstado columna,
                                                                             std::optional<QStringList> orden) {
    return columnas().moverTareaAColumnaPorEstado(std::move(taskId), std::move(columna), std::move(orden));
}

// ---- Work log ----

bool OperacionesDeColumnasYTrabajo::puedeRegistrarEnTarea(const QString& taskId) const {
    // Even a plain query like this builds the link and its three companions when it is the first
    // to need them.
    return seguimiento().puedeRegistrarEnTarea(taskId);
}

std::optional<Json> OperacionesDeColumnasYTrabajo::tareaPorId(const QString& taskId) const {
    return seguimiento().tareaPorId(taskId);
}

QCoro::Task<EntradaDeHistorial> OperacionesDeColumnasYTrabajo::editarTrabajo(QString taskId, QString entryId,
                                                                             QString texto) {
    return seguimiento().editarTrabajo(std::move(taskId), std::move(entryId), std::move(texto));
}

QCoro::Task<void> OperacionesDeColumnasYTrabajo::borrarTrabajo(QString taskId, QString entryId) {
    return seguimiento().borrarTrabajo(std::move(taskId), std::move(entryId));
}

QCoro::Task<PaginaDeHistorial> OperacionesDeColumnasYTrabajo::cargarHistorial(QString taskId,
                                                                              std::optional<int64_t> cursor) {
    return seguimiento().cargarHistorial(std::move(taskId), cursor);
}

// ---- Lending ----

QCoro::Task<bool> OperacionesDeColumnasYTrabajo::prestarTareaASuChat(Json tarea) {
    return prestamo().prestarTareaASuChat(std::move(tarea));
}

void OperacionesDeColumnasYTrabajo::devolverTareaPrestada(const QString& chatId, const QString& taskId) {
    prestamo().devolverTareaPrestada(chatId, taskId);
}

void OperacionesDeColumnasYTrabajo::selectChat(const QString& chatId) {
    WorkspaceController& c = controlador();
    // The voice chain and the speed grace follow the chat (the earpiece mode learns that
    // the chat was left there too); the selection belongs to the chat left.
    c.notasDeVoz().abrirChat(chatId);
    // Must run before activeChatId_ is assigned, or the ids would always match and the selection
    // would never be cleared. Going from chat a to chat b clears it; selecting a again while a is
    // active keeps it.
    if (chatId != c.activeChatId_) c.seleccion.limpiar();
    c.activeChatId_ = chatId;
    // Also runs when the id is unchanged, so selecting the same chat reopens one that was closed.
    // Listeners are told last, when id, selection and this flag already agree.
    c.chatCerrado_ = false;
    c.notifyListeners();
}

// Worked out afresh on each call from the current chats and profile name; nothing is kept here.
JsonList OperacionesDeColumnasYTrabajo::misTareasDeMuestra() const {
    const WorkspaceController& c = controlador();
    return tareasPropiasDeLosChats(c.chats(), c.profileName());
}

}  // namespace tolvan
