// The main menu's workspace dialogs and pages: notifications, wallpaper, help, a new work
// group and a new contact (the find-people page with a server, a contact typed by hand
// without one).

#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/info/find_people_screen.h"
#include "features/workspace/presentation/widgets/info/workspace_dialogs.h"
#include "features/workspace/presentation/widgets/lista/left_sidebar.h"

#include <QPointer>

namespace tolvan {

namespace {

// The caller drops the returned task, so this runs on alone after the click. vista is a QPointer
// because the view can be destroyed during either wait; c is a plain pointer, used after a wait
// only once vista is known to be alive.
QCoro::Task<void> crearGrupo(QPointer<WorkspaceView> vista, WorkspaceController* c) {
    // The group dialog chooses among the contacts as they are now.
    auto recarga = c->refreshContacts();
    co_await recarga;
    // The dialog needs a live parent, and the refresh may have outlasted the view.
    if (!vista) co_return;
    auto dialogo = WorkspaceDialogs::showCreateGroup(vista, *c);
    co_await dialogo;
}

QCoro::Task<void> crearContacto(QPointer<WorkspaceView> vista, WorkspaceController* c) {
    auto dialogo = WorkspaceDialogs::showCreateContact(vista);
    const std::optional<ContactoNuevo> nuevo = co_await dialogo;
    // An empty nuevo means the dialog ended without a contact, so nothing is added.
    if (vista && nuevo) c->agregarContacto(nuevo->name, nuevo->phone, nuevo->info);
}

}  // namespace

// Each connection has this as its context, so Qt drops it with the view and the lambdas may use
// this freely. The coroutines outlive a click's handler, hence yo, which they take by value.
void WorkspaceView::conectarDialogosDelMenu() {
    QPointer<WorkspaceView> yo(this);
    connect(&columna_->sidebar(), &LeftSidebar::notificacionesPedidas, this,
            [this] { WorkspaceDialogs::showNotificationsSettings(this, notificador()); });
    connect(&columna_->sidebar(), &LeftSidebar::fondoPedido, this,
            [this] { WorkspaceDialogs::showChatWallpaperSettings(this, *_controller, QStringLiteral("global")); });
    connect(&columna_->sidebar(), &LeftSidebar::ayudaPedida, this, [this] { WorkspaceDialogs::showHelp(this); });
    connect(&columna_->sidebar(), &LeftSidebar::temaPedido, this,
            [this] { WorkspaceDialogs::showThemeSettings(this); });
    connect(&columna_->sidebar(), &LeftSidebar::grupoPedido, this, [this, yo] { crearGrupo(yo, _controller); });
    connect(&columna_->sidebar(), &LeftSidebar::contactoNuevoPedido, this, [this, yo] {
        if (!_controller->modoServidor()) {
            crearContacto(yo, _controller);
            return;
        }
        // Without a navigator above the view the request does nothing. The page builder captures
        // only the controller pointer, not the view.
        if (Navigator* navegador = Navigator::of(this)) {
            WorkspaceController* c = _controller;
            navegador->push(std::make_unique<Ruta>(
                [c](QWidget* parent) -> QWidget* { return new FindPeopleScreen(*c, Clock::system(), parent); }));
        }
    });
}

}  // namespace tolvan
