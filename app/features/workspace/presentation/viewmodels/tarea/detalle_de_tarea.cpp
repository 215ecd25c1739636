/*
 * Feeds the controller's selected task into an edit session and a comparable snapshot for the
 * page. A change in the controller or in the board model leads to refrescar, which swaps host and
 * session when the task id differs, rebuilds the snapshot and signals only if it is new. Changes
 * inside the session take the shorter path through leerAdjuntos, which touches the attachments
 * alone. Resolutions and answers go out through the host, not through the session.
 */
#include "features/workspace/presentation/viewmodels/tarea/detalle_de_tarea.h"

#include "core/lectura_de_mapas.h"
#include "features/multimedia/services/modulo_de_audio.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/datos_de_tarjeta.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_del_controlador.h"
#include "features/workspace/presentation/viewmodels/tarea/audio_de_adjuntos.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"

#include <nlohmann/json.hpp>

namespace tolvan {

// The host is built from the members taskId_ and irAlChat_, since the parameters have been moved
// from by then. This relies on both being declared before anfitrion_ in the class.
DetalleDeTarea::DetalleDeTarea(WorkspaceController& controller, QString taskId, std::function<void()> irAlChat,
                               QObject* parent)
    : QObject(parent),
      controller_(&controller),
      taskId_(std::move(taskId)),
      irAlChat_(std::move(irAlChat)),
      anfitrion_(std::make_shared<AnfitrionDelControlador>(controller, taskId_, irAlChat_)),
      modelo_(new ModeloDelTablero(controller, this)) {
    QPointer<WorkspaceController> c(&controller);
    // The program's voice-note service, made on first play; in demo mode notes only tick.
    std::shared_ptr<AudioService> reproductor = controller.modoServidor() ? crearServicioDeAudio() : nullptr;
    // The callback holds a QPointer of its own, so playing a note after the controller is gone
    // skips the chat-audio stop.
    audio_ = new AudioDeAdjuntos(
        std::move(reproductor), controller.clock(),
        [c] {
            if (c && c->playingChatAudioIndex()) c->stopChatAudio();
        },
        this);
    connect(&controller, &WorkspaceController::cambiado, this, &DetalleDeTarea::refrescar);
    // The board's labels and columns are read a turn after the controller's change.
    connect(modelo_, &ModeloDelTablero::cambiado, this, &DetalleDeTarea::refrescar);
    // The signals report later changes only, so the first snapshot has to be read here.
    refrescar();
}

DetalleDeTarea::~DetalleDeTarea() {
    // The session may outlive the page (a save that still runs); it rebuilds nothing more.
    if (sesion_) sesion_->soltar();
}

bool DetalleDeTarea::puedeIrAlChat() const { return anfitrion_->puedeIrAlChat(); }

void DetalleDeTarea::irAlChat() { anfitrion_->onIrAlChat(); }

void DetalleDeTarea::refrescar() {
    if (!controller_) return;
    const std::optional<Json> tarea = controller_->selectedMilestone();
    if (!tarea || !tarea->is_object()) {
        // The first reading without a task signals once and later ones stay silent. ficha_ and
        // sesion_ keep their last content, so vacia_ is what tells that the page is empty.
        if (vacia_) return;
        vacia_ = true;
        Q_EMIT fichaCambio();
        return;
    }
    Json mapa = *tarea;
    // A task whose map has no id is still the one the page was opened for.
    if (!textoDe(mapa, "id")) mapa["id"] = taskId_.toStdString();
    if (const QString id = textoDe(mapa, "id").value_or(QString()); id != taskId_) {
        // Another task was chosen: its own host and session.
        taskId_ = id;
        anfitrion_ = std::make_shared<AnfitrionDelControlador>(*controller_, taskId_, irAlChat_);
        if (sesion_) {
            // Disconnected first, so nothing the old session still emits can reach leerAdjuntos
            // and be mixed with the new task.
            sesion_->disconnect(this);
            sesion_->soltar();
        }
        sesion_.reset();
    }
    if (!sesion_) {
        sesion_ = SesionDeTarea::crear(mapa, controller_->profileName(), anfitrion_, controller_->clock());
        // Connected only when a session is created; doing it at each refresh would pile up
        // connections and repeat the slot.
        connect(sesion_.get(), &SesionDeTarea::cambiado, this, &DetalleDeTarea::leerAdjuntos);
    } else {
        sesion_->ponerTarea(mapa);
    }
    ContextoDeTicket contexto;
    const Json& chat = controller_->activeChat();
    const QString chatId = textoDe(chat, "id").value_or(QString());
    contexto.chat = &chat;
    // The context holds a bare pointer to this board snapshot, so the shared pointer must live
    // until fichaDeTicket has returned.
    const std::shared_ptr<const FotoDelTablero> foto = modelo_->foto();
    contexto.tablero = foto.get();
    contexto.nombreDelUsuario = controller_->profileName();
    contexto.miembros = controller_->nombresDeMiembros(chatId);
    contexto.avatares = controller_->avataresDeMiembros(chatId);
    const RelojLocal reloj{controller_->clock().now(), QTimeZone::systemTimeZone()};
    FichaDeTicket nueva = fichaDeTicket(mapa, milestoneCardData(*controller_, mapa), contexto, reloj);
    // The attachments come from the session rather than from the task map, the same source
    // leerAdjuntos uses, so both paths agree.
    nueva.adjuntos = adjuntosDeTicket(sesion_->adjuntos());
    nueva.ubicacion = modelo_->ubicacionEnElGrupo(taskId_);
    // An equal snapshot is dropped without a signal, except when the page was empty: then it must
    // be announced even if the content matches the last one shown.
    if (!vacia_ && nueva == ficha_) return;
    vacia_ = false;
    ficha_ = std::move(nueva);
    Q_EMIT fichaCambio();
}

void DetalleDeTarea::leerAdjuntos() {
    if (!sesion_) return;
    std::vector<AdjuntoDeTicket> adjuntos = adjuntosDeTicket(sesion_->adjuntos());
    // The session can change in ways that do not concern the attachments; those end here without
    // redrawing the page.
    if (adjuntos == ficha_.adjuntos) return;
    ficha_.adjuntos = std::move(adjuntos);
    Q_EMIT fichaCambio();
}

QCoro::Task<std::optional<QString>> DetalleDeTarea::resolver(std::optional<QString> resolution) {
    // The local copy keeps this host alive through the wait, because refrescar may replace
    // anfitrion_ meanwhile. The resolution thus stays with the task that was open when it was
    // asked for.
    const std::shared_ptr<AnfitrionDelControlador> anfitrion = anfitrion_;
    auto pedido = anfitrion->onStatusChange(std::move(resolution));
    co_return co_await pedido;
}

QCoro::Task<bool> DetalleDeTarea::responder(QString texto, bool crearTarea) {
    const std::shared_ptr<AnfitrionDelControlador> anfitrion = anfitrion_;
    auto pedido = anfitrion->responderPregunta(std::move(texto), crearTarea);
    const std::optional<Json> r = co_await pedido;
    co_return r.has_value();
}

QCoro::Task<void> DetalleDeTarea::abrirOtra(QString taskId) {
    QPointer<DetalleDeTarea> yo(this);
    auto salida = SesionDeTarea::confirmarSalidaDeTarea();
    const bool puede = co_await salida;
    // The page may have been closed while the question was open, so yo is tested before the member
    // controller_ is read.
    if (!yo || !puede || !controller_) co_return;
    // taskId_ is not changed here: refrescar adopts the new task when it next reads the
    // controller's selection.
    controller_->selectMilestoneForBoard(taskId);
}

// An absent resolution equals neither text and so gets the reopening title, as would an unknown
// one.
QString DetalleDeTarea::tituloDelFallo(const std::optional<QString>& resolution) {
    if (resolution == QStringLiteral("deleted")) return QStringLiteral("No se eliminó la tarea");
    if (resolution == QStringLiteral("completed")) return QStringLiteral("No se completó la tarea");
    return QStringLiteral("No se reabrió la tarea");
}

}  // namespace tolvan
