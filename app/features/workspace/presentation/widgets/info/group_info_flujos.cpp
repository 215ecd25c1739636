// The administration flows of GroupInfoDialog: each asks what it must, awaits the
// controller and shows its failure text as an error toast while the view lives.

#include "features/workspace/presentation/widgets/info/group_info_dialog.h"

#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/info/add_member_dialog.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/viewmodels/reglas_de_info.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// `clave` is read as Latin-1, so pass a plain ASCII literal. Each flow passes its own key, such as
// "confirmar-quitar" or "confirmar-salir", which keeps the confirmations apart.
OpcionesDeConfirmacion destructiva(const char* clave) {
    OpcionesDeConfirmacion o;
    o.destructiva = true;
    o.claveConfirmar = QString::fromLatin1(clave);
    return o;
}

// Reads the name at the moment of the call. The flows call it before their first wait, so a dialog
// keeps the name the group had when it opened, even if the group is renamed meanwhile.
QString nombreDelGrupo(const WorkspaceController& c) { return resumenDelChatActivo(c).name; }

// The rename dialog's content: the field and its two buttons.
QWidget* contenidoDeRenombrar(QWidget* tarjeta, const QString& actual) {
    auto* w = new QWidget(tarjeta);
    auto* col = new QVBoxLayout(w);
    col->setContentsMargins(24, 24, 24, 16);
    col->setSpacing(16);
    col->addWidget(piezas::etiqueta(QStringLiteral("Nombre del grupo de trabajo"), 20, w, 700));
    auto* campo = new QLineEdit(actual, w);
    campo->setObjectName(QStringLiteral("renombrar-campo"));
    col->addWidget(campo);
    auto* fila = new QHBoxLayout();
    fila->addStretch(1);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), w);
    cancelar->setProperty("estilo", QStringLiteral("texto"));
    auto* guardar = new QPushButton(QStringLiteral("Guardar"), w);
    guardar->setObjectName(QStringLiteral("renombrar-guardar"));
    guardar->setProperty("estilo", QStringLiteral("relleno"));
    fila->addWidget(cancelar);
    fila->addWidget(guardar);
    col->addLayout(fila);
    // The layer's result carries the decision: the field's raw text when saving, an invalid
    // QVariant when cancelling. An emptied field still gives a valid QVariant, so `_editNameFlow`
    // has to test for blank text as well. The layer is looked up from `w` at the moment of
    // closing, and nothing happens if there is none.
    auto cerrarCon = [w, campo](bool guardando) {
        if (CapaModal* capa = CapaModal::de(w)) capa->cerrar(guardando ? QVariant(campo->text()) : QVariant());
    };
    // `w` is the context object of the three connections, so they end with it and the captured raw
    // pointers are not used afterwards. Enter in the field does the same as "Guardar".
    QObject::connect(cancelar, &QPushButton::clicked, w, [cerrarCon] { cerrarCon(false); });
    QObject::connect(guardar, &QPushButton::clicked, w, [cerrarCon] { cerrarCon(true); });
    QObject::connect(campo, &QLineEdit::returnPressed, w, [cerrarCon] { cerrarCon(true); });
    campo->setFocus();
    return w;
}

}  // namespace

// An empty optional means there is nothing to report, so the flows can hand over a controller
// result without testing it. The toaster is found through `this`, which is why the flows check
// that the view still lives before calling.
void GroupInfoDialog::_toastIfError(const std::optional<QString>& texto) {
    if (!texto) return;
    OpcionesDeToast t;
    t.error = true;
    Toaster::of(this).mostrar(*texto, t);
}

QCoro::Task<void> GroupInfoDialog::_editNameFlow() {
    // The view can be destroyed while the coroutine is suspended, and `this` would then dangle.
    // The QPointer turns null in that case, so it must be tested after each `co_await` before
    // touching `controller_` or any other member. The other flows follow the same pattern.
    QPointer<GroupInfoDialog> vivo(this);
    CapaModal::Opciones o;
    o.ancho = 400;
    o.clave = QStringLiteral("dialogo-renombrar");
    const QString actual = nombreDelGrupo(controller_);
    CapaModal* capa = CapaModal::abrir(this, std::move(o),
                                       [actual](QWidget* tarjeta) { return contenidoDeRenombrar(tarjeta, actual); });
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // `vivo` comes first because the next step reads a member. Cancelling gives an invalid value
    // and ends quietly, as does a name made only of spaces. The text is trimmed before it is sent:
    // "  Ventas " renames the group to "Ventas".
    if (!vivo || !valor.isValid() || valor.toString().trimmed().isEmpty()) co_return;
    auto cambio = controller_.renameGroup(valor.toString().trimmed());
    const std::optional<QString> error = co_await cambio;
    if (vivo) _toastIfError(error);
}

QCoro::Task<void> GroupInfoDialog::_groupAvatarMenu() {
    QPointer<GroupInfoDialog> vivo(this);
    std::vector<AccionAdaptativa> acciones = {
        {QStringLiteral("pick"), QStringLiteral("Elegir foto de la galería"), {}, false},
        {QStringLiteral("camera"), QStringLiteral("Tomar foto"), {}, false},
        {QStringLiteral("file"), QStringLiteral("Elegir archivo (incluye SVG)"), {}, false},
    };
    // Removal is offered only when the group has a photo at the moment the menu opens.
    if (!fotoDelGrupo(controller_).foto.isEmpty())
        acciones.push_back({QStringLiteral("remove"), QStringLiteral("Quitar foto"), {}, true});
    auto eleccion = elegirAccionAdaptativa(this, std::move(acciones));
    const std::optional<QVariant> elegida = co_await eleccion;
    if (!vivo || !elegida) co_return;
    const QString valor = elegida->toString();
    // Stays empty unless one of the branches below runs, so an unmatched choice shows no toast.
    std::optional<QString> error;
    // These strings must match the ids in `acciones`. Gallery and camera share one controller
    // call, and its argument tells them apart: "camera" passes true, "pick" passes false.
    if (valor == QLatin1String("pick") || valor == QLatin1String("camera")) {
        auto foto = controller_.pickGroupAvatar(valor == QLatin1String("camera"));
        error = co_await foto;
    } else if (valor == QLatin1String("file")) {
        auto archivo = controller_.pickGroupAvatarFile();
        error = co_await archivo;
    } else if (valor == QLatin1String("remove")) {
        auto quitar = controller_.quitarFotoDelGrupo();
        error = co_await quitar;
    }
    if (vivo) _toastIfError(error);
}

QCoro::Task<void> GroupInfoDialog::_addMemberFlow() {
    QPointer<GroupInfoDialog> vivo(this);
    auto dialogo = mostrarAgregarMiembro(this, controller_);
    const std::optional<PersonaEncontrada> persona = co_await dialogo;
    // Without a chosen person the flow ends before the controller is asked for anything.
    if (!vivo || !persona) co_return;
    auto alta = controller_.addMember(persona->id, persona->name);
    const std::optional<QString> error = co_await alta;
    if (vivo) _toastIfError(error);
}

// The strings are taken by value because a coroutine copies such parameters into its frame.
// References could dangle once the caller goes on after the first suspension. "admin" and "remove"
// are the handled options; any other value does nothing.
QCoro::Task<void> GroupInfoDialog::_opcionDeMiembro(QString memberId, QString opcion) {
    QPointer<GroupInfoDialog> vivo(this);
    // Holds a copy, not a pointer into the list, so the name and role stay readable across the
    // waits even if the members change. An id that is no longer in the group ends the flow without
    // a message.
    std::optional<Member> miembro;
    for (const Member& m : controller_.activeMembersTyped())
        if (m.id == memberId) miembro = m;
    if (!miembro) co_return;
    std::optional<QString> error;
    if (opcion == QLatin1String("admin")) {
        // Toggles the role found above: an administrator is sent false, an ordinary member true.
        // This option asks for no confirmation, unlike removal.
        auto cambio = controller_.setMemberAdmin(memberId, !miembro->isAdmin);
        error = co_await cambio;
    } else if (opcion == QLatin1String("remove")) {
        auto pregunta = confirmarAdaptativo(
            this, QStringLiteral("Quitar"),
            QStringLiteral("Va a dejar de ver los mensajes y las tareas de este grupo de trabajo. Más adelante se "
                           "puede volver a agregar."),
            QStringLiteral("¿Quitar a %1?").arg(miembro->name), destructiva("confirmar-quitar"));
        const bool si = co_await pregunta;
        // Both a refusal and a destroyed view end the flow here, before `controller_` is used.
        if (!si || !vivo) co_return;
        auto baja = controller_.removeMember(memberId);
        error = co_await baja;
    }
    if (vivo) _toastIfError(error);
}

// Sends the new value at once, with no question in either direction.
QCoro::Task<void> GroupInfoDialog::_cambiarPolitica(bool valor) {
    QPointer<GroupInfoDialog> vivo(this);
    auto cambio = controller_.setManagePolicy(valor);
    const std::optional<QString> error = co_await cambio;
    if (vivo) _toastIfError(error);
}

QCoro::Task<void> GroupInfoDialog::_cambiarAsistentes(bool valor) {
    QPointer<GroupInfoDialog> vivo(this);
    // Only switching off asks first, since it disconnects the assistants already reading the
    // group. Switching on goes straight to the controller.
    if (!valor) {
        auto pregunta = confirmarAdaptativo(
            this, QStringLiteral("Desactivar"),
            QStringLiteral("Los asistentes que hoy leen este grupo se desconectan ahora, y nadie puede sumar uno nuevo "
                           "hasta que lo vuelvas a permitir. El grupo recibe un aviso."),
            QStringLiteral("¿Desactivar los asistentes?"), destructiva("confirmar-asistentes"));
        const bool si = co_await pregunta;
        // Tested apart from the answer, because here a refusal also has work to do on the view:
        // rebuilding it is only possible while it lives.
        if (!vivo) co_return;
        // The controller has not been called yet, so the rebuild draws the setting as it was
        // before the tap.
        if (!si) {
            reconstruir();  // the switch goes back on
            co_return;
        }
    }
    auto cambio = controller_.setAgentesPermitidos(valor);
    const std::optional<QString> error = co_await cambio;
    if (vivo) _toastIfError(error);
}

QCoro::Task<void> GroupInfoDialog::_leaveFlow() {
    QPointer<GroupInfoDialog> vivo(this);
    auto pregunta = confirmarAdaptativo(
        this, QStringLiteral("Salir"), QStringLiteral("Si sos el administrador, otro miembro va a tomar ese rol."),
        QStringLiteral("¿Salir de «%1»?").arg(nombreDelGrupo(controller_)), destructiva("confirmar-salir"));
    const bool si = co_await pregunta;
    if (!si || !vivo) co_return;
    auto salida = controller_.leaveWorkspace();
    const std::optional<QString> error = co_await salida;
    // Emitting the signal and showing the toast both use `this`, so a view destroyed during the
    // wait stops here, even if the server reported an error.
    if (!vivo) co_return;
    // The information mode closes even when the server refused.
    Q_EMIT closeWorkspaceInfo();
    _toastIfError(error);
}

QCoro::Task<void> GroupInfoDialog::_deleteFlow() {
    QPointer<GroupInfoDialog> vivo(this);
    auto pregunta = confirmarAdaptativo(
        this, QStringLiteral("Eliminar"),
        QStringLiteral("Se eliminará «%1» para TODOS los miembros, junto con sus mensajes y tareas. Esta acción no se "
                       "puede deshacer.")
            .arg(nombreDelGrupo(controller_)),
        QStringLiteral("¿Eliminar el grupo de trabajo?"), destructiva("confirmar-eliminar"));
    const bool si = co_await pregunta;
    if (!si || !vivo) co_return;
    auto borrado = controller_.deleteWorkspace();
    const std::optional<QString> error = co_await borrado;
    if (!vivo) co_return;
    // Unlike leaving, a refused deletion keeps the information mode open, so the user stays in the
    // group and sees the reason. On success the signal goes out and the toast call below does
    // nothing.
    if (!error) Q_EMIT closeWorkspaceInfo();
    _toastIfError(error);
}

}  // namespace tolvan
