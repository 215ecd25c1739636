// The workspace controller's boards of tasks: moves between states and label columns, labels
// and column order, and the board of states of a group chat. EnlaceDeTablero is what the
// companion (tareas/tablero_del_grupo.h) may ask of the controller; the operations forward
// to it.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"
#include "features/workspace/presentation/controllers/tareas/tablero_del_grupo.h"

#include "core/lectura_de_mapas.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace tolvan {

namespace {

// Whether both lists hold the same tasks (by id) in the same order.
bool mismasTareas(const Json& a, const Json& b) {
    // Size and type are settled first, so that b[i] below stays in range. Two empty arrays count
    // as the same list.
    if (!a.is_array() || !b.is_array() || a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const Json* x = campo(a[i], "id");
        const Json* y = campo(b[i], "id");
        // A task whose id is missing or not a string makes the lists count as different. No other
        // field is compared: [{id: "a", state: 1}] and [{id: "a", state: 2}] are the same tasks
        // here, while [a, b] and [b, a] are not.
        if (!x || !y || !x->is_string() || *x != *y) return false;
    }
    return true;
}

}  // namespace

// Owns the group's board and is also its host: the board reads and writes chats through these
// overrides, without seeing the controller itself. It holds the controller by reference, so it
// must not outlive it.
class WorkspaceController::EnlaceDeTablero final : public Enlace, public TableroDelGrupo::Anfitrion {
    WorkspaceController& c_;

public:
    explicit EnlaceDeTablero(WorkspaceController& c) : c_(c) {}

    bool columnasPorEstado() const override { return c_.columnasPorEstadoActivas_; }
    std::optional<QString> chatActivo() const override {
        const Json* id = campo(c_.activeChat(), "id");
        if (!id || !id->is_string()) return std::nullopt;
        return QString::fromStdString(id->get<std::string>());
    }
    std::optional<Json> delChat(const QString& chatId, const char* clave) const override {
        // A read: the chat is not marked as changed.
        const Json* chat = std::as_const(c_)._chatPorId(chatId);
        // A chat that is not there and a chat without the key both end in nullopt. The value is
        // returned as a copy, so the board holds no pointer into the chat.
        const Json* v = chat ? campo(*chat, clave) : nullptr;
        if (!v) return std::nullopt;
        return *v;
    }
    // An empty valor erases the key instead of storing a null. An unknown chat is ignored and
    // nothing is persisted.
    void ponerEnElChat(const QString& chatId, const char* clave, std::optional<Json> valor) override {
        Json* chat = c_._chatPorId(chatId);
        if (!chat) return;
        if (valor)
            (*chat)[clave] = std::move(*valor);
        else
            chat->erase(clave);
        c_._persistChat(chatId);
    }
    // Stores the chat's tasks by one of two paths, chosen by whether the list keeps its ids and
    // order. cambiadas is used just in the second one.
    void ponerTareas(const QString& chatId, Json tareas, const QStringList& cambiadas) override {
        const Json* antes = std::as_const(c_)._chatPorId(chatId);
        const Json* lista = antes ? campo(*antes, "milestones") : nullptr;
        // From [a, b] to [b, a], or to [a, b, c], the list itself changed and the key is replaced
        // like any other. From [a, b] to [a, b] with new contents, the path below is taken. A chat
        // with no list yet goes the first way too.
        if (!lista || !mismasTareas(*lista, tareas)) {
            ponerEnElChat(chatId, "milestones", std::move(tareas));
            return;
        }
        Json* chat = c_._chatParaTareas(chatId, cambiadas);
        (*chat)["milestones"] = std::move(tareas);
        // This path does not pass through ponerEnElChat, so it has to ask for the save itself.
        c_.escrituras_.guardarChat(chatId);
    }

    // Built after the controller's reference, which it reaches through this link.
    TableroDelGrupo tablero{c_.contexto(), *this};
};

// Builds the link on first use and returns the same one afterwards. Reads are const but may be the
// first to need the board, hence the const_cast. The static_cast back holds because the object
// stored here is an EnlaceDeTablero.
WorkspaceController::EnlaceDeTablero& WorkspaceController::_tablero() const {
    if (!tablero_) tablero_.reset(new EnlaceDeTablero(const_cast<WorkspaceController&>(*this)));
    return static_cast<EnlaceDeTablero&>(*tablero_);
}

// The downcast is valid because these operations are a base of WorkspaceController; an
// OperacionesDeTablero that is not part of one must not call it.
WorkspaceController& OperacionesDeTablero::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeTablero::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

TableroDelGrupo& OperacionesDeTablero::tableroDelGrupo() const { return controlador()._tablero().tablero; }

// ---- Moves ----

QCoro::Task<bool> OperacionesDeTablero::setMilestoneState(QString taskId, PedidoDeMovimiento pedido,
                                                          std::optional<QStringList> orderedIds) {
    return tableroDelGrupo().mover(std::move(taskId), std::move(pedido), std::move(orderedIds));
}

// Packs the loose arguments into the same request type that setMilestoneState takes, and returns
// the fields without sending a move. clearLabel travels apart from labelId, so an absent labelId
// can be told from a label to be cleared.
Json OperacionesDeTablero::boardPatchFields(const Json& task, bool clearLabel, const std::optional<QString>& labelId,
                                            std::optional<TaskWorkflow> workflow, std::optional<bool> critical) {
    PedidoDeMovimiento pedido;
    pedido.workflow = workflow;
    pedido.labelId = labelId;
    pedido.clearLabel = clearLabel;
    pedido.critical = critical;
    return camposDeMovimiento(task, pedido);
}

// ---- Labels and column order ----

QCoro::Task<std::optional<QString>> OperacionesDeTablero::createLabel(QString name, QString color) {
    return tableroDelGrupo().crearEtiqueta(std::move(name), std::move(color));
}

QCoro::Task<std::optional<QString>> OperacionesDeTablero::renameLabel(QString labelId, QString name) {
    return tableroDelGrupo().renombrarEtiqueta(std::move(labelId), std::move(name));
}

QCoro::Task<std::optional<QString>> OperacionesDeTablero::setLabelColor(QString labelId, QString color) {
    return tableroDelGrupo().colorearEtiqueta(std::move(labelId), std::move(color));
}

QCoro::Task<std::optional<QString>> OperacionesDeTablero::deleteLabel(QString labelId) {
    return tableroDelGrupo().borrarEtiqueta(std::move(labelId));
}

QCoro::Task<std::optional<QString>> OperacionesDeTablero::reorderBoardColumns(QStringList columnKeys) {
    return tableroDelGrupo().ordenarColumnas(std::move(columnKeys));
}

// ---- Reads ----

std::optional<QStringList> OperacionesDeTablero::boardColumnOrder() const {
    return tableroDelGrupo().ordenDeColumnas();
}

JsonList OperacionesDeTablero::activeMilestones() const { return tableroDelGrupo().tareas(); }

bool OperacionesDeTablero::selectMilestoneForBoard(const QString& taskId) {
    const JsonList tareas = activeMilestones();
    for (std::size_t i = 0; i < tareas.size(); ++i) {
        // A task without a text id gives nullopt, which differs from any taskId, even an empty
        // one.
        if (textoDe(tareas[i], "id") != taskId) continue;
        // The screen gets the task together with its zero-based position in activeMilestones().
        // With no screen attached the task still counts as found: listeners are told and the
        // answer is true.
        if (auto* pantalla = controlador().pantalla_) pantalla->elegirTareaDelTablero(tareas[i], int(i));
        controlador().notifyListeners();
        return true;
    }
    // An unknown id leaves the selection as it was and notifies nobody.
    return false;
}

// Gives a copy of the screen's chosen task, so the caller may keep it after the selection changes.
// No screen means no selection.
std::optional<Json> OperacionesDeTablero::selectedMilestone() const {
    const auto* pantalla = controlador().pantalla_;
    const Json* elegida = pantalla ? pantalla->tareaElegida() : nullptr;
    if (!elegida) return std::nullopt;
    return *elegida;
}

void OperacionesDeTablero::closeMilestoneDetails() {
    if (auto* pantalla = controlador().pantalla_) pantalla->closeMilestoneDetails();
    controlador().notifyListeners();
}

JsonList OperacionesDeTablero::activeLabels() const { return tableroDelGrupo().etiquetas(); }

std::vector<MilestoneLabel> OperacionesDeTablero::activeLabelsTyped() const {
    return tableroDelGrupo().etiquetasTipadas();
}

// A null chat stands for the group's own board, taken from the companion; otherwise the board is
// built from the chat given, whichever one is active.
TableroPorEstado OperacionesDeTablero::tableroDelChat(const Json* chat) const {
    if (chat) return tableroDeChat(*chat);
    return tableroDelGrupo().tablero();
}

TableroPorEstado OperacionesDeTablero::tableroPorEstado() const { return tableroDelGrupo().tablero(); }

ColumnaDeEstado OperacionesDeTablero::columnaDeTareaEnGrupo(const Json& task,
                                                            const std::optional<TableroPorEstado>& tablero) const {
    return tableroDelGrupo().columnaDe(task, tablero);
}

JsonList OperacionesDeTablero::tareasDeColumnaPorEstado(const ColumnaDeEstado& columna,
                                                        const std::optional<TableroPorEstado>& tablero) const {
    return tableroDelGrupo().tareasDe(columna, tablero);
}

bool OperacionesDeTablero::puedoArmarColumnas() const { return tableroDelGrupo().puedoArmarColumnas(); }

}  // namespace tolvan
