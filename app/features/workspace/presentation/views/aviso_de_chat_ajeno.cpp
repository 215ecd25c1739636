/*
 * Answers a link to a chat the user does not have with a toast. The teams are reloaded first, then
 * a pure lookup over the fresh state decides between a plain notice and an offer to visit. Tapping
 * the offer starts a second coroutine, which may run long after the first has ended, so both hold
 * guarded pointers and check them after each wait.
 */
#include "features/workspace/presentation/views/aviso_de_chat_ajeno.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

#include <QPointer>

#include <memory>

namespace tolvan {

namespace {

// The offer's action: enters as visitor, then opens the visit chat or says why not.
QCoro::Task<void> entrarDeVisita(QPointer<QWidget> contexto, std::function<void(const QString&)> abrirChat,
                                 QString equipoId, QPointer<MobileWorkspaceController> mobile) {
    // The toast can outlive the sections controller, so the tap may come when it is already gone.
    if (!mobile) co_return;
    auto visita = mobile->visitar(equipoId);
    const std::optional<QString> chatId = co_await visita;
    if (!contexto || !mobile) co_return;
    if (chatId) {
        abrirChat(*chatId);
        co_return;
    }
    if (auto t = Toaster::maybeOf(contexto)) {
        OpcionesDeToast o;
        o.error = true;
        // The controller's own error text wins; the fixed sentence is used only when it has none.
        t->mostrar(mobile->error().value_or(QStringLiteral("No pudimos entrar de visita.")), o);
    }
}

}  // namespace

std::optional<Equipo> equipoParaVisitarDesdeLink(const EquiposEstado& estado, const QString& chatId) {
    if (!estado.permitirVisitas) return std::nullopt;
    const Equipo* equipo = estado.porChat(chatId);
    // A team without a group chat of its own is turned down too. The result is a copy, so it does
    // not depend on the state's later changes.
    if (!equipo || equipo->soyMiembro || equipo->reservado || !equipo->chatId) return std::nullopt;
    return *equipo;
}

QCoro::Task<void> avisarChatAjenoDeLink(QWidget* contexto, std::function<void(const QString&)> abrirChat,
                                        QString chatId, MobileWorkspaceController& mobile) {
    // Taken before the first wait, because the raw pointer and the reference may dangle once the
    // coroutine resumes.
    QPointer<QWidget> vivo(contexto);
    QPointer<MobileWorkspaceController> seccionesVivas(&mobile);
    auto recarga = mobile._cargarEquipos();
    co_await recarga;
    if (!vivo || !seccionesVivas) co_return;
    auto toaster = Toaster::maybeOf(vivo);
    if (!toaster) co_return;
    const std::optional<Equipo> equipo = equipoParaVisitarDesdeLink(mobile.equipos(), chatId);
    if (!equipo) {
        OpcionesDeToast o;
        o.icono = icono("info", RanuraDeColor::texto, vivo);
        toaster->mostrar(QStringLiteral("No sos parte de este grupo"), o);
        co_return;
    }
    OpcionesDeToast o;
    o.descripcion = QStringLiteral("No sos parte del equipo, pero podés entrar de visita.");
    o.icono = icono("group", RanuraDeColor::texto, vivo);
    o.accion = QStringLiteral("Entrar de visita");
    o.duracion = 8000;
    // Captures copies only, never `mobile` or `equipo`, since this coroutine's frame is gone by
    // the time of the tap. The returned task is dropped: a QCoro task starts at once and runs on
    // without its handle.
    o.onAccion = [vivo, abrirChat, equipoId = equipo->id, seccionesVivas] {
        entrarDeVisita(vivo, abrirChat, equipoId, seccionesVivas);
    };
    toaster->mostrar(QStringLiteral("Es el grupo de ") + equipo->nombre, o);
}

}  // namespace tolvan
