#pragma once

// The information and administration view of the active work group: its photo and name,
// its two policies, its tasks with the way to the board, its members with their roles and
// options, the agents that take part in it, and the foot actions (external accesses,
// wallpaper, leave, delete). Not a modal dialog despite its name: the right sidebar shows it
// in place of the task list. Every change goes through the controller, whose failure text is
// shown as an error toast.

#include <QString>
#include <QWidget>

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

class QVBoxLayout;

namespace tolvan {

class SacarAgente;
class WorkspaceController;
struct FilaDeMiembro;
struct FotoDelGrupo;

class GroupInfoDialog : public QWidget {
    Q_OBJECT
public:
    // `conTareas`: the row "Tareas del grupo" exists (the design's onOpenTasks is given).
    GroupInfoDialog(WorkspaceController& controller, bool showHeader, bool conTareas, QWidget* parent = nullptr);

    // The flows, public so that tests and the host can start them as a tap would.
    QCoro::Task<void> _editNameFlow();
    QCoro::Task<void> _groupAvatarMenu();
    QCoro::Task<void> _addMemberFlow();
    QCoro::Task<void> _opcionDeMiembro(QString memberId, QString opcion);
    QCoro::Task<void> _leaveFlow();
    QCoro::Task<void> _deleteFlow();
    QCoro::Task<void> _cambiarPolitica(bool valor);
    QCoro::Task<void> _cambiarAsistentes(bool valor);

Q_SIGNALS:
    void onBack();
    void onOpenTasks();
    void onOpenBoard();
    // Another member's row was tapped (the host shows the member's profile).
    void alTocarMiembro(const QString& memberId);
    // "Accesos externos" (the host shows the external access sheet).
    void alAbrirAccesosExternos();
    // The information mode ends: after leaving the group (whatever the server said) and after
    // deleting it (the host's right-panel state closes it).
    void closeWorkspaceInfo();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void reconstruir();
    void programarReconstruccion();
    void _toastIfError(const std::optional<QString>& texto);
    QWidget* _groupAvatar(const FotoDelGrupo& g, QWidget* padre);
    QWidget* _nameRow(const FotoDelGrupo& g, QWidget* padre);
    QWidget* _tareas(const FotoDelGrupo& g, QWidget* padre);
    QWidget* _memberTile(const FilaDeMiembro& fila, QWidget* padre);
    QWidget* _footerActions(const FotoDelGrupo& g, QWidget* padre, int lateral);

    WorkspaceController& controller_;
    // The agents section's removal, shared with the rows whose removal may outlive a rebuild.
    std::shared_ptr<SacarAgente> sacarAgente_;
    bool showHeader_;
    bool conTareas_;
    QVBoxLayout* cuerpo_;
    QVBoxLayout* pie_;
    bool pendiente_ = false;
};

}  // namespace tolvan
