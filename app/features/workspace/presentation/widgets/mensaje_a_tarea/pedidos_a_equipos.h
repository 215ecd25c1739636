#pragma once

// Asking another team for a task: which teams may be asked (and whom in them), which team the
// user asks from, the two ways in (a message of a group chat, a team's page), and what a tap
// on a task created from a message does. Both ways open the message-to-task sheet with its
// request form; the request goes to the server through the sections controller, except that a
// message asked of its own group's team becomes a task of that group directly.

#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/equipos_estado.h"
#include "features/workspace/domain/models/tarea_creada.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/tarea_para_equipo.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QWidget;

namespace tolvan {

class MobileWorkspaceController;
class WorkspaceController;

// The teams of the user first, then the others (server order), each offered when the user is
// in it or the organisation takes requests, and it has a group chat or is reserved; each
// with its members found in `personas`, in the team's order.
std::vector<EquipoDestino> equiposDestino(const EquiposEstado& estado, const std::vector<AvailabilityPerson>& personas);
// The team of the chat's group, else the chat's team, else the user's first team.
std::optional<EquipoRef> equipoDesdeElQuePido(const EquiposEstado& estado, const ChatParaTarea* chat);
// The message as a request quotes it, from the chat named `chat`.
MensajeCitado mensajeCitado(const Message& message, const QString& chat);

// "Pedir a otro equipo" on the message with that id of the active chat, as the chat holds it
// when the flow starts; nothing when it is gone.
QCoro::Task<void> crearTareaDesdeMensaje(QWidget* context, WorkspaceController& controller,
                                         MobileWorkspaceController& secciones, QString messageId,
                                         VerTableroDeGrupo abrirTablero);
// A request from a team's page; `miNombre` is the user's name in the people list.
QCoro::Task<void> pedirTareaAEquipo(QWidget* context, MobileWorkspaceController& secciones, Equipo equipo,
                                    QString miNombre, VerTableroDeGrupo abrirTablero);
// A tap on a task created from a message: its group's board when the user is in that group,
// otherwise a toast telling where it is.
void abrirTareaCreada(QWidget* context, VerTableroDeGrupo abrirTablero, const WorkspaceController& controller,
                      const TareaCreada& tarea);

}  // namespace tolvan
