#pragma once

// What the main screen says when a link or a notification points to a group chat that is not
// in the user's list: that the group is not theirs, or, for a team that takes visitors, an
// offer to enter as one.

#include "features/workspace/domain/models/equipos_estado.h"

#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <optional>

class QWidget;

namespace tolvan {

class MobileWorkspaceController;

// The team whose group chat is `chatId`, when the organisation takes visitors, the user is
// not a member and the team is not reserved; none otherwise.
std::optional<Equipo> equipoParaVisitarDesdeLink(const EquiposEstado& estado, const QString& chatId);

// Reloads the teams, then shows "No sos parte de este grupo", or the offer to visit the team;
// the offer's action enters as visitor and opens the visit chat with `abrirChat`.
QCoro::Task<void> avisarChatAjenoDeLink(QWidget* contexto, std::function<void(const QString&)> abrirChat,
                                        QString chatId, MobileWorkspaceController& mobile);

}  // namespace tolvan
