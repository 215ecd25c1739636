#pragma once

// The one change-notifying object of a signed-in session (or of the demo workspace): it
// holds the chats as JSON maps (in an AlmacenDeChats, each chat's messages in its
// CronologiaDelChat), the contacts, the profile and the live state pushed by the server,
// keeps them in step with the server and the local store, and serves the operations of the
// views. Its implementation is split by concern:
//   workspace_controller.cpp            construction, state, notification, view state
//   workspace_controller_live.cpp       the live socket and its events
//   workspace_controller_sync.cpp       chat list and message synchronisation, merging
//   workspace_controller_chat_list.cpp  chat list order, filters, availability
//   workspace_controller_open_chat.cpp  opening a chat, read marks, own typing
//   workspace_controller_overlays.cpp   starred, pinned and blocked; groups and mute
//   workspace_controller_session.cpp    start-up load, disconnection, disposal
//   workspace_controller_send.cpp       texts, the ordered send queue, failures and retries
//   workspace_controller_attachments.cpp attachments, stickers, polls, events, locations,
//                                       contacts
//   workspace_controller_voice.cpp      the voice notes and the sticker collection: their
//                                       wiring and the operations forwarded to them
//   workspace_controller_respuestas.cpp event answers, poll votes, reactions, selection
//   workspace_controller_fijados.cpp    pins and stars, direct chats, in-chat search
//   workspace_controller_borrado.cpp    edits, deletions, reports, forwarding
//   workspace_controller_anteriores.cpp older pages and the jump to a message
//   workspace_controller_creacion.cpp   task creation
//   workspace_controller_ediciones.cpp  task edits and their sync
//   workspace_controller_tablero.cpp    board moves, labels, column order, a group's board
//   workspace_controller_columnas.cpp   per-state columns, work log, lending tasks
//   workspace_controller_lista.cpp      whole chats of the list, own filters, wallpapers
//   workspace_controller_grupos.cpp     the active work group: rights, settings, members
//   workspace_controller_perfil.cpp     own profile, contacts, availability, blocking
//   workspace_controller_enlaces.cpp    access links and the lookups of sheets and views
// Self-contained machinery lives in companions it owns (Agrupador, AvisoFino,
// LimitadorDeLeidos, EscrituraRemota, SeleccionDeMensajes, EscriturasDelTurno for the store
// writes of a loop turn, MarcasDelChatAbierto for the open chat's unread divider and links,
// Disponibilidades, under lista/, for people's availability and presence, the send road with
// the reply target and the confirmed sends, CaminoDeEnvio, under send/, and the voice notes,
// NotasDeVoz, and the sticker collection, ColeccionDeStickers, also there; the message
// operations' under mensajes/, the tasks' under tareas/). The operations of some areas are declared in
// bases of their own (Operaciones…: one header per area, a base of this class only), so
// that this header stays readable; callers see them as the controller's.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers these pull in
#include "core/clock.h"
#include "core/json.h"
#include "core/net/broadcast.h"
#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/mensaje_destacado.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/data/acceso_al_servidor.h"
#include "features/workspace/presentation/controllers/agrupador.h"
#include "features/workspace/presentation/controllers/almacen_de_chats.h"
#include "features/workspace/presentation/controllers/aviso_fino.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/escritura_propia.h"
#include "features/workspace/presentation/controllers/escritura_remota.h"
#include "features/workspace/presentation/controllers/limitador_de_leidos.h"
#include "features/workspace/presentation/controllers/lista/disponibilidades.h"
#include "features/workspace/presentation/controllers/marcas_del_chat_abierto.h"
#include "features/workspace/presentation/controllers/opciones_del_workspace.h"
#include "features/workspace/presentation/controllers/operaciones_de_columnas_y_trabajo.h"
#include "features/workspace/presentation/controllers/operaciones_de_tablero.h"
#include "features/workspace/presentation/controllers/operaciones_de_edicion_de_tareas.h"
#include "features/workspace/presentation/controllers/operaciones_de_creacion_de_tareas.h"
#include "features/workspace/presentation/controllers/operaciones_de_voz_y_stickers.h"
#include "features/workspace/presentation/controllers/operaciones_de_anteriores.h"
#include "features/workspace/presentation/controllers/operaciones_de_edicion.h"
#include "features/workspace/presentation/controllers/operaciones_de_respuestas.h"
#include "features/workspace/presentation/controllers/operaciones_de_fijados.h"
#include "features/workspace/presentation/controllers/operaciones_de_lista.h"
#include "features/workspace/presentation/controllers/operaciones_de_grupos.h"
#include "features/workspace/presentation/controllers/operaciones_de_perfil.h"
#include "features/workspace/presentation/controllers/operaciones_de_enlaces.h"
#include "features/workspace/presentation/controllers/seleccion_de_mensajes.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/presentation/controllers/escrituras_del_turno.h"
#include "features/workspace/presentation/controllers/send/adjuntos_nuevos.h"
#include "features/workspace/presentation/controllers/send/envios_sin_subida.h"
#include "features/workspace/presentation/controllers/send/registro_de_trabajo.h"
#include <QByteArray>
#include <QSize>
#include "features/multimedia/services/audio_service.h"
#include "features/workspace/presentation/controllers/send/coleccion_de_stickers.h"
#include "features/workspace/presentation/controllers/send/notas_de_voz.h"
#endif

#include <QObject>
#include <QString>
#include <QStringList>

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#endif

namespace tolvan {

namespace test {
class PorDentro;
}  // namespace test

class AccesoAlServidor;
class BandejaDeSalida;
class CaminoDeEnvio;
class ColaDeEnvios;
struct EnvioDeAdjunto;
class ProgresoDeSubidas;
class LocalStore;
class WebSocketClient;
class WorkspaceRepository;

class EventosDelControlador;
class ContextoDeLaSesion;
class FiltrosDeChats;
class Bloqueos;
class FijadosYDestacados;
class PerfilYContactos;
class Message;
class RepartoPorTurnos;
class PantallaDelWorkspace;

// Views observe it through Qt signals only: `cambiado` for the state as a whole (batched),
// the narrow notifiers (AvisoFino members, keyed by chat or user id) for the frequent
// changes, and one signal per one-shot event. Nothing is emitted after dispose().
class WorkspaceController : public QObject,
                            public OperacionesDeFijados,
                            public OperacionesDeRespuestas,
                            public OperacionesDeEdicion,
                            public OperacionesDeAnteriores,
                            public OperacionesDeVozYStickers,
                            public OperacionesDeCreacionDeTareas,
                            public OperacionesDeEdicionDeTareas,
                            public OperacionesDeTablero,
                            public OperacionesDeColumnasYTrabajo,
                            public OperacionesDeLista,
                            public OperacionesDeGrupos,
                            public OperacionesDePerfil,
                            public OperacionesDeEnlaces {
    Q_OBJECT
    // The signals below carry message maps; moc's output needs the whole JSON type.
    Q_MOC_INCLUDE(<nlohmann / json.hpp>)

public:
    using FabricaDeSocket = OpcionesDelWorkspace::FabricaDeSocket;
    using Opciones = OpcionesDelWorkspace;

    WorkspaceController();
    explicit WorkspaceController(Opciones opciones);
    ~WorkspaceController() override;
    WorkspaceController(const WorkspaceController&) = delete;
    WorkspaceController& operator=(const WorkspaceController&) = delete;

    // ---- Modes and services ----
    // Server mode: a server keeps the workspace and it is synchronised with it; demo mode
    // keeps it in memory. The ways in which the two differ are the access's conducta().
    bool modoServidor() const { return conducta_.sincroniza; }
    WorkspaceRepository* repository() const;
    const std::optional<QString>& deviceToken() const { return deviceToken_; }
    // The store, with this turn's queued write-throughs already started.
    LocalStore& localStore() const;
    Clock& clock() const { return clock_; }

    // ---- Notification ----
    // Emits `cambiado` now, or marks a pending notification inside a batch.
    void notifyListeners();
    // Runs `action` with notifications batched: one `cambiado` at most when the outermost
    // batch ends.
    void agrupar(const std::function<void()>& action);
    bool disposed() const { return disposed_; }
    bool soloFino() const { return soloFino_; }

    // The narrow notifiers; `avisado` carries the chat id (escritura, acuses, mensajes), the
    // user id (presencia) or nothing (cualquier mensaje, audio).
    AvisoFino avisoDeEscritura;
    AvisoFino avisoDePresencia;
    AvisoFino avisoDeAcuses;
    AvisoFino avisoDeMensajes;
    AvisoFino avisoDeCualquierMensaje;
    AvisoFino avisoDeAudio;
    // How many server-side changes (and reconnections) were heard; each one emits
    // `contadorDeCambiosCambio` with the new count.
    int contadorDeCambios() const { return contadorDeCambios_; }
    SeleccionDeMensajes seleccion;

    // ---- Session and connection ----
    WebSocketClient* socket() const { return socket_.get(); }
    bool conectado() const { return conectado_; }
    bool sesionRevocada() const { return sesionRevocada_; }
    bool chatsCargados() const { return chatsCargados_; }
    bool chatsListos() const { return !modoServidor() || chatsCargados_; }
    bool cargandoSinChats() const { return cargandoSinChats_; }
    const std::optional<QString>& ultimoError() const { return ultimoError_; }
    bool chatsDelServidor() const { return chatsDelServidor_; }

    // ---- Chats and the open chat ----
    // The chat maps in the chat list's order; their messages are in mensajesDe().
    const JsonList& chats() const { return _chats.chats(); }
    const JsonList& contacts() const { return _contacts; }
    const QString& activeChatId() const { return activeChatId_; }
    bool chatCerrado() const { return chatCerrado_; }
    bool chatElegido() const { return chatElegido_; }
    // The unread divider and the access links of the open chat (MarcasDelChatAbierto).
    int noLeidosAlAbrir() const { return chatAbierto_.noLeidosAlAbrir(); }
    const std::optional<QString>& primerNoLeidoId() const { return chatAbierto_.primerNoLeidoId(); }
    const JsonList& enlacesDelChat() const { return chatAbierto_.enlaces(); }

    // The active chat; the first chat when none has `activeChatId`; the shared read-only
    // empty chat when there are no chats.
    const Json& activeChat() const;
    // The loaded messages of the held chat with that id, or nullptr. Every change to them
    // goes through the timeline, which keeps their indexes.
    const CronologiaDelChat* mensajesDe(const QString& chatId) const;
    bool isMessageSelected(const QString& id) const { return seleccion.contiene(id); }
    static const Json& emptyChat();

    // ---- Profile and policies ----
    const std::optional<QString>& myUserId() const { return myUserId_; }
    const std::optional<QString>& miIdPorDisponibilidad() const { return disponibilidades_.miId(); }
    // (the profile's own fields in OperacionesDePerfil)
    int64_t ventanaBorrarParaTodosMs() const { return ventanaBorrarParaTodosMs_; }
    int64_t ventanaDeEdicionMs() const { return ventanaDeEdicionMs_; }
    int64_t maxUploadBytes() const { return maxUploadBytes_; }
    bool columnasPorEstadoActivas() const { return columnasPorEstadoActivas_; }
    bool registrarTrabajoActivo() const { return registrarTrabajoActivo_; }
    const std::map<QString, Json>& fondosPorChat() const;

    // ---- The main screen ----
    // The screen that shows the workspace; nothing when none does (the open chat then counts
    // as on screen). It must outlive the controller or be unset first.
    void setPantalla(PantallaDelWorkspace* pantalla) { pantalla_ = pantalla; }

    // ---- Live state ----
    const std::map<QString, QString>& escribiendoPorChat() const { return escritura_.porChat(); }
    // (Disponibilidades)
    const std::map<QString, AvailabilityOption>& disponibilidadPorUsuario() const {
        return disponibilidades_.porUsuario();
    }
    int generacionDeDisponibilidad() const { return disponibilidades_.generacion(); }
    const std::set<QString>& usuariosEnLinea() const { return disponibilidades_.enLinea(); }

    // ---- Live socket and events ----
    static bool soloCambiaronLasReacciones(const Json& viejo, const Json& nuevo);
    static bool soloCambioLaAsistencia(const Json& viejo, const Json& nuevo);
    static int rangoDeEstado(const Json& message);

    // ---- Synchronisation ----
    const std::set<QString>& mensajesCargados() const { return mensajesCargados_; }
    const std::map<QString, int64_t>& recargasRetenidas() const { return recargasRetenidas_; }
    // Whether the server confirmed the send of that temporary id (the send road remembers).
    bool confirmado(const QString& tempId) const;

    QCoro::Task<void> refreshChats();
    QCoro::Task<void> loadMessages(QString chatId);
    static size_t posicionCronologica(const Json& lista, std::optional<int64_t> t);
    static std::optional<int64_t> masNuevoDe(const JsonList& mensajes);
    static std::optional<int64_t> masViejoDe(const JsonList& mensajes);

    // ---- Chat list order, filters and availability ----
    // (the filter bar's in OperacionesDeLista)
    const QString& chatSearchQuery() const;
    void setChatSearchQuery(const QString& query);

    // Pinned first (newest pin first), then activity order; without archived chats unless a
    // search is typed; then through the filter and the search.
    JsonList chatsEnOrden() const;
    JsonList chatsDeLaLista() const;
    JsonList chatsVisibles() const;
    // The ids of the chats chatsVisibles() lists, in its order: an id that is a number as its
    // digits; a chat whose id is neither text nor a number is left out.
    QStringList idsDeChatsVisibles() const;
    bool chatPasaFiltro(const Json& chat) const;
    // The name of the user's own filter in use (empty when it has none); nothing when none is.
    std::optional<QString> nombreDelFiltroPropio() const;
    static bool tieneNoLeidos(const Json& chat);
    static bool esFijado(const Json& chat);
    static bool esArchivado(const Json& chat);
    QCoro::Task<void> refreshAvailability();
    void updateAvailabilityPeople(const std::vector<AvailabilityPerson>& people);

    // ---- Open chat, read marks, typing ----
    void openChat(const QString& chatId);
    void mandarLeidosPendientes();
    // Whether the program is in the foreground; handed on to the earpiece switch.
    void appEnPrimerPlano(bool enPrimerPlano);
    bool enPrimerPlano() const { return enPrimerPlano_; }
    QCoro::Task<void> loadChatLinks();
    std::optional<QString> chatNameById(const QString& chatId) const;
    // Called per keystroke of the composer (server mode, with an active chat).
    void notifyTyping();
    void stopTyping();
    const std::optional<QString>& chatEscribiendo() const { return escrituraPropia_.chatEscribiendo(); }

    // ---- Starred, pinned and blocked; groups and mute ----
    static bool esDestacado(const Json& message);
    // Nothing on success, else a Spanish text for a toast.
    // The group with the chosen contacts (maps with "id" and "name"; those without an id are
    // named in the demo only).
    QCoro::Task<std::optional<QString>> createGroup(QString nombre, JsonList contactos, QString creador);
    QCoro::Task<void> muteChat(QString chatId, bool muted);
    bool chatSilenciado(const QString& chatId) const;
    static int openTasksIn(const Json& chat);
    static TaskWorkflow workflowOfMilestone(const Json& task);

    // ---- Session load and shutdown ----
    QCoro::Task<void> loadFromBackend();
    // Brings a hidden chat back, then refreshes the chat list.
    QCoro::Task<void> mostrarChatYRecargar(QString chatId);
    void desconectar();
    // Ends the session's work; nothing is emitted afterwards.
    void dispose();

    // ---- Texts, the ordered send queue, failures and retries ----
    // (workspace_controller_send.cpp)

    // The reply target of the composer (the send road's), taken and cleared by every send: its
    // snapshot, read now, or null.
    std::shared_ptr<const Message> respondiendoA() const;
    void startReply(const Json& message);
    void cancelReply();

    // Sends a text to the active chat (ignored when blank after trimming).
    void sendMessage(const QString& text, const QStringList& mentions = {});

    // The outbox of the frames that wait for the socket; it follows this socket's opening
    // and stopping.
    BandejaDeSalida& bandejaDeSalida();

    ProgresoDeSubidas& progresoDeSubidas();
    // Cuts the running upload of that message; the send then fails as "cancelado".
    void cancelarEnvio(const QString& tempId);

    // Explaining, retrying and removing failed sends.
    static bool esNoEnviado(const Json& message);
    std::optional<QString> fraseDeFalloDeMensaje(const QString& messageId) const;
    void reintentarOExplicar(const QString& messageId);
    void retrySend(const QString& tempId);
    void quitarMensajeNoEnviado(const QString& messageId);

    // Whether the device has internet (true, false, or nothing when undecided); the API
    // host's name lookup when unset. Tests put a fake here.
    std::function<QCoro::Task<std::optional<bool>>()> sondaDeInternet;
    const ColaDeEnvios& colaDeEnvios() const;

    // ---- Attachment sends; sticker, poll, event, location and contact sends ----
    // (workspace_controller_attachments.cpp)
    // Measures a picture's first frame: its width and height when both are positive, else
    // nothing. Without it the size is read from the picture's header (formats that do not
    // give it there are sent without dimensions).
    std::function<QCoro::Task<std::optional<QSize>>(QByteArray bytes)> medirImagen;

    // Attachments put into the active chat: the message shows at once and the upload goes
    // on in the chat's turn. These three return at once.
    void sendImageMessage(const QByteArray& bytes, const QString& fileName, const QString& caption);
    void addScreenshotMessage(const QByteArray& png);
    void sendFileMessage(const QString& fileName, const QString& sizeLabel, const QByteArray& bytes);
    // These complete when the upload has ended and the envelope is queued, or the send failed.
    QCoro::Task<void> sendVideoFile(QString path, QString fileName, QString caption,
                                    std::optional<int64_t> recorteDesdeMs = std::nullopt,
                                    std::optional<int64_t> recorteHastaMs = std::nullopt);
    QCoro::Task<void> enviarArchivoDeAudio(QString fileName, QString path, int seconds);
    // True when the file is larger than the upload limit: a failed "file" message then
    // stands in the active chat and nothing is sent.
    bool avisarSiNoEntra(const QString& fileName, int64_t size);

    // Sends without upload; each returns at once and leaves through the chat's queue.
    void sendSticker(const QString& mediaUrl);
    void enviarEvento(const class Evento& evento);
    void sendPoll(const class NuevaEncuesta& encuesta);
    void enviarUbicacion(const class Ubicacion& ubicacion);
    // Entries with "id", "name" and optionally "username", "avatarUrl", "phone"; one message
    // per card, in order.
    void compartirContactos(const JsonList& contactos);

    // A work-log entry of a task: uploads the attachments that have no media URL yet (the
    // progress, 0..1, counted in bytes over all of them), then posts the entry. Fails in
    // demo mode; upload and post failures reach the caller unchanged.
    QCoro::Task<EntradaDeHistorial> registrarTrabajo(QString taskId,
                                                     std::vector<std::shared_ptr<AdjuntoParaSubir>> adjuntos,
                                                     std::function<void(double)> progreso, QString texto);

    // Closes the open chat once: the chain stops, the speed grace ends, typing stops.
    void cerrarChat();

Q_SIGNALS:
    // The state changed (batched: one emission per batch, none for a socket frame that
    // fired only narrow notifiers).
    void cambiado();
    // One more server-side change was heard; `valor` is contadorDeCambios().
    void contadorDeCambiosCambio(int valor);
    // The last receipt event (the design's `ultimoAcuse`): its chat and the message ids it
    // names (empty when it named none).
    void ultimoAcuse(const QString& chatId, const QStringList& messageIds);

    // What changed in the held chats, by id (the chat store's signals, passed on): chat maps
    // changed, added or removed, named once per batch (before `cambiado`) or, outside
    // batches, when control returns to the event loop; a chat's messages put in, changed in
    // place and taken out, named at once; and a chat whose messages may all be others.
    void chatsCambiados(const QStringList& chatIds);
    // Just before a `chatsCambiados` that names the chat: its only changes were those of these
    // tasks' maps (the list itself kept its tasks and their order).
    void tareasCambiadas(const QString& chatId, const QStringList& taskIds);
    void mensajesCambiados(const QString& chatId, const QStringList& insertadas, const QStringList& cambiadas,
                           const QStringList& quitadas);
    void mensajesReemplazados(const QString& chatId);

    // One-shot events; the names are the design's hooks.
    // Every new message from the socket, before it is applied; the map is the server's,
    // without client-only keys.
    void alMensajeNuevo(const QString& chatId, const Json& message);
    void alSesionRevocada();
    void alBajarAlFinal();
    void alAbrirChat(const QString& chatId);
    void alLeerEnOtroLado(const QString& chatId);
    // [send] A failure is explained: chat id, message id and the Spanish phrase.
    void alExplicarFallo(const QString& chatId, const QString& messageId, const QString& frase);
    // [voice] A recording failed (no permission, recorder busy or missing); the text is for
    // a toast.
    void alFallarGrabacion(const QString& texto);
    // [voice] The chain moved on to the voice note with that id.
    void alEncadenarNota(const QString& messageId);

private:
    // ---- Module-private steps of the operations above ----
    // Runs the handling of one socket frame as one batch.
    void _despacharSobre(const std::function<void()>& action);
    void _alRevocarseLaSesion();
    // A frame of the demo socket: a text of "Colaborador" in the active chat.
    void _handleLegacyString(const QString& text);
    void _avisarMensajeDe(const QString& chatId);
    QCoro::Task<void> _recargarRetenidos(QString chatId, int64_t desde);
    // Stores the chat list as it is now and serves the reloads the server asked for in it;
    // the stored sync points go back first, so that a program killed in between still
    // fetches again at its next start.
    void _guardarChatsYRecargar(const std::vector<std::pair<QString, int64_t>>& recargas);
    QCoro::Task<JsonList> _pedirDesde(QString chatId, std::optional<int64_t> cursor);
    // The reload that `nuevo` asks for over `viejo`, the held copy of the same chat: the
    // chat's id and the time to reload from; nothing when it asks none, is another chat or
    // asked it already.
    static std::optional<std::pair<QString, int64_t>> _recargaNueva(const Json& viejo, const Json& nuevo);
    bool _reconciliarPendientes(const QString& chatId, const JsonList& tanda);
    static bool _esLaCopiaDelServer(const Json& local, const Json& server);
    static std::optional<int64_t> _ultimoTsDelServer(const CronologiaDelChat& mensajes);
    void _explicarAdjuntoDelDisco(Json& message) const;
    static bool _esAdjunto(const Json& message);
    void _olvidarEstadoDelChat(const QString& chatId);
    bool _isViewingChat(const std::optional<QString>& chatId) const;
    void _persistChat(const QString& chatId);
    QCoro::Task<void> _fetchAvailability();
    void _fijarPrimerNoLeido(const QString& chatId);
    void _marcarLeidoAgrupado(const QString& chatId);
    void _sendTyping(const QString& chatId, bool isTyping);
    // Brings the loaded message and the starred list in line with `destacado`; true when
    // anything changed.
    bool _ponerDestacado(const QString& chatId, const QString& messageId, bool destacado, const Json* message = nullptr,
                         std::optional<int64_t> starredAt = std::nullopt);
    void _aplicarDestacadoRemoto(const Json& payload);
    // A copy of the loaded message (by value, so the header needs the full JSON type only
    // where it is used).
    std::optional<Json> _mensajeEnMemoria(const QString& chatId, const QString& messageId) const;
    void _reemplazarMensaje(const QString& chatId, const QString& messageId, const Json& message);
    void _ocultarReaccionesDeBloqueados();
    QCoro::Task<std::optional<QString>> _createChatBackend(QStringList ids, QString nombre);
    void _ponerMensajeFijado(const QString& chatId, const Json* pinned);
    // In a chat-list answer, the pins changed here since it was asked for (`alPedir`, the
    // counts then) take their local state.
    void _conservarFijadosNuevos(JsonList& servidos, const std::map<QString, int>& alPedir) const;
    bool _desfijarSiEsElFijado(const QString& chatId, const QString& messageId);
    bool _sacarDeDestacados(const QString& messageId);
    bool _sinReaccionesDeBloqueados(Json& message, const Json& chat) const;
    static bool _filtraReaccionesPorBloqueo(const Json& chat);
    // Write-ahead: stores `copia` (the message as the cache keeps it) and queues the
    // envelope in the chat's turn, to leave once the store has committed the message.
    void _mandarTrasGuardar(const QString& chatId, const QString& tempId, Json copia, const Json& sobre);
    // Failure marks, storage of unsent messages and the user's notice.
    void _marcarFallido(const QString& chatId, const QString& tempId, std::optional<CausaDeFallo> causa = std::nullopt,
                        std::optional<FalloDeEnvio> fallo = std::nullopt, std::optional<QString> motivo = std::nullopt);
    void _anunciarFallo(const QString& chatId, const QString& messageId);
    void _guardarNoEnviado(const QString& chatId, const Json& message);
    // The copy of an unsent message that the store keeps.
    Json _copiaNoEnviada(const Json& message) const;
    // The chat's preview becomes `preview` ("Ahora", now) and the chat moves to its place in
    // the list: a chat map looked up before points elsewhere afterwards.
    void _marcarActividad(const QString& chatId, const QString& preview);
    // The server refused the send of that temporary id ("message.rejected" with its payload).
    void _envioRechazado(const QString& chatId, const QString& tempId, const Json& payload);

private:
    friend class EventosDelControlador;
    friend class OperacionesDeColumnasYTrabajo;
    friend class OperacionesDeTablero;
    friend class OperacionesDeEdicionDeTareas;
    friend class OperacionesDeCreacionDeTareas;
    friend class OperacionesDeVozYStickers;
    friend class OperacionesDeAnteriores;
    friend class OperacionesDeEdicion;
    friend class OperacionesDeRespuestas;
    friend class OperacionesDeFijados;
    friend class OperacionesDeLista;
    friend class OperacionesDeGrupos;
    friend class OperacionesDePerfil;
    friend class OperacionesDeEnlaces;
    friend class test::PorDentro;

    // Inner steps: the controller's own files use them, and tests and benchmarks reach them
    // through test::PorDentro.
    // The held chat with that id, or nullptr; not to be kept across a re-order of the list.
    Json* _chatPorId(const QString& id);
    // The loaded messages of that chat, for the controller's own changes to them; nullptr
    // when the chat is not held.
    CronologiaDelChat* _mensajesParaCambiar(const QString& chatId);
    // The same, for a write that changes the maps of these tasks only (AlmacenDeChats).
    Json* _chatParaTareas(const QString& id, const QStringList& taskIds);
    // Before each change notification: the screen's shown task takes its newest copy.
    void _seguirTareaElegida();
    void _seguirTareaSinId(const Json& elegida);
    // The own chat's id, fetched (or made in the demo) and listed when missing; for the task
    // areas (workspace_controller_creacion.cpp).
    QCoro::Task<QString> _chatPropioParaTareas();
    const Json* _chatPorId(const QString& id) const;
    void _initWebSocket();
    QCoro::Task<void> _resincronizarTrasReconectar();
    QCoro::Task<void> _traerNuevos(QString chatId, std::optional<int64_t> desde);
    static std::vector<std::pair<QString, int64_t>> _recargasNuevas(const JsonList& viejos, const JsonList& nuevos);
    // Moves a page into the chat's messages: held ids replaced when changed (server pages),
    // new ones where their time puts them. True when anything changed.
    bool _fusionarMensajes(const QString& chatId, JsonList tanda, bool delDisco);
    static bool _igualProfundo(const Json& a, const Json& b);
    void _sortChats();
    std::optional<QString> _availabilityUserIdForChat(const Json& chat) const;
    // Takes and clears the reply target: a snapshot with `id`, `sender`, `text`, `type` and
    // `mediaUrl`, or nothing.
    std::optional<Json> _tomarRespuesta();
    // Gives a taken reply target back unless another one was set meanwhile.
    void _devolverRespuesta(std::optional<Json> reply);
    // The message with that id (text, or any other value by its JSON text) in that chat, or
    // nullptr. Changes go through cambiarMensaje.
    const Json* _mensajeDelChat(const QString& chatId, const QString& id) const;
    const std::set<QString>& _stickersAnimados() const;

    // The handlers of the live socket's events.
    std::unique_ptr<EventosDelControlador> eventos_;
    // Hands the socket's frames to them, a time budget per loop turn.
    std::unique_ptr<RepartoPorTurnos> reparto_;
    // Applies one frame of the socket as one batch.
    void _despacharFrame(const QString& frame);

    // Builds the send road (the constructor).
    void _iniciarEnvios();

    // The controller's sides of its companions' interfaces, defined where they are wired; each
    // is an Enlace, deleted through its virtual destructor, so that this header needs only
    // their names.
    class Enlace {
    public:
        virtual ~Enlace() = default;
    };
    class EnlaceDeContexto;
    class EnlaceDeEnvios;
    class EnlaceDeVoz;
    class EnlaceDeRespuestas;
    class EnlaceDeFijados;
    class EnlaceDeMensajes;
    class EnlaceDeAnteriores;
    class EnlaceDeColumnas;
    class EnlaceDeTablero;
    class EnlaceDeEdiciones;
    class EnlaceDeCreacion;
    class EnlaceDeLista;
    class EnlaceDeGrupos;
    class EnlaceDePerfil;
    class EnlaceDeAccesos;

    void _reemplazarMensajeFino(const QString& chatId, const QString& messageId, const Json& message);
    QString _yoEnHistorial() const;
    // The controller's sides of the message operations' companions (declared with the other
    // links below), each made on first use by its accessor, in its own file.
    EnlaceDeFijados& _fijados() const;
    EnlaceDeMensajes& _mensajes() const;
    EnlaceDeColumnas& _columnas() const;
    EnlaceDeTablero& _tablero() const;
    EnlaceDeEdiciones& _ediciones() const;
    EnlaceDeCreacion& _creacion() const;
    EnlaceDeLista& _lista() const;
    EnlaceDePerfil& _perfil() const;
    EnlaceDeAccesos& _accesos() const;
    // What every companion asks of the controller beside its area's (made on first use).
    ContextoDeLaSesion& contexto() const;
    // The own filters, the bar's order and the active filter (the list's companion).
    FiltrosDeChats& filtros() const;
    // The blocked users (the profile's companion).
    Bloqueos& bloqueos() const;
    // The pins and the starred list (the pins' companion).
    FijadosYDestacados& fijadosYDestacados() const;
    // The own profile and the contacts' operations (the profile's companion).
    PerfilYContactos& perfilYContactos() const;

    // ---- The send road: private ----
    QCoro::Task<void> _reintentarAdjunto(QString chatId, QString id);
    // The context every companion shares, first, so that it outlives them all (made on first use).
    mutable std::unique_ptr<Enlace> contexto_;
    // Built by _iniciarEnvios(): what the send road may ask of the controller
    // (workspace_controller_send.cpp), declared first so that it outlives the road; the road.
    std::unique_ptr<Enlace> enlaceDeEnvios_;
    std::unique_ptr<CaminoDeEnvio> envio_;
    // ---- Attachment sends: private ----
    // The active chat as activeChat() finds it, for changing; nullptr without chats.
    Json* _chatActivoParaEnviar();
    // The id of the user in optimistic messages: the profile's, else the availability's.
    std::optional<QString> _miIdParaEnviar() const;
    // The uploads of the server, for the attachment sends.
    Subidor _subidor() const;
    // Appends the attachment's message to the chat, marks its activity, notifies and
    // scrolls; false when the chat is gone.
    bool _mostrarAdjunto(const QString& chatId, const Json& mensaje, const QString& vistaPrevia);
    // An image send with its measuring started beside the upload; returns at once.
    void _sendImageFromBytes(const QString& chatId, const QByteArray& bytes, AdjuntoNuevo adjunto,
                             std::shared_ptr<MedidasDeImagen> medidas);
    QCoro::Task<void> _medirYAnotar(QString chatId, QString tempId, QByteArray bytes,
                                    std::shared_ptr<MedidasDeImagen> medidas);
    // Appends a message without upload, marks the chat's activity with its preview, and in
    // server mode stores it and queues its envelope.
    void _agregarEnvioSinSubida(const QString& chatId, const EnvioSinSubida& envio);
    // One send without upload into the active chat: `armar` builds it for the chat's id (or
    // gives nothing when it is not valid); then it is shown, queued and the feed scrolled.
    void _enviarUnoSinSubida(const std::function<std::optional<EnvioSinSubida>(const QString& chatId)>& armar);
    // ---- Voice notes and stickers: private ----
    // Builds the voice notes and the sticker collection over the services of the options,
    // and starts the notes (the constructor).
    void _tomarOpcionesDeVoz(Opciones& opciones);
    QString _idDelChatActivo() const;

    // What the voice notes may ask of the controller (an AnfitrionDeNotas over it), which
    // holds the notes and the sticker collection (workspace_controller_voice.cpp).
    std::unique_ptr<Enlace> enlaceDeVoz_;
    NotasDeVoz& notasDeVoz() const;
    ColeccionDeStickers& coleccionDeStickers() const;

    // Changes the message _mensajeDelChat finds, through its timeline; false when none.
    bool cambiarMensaje(const QString& chatId, const QString& id, const std::function<void(Json&)>& cambio);
    // The timeline of the chat activeChat() gives, or nullptr without chats.
    const CronologiaDelChat* mensajesDelChatActivo() const;
    // Moves a chat whose activity changed to its place (server mode, as _sortChats).
    void ponerEnSuLugar(const QString& chatId);
    void _autoSeleccionarPrimerChat();
    // Steps of the start-up load: the contacts as texts, the profile and policies of "me",
    // the server's chat list, and the end of a load that failed (with the error to show).
    void _tomarContactos(const JsonList& contactos);
    // The wallpapers the local store held (FondosDeChats holds them).
    void _tomarFondos(std::map<QString, Json> guardados);
    void _aplicarPerfil(Json me);
    void _aplicarChatsDelServidor(JsonList servidos);
    void _cargaTerminada(std::optional<QString> error);
    // The start-up load's first phase: what the cache holds shows at once; false when the
    // controller went away meanwhile.
    QCoro::Task<bool> _cargarDelDisco();
    std::vector<const Json*> chatsEnOrdenEnSitio() const;
    // The maps chatsVisibles() copies, read in place: valid until the chats change.
    std::vector<const Json*> chatsVisiblesEnSitio() const;
    // The user's own filter in use, when one is.
    const Json* filtroPropioActivo() const;
    // Whether the chat's name or preview holds the search (in lower case).
    static bool coincideConLaBusqueda(const Json& chat, const QString& buscado);
    void _aplicarTableroAlChat(Json& chat, const Json& estados);
    void _aplicarArchivoOMarcaRemota(const std::string& type, const QString& chatId, const Json& payload);
    void _applyReceipt(const QString& chatId, const Json& payload, int rango);
    void _avisarAcuse(const QString& chatId, const Json& payload);
    // Counts one more server-side change and signals it.
    void _contarCambio();
    void _mensajeNuevo(const QString& chatId, const std::optional<QString>& tempId, const Json& payload);
    // The server's copy `m` of an own message replaces its temporary copy; false when that is
    // not held.
    bool _reemplazarTemporal(const QString& chatId, const QString& tempId, CronologiaDelChat& mensajes, Json& m);
    void _mensajeActualizado(const QString& chatId, const Json& payload);
    void _chatActualizado(const QString& chatId, const Json& payload);
    void _tareaActualizada(const QString& chatId, const Json& payload);
    // The preview from a new message; a timed one moves the chat to its place.
    void _actualizarVistaPrevia(const QString& chatId, const Json& message);
    void _podarSeleccion();
    // Voice notes downloaded ahead into the media cache (server mode): the chat's last 20
    // messages, newest first, or one message.
    void _precargarAudiosDe(const QString& chatId);
    void _precargarAudio(const Json& message);
    void _enviarLeido(const QString& chatId);
    QCoro::Task<void> _cargarMensajes(QString chatId);
    QCoro::Task<void> _guardarTandaSincronizada(QString chatId, JsonList tanda, std::optional<int64_t> nuevo,
                                                std::optional<int64_t> inicio);
    QCoro::Task<void> _refrescarYCargar(QString chatId);
    // An access that is not synchronised holds the whole workspace: its chats and contacts
    // are taken when the controller is built, and the socket opens with them.
    QCoro::Task<void> _tomarWorkspaceDelAcceso();

    // A token whose weak copies tell late continuations that the controller is gone.
    std::shared_ptr<int> vida_ = std::make_shared<int>(0);

    Clock& clock_;
    std::shared_ptr<AccesoAlServidor> servidor_;
    const AccesoAlServidor::Conducta conducta_;
    std::optional<QString> deviceToken_;
    std::shared_ptr<LocalStore> localStore_;
    // The store writes of this loop turn, and those that start at once after them.
    EscriturasDelTurno escrituras_;
    FabricaDeSocket fabricaDeSocket_;

    Agrupador agrupador_;
    int contadorDeCambios_ = 0;
    bool soloFino_ = false;
    bool disposed_ = false;

    std::unique_ptr<WebSocketClient> socket_;
    Subscription suscripcionDelSocket_;
    bool conectado_ = false;
    bool sesionRevocada_ = false;
    bool chatsCargados_ = false;
    bool cargandoSinChats_ = false;
    std::optional<QString> ultimoError_;
    bool chatsDelServidor_ = false;

    AlmacenDeChats _chats;
    JsonList _contacts;
    QString activeChatId_ = QStringLiteral("1");
    bool chatCerrado_ = false;
    bool chatElegido_ = false;
    MarcasDelChatAbierto chatAbierto_;

    std::optional<QString> myUserId_;
    int64_t ventanaBorrarParaTodosMs_ = 48LL * 3600 * 1000;
    int64_t ventanaDeEdicionMs_ = 15LL * 60 * 1000;
    int64_t maxUploadBytes_ = 62'914'560;
    bool columnasPorEstadoActivas_ = false;
    bool registrarTrabajoActivo_ = false;

    PantallaDelWorkspace* pantalla_ = nullptr;

    EscrituraRemota escritura_;
    EscrituraPropia escrituraPropia_;
    Disponibilidades disponibilidades_;
    LimitadorDeLeidos leidos_;

    struct CargaEnCurso;
    std::map<QString, std::shared_ptr<CargaEnCurso>> cargasEnCurso_;
    std::set<QString> mensajesCargados_;
    std::map<QString, int64_t> recargasRetenidas_;
    std::set<QString> quitados_;

    // Last, so that they go before the state their companions reach.
    mutable std::unique_ptr<Enlace> respuestas_;
    mutable std::unique_ptr<Enlace> fijados_;
    mutable std::unique_ptr<Enlace> mensajes_;
    mutable std::unique_ptr<Enlace> anteriores_;
    mutable std::unique_ptr<Enlace> columnas_;
    mutable std::unique_ptr<Enlace> tablero_;
    mutable std::unique_ptr<Enlace> ediciones_;
    mutable std::unique_ptr<Enlace> creacion_;
    // Asks the user for pictures (nullptr: none is ever picked); before the links that use it.
    std::shared_ptr<ElegidorDeImagenes> elegidorDeImagenes_;
    // Fetches a medium ahead of use; empty: nothing is fetched ahead.
    std::function<void(const QString&)> precargarMedio_;
    std::function<void(bool)> alCambiarPrimerPlano_;
    bool enPrimerPlano_ = true;
    mutable std::unique_ptr<Enlace> lista_;
    mutable std::unique_ptr<Enlace> grupos_;
    mutable std::unique_ptr<Enlace> perfil_;
    mutable std::unique_ptr<Enlace> accesos_;
};

// Removes the keys only this device may set (local file paths, in-memory bytes, upload
// progress, trim bounds, failure records) from a message map that came from the server,
// so that no server or peer map can make the client read or upload a local file.
void sinClavesLocales(Json& message);
// The same for a chat map and the messages it carries, and the local paths of its tasks'
// attachments.
void sinClavesLocalesDeChat(Json& chat);

}  // namespace tolvan
