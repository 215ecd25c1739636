#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/member.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <map>
#include <optional>
#include <vector>

namespace tolvan {

class AdministracionDeGrupos;
class WorkspaceController;

// The operations of WorkspaceController on the active work group (the group information
// dialog): a base of the controller and of nothing else. Each forwards to
// lista/administracion_de_grupos.h (workspace_controller_grupos.cpp). The ones that can fail
// answer nothing, or the text of a toast.
class OperacionesDeGrupos {
public:
    // Rights in the active chat; refused while the own id is unknown, except in the demo.
    bool isActiveChatAdmin() const;
    bool canManageActiveChat() const;
    bool puedoEliminarGrupo() const;
    bool esMiembroProtegido(const Member& miembro) const;
    // Optimistic changes of the active group.
    QCoro::Task<std::optional<QString>> renameGroup(QString nombre);
    QCoro::Task<std::optional<QString>> setManagePolicy(bool soloAdmins);
    QCoro::Task<std::optional<QString>> setAgentesPermitidos(bool permitidos);
    QCoro::Task<std::optional<QString>> addMember(QString userId, QString nombre);
    QCoro::Task<std::optional<QString>> removeMember(QString userId);
    QCoro::Task<std::optional<QString>> setMemberAdmin(QString userId, bool esAdmin);
    // The group's photo: from the gallery (or the camera), or from a file.
    QCoro::Task<std::optional<QString>> pickGroupAvatar(bool desdeLaCamara = false);
    QCoro::Task<std::optional<QString>> pickGroupAvatarFile();
    QCoro::Task<void> removeGroupAvatar();
    QCoro::Task<bool> sacarAgenteDelGrupo(Json enlace);
    // These wait for the server; the group then leaves the list.
    QCoro::Task<std::optional<QString>> leaveWorkspace();
    QCoro::Task<std::optional<QString>> deleteWorkspace();
    void _applyChatUpdate(const Json& chat);
    // Readings of the members and the groups.
    JsonList activeMembers() const;
    std::vector<Member> activeMembersTyped() const;
    std::map<QString, QString> avataresDeMiembros(const QString& chatId) const;
    static std::map<QString, QString> fotosPorNombre(const Json& miembros);
    QStringList nombresDeMiembros(const QString& chatId) const;
    JsonList gruposDelUsuario() const;
    JsonList visibleMilestones() const;
    // [info] Removes the active group's photo like removeGroupAvatar, but tells a failure:
    // nothing, or "No se pudo quitar la foto del grupo".
    QCoro::Task<std::optional<QString>> quitarFotoDelGrupo();

protected:
    OperacionesDeGrupos() = default;
    ~OperacionesDeGrupos() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
    // The companions the operations forward to.
    AdministracionDeGrupos& administracionDeGrupos() const;
};

}  // namespace tolvan
