#include "features/workspace/presentation/widgets/lista/menu_de_chat.h"

#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/lista/acciones_de_chat.h"
#include "features/workspace/presentation/widgets/lista/menu_con_peligro.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

QString iconoDeTexto(const QString& icono) {
    static const QHash<QString, QString> kIconos = {
        {QStringLiteral("archivar"), QStringLiteral("🗄")},     {QStringLiteral("desarchivar"), QStringLiteral("📤")},
        {QStringLiteral("no-leido"), QStringLiteral("●")},        {QStringLiteral("leido"), QStringLiteral("○")},
        {QStringLiteral("fijar"), QStringLiteral("📌")},           {QStringLiteral("fijado"), QStringLiteral("📍")},
        {QStringLiteral("campana-tachada"), QStringLiteral("🔕")}, {QStringLiteral("campana"), QStringLiteral("🔔")},
        {QStringLiteral("eliminar"), QStringLiteral("🗑")},     {QStringLiteral("salir"), QStringLiteral("🚪")},
    };
    return kIconos.value(icono);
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
    if (!chat) return nullptr;
    auto* menu = new MenuConPeligro(contexto);
    menu->setObjectName(QStringLiteral("chat-menu"));
    menu->setAccessibleName(QStringLiteral("Acciones del chat"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const auto& entrada : entradasDelMenuDeChat(*chat))
        menu->agregar(iconoDeTexto(entrada.icono) + QStringLiteral("  ") + entrada.etiqueta, entrada.clave,
                      entrada.valor, entrada.peligro);
    QPointer<QWidget> ctx(contexto);
    QPointer<WorkspaceController> c(&controlador);
    const Chat copia = *chat;
    QObject::connect(menu, &QMenu::triggered, menu, [ctx, c, copia](QAction* accion) {
        if (!ctx || !c) return;
        elegirEnMenuDeChat(ctx, *c, accion->data().toString(), copia);
    });
    menu->popup(global);
    return menu;
}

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
        if (!si || !c) co_return;
        auto pedido = c->deleteChatFromList(chat.id);
        const std::optional<QString> error = co_await pedido;
        if (error && ctx && toaster) toaster->mostrar(*error, avisoDeError(QString()));
        co_return;
    }
    auto accion = actuarSobreChat(controlador, valor, chat);
    const std::optional<AvisoDeFallo> aviso = co_await accion;
    if (aviso && toaster) toaster->mostrar(aviso->titulo, avisoDeError(aviso->descripcion));
}

}  // namespace tolvan
