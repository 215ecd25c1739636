#pragma once

// The right sidebar's view-model: which mode it shows for the active chat (contact, group
// information, one task's details or the group's task list), the group card, and one typed
// card per open task of the group, rebuilt at every change of the controller or of the main
// screen's state. A change that only alters some cards is announced with their rows, so the
// list repaints those and nothing else.

#include "core/json.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tolvan {

class EstadoDePantallaPrincipal;
class WorkspaceController;
struct Milestone;

enum class ModoDeBarraDerecha { contacto, info, detalles, lista };

// The mode by the active chat and the right panel's mode: a chat that is not a group shows
// the contact; a group shows its information in "info", the task in "details" while one is
// selected, else its list.
ModoDeBarraDerecha modoDeBarraDerecha(bool esGrupo, const QString& rightPanelMode, bool hayTareaElegida);

// One `HoverMilestoneCard` as the list paints it.
struct TarjetaFlotante {
    QString clave;  // the task's id, or "#" and its row for a task without one
    QString id;     // empty: the task has none
    QString titulo;
    std::optional<QString> derivadaDe;
    double avance = 0;  // fraction
    TaskWorkflow workflow = TaskWorkflow::active;
    std::optional<QString> labelId;
    bool importante = false;
    FechaLimiteVista vence;  // empty text: no due data

    bool operator==(const TarjetaFlotante&) const = default;
};

// The card of a typed task: the workflow by `milestoneWorkflow`, the due label by
// `fechaLimiteParaMostrar`.
TarjetaFlotante tarjetaFlotante(const Milestone& tarea, const RelojLocal& reloj);
// The due line: "Sin fecha", the overdue label as it comes, else "Límite: " and the label.
QString textoDeVencimiento(const FechaLimiteVista& vence);
// The progress × 100 truncated, then "%".
QString textoDeAvance(double avance);
// Whether the check-circle shows: progress exactly 1.
bool tareaCumplida(double avance);

// For each visible task (a subsequence of the chat's tasks in the same order), its position
// in the chat's full list: the same map found from where the previous one was found, else
// its position in the visible list.
std::vector<int> posicionesEnElChat(const JsonList& visibles, const JsonList& todas);

// The `id` of the controller's selected task when it is a non-empty text.
std::optional<QString> idDeLaTareaElegida(const WorkspaceController& controller);

struct FotoDeBarraDerecha {
    ModoDeBarraDerecha modo = ModoDeBarraDerecha::lista;
    QString nombreDelGrupo;
    std::optional<QString> fotoDelGrupo;  // full address
    int miembros = 0;
    bool puedeGestionar = false;
    std::vector<EtiquetaDelTablero> etiquetas;
    std::vector<TarjetaFlotante> tareas;

    // "TAREAS · <n>", or "TAREAS" without tasks.
    QString tituloDeTareas() const;
    // "1 miembro" or "<n> miembros".
    QString textoDeMiembros() const;
    bool operator==(const FotoDeBarraDerecha&) const = default;
};

class ModeloDeBarraDerecha : public QObject {
    Q_OBJECT
public:
    ModeloDeBarraDerecha(WorkspaceController& controller, EstadoDePantallaPrincipal& estado, QObject* parent = nullptr);
    ~ModeloDeBarraDerecha() override;

    const FotoDeBarraDerecha& foto() const { return foto_; }
    // Reads the controller and the screen's state again.
    void actualizar();

    // The task of a card with the position `onSelectMilestone` gets; nothing for a row
    // that is gone.
    std::optional<std::pair<Json, int>> tareaParaElegir(int fila) const;
    // That task becomes the screen's chosen one, its details showing (`abrirBarra` also shows
    // the sidebar); false, and nothing chosen, for a row that is gone.
    bool elegirTarea(int fila, bool abrirBarra);

Q_SIGNALS:
    // The mode, the group card or the list of cards changed.
    void cambiado();
    // Only the contents of these cards changed (rows of `foto().tareas`).
    void tarjetasCambiadas(const std::vector<int>& filas);

private:
    QPointer<WorkspaceController> controller_;
    EstadoDePantallaPrincipal& estado_;
    FotoDeBarraDerecha foto_;
    JsonList visibles_;
    std::vector<int> posiciones_;
};

}  // namespace tolvan
