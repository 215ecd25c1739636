#pragma once

#include "core/json.h"
#include "features/workspace/domain/models/availability.h"

#include <QColor>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>
#include <set>
#include <vector>

namespace tolvan {

class WorkspaceController;

// The operations of WorkspaceController on the own profile, the contacts, availability and
// blocking: a base of the controller and of nothing else. Each forwards to the companions
// under lista/ (workspace_controller_perfil.cpp). The ones that can fail answer nothing, or
// the text of a toast.
class OperacionesDePerfil {
public:
    // The profile panel.
    const QString& profileName() const;
    const QString& profilePhone() const;
    const QString& profileUsername() const;
    const std::optional<QString>& profileAvatarUrl() const;
    const QString& profileAvatarLetter() const;
    QCoro::Task<std::optional<QString>> updateProfileInfo(std::optional<QString> name = std::nullopt,
                                                          std::optional<QString> phone = std::nullopt);
    QCoro::Task<std::optional<QString>> pickAndUploadAvatar(bool desdeLaCamara);
    QCoro::Task<std::optional<QString>> removeAvatar();
    void _applyMeUpdate(const Json& usuario);
    std::optional<QString> profileAvatarFullUrl() const;
    const QString& profileInfo() const;
    void setProfileInfo(const QString& info);
    bool perfilOcupado() const;
    QCoro::Task<std::optional<QString>> eliminarMiCuenta();
    // Contacts, the people search and the own notes chat.
    QCoro::Task<void> refreshContacts();
    QCoro::Task<JsonList> searchUsers(QString query);
    const QString& searchContactQuery() const;
    void setSearchContactQuery(const QString& query);
    QCoro::Task<void> openSelfChat();
    // Availability; "available" for an online person who never chose.
    bool _isOnline(const QString& userId) const;
    std::optional<AvailabilityOption> availabilityOf(const std::optional<QString>& userId) const;
    AvailabilityOption shownAvailability(const AvailabilityPerson& persona) const;
    std::optional<AvailabilityOption> myAvailability() const;
    std::optional<AvailabilityOption> availabilityForChat(const Json& chat) const;
    static std::optional<QColor> _availabilityColor(const std::optional<AvailabilityOption>& opcion);
    std::optional<QColor> myAvailabilityColor() const;
    std::optional<QColor> availabilityColorOf(const std::optional<QString>& userId) const;
    std::optional<QColor> availabilityColorForChat(const Json& chat) const;
    // Blocking hides the person's messages and reactions; unblocking brings them back.
    const std::set<QString>& bloqueados() const;
    bool estaBloqueado(const std::optional<QString>& userId) const;
    // The server's list of blocked users.
    QCoro::Task<void> cargarBloqueados();
    QCoro::Task<std::optional<QString>> bloquear(QString userId);
    QCoro::Task<std::optional<QString>> desbloquear(QString userId);
    void _ocultarMensajesDe(const QString& userId);
    bool mensajeMeMenciona(const Json& message) const;
    // [info] The contact and people panels.
    // The other person of a chat that is not a group (the one its availability shows): the
    // peer, the own id for the own notes chat, else the first other member; nothing for
    // groups and broadcasts.
    std::optional<QString> personaDelChat(const Json& chat) const;
    // The people search that tells a failure apart from an empty answer: the found users,
    // none for a query under 2 characters or without a server; a failed request throws.
    QCoro::Task<JsonList> buscarPersonasOFallar(QString query);
    // A contact typed by hand in the workspace without a server: added to the contact list,
    // which stays in name order. Ignored with a server (its contacts are the server's).
    void agregarContacto(const QString& name, const QString& phone, const QString& info);
    // A direct chat made here for a contact that has none (the workspace without a server, or
    // a contact without id): listed with its opening notice, not sent anywhere; its id.
    QString agregarChatLocalCon(const QString& name);

protected:
    OperacionesDePerfil() = default;
    ~OperacionesDePerfil() = default;

private:
    WorkspaceController& controlador();
    const WorkspaceController& controlador() const;
};

}  // namespace tolvan
