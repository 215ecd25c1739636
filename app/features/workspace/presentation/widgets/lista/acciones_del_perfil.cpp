/*
 * Offers the photo choices in a menu and runs the chosen one as a coroutine: the key that comes
 * back picks the controller call, and the error text of that call becomes a toast. The toaster is
 * taken before the first wait and the controller is held by QPointer, since the controller may be
 * gone by the time the user chooses.
 */
#include "features/workspace/presentation/widgets/lista/acciones_del_perfil.h"

#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QPointer>

namespace tolvan {

QCoro::Task<void> elegirFotoDePerfil(QWidget* contexto, WorkspaceController& controlador) {
    QPointer<WorkspaceController> c(&controlador);
    std::optional<Toaster> toaster = Toaster::maybeOf(contexto);
    std::vector<AccionAdaptativa> acciones = {{QStringLiteral("galeria"), QStringLiteral("Galería"), {}, false},
                                              {QStringLiteral("camara"), QStringLiteral("Cámara"), {}, false}};
    if (controlador.profileAvatarFullUrl())
        acciones.push_back({QStringLiteral("quitar"), QStringLiteral("Quitar foto"), {}, true});
    auto eleccion = elegirAccionAdaptativa(contexto, std::move(acciones), QStringLiteral("Foto de perfil"));
    const std::optional<QVariant> elegida = co_await eleccion;
    if (!elegida || !c) co_return;
    const QString accion = elegida->toString();
    std::optional<QString> error;
    if (accion == QLatin1String("quitar")) {
        auto pedido = c->removeAvatar();
        error = co_await pedido;
    } else {
        auto pedido = c->pickAndUploadAvatar(accion == QLatin1String("camara"));
        error = co_await pedido;
    }
    // The error text is the toast's title here, so an empty one shows nothing.
    if (error && !error->isEmpty() && toaster) {
        OpcionesDeToast o;
        o.error = true;
        toaster->mostrar(*error, o);
    }
}

}  // namespace tolvan
