/*
 * Carries out the taps on polls, events and reaction pills, and opens the forms that create a poll
 * or an event. tocar starts the coroutine for an action without waiting for it; the coroutine
 * shows a sheet, form or panel where one is needed and hands changes to the controller, with a
 * toast for the failures it learns of. The attendance sheet feeds its buttons back into
 * accionDeEvento, the same route that a tap on the bubble takes. The object, the screen or the
 * controller may go away during a wait, so code that uses them afterwards tests them again.
 */
#include "features/workspace/presentation/widgets/contenido/acciones_de_contenido.h"

#include "core/clock.h"
#include "core/ui/dialogos/contenido_de_alerta.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/domain/models/nueva_encuesta.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/viewmodels/mensajes_seleccionados.h"
#include "features/workspace/presentation/widgets/contenido/archivo_de_calendario.h"
#include "features/workspace/presentation/widgets/contenido/asistencia_sheet.h"
#include "features/workspace/presentation/widgets/contenido/burbuja_de_encuesta.h"
#include "features/workspace/presentation/widgets/contenido/burbuja_de_evento.h"
#include "features/workspace/presentation/widgets/contenido/crear_encuesta_screen.h"
#include "features/workspace/presentation/widgets/contenido/crear_evento_screen.h"
#include "features/workspace/presentation/widgets/contenido/panel_de_reacciones.h"
#include "features/workspace/presentation/widgets/contenido/pastilla_de_reacciones.h"
#include "features/workspace/presentation/widgets/contenido/ver_votos_sheet.h"

#include <QCursor>

namespace tolvan {

AccionesDeContenido::AccionesDeContenido(QWidget* pantalla, WorkspaceController& controller)
    : QObject(pantalla), pantalla_(pantalla), controller_(&controller) {}

void AccionesDeContenido::tocar(const QString& messageId, const QString& accion, const QString& dato) {
    // Each task runs on by itself once started.
    if (accion == BurbujaDeEncuesta::accionVotar()) {
        auto tarea = votar(messageId, dato);
        Q_UNUSED(tarea);
    } else if (accion == BurbujaDeEncuesta::accionVerVotos()) {
        auto tarea = verVotos(messageId);
        Q_UNUSED(tarea);
    } else if (accion == BurbujaDeEvento::accionVerAsistencia()) {
        auto tarea = verAsistencia(messageId);
        Q_UNUSED(tarea);
    } else if (accion == BurbujaDeEvento::accionEditar()) {
        auto tarea = accionDeEvento(messageId, AccionDeEvento::editar);
        Q_UNUSED(tarea);
    } else if (accion == PastillaDeReacciones::accionVerReacciones()) {
        // Anchored where the pill was tapped.
        const QPoint enVentana = pantalla_ ? pantalla_->window()->mapFromGlobal(QCursor::pos()) : QPoint();
        // With the pointer at (100, 50) in the window this is the 8 by 8 square from (96, 46),
        // centred on the pointer.
        auto tarea = verReacciones(messageId, QRectF(enVentana - QPoint(4, 4), QSizeF(8, 8)));
        Q_UNUSED(tarea);
    } else if (accion == BurbujaDeEvento::accionAgregarAlCalendario()) {
        agregarAlCalendario(messageId);
    } else if (accion == BurbujaDeEvento::accionResponder()) {
        // Kept in a named string because the string_view made from it only points into it.
        const std::string valor = dato.toStdString();
        if (const auto r = RespuestaDeAsistencia::fromString(std::string_view(valor))) {
            auto tarea = accionDeEvento(messageId, ReglasDeEvento::accionDe(*r));
            Q_UNUSED(tarea);
        }
    }
}

// Silent when the screen is gone or has no toaster. Coroutines must still check this object before
// calling it after a wait, since pantalla_ is a member.
void AccionesDeContenido::avisarError(const QString& texto, const QString& descripcion) {
    if (!pantalla_) return;
    if (auto t = Toaster::maybeOf(pantalla_)) {
        OpcionesDeToast o;
        o.error = true;
        o.descripcion = descripcion;
        t->mostrar(texto, o);
    }
}

QCoro::Task<void> AccionesDeContenido::votar(QString messageId, QString optionId) {
    if (!controller_) co_return;
    // Empties if this object is destroyed during the wait; it is tested before the call to
    // avisarError, which reads members.
    QPointer<AccionesDeContenido> yo(this);
    // Read before the wait, since controller_ may be gone after it. Outside server mode a failed
    // vote shows no error.
    const bool conServidor = controller_->modoServidor();
    auto voto = controller_->votarEncuesta(messageId, optionId);
    const bool ok = co_await voto;
    if (!yo || ok || !conServidor) co_return;
    avisarError(QStringLiteral("No se pudo registrar el voto"), QStringLiteral("Revisá la conexión y probá de nuevo."));
}

// No member is used after the wait, so this coroutine needs no guard on its own object.
QCoro::Task<void> AccionesDeContenido::verVotos(QString messageId) {
    if (!controller_ || !pantalla_) co_return;
    auto hoja = mostrarVerVotos(pantalla_, *controller_, controller_->activeChatId(), messageId);
    co_await hoja;
}

QCoro::Task<void> AccionesDeContenido::verAsistencia(QString messageId) {
    if (!controller_ || !pantalla_) co_return;
    const std::optional<DatosDeEvento> datos = datosDeEvento(*controller_, controller_->activeChatId(), messageId);
    if (!datos) co_return;
    auto* enVivo = new EventoEnVivo(*controller_, buscarEvento(*controller_, controller_->activeChatId(), messageId));
    const AsistenciaAbierta abierta =
        mostrarAsistencia(pantalla_, datos->mio, enVivo, datos->enviado, controller_->clock());
    if (!abierta.capa) co_return;
    // Connected before the wait so that answers given while the sheet is open are acted on; with
    // this object as context, the connection ends when it does. An answer starts a new
    // accionDeEvento while this coroutine goes on waiting for the layer's result.
    connect(abierta.hoja, &AsistenciaSheet::accion, this, [this, messageId](AccionDeEvento a) {
        auto tarea = accionDeEvento(messageId, a);
        Q_UNUSED(tarea);
    });
    connect(abierta.hoja, &AsistenciaSheet::agregarAlCalendario, this,
            [this, messageId] { agregarAlCalendario(messageId); });
    QPointer<CapaModal> capa = abierta.capa;
    auto espera = capa->resultado();
    co_await espera;
}

// The three answers leave the switch with `respuesta` set and share the call to the controller
// below; viewing, editing and cancelling await their own coroutine and return before it.
QCoro::Task<void> AccionesDeContenido::accionDeEvento(QString messageId, AccionDeEvento accion) {
    if (!controller_) co_return;
    QPointer<AccionesDeContenido> yo(this);
    std::optional<RespuestaDeAsistencia> respuesta;
    switch (accion) {
        case AccionDeEvento::voy:
            respuesta = RespuestaDeAsistencia::voy;
            break;
        case AccionDeEvento::noVoy:
            respuesta = RespuestaDeAsistencia::noVoy;
            break;
        case AccionDeEvento::talVez:
            respuesta = RespuestaDeAsistencia::talVez;
            break;
        case AccionDeEvento::verAsistencia: {
            auto t = verAsistencia(messageId);
            co_await t;
            co_return;
        }
        case AccionDeEvento::editar: {
            auto t = editarEvento(messageId);
            co_await t;
            co_return;
        }
        case AccionDeEvento::cancelar: {
            auto t = cancelarEvento(messageId);
            co_await t;
            co_return;
        }
    }
    auto tarea = controller_->responderEvento(messageId, respuesta);
    const std::optional<QString> error = co_await tarea;
    // An empty optional means the controller reported no error; otherwise its text is shown as it
    // comes.
    if (yo && error) avisarError(*error);
}

QCoro::Task<void> AccionesDeContenido::editarEvento(QString messageId) {
    if (!controller_ || !pantalla_) co_return;
    QPointer<AccionesDeContenido> yo(this);
    const std::optional<DatosDeEvento> datos = datosDeEvento(*controller_, controller_->activeChatId(), messageId);
    // Only an event with a `guardado` can be edited, as that is what fills the form.
    if (!datos || !datos->guardado) co_return;
    const std::optional<Evento> inicial = datos->guardado;
    auto formulario = CrearEventoScreen::abrir(pantalla_, inicial);
    const std::optional<Evento> nuevo = co_await formulario;
    // Everything is tested again because the form may stay open for long; an empty `nuevo` means
    // it ended without an event, and nothing is changed.
    if (!yo || !nuevo || !controller_ || !pantalla_) co_return;
    auto cambio = controller_->cambiarEvento(messageId, nuevo);
    const std::optional<QString> error = co_await cambio;
    if (yo && error) avisarError(*error);
}

QCoro::Task<void> AccionesDeContenido::cancelarEvento(QString messageId) {
    if (!controller_ || !pantalla_) co_return;
    QPointer<AccionesDeContenido> yo(this);
    const TolvanColors c = TolvanColorsX::colors(pantalla_);
    BotonDeAlerta no{QStringLiteral("No"), QStringLiteral("cancelar-evento-no"), false, false, std::nullopt, true};
    BotonDeAlerta si{
        QStringLiteral("Cancelar evento"), QStringLiteral("cancelar-evento-si"), true, true, c.peligro, false};
    const std::vector<BotonDeAlerta> botones{no, si};
    CapaModal::Opciones o;
    o.clave = QStringLiteral("confirmar-cancelar-evento");
    o.ancho = 400;
    // The buttons are copied into the lambda, so it does not depend on this frame's variable.
    auto constructor = [botones](QWidget* tarjeta) {
        return contenidoDeAlerta(
            tarjeta, QStringLiteral("¿Cancelar el evento?"),
            QStringLiteral("Todos en el chat van a ver que se canceló, y ya no se va a poder responder."), botones);
    };
    QPointer<CapaModal> capa = CapaModal::abrir(pantalla_, o, constructor);
    auto espera = capa->resultado();
    const QVariant valor = co_await espera;
    // Only a valid result that reads as true cancels the event. Closing the dialog without a
    // choice gives an invalid QVariant and leaves the event as it was.
    if (!yo || !controller_ || !valor.isValid() || !valor.toBool()) co_return;
    // Cancelling passes no new event and a final true, where editarEvento passes the event and
    // leaves that argument out.
    auto cambio = controller_->cambiarEvento(messageId, std::nullopt, true);
    const std::optional<QString> error = co_await cambio;
    if (yo && error) avisarError(*error);
}

void AccionesDeContenido::agregarAlCalendario(const QString& messageId) {
    if (!controller_ || !pantalla_) return;
    const std::optional<DatosDeEvento> datos = datosDeEvento(*controller_, controller_->activeChatId(), messageId);
    if (!datos) return;
    const std::optional<Evento>& evento = datos->evento;
    if (!evento) return;
    // The message's id, or the event's start when it has none.
    QString uid = datos->messageId;
    // Taken from the event itself, so adding it again gives the same uid while its start does not
    // change. A start one second after the Unix epoch gives "1000".
    if (uid.isEmpty()) uid = QString::number(evento->startsAt.toMSecsSinceEpoch());
    agregarEventoAlCalendario(pantalla_, *evento, uid, controller_->clock());
}

QCoro::Task<void> AccionesDeContenido::crearEncuesta() {
    if (!pantalla_) co_return;
    QPointer<AccionesDeContenido> yo(this);
    auto formulario = CrearEncuestaScreen::abrir(pantalla_);
    const std::optional<NuevaEncuesta> encuesta = co_await formulario;
    // The poll goes out only if the screen is still on view when the form ends; an empty result
    // means there is nothing to send.
    if (!yo || !encuesta || !controller_ || !pantalla_ || !pantalla_->isVisible()) co_return;
    controller_->sendPoll(*encuesta);
}

QCoro::Task<void> AccionesDeContenido::crearEvento() {
    if (!pantalla_) co_return;
    QPointer<AccionesDeContenido> yo(this);
    auto formulario = CrearEventoScreen::abrir(pantalla_);
    const std::optional<Evento> evento = co_await formulario;
    // The same conditions as for a poll: a finished form, and a screen that still exists and is
    // visible.
    if (!yo || !evento || !controller_ || !pantalla_ || !pantalla_->isVisible()) co_return;
    controller_->enviarEvento(*evento);
}

QCoro::Task<void> AccionesDeContenido::verReacciones(QString messageId, QRectF ancla) {
    if (!controller_ || !pantalla_) co_return;
    // Worked out once, before the panel opens, and passed to it as a plain yes or no.
    const bool puede = chatActivoAdmiteReacciones(*controller_);
    auto* enVivo =
        new ReaccionesEnVivo(*controller_, buscarReacciones(*controller_, controller_->activeChatId(), messageId));
    // There are no reactions to show, and the live object has not been handed to the panel yet, so
    // it is deleted here.
    if (!enVivo->valor()) {
        delete enVivo;
        co_return;
    }
    const PanelAbierto abierto = mostrarPanelDeReacciones(pantalla_, ancla, enVivo, puede);
    if (!abierto.capa) co_return;
    // controller_ is tested when the signal arrives, because it may have gone while the panel was
    // open.
    connect(abierto.panel, &PanelDeReacciones::quitar, this, [this, messageId](const QString& emoji) {
        if (controller_) controller_->reactToMessage(messageId, emoji);
    });
    // Adding a reaction is only requested here: the signal names the message and carries no emoji.
    connect(abierto.panel, &PanelDeReacciones::sumar, this, [this, messageId] { Q_EMIT pedirReaccion(messageId); });
    QPointer<CapaModal> capa = abierto.capa;
    auto espera = capa->resultado();
    co_await espera;
}

}  // namespace tolvan
