/*
 * Turns what the task sheet returns into a created task and one toast about the outcome. Each
 * entry flow fills a ParametrosDeMensajeAHito, awaits mostrarMensajeAHito, and hands the result to
 * _crearYAvisar, as a closure that can be run again, or to _crearEnVarios. Both create first and
 * upload photos second, because an upload needs the new task's id. The flows share no global
 * state: what they need later is copied into coroutine frames and closures. The controller
 * reference and the context widget are used only before the sheet is awaited; after that the
 * controller is reached through a QPointer, which turns null if it is destroyed.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/flujos_de_mensaje_a_hito.h"

#include "core/clock.h"
#include "core/log.h"
#include "core/ui/iconos/icono.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/estado_de_mensaje_a_hito.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"

#include <QWidget>

#include <exception>
#include <memory>

namespace tolvan {
namespace {

// A group creation with a message of origin (none for a new task), from the sheet's result;
// `destino` may carry the state or column the task is born in.
QCoro::Task<std::optional<TareaHecha>> crearEnGrupo(QPointer<WorkspaceController> c, DatosDeHito d, bool copiarFoto,
                                                    std::optional<MensajeDeOrigen> origen,
                                                    DestinoDeTarea destino = {}) {
    // The group comes from `d.grupo`, so a caller aiming at another destination has to replace
    // that field first, as datosPara does. `copiarFoto` is passed apart from `d.copiarFoto`
    // because flows without a message force it to false.
    return crearTareaEnGrupo(c, d.grupo.id, pedidoDelResultado(d, copiarFoto), std::move(origen), std::move(destino));
}

// Uploads the photos to the task one after another; how many failed.
QCoro::Task<int> subirFotos(QPointer<WorkspaceController> controller, QString taskId, std::vector<ImagenPegada> fotos) {
    int fallidas = 0;
    for (const ImagenPegada& foto : fotos) {
        // Checked on every turn, since the controller can be destroyed while an upload is awaited.
        // The photos left then count as failed: with three photos and the controller gone after a
        // successful first upload, the result is 2.
        if (!controller) {
            ++fallidas;
            continue;
        }
        const QString nombre =
            QStringLiteral("foto_") + QString::number(Clock::system().now()) + QStringLiteral(".") + foto.formato;
        auto subida = controller->agregarFotoATarea(taskId, foto.bytes, nombre);
        const bool ok = co_await subida;
        // A failed upload doesn't stop the loop; the remaining photos are still tried.
        if (!ok) ++fallidas;
    }
    co_return fallidas;
}

// `reintentar` runs when the user presses the button, long after the flow that built the toast has
// ended, so it must own everything it uses.
OpcionesDeToast toastDeFallo(std::function<void()> reintentar) {
    OpcionesDeToast o;
    o.error = true;
    o.descripcion = QStringLiteral("Revisá la conexión.");
    o.duracion = 8000;
    o.accion = QStringLiteral("Reintentar");
    o.onAccion = std::move(reintentar);
    return o;
}

// The sheet's result aimed at one destination.
DatosDeHito datosPara(DatosDeHito d, const GrupoDestino& destino) {
    // `d` is a by-value copy, so the caller's result keeps its own group and can still be reused
    // for a retry.
    d.grupo = destino;
    return d;
}

// Gives an empty name when the chat is not found, so callers need no check of their own.
QString nombreDeChat(const WorkspaceController& c, const QString& chatId) {
    const std::optional<ChatParaTarea> chat = chatParaTarea(c, chatId);
    return chat ? chat->nombre : QString();
}

// Opens the sheet and, with a result, runs the creation the flow builds from it.
QCoro::Task<void> abrirYCrear(QWidget* context, QPointer<WorkspaceController> c, ParametrosDeMensajeAHito hoja,
                              std::function<CreacionDeHito(const DatosDeHito&)> creacion,
                              VerTableroDeGrupo verTablero) {
    // Taken before the first suspension because `context` may no longer exist once the sheet
    // closes.
    const Toaster toaster = Toaster::of(context);
    auto sheet = mostrarMensajeAHito(context, std::move(hoja));
    const std::optional<DatosDeHito> datos = co_await sheet;
    // The sheet was closed without creating: nothing is created and no toast appears.
    if (!datos) co_return;
    // `creacion(*datos)` only builds the closure; the creation itself starts inside _crearYAvisar,
    // where its exceptions are caught and where a retry can call it again.
    auto flujo = _crearYAvisar(c, creacion(*datos), datos->fotos, datos->grupo, std::move(verTablero), toaster);
    co_await flujo;
}

// Leaves `elegirGrupo` and `cambiarGrupo` false, so the calling flow must set the one it needs or
// the user can't pick another destination.
ParametrosDeMensajeAHito hojaDeMensaje(const WorkspaceController& c, const MensajeDeOrigen& message,
                                       const QString& titulo, std::vector<GrupoDestino> grupos) {
    ParametrosDeMensajeAHito h;
    h.tituloDeHoja = titulo;
    h.tituloSugerido = message.tituloSugerido();
    h.descripcionInicial = message.descripcionSugerida();
    h.fotoDelMensaje = message.foto();
    h.miNombre = miNombreParaHito(c);
    h.grupos = std::move(grupos);
    return h;
}

}  // namespace

// Photos and destinations are left out on purpose of the request: the photos go up afterwards with
// the task's id, and the destination travels as a separate argument.
PedidoDeHito pedidoDelResultado(const DatosDeHito& d, bool copiarFoto) {
    PedidoDeHito p;
    p.titulo = d.titulo;
    p.fecha = d.fecha;
    p.responsables = d.responsables;
    p.descripcion = d.descripcion;
    p.copiarFoto = copiarFoto;
    p.subtareas = d.subtareas;
    p.ticket = d.ticket;
    return p;
}

// The mixed case has to come first, or the subtask branches would hide the failed photos. For
// example, (1, 3) gives "Faltaron fotos y subtareas", (0, 3) names 3 subtasks, (2, 0) names 2
// photos, and (0, 0) gives nothing.
std::optional<QString> tituloDeLoQueFalto(int fotos, int subtareas) {
    if (fotos > 0 && subtareas > 0) return QStringLiteral("Faltaron fotos y subtareas");
    if (subtareas == 1) return QStringLiteral("No se pudo guardar una subtarea");
    if (subtareas > 1) return QStringLiteral("No se pudieron guardar %1 subtareas").arg(subtareas);
    if (fotos == 1) return QStringLiteral("No se pudo subir una foto");
    if (fotos > 1) return QStringLiteral("No se pudieron subir %1 fotos").arg(fotos);
    return std::nullopt;
}

// A true result tells the caller that the outcome has been announced, so it must skip its success
// toast.
bool _avisarLoQueFalto(Toaster& toaster, int fotosFallidas, int subtareasSinGuardar) {
    const std::optional<QString> titulo = tituloDeLoQueFalto(fotosFallidas, subtareasSinGuardar);
    if (!titulo) return false;
    OpcionesDeToast o;
    o.error = true;
    o.descripcion = QStringLiteral("La tarea se creó. Agregalas desde su detalle.");
    toaster.mostrar(*titulo, o);
    return true;
}

// The parameters are taken by value so that they outlive the suspensions. `crear` and `fotos` are
// never moved from, because the retry closure at the end copies them again.
QCoro::Task<void> _crearYAvisar(QPointer<WorkspaceController> controller, CreacionDeHito crear,
                                std::vector<ImagenPegada> fotos, GrupoDestino destino, VerTableroDeGrupo verTablero,
                                Toaster toaster) {
    bool fallo = false;
    try {
        // Called inside the try so that an exception thrown while starting the creation is handled
        // like one thrown while awaiting it.
        auto creacion = crear();
        const std::optional<TareaHecha> tarea = co_await creacion;
        // An empty result is not treated as a failure: the flow ends without a toast or a retry.
        if (!tarea) co_return;
        int fotosFallidas = 0;
        // The controller is tested again because it may have gone away during the creation;
        // without it the upload is skipped and `fotosFallidas` stays 0.
        if (controller && !fotos.empty() && tarea->id) {
            auto subidas = subirFotos(controller, *tarea->id, fotos);
            fotosFallidas = co_await subidas;
        }
        const int subtareas = tarea->subtareasSinGuardar;
        if (_avisarLoQueFalto(toaster, fotosFallidas, subtareas)) co_return;
        OpcionesDeToast o;
        o.descripcion = destino.privado ? QStringLiteral("Quedó entre vos y ") + destino.nombre
                                        : QStringLiteral("Ya está en el tablero de ") + destino.nombre;
        // An empty `verTablero` tests false, so passing nullptr is how a flow leaves the button
        // out. A private destination doesn't get it either.
        if (verTablero && !destino.privado) {
            o.accion = QStringLiteral("Ver tablero");
            // Only the id is copied into the action, since `destino` lives in this coroutine's
            // frame and is gone by the time the button is pressed.
            const QString chatId = destino.id;
            o.onAccion = [verTablero, chatId] { verTablero(chatId); };
        }
        toaster.mostrar(QStringLiteral("Tarea creada"), o);
    } catch (const std::exception& e) {
        logLine("tarea", QStringLiteral("no se pudo crear la tarea: ") + QString::fromUtf8(e.what()));
        fallo = true;
    }
    if (!fallo) co_return;
    toaster.mostrar(QStringLiteral("No se pudo crear la tarea"),
                    toastDeFallo([controller, crear, fotos, destino, verTablero, toaster] {
                        // A QCoro task starts running when it is called and continues after its
                        // handle is destroyed, so dropping `otraVez` does not cancel the retry. If
                        // that attempt fails too, it shows its own toast with a new retry.
                        auto otraVez = _crearYAvisar(controller, crear, fotos, destino, verTablero, toaster);
                        Q_UNUSED(otraVez);
                    }));
}

// Passes an empty photo list, so the upload step is skipped and the null default for `controller`
// is acceptable.
QCoro::Task<void> crearTareaYAvisar(CreacionDeHito crear, GrupoDestino destino, VerTableroDeGrupo verTablero,
                                    Toaster toaster, QPointer<WorkspaceController> controller) {
    auto flujo = _crearYAvisar(controller, std::move(crear), {}, std::move(destino), std::move(verTablero), toaster);
    co_await flujo;
}

QCoro::Task<void> compartirMensajeComoHito(QWidget* context, WorkspaceController& controller, QString chatId,
                                           QString messageId, VerTableroDeGrupo verTablero) {
    // The message is captured before the sheet opens, so later changes in the chat don't alter
    // what the task is created from.
    const std::optional<MensajeDeOrigen> message = MensajeDeOrigen::delChat(controller, chatId, messageId);
    if (!message) co_return;
    ParametrosDeMensajeAHito h =
        hojaDeMensaje(controller, *message, QStringLiteral("Compartir como tarea"), _gruposDestino(controller));
    h.elegirGrupo = true;
    QPointer<WorkspaceController> c(&controller);
    // Two levels of closure: the outer one receives the sheet's result, the inner one holds copies
    // of it and of the message, so each retry sends the same data.
    auto creacion = [c, message](const DatosDeHito& d) -> CreacionDeHito {
        return [c, d, message] { return crearEnGrupo(c, d, d.copiarFoto, message); };
    };
    auto flujo = abrirYCrear(context, c, std::move(h), creacion, std::move(verTablero));
    co_await flujo;
}

QCoro::Task<void> convertirMensajeEnHito(QWidget* context, WorkspaceController& controller, QString chatId,
                                         QString messageId, VerTableroDeGrupo verTablero) {
    const std::optional<MensajeDeOrigen> hallado = MensajeDeOrigen::delChat(controller, chatId, messageId);
    if (!hallado) co_return;
    const MensajeDeOrigen message = *hallado;
    // Checked before the sheet opens, so the user doesn't fill in a form for a message that
    // already has its task.
    if (message.yaEsTarea(controller)) {
        OpcionesDeToast o;
        o.icono = icono("info", RanuraDeColor::texto, nullptr);
        Toaster::of(context).mostrar(QStringLiteral("Este mensaje ya es una tarea"), o);
        co_return;
    }
    // Read once and captured below. Switching chats while the sheet is open therefore doesn't
    // change which destination counts as the original one.
    const QString activo = controller.activeChatId();
    std::vector<GrupoDestino> grupos = _gruposConOrigen(controller, activo, nombreDeChat(controller, activo));
    ParametrosDeMensajeAHito h = hojaDeMensaje(controller, message, QStringLiteral("Convertir en tarea"), grupos);
    h.cambiarGrupo = true;
    // `grupos` was copied into the sheet's parameters above, so it is still intact here.
    h.responsablesIniciales = _responsablesDeArranque(grupos);
    QPointer<WorkspaceController> c(&controller);
    auto creacion = [c, message, activo](const DatosDeHito& d) -> CreacionDeHito {
        // Keeping the active chat converts the message through crearTareaDelMensaje; any other
        // group gets a new task that carries the message as its origin.
        if (d.grupo.id == activo)
            return [c, d, message] { return crearTareaDelMensaje(c, message, pedidoDelResultado(d, d.copiarFoto)); };
        return [c, d, message] { return crearEnGrupo(c, d, d.copiarFoto, message); };
    };
    auto flujo = abrirYCrear(context, c, std::move(h), creacion, std::move(verTablero));
    co_await flujo;
}

QCoro::Task<void> crearTareaDesdeChat(QWidget* context, WorkspaceController& controller, VerTableroDeGrupo verTablero) {
    ParametrosDeMensajeAHito h;
    h.tituloDeHoja = QStringLiteral("Nueva tarea");
    h.miNombre = miNombreParaHito(controller);
    std::vector<GrupoDestino> grupos;
    // In a private chat that chat goes first in the list and the user may change it; otherwise a
    // group has to be chosen. The sheet offers the change only with more than one destination: a
    // private chat plus two groups gives three, while a private chat alone gives one and no
    // change.
    if (std::optional<GrupoDestino> privado = destinoPrivado(controller, controller.activeChatId())) {
        grupos.push_back(std::move(*privado));
        h.cambiarGrupo = true;
    } else {
        h.elegirGrupo = true;
    }
    for (GrupoDestino& g : _gruposDestino(controller)) grupos.push_back(std::move(g));
    // Must run before `grupos` is moved into the sheet on the next line.
    h.responsablesIniciales = _responsablesDeArranque(grupos);
    h.grupos = std::move(grupos);
    QPointer<WorkspaceController> c(&controller);
    auto creacion = [c](const DatosDeHito& d) -> CreacionDeHito {
        // There is no message behind this task, hence no origin and no photo to copy.
        return [c, d] { return crearEnGrupo(c, d, false, std::nullopt); };
    };
    auto flujo = abrirYCrear(context, c, std::move(h), creacion, std::move(verTablero));
    co_await flujo;
}

// Same outline as _crearYAvisar, but it can also create on the personal board and it refreshes the
// caller's sections. The retry needs `datos` and `destinos` whole, so neither is moved from.
QCoro::Task<void> _crearEnVarios(std::function<void()> refrescar, QPointer<WorkspaceController> controller,
                                 DatosDeHito datos, std::vector<std::optional<GrupoDestino>> destinos,
                                 VerTableroDeGrupo verTablero, Toaster toaster, TaskWorkflow workflow) {
    // Only the first entry is used. Both an empty list and a first entry without a value mean the
    // personal board.
    const std::optional<GrupoDestino> destino = destinos.empty() ? std::nullopt : destinos.front();
    std::optional<TareaHecha> tarea;
    bool fallo = false;
    try {
        DestinoDeTarea estado;
        estado.workflow = workflow;
        // Both branches carry the same `workflow`: a group task receives it inside `estado`, a
        // personal one as a direct argument.
        auto creacion = destino ? crearEnGrupo(controller, datosPara(datos, *destino), false, std::nullopt, estado)
                                : crearTareaPropia(controller, pedidoDelResultado(datos, false), workflow);
        tarea = co_await creacion;
    } catch (const std::exception& e) {
        logLine("tarea", QStringLiteral("no se pudo crear la tarea: ") + QString::fromUtf8(e.what()));
        fallo = true;
    }
    if (fallo) {
        toaster.mostrar(QStringLiteral("No se pudo crear la tarea"),
                        toastDeFallo([refrescar, controller, datos, destinos, verTablero, toaster, workflow] {
                            auto otraVez =
                                _crearEnVarios(refrescar, controller, datos, destinos, verTablero, toaster, workflow);
                            Q_UNUSED(otraVez);
                        }));
        // Leaves before the refresh; a retry that succeeds reaches it in its own run.
        co_return;
    }
    if (!tarea) co_return;
    const int subtareas = tarea->subtareasSinGuardar;
    int fotosFallidas = 0;
    if (tarea->id && !datos.fotos.empty()) {
        // The controller isn't tested here because subirFotos does it: if it is gone, two photos
        // count as two failures and the partial toast reports them.
        auto subidas = subirFotos(controller, *tarea->id, datos.fotos);
        fotosFallidas = co_await subidas;
    }
    // Runs before the partial-failure check, since the task exists and must appear in the sections
    // even when some photos or subtasks were not saved.
    if (refrescar) refrescar();
    if (_avisarLoQueFalto(toaster, fotosFallidas, subtareas)) co_return;
    OpcionesDeToast o;
    if (!destino) {
        o.descripcion = QStringLiteral("Ya está en Mi tablero");
    } else {
        o.descripcion = QStringLiteral("Ya está en el tablero de ") + destino->nombre;
        if (verTablero) {
            o.accion = QStringLiteral("Ver tablero");
            const QString chatId = destino->id;
            o.onAccion = [verTablero, chatId] { verTablero(chatId); };
        }
    }
    toaster.mostrar(QStringLiteral("Tarea creada"), o);
}

QCoro::Task<void> crearTareaDesdeMiTablero(QWidget* context, std::function<void()> refrescar,
                                           WorkspaceController& controller, VerTableroDeGrupo verTablero,
                                           bool paraUnGrupo, bool soloPersonal, TaskWorkflow workflow) {
    ParametrosDeMensajeAHito h;
    h.tituloDeHoja = QStringLiteral("Nueva tarea");
    h.miNombre = miNombreParaHito(controller);
    // With `soloPersonal` the list stays empty, so the sheet has no group to offer.
    if (!soloPersonal) h.grupos = _gruposDestino(controller);
    // In this mode choosing no group is a valid answer: the sheet state reads it as the personal
    // board.
    h.variosDestinos = !paraUnGrupo;
    h.elegirGrupo = paraUnGrupo;
    h.columna = workflow.etiqueta();
    QPointer<WorkspaceController> c(&controller);
    const Toaster toaster = Toaster::of(context);
    auto sheet = mostrarMensajeAHito(context, std::move(h));
    const std::optional<DatosDeHito> datos = co_await sheet;
    if (!datos) co_return;
    // Stays empty for the personal board. It is still passed on as a list of one element without a
    // value, which _crearEnVarios reads as personal.
    std::optional<GrupoDestino> destino;
    if (paraUnGrupo) {
        destino = datos->grupo;
    } else if (!datos->personal && !datos->grupos.empty()) {
        destino = datos->grupos.front();
    }
    auto flujo = _crearEnVarios(std::move(refrescar), c, *datos, {destino}, std::move(verTablero), toaster, workflow);
    co_await flujo;
}

QCoro::Task<bool> crearTareaEnTableroDeGrupo(QWidget* context, QString chatId, QString columna,
                                             WorkspaceController& controller, std::optional<QString> columnaId,
                                             TaskWorkflow workflow) {
    const std::optional<ChatParaTarea> chat = chatParaTarea(controller, chatId);
    // An unknown chat or a private one ends here, before any sheet is shown.
    if (!chat || !chat->esGrupo) co_return false;
    ParametrosDeMensajeAHito h;
    h.tituloDeHoja = QStringLiteral("Nueva tarea");
    h.miNombre = miNombreParaHito(controller);
    h.grupos = _gruposConOrigen(controller, chatId, chat->nombre);
    // Two labels are needed because the column name belongs to this board, while another group can
    // only be described by the workflow state.
    h.columna = columna;
    h.columnaEnOtroGrupo = workflow.etiqueta();
    h.cambiarGrupo = true;
    QPointer<WorkspaceController> c(&controller);
    const Toaster toaster = Toaster::of(context);
    auto sheet = mostrarMensajeAHito(context, std::move(h));
    const std::optional<DatosDeHito> datos = co_await sheet;
    if (!datos) co_return false;
    DestinoDeTarea destino;
    destino.workflow = workflow;
    // The column belongs to this board: another group gets the task in the state alone.
    if (datos->grupo.id == chatId) destino.labelId = columnaId;
    const DatosDeHito d = *datos;
    CreacionDeHito crear = [c, d, destino] { return crearEnGrupo(c, d, false, std::nullopt, destino); };
    // The creation closure already carries the column or state, so `d.grupo` serves here only for
    // the toast's text. The null function leaves out the board button.
    auto flujo = _crearYAvisar(c, crear, d.fotos, d.grupo, nullptr, toaster);
    co_await flujo;
    // True also when the creation failed, since _crearYAvisar handles the failure itself; callers
    // can't take it as proof that a task exists.
    co_return true;
}

}  // namespace tolvan
