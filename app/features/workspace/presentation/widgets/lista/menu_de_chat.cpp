/*
 * Builds the popup of actions for one chat and carries out the entry picked. The entries carry a
 * string value in their action's data; the triggered handler hands that value and a copy of the
 * chat to a coroutine, which either confirms and deletes or passes the value on to
 * actuarSobreChat. Menu, row and controller may disappear at different times, so both functions
 * hold the context widget and the controller through QPointer.
 */
#include "features/workspace/presentation/widgets/lista/menu_de_chat.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/acciones_de_chat.h"
#include "core/ui/menus/menu_con_peligro.h"

#include <QAction>
#include <QHash>
#include <QMenu>
#include <QPointer>

namespace tolvan {
namespace {

// The icon of an entry, by the name the entries give it.
std::optional<NombreDeIcono> iconoDeEntrada(const QString& icono) {
    // Built once, at the first call. Both "fijar" and "fijado" give the same pin, and a name that
    // is not listed gives no icon instead of a wrong one.
    static const QHash<QString, NombreDeIcono> kIconos = {
        {QStringLiteral("archivar"), NombreDeIcono("archive")},
        {QStringLiteral("desarchivar"), NombreDeIcono("unarchive")},
        {QStringLiteral("no-leido"), NombreDeIcono("mark_chat_unread")},
        {QStringLiteral("leido"), NombreDeIcono("mark_chat_read")},
        {QStringLiteral("fijar"), NombreDeIcono("push_pin")},
        {QStringLiteral("fijado"), NombreDeIcono("push_pin")},
        {QStringLiteral("campana-tachada"), NombreDeIcono("notifications_off")},
        {QStringLiteral("campana"), NombreDeIcono("notifications_active")},
        {QStringLiteral("eliminar"), NombreDeIcono("delete")},
        {QStringLiteral("salir"), NombreDeIcono("logout")},
    };
    const auto i = kIconos.constFind(icono);
    if (i == kIconos.constEnd()) return std::nullopt;
    return *i;
}

OpcionesDeToast avisoDeError(const QString& descripcion) {
    OpcionesDeToast o;
    o.descripcion = descripcion;
    o.error = true;
    return o;
}

}  // namespace

QMenu* mostrarMenuDeChat(QWidget* contexto, WorkspaceController& controlador, const QPoint& global,
                         std::shared_ptr<const Chat> chat) {
    // A null chat opens nothing, so callers must be ready for a null result.
    if (!chat) return nullptr;
    auto* menu = new MenuConPeligro(contexto);
    menu->setObjectName(QStringLiteral("chat-menu"));
    menu->setAccessibleName(QStringLiteral("Acciones del chat"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& entrada : entradasDelMenuDeChat(*chat))
        menu->agregar(entrada.etiqueta, entrada.clave, entrada.valor, entrada.peligro, iconoDeEntrada(entrada.icono));
    QPointer<QWidget> ctx(contexto);
    QPointer<WorkspaceController> c(&controlador);
    const Chat copia = *chat;
    // The menu is the connection's context, so the handler goes when the menu does. The returned
    // task is dropped on purpose: a QCoro task starts at the call and runs on without its handle.
    QObject::connect(menu, &QMenu::triggered, menu, [ctx, c, copia](QAction* accion) {
        if (!ctx || !c) return;
        elegirEnMenuDeChat(ctx, *c, accion->data().toString(), copia);
    });
    // At a 40 × 40 box whose corner is the point, inside the window.
    menu->abrirDentroDeLaVentana(QRect(global, QSize(40, 40)));
    return menu;
}

// valor and chat come by value because they must live in the coroutine's frame across the waits.
// controlador is only a reference, so after a wait the controller is reached through c.
QCoro::Task<void> elegirEnMenuDeChat(QWidget* contexto, WorkspaceController& controlador, QString valor, Chat chat) {
    QPointer<QWidget> ctx(contexto);
    QPointer<WorkspaceController> c(&controlador);
    // The toaster is taken first, so a toast does not depend on the row still being there.
    std::optional<Toaster> toaster = Toaster::maybeOf(contexto);
    if (valor == QLatin1String("delete")) {
        const PreguntaDeEliminar pregunta = preguntaDeEliminar(chat);
        OpcionesDeConfirmacion opciones{QStringLiteral("confirmar-accion"), true};
        auto confirmacion = confirmarAdaptativo(contexto, pregunta.boton, pregunta.texto, pregunta.titulo, opciones);
        const bool si = co_await confirmacion;
        // A refusal, or a controller destroyed while the question was open, ends here with nothing
        // deleted.
        if (!si || !c) co_return;
        auto pedido = c->deleteChatFromList(chat.id);
        const std::optional<QString> error = co_await pedido;
        if (error && ctx && toaster) toaster->mostrar(*error, avisoDeError(QString()));
        co_return;
    }
    auto accion = actuarSobreChat(controlador, valor, chat);
    const std::optional<AvisoDeFallo> aviso = co_await accion;
    // No value in aviso means there is nothing to report, so success stays silent.
    if (aviso && toaster) toaster->mostrar(aviso->titulo, avisoDeError(aviso->descripcion));
}

}  // namespace tolvan
