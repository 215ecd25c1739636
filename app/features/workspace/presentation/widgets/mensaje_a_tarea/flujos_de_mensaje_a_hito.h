#pragma once

// The ways into the message-to-task sheet and what follows it: sharing a message as a task in
// a group, converting a message into a task of its chat (or of another group), and a new task
// from the open chat. Each gathers the destinations and the suggestions, opens the sheet, and
// when the sheet returns creates the task through the workspace controller, uploads the photos
// added in the sheet, and tells the outcome in one toast: done (with a way to the board), what
// could not be saved, or a failure with "Reintentar", which repeats the creation without
// reopening the sheet. The toaster is taken before the sheet opens, so the outcome shows even
// when the view that started the flow is gone by then.

#include "features/workspace/domain/models/task_workflow.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/sugerencias_de_hito.h"
#include "features/workspace/presentation/viewmodels/tarea_desde_mensaje.h"

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace tolvan {

class WorkspaceController;

// Shows the board of a group chat.
using VerTableroDeGrupo = std::function<void(const QString& chatId)>;
// Creates one task; what the created task tells, or nothing when nothing was created.
using CreacionDeHito = std::function<QCoro::Task<std::optional<TareaHecha>>()>;

// Sharing or converting the message with that id of the chat `chatId`, as the chat holds it
// when the flow starts; nothing when it is gone.
QCoro::Task<void> compartirMensajeComoHito(QWidget* context, WorkspaceController& controller, QString chatId,
                                           QString messageId, VerTableroDeGrupo verTablero);
QCoro::Task<void> convertirMensajeEnHito(QWidget* context, WorkspaceController& controller, QString chatId,
                                         QString messageId, VerTableroDeGrupo verTablero);
QCoro::Task<void> crearTareaDesdeChat(QWidget* context, WorkspaceController& controller, VerTableroDeGrupo verTablero);
// Runs a creation of another flow and tells its outcome.
QCoro::Task<void> crearTareaYAvisar(CreacionDeHito crear, GrupoDestino destino, VerTableroDeGrupo verTablero,
                                    Toaster toaster, QPointer<WorkspaceController> controller = {});

// A new task from the user's own board (or the overview): with `paraUnGrupo` the user picks
// one group; otherwise the personal board or one group (none offered with `soloPersonal`).
// `refrescar` reloads the sections once a task was created.
QCoro::Task<void> crearTareaDesdeMiTablero(QWidget* context, std::function<void()> refrescar,
                                           WorkspaceController& controller, VerTableroDeGrupo verTablero,
                                           bool paraUnGrupo, bool soloPersonal, TaskWorkflow workflow);
// A new task from a column of a group's board; true once the sheet returned and the creation
// was tried, false for a chat that is not a group or a sheet closed without creating.
QCoro::Task<bool> crearTareaEnTableroDeGrupo(QWidget* context, QString chatId, QString columna,
                                             WorkspaceController& controller, std::optional<QString> columnaId,
                                             TaskWorkflow workflow);

struct DatosDeHito;
// The fields of the sheet's result that a creation sends; `copiarFoto` as the flow decides.
PedidoDeHito pedidoDelResultado(const DatosDeHito& datos, bool copiarFoto);

// The creation of crearTareaDesdeMiTablero in its destination (none: the personal board)
// and its toast.
QCoro::Task<void> _crearEnVarios(std::function<void()> refrescar, QPointer<WorkspaceController> controller,
                                 DatosDeHito datos, std::vector<std::optional<GrupoDestino>> destinos,
                                 VerTableroDeGrupo verTablero, Toaster toaster, TaskWorkflow workflow);

// One creation for one destination and its toast; without a controller no photo is uploaded,
// without a view-board action the toast offers none.
QCoro::Task<void> _crearYAvisar(QPointer<WorkspaceController> controller, CreacionDeHito crear,
                                std::vector<ImagenPegada> fotos, GrupoDestino destino, VerTableroDeGrupo verTablero,
                                Toaster toaster);
// The partial-failure toast; false (nothing shown) when nothing failed.
bool _avisarLoQueFalto(Toaster& toaster, int fotosFallidas, int subtareasSinGuardar);
// Its title, or nothing when nothing failed.
std::optional<QString> tituloDeLoQueFalto(int fotosFallidas, int subtareasSinGuardar);

}  // namespace tolvan
