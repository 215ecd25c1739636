#pragma once

// A small bottom sheet with one member of the workspace: the photo with the availability
// ring, the name, the user name and the current availability, and "Mandar mensaje", which
// closes the sheet and opens the direct chat with the member. The availability is read when
// the sheet is built.

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <optional>

namespace tolvan {

class WorkspaceController;

class MemberProfileSheet : public QWidget {
    Q_OBJECT
public:
    MemberProfileSheet(WorkspaceController& controller, const QString& memberId, const QString& name,
                       const std::optional<QString>& username, const std::optional<QString>& photo,
                       QWidget* parent = nullptr);

Q_SIGNALS:
    // "Mandar mensaje" was pressed.
    void mandarMensaje();
};

// `showMemberProfile`: completes when the sheet closes, or at once for an empty member id.
// "Mandar mensaje" closes the sheet, awaits `openDirectChatWith`, and then calls
// `alAbrirChatDirecto` when a chat that is not a group is active (and `contexto` lives).
QCoro::Task<void> showMemberProfile(QWidget* contexto, std::optional<QString> photo, WorkspaceController& controller,
                                    QString name, std::function<void()> alAbrirChatDirecto, QString memberId,
                                    std::optional<QString> username = std::nullopt);

}  // namespace tolvan
