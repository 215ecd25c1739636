// The active work group: the operations forward to lista/administracion_de_grupos.h, and
// EnlaceDeGrupos is what it may ask of the controller.

#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/controllers/contexto_del_controlador.h"
#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/lista/administracion_de_grupos.h"
#include "features/workspace/presentation/controllers/lista/derechos_en_el_grupo.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// Runs the work-group side of the controller through one companion that is built on demand. A
// change goes from an OperacionesDeGrupos method through administracionDeGrupos() into that
// companion, which calls back through this link to read, change or remove a chat, reload the links
// or reach the image picker. Rights and readings skip that path and look at the controller's chats
// directly, so they work without building the link. Chats are looked up by id on each call, and no
// pointer to one is kept here.
class WorkspaceController::EnlaceDeGrupos final : public Enlace, public AdministracionDeGrupos::Anfitrion {
    WorkspaceController& c_;

public:
    explicit EnlaceDeGrupos(WorkspaceController& c) : c_(c) {}

    QString idDelChatActivo() const override { return textoDe(c_.activeChat(), "id").value_or(QString()); }
    // Hands out a copy, so what the caller does to it does not reach the stored chat; changes go
    // through cambiarGrupo. An unknown id gives nullopt.
    std::optional<Json> grupo(const QString& chatId) const override {
        const Json* chat = c_._chatPorId(chatId);
        if (!chat) return std::nullopt;
        return *chat;
    }
    // Runs cambio at once on the stored chat, so the new values are in place when this returns.
    // False means that no chat has the id and cambio was not run.
    bool cambiarGrupo(const QString& chatId, const std::function<void(Json&)>& cambio) override {
        Json* chat = c_._chatPorId(chatId);
        if (!chat) return false;
        cambio(*chat);
        return true;
    }
    void quitarGrupo(const QString& chatId) override { c_._removeChatLocally(chatId); }
    QCoro::Task<void> recargarEnlaces() override { return c_.loadChatLinks(); }
    ElegidorDeImagenes* elegidor() const override { return c_.elegidorDeImagenes_.get(); }

    // Declared after c_ because members are built in declaration order and this initialiser reads
    // c_. The link is still under construction when it passes itself on.
    AdministracionDeGrupos grupos{c_.contexto(), *this};
};

// Builds the link at the first request, which may come from a const method, hence the const_cast.
// The cast back is unchecked, so grupos_ must hold nothing but an EnlaceDeGrupos.
AdministracionDeGrupos& OperacionesDeGrupos::administracionDeGrupos() const {
    WorkspaceController& c = const_cast<WorkspaceController&>(controlador());
    if (!c.grupos_) c.grupos_.reset(new WorkspaceController::EnlaceDeGrupos(c));
    return static_cast<WorkspaceController::EnlaceDeGrupos&>(*c.grupos_).grupos;
}

// Relies on the operations being a base part of a WorkspaceController. static_cast does not check
// this, so an OperacionesDeGrupos standing on its own must not call it.
WorkspaceController& OperacionesDeGrupos::controlador() { return static_cast<WorkspaceController&>(*this); }

const WorkspaceController& OperacionesDeGrupos::controlador() const {
    return static_cast<const WorkspaceController&>(*this);
}

namespace {

// A missing or malformed "members" gives one shared empty array, so callers iterate without a null
// test. Otherwise the reference points into chat and lives no longer than it does.
const Json& miembrosDelGrupo(const Json& chat) {
    static const Json vacia = Json::array();
    const Json* m = campo(chat, "members");
    return m && m->is_array() ? *m : vacia;
}

}  // namespace

// ---- Rights ----

bool OperacionesDeGrupos::isActiveChatAdmin() const {
    const auto& c = controlador();
    // The rule gets who is asking and whether changes go to the server; the other two rights below
    // pass the same pair, so the three answers rest on the same facts.
    return esAdministradorDe(c.activeChat(), {c.myUserId_, c.conducta_.cambiaEnElServidor});
}

bool OperacionesDeGrupos::canManageActiveChat() const {
    const auto& c = controlador();
    return puedeAdministrar(c.activeChat(), {c.myUserId_, c.conducta_.cambiaEnElServidor});
}

bool OperacionesDeGrupos::puedoEliminarGrupo() const {
    const auto& c = controlador();
    return puedeEliminarElGrupo(c.activeChat(), {c.myUserId_, c.conducta_.cambiaEnElServidor});
}

bool OperacionesDeGrupos::esMiembroProtegido(const Member& miembro) const {
    return esMiembroProtegidoEn(controlador().activeChat(), miembro);
}

// ---- Changes ----

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::renameGroup(QString nombre) {
    // There is no co_await here: the companion's task is handed back as it is, with its result,
    // and the text is moved into it. The forwarders below work the same way unless they await.
    return administracionDeGrupos().renombrar(std::move(nombre));
}

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::setManagePolicy(bool soloAdmins) {
    return administracionDeGrupos().soloAdministradores(soloAdmins);
}

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::setAgentesPermitidos(bool permitidos) {
    return administracionDeGrupos().permitirAsistentes(permitidos);
}

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::addMember(QString userId, QString nombre) {
    return administracionDeGrupos().agregarMiembro(std::move(userId), std::move(nombre));
}

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::removeMember(QString userId) {
    return administracionDeGrupos().quitarMiembro(std::move(userId));
}

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::setMemberAdmin(QString userId, bool esAdmin) {
    return administracionDeGrupos().hacerAdministrador(std::move(userId), esAdmin);
}

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::pickGroupAvatar(bool desdeLaCamara) {
    return administracionDeGrupos().elegirFoto(desdeLaCamara);
}

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::pickGroupAvatarFile() {
    return administracionDeGrupos().elegirFotoDeArchivo();
}

QCoro::Task<void> OperacionesDeGrupos::removeGroupAvatar() {
    auto quitar = administracionDeGrupos().quitarFoto();
    // Waits for the removal but drops its optional text; quitarFotoDelGrupo runs the same
    // operation and returns it.
    co_await quitar;
}

QCoro::Task<bool> OperacionesDeGrupos::sacarAgenteDelGrupo(Json enlace) {
    return administracionDeGrupos().sacarAgente(std::move(enlace));
}

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::leaveWorkspace() { return administracionDeGrupos().salir(); }

QCoro::Task<std::optional<QString>> OperacionesDeGrupos::deleteWorkspace() {
    return administracionDeGrupos().eliminar();
}

void OperacionesDeGrupos::_applyChatUpdate(const Json& chat) { administracionDeGrupos().aplicarCambioDelChat(chat); }

// ---- Readings ----

JsonList OperacionesDeGrupos::activeMembers() const {
    const Json& miembros = miembrosDelGrupo(controlador().activeChat());
    return JsonList(miembros.begin(), miembros.end());
}

// Can be shorter than activeMembers(): three entries of which one makes fromMap throw give two
// members, so positions in the two lists need not match.
std::vector<Member> OperacionesDeGrupos::activeMembersTyped() const {
    std::vector<Member> r;
    for (const auto& m : miembrosDelGrupo(controlador().activeChat())) {
        try {
            r.push_back(Member::fromMap(m));
        } catch (...) {}  // a member of the wrong shape is not shown
    }
    return r;
}

std::map<QString, QString> OperacionesDeGrupos::avataresDeMiembros(const QString& chatId) const {
    const Json* chat = controlador()._chatPorId(chatId);
    // An unknown chat gives an empty map, just as a chat without members has nothing to offer; the
    // caller cannot tell the two apart.
    return chat ? fotosPorNombreDe(miembrosDelGrupo(*chat)) : std::map<QString, QString>{};
}

std::map<QString, QString> OperacionesDeGrupos::fotosPorNombre(const Json& miembros) {
    return fotosPorNombreDe(miembros);
}

QStringList OperacionesDeGrupos::nombresDeMiembros(const QString& chatId) const {
    const Json* chat = controlador()._chatPorId(chatId);
    return chat ? nombresDe(miembrosDelGrupo(*chat)) : QStringList{};
}

JsonList OperacionesDeGrupos::gruposDelUsuario() const {
    JsonList r;
    for (const auto& chat : controlador().chats())
        if (esVerdadero(chat, "isGroup")) r.push_back(chat);
    return r;
}

JsonList OperacionesDeGrupos::visibleMilestones() const {
    JsonList r;
    const Json* tareas = campo(controlador().activeChat(), "milestones");
    // A chat with no task array yields an empty list. Below, the is_object test comes before
    // "closed" is read, so a stray entry such as the number 7 is skipped.
    if (!tareas || !tareas->is_array()) return r;
    for (const auto& t : *tareas)
        if (t.is_object() && !esVerdadero(t, "closed")) r.push_back(t);
    return r;
}

// [info] The group panel's photo removal, which tells its failure.
QCoro::Task<std::optional<QString>> OperacionesDeGrupos::quitarFotoDelGrupo() {
    return administracionDeGrupos().quitarFoto();
}

}  // namespace tolvan
