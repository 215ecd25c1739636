#pragma once

// The main screen of a signed-in session: the rail, the chat list, the open chat and the
// right panel on wide windows; the list and the chat side by side on medium ones; one level
// at a time on narrow ones. It owns the screen's state (EstadoDePantallaPrincipal), the
// sections controller and, when told to, the workspace controller; it binds to the
// view-models through their signals and calls the controller's operations. The layout
// follows the pure rules of reglas_de_paneles.h.

#include "features/workspace/presentation/views/reglas_de_paneles.h"
// The narrow swipe back (its questions are the navigation's).
#include "features/workspace/presentation/views/gesto_de_volver.h"
// The open chat's pane.
#include "features/workspace/presentation/views/panel_del_chat_abierto.h"
// The right panel.
#include "features/workspace/presentation/views/panel_derecho.h"
// The section and the narrow level shown.
#include "features/workspace/presentation/views/navegacion_de_pantalla.h"
// The left column: the chat list's sidebar, its bar and the bottom navigation.
#include "features/workspace/presentation/views/columna_de_la_lista.h"
// [escritorio] Keyboard shortcuts.
#include "features/escritorio/atajos.h"

#include "core/ui/valor_observable.h"
#include "features/workspace/domain/models/destino_de_nueva_tarea.h"
#include "features/workspace/domain/models/group_board_summary.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/auth/links/share_receiver.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

class AccionesDeArchivos;
class BotonDeMiEstado;
class DesktopNotifier;
class DesktopWorkspaceNavigation;
class MobileHomeNavigation;
class MobileWorkspaceHome;
class DesktopWorkspaceOverview;
class FabricaDeTableroEmbebido;
class AperturaDeTareas;
class SalidasDeTarea;
class MobileTask;
struct AvailabilityPerson;
class _DesktopPeoplePanel;
class _PeopleGrid;
class DivisorRedimensionable;
class EmptyState;
class EstadoDePantallaPrincipal;
class EnlaceConElWorkspace;
class FuenteDeMiTablero;
class FuenteDeSecciones;
class InsigniaDeNoLeidos;
class LeftSidebar;
class ListaDeChatsView;
class MobileWorkspaceController;
class ModeloDeListaDeChats;
class ModeloDelFeed;
class Preferences;
class WorkspaceController;
class GroupInfoDialog;
class Ruta;
// The folding side panels.
class PanelPlegable;
class MilestoneBoardView;
class ModeloDelTablero;
class TituloSelectorDeTablero;

class WorkspaceView : public QWidget,
                      public AnfitrionDeNavegacion,
                      public AnfitrionDeLaColumna,
                      public AnfitrionDelPanelDelChat,
                      public AnfitrionDelPanelDerecho {
    Q_OBJECT

public:
    static constexpr const char* kClaveAnchoLista = "tolvan.desktop.chatListWidth";

    struct Opciones {
        // The session's controller; none: a demo workspace of the screen's own.
        WorkspaceController* controller = nullptr;
        std::function<void()> onLogout;
        // The screen disposes the given controller with itself.
        bool ownsController = false;
        // The sections' sources (none in the demo workspace); they must outlive the screen.
        FuenteDeSecciones* secciones = nullptr;
        FuenteDeMiTablero* miTablero = nullptr;
        // Where the pane widths are kept; the process-wide preferences when absent.
        Preferences* preferencias = nullptr;
        // The desktop notifier; the process-wide one (if started) when absent.
        DesktopNotifier* notificador = nullptr;
    };

    explicit WorkspaceView(Opciones opciones, QWidget* parent = nullptr);
    ~WorkspaceView() override;

    WorkspaceController& controller() { return *_controller; }
    EstadoDePantallaPrincipal& estado() { return *estado_; }
    bool _ownsController() const { return ownsController_; }
    // The sections controller, made on first use.
    MobileWorkspaceController& mobile() override;

    Disposicion disposicion() const { return disposicion_; }
    // The section and the narrow level shown, the rail, the choice of a chat and the steps
    // between them.
    NavegacionDePantalla& navegacion() const { return *navegacion_; }
    std::optional<double> anchoListaChats() const { return _anchoListaChats; }
    double anchoPanelDerecho() const { return _anchoPanelDerecho; }
    // The chat-list width in use on the wide layout (after the rules).
    double anchoDeListaEnUso() const;
    // The open chat's pane: its header, feed, composer, selection mode and message menu.
    PanelDelChatAbierto& panelDelChat() const { return *panelDelChat_; }
    // How many times the layout was rebuilt (a live burst repaints rows, not the screen).
    int reconstrucciones() const { return reconstrucciones_; }

    // The pane dividers (a drag step by d pixels, its end, a double tap).
    void arrastrarDivisorDeLista(double d);
    void soltarDivisorDeLista();
    void reiniciarDivisorDeLista();

    // ---- The application's lifecycle (workspace_view_ciclo.cpp) ----
    // Back in front: refreshes the list (server mode) and withdraws read chats'
    // notifications; hidden or suspended: sends the owed read marks at once.
    void alCambiarCicloDeVida(Qt::ApplicationState estado);

    // The emoji chooser (a 340 px sheet) to react to a message (workspace_view_feed.cpp).
    void _elegirReaccion(const QString& messageId);

    // ---- Outside destinations (workspace_view_destinos.cpp) ----
    // Opens the chat a task came from, or says the group is not the user's.
    void _openTaskSourceChat(const QString& chatId);

Q_SIGNALS:
    // The layout was rebuilt.
    void reconstruida();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    // ---- Steps that only the screen's own files take ----
    void alElegirSeccion(int section, int anterior);
    // The right divider's drag step.
    void arrastrarDivisorDerecho(double d);
    // The navigation's questions to the screen.
    void enfocarFilaDelChatCerrado(const QString& chatId) override;
    void devolverElFocoAlChat() override;
    void enfocarTrasDejarElPanel(const QString& panel) override;
    CambioDeChatEnElPanel& panelAlCambiarDeChat() override { return *panelDelChat_; }
    QWidget* paginaDelNivel(int nivel) override;
    // Leaves a home panel (profile, settings, …) for the chat list, emptying the contact search.
    void _cerrarPanelDeInicio() override;
    // Withdraws the desktop notifications of the chats without unread messages
    // (workspace_view_ciclo.cpp).
    QCoro::Task<void> _barrerAvisosLeidos();
    // The viewer on a photo of the open chat, with the chat's pictures as its gallery
    // (workspace_view_feed.cpp).
    void _abrirFoto(const QString& messageId);
    // Plays a video message of the open chat in the video player.
    void _abrirVideo(const QString& messageId);
    // The sheet of a sticker message; its forward button forwards the message.
    QCoro::Task<void> _abrirSticker(QString messageId);
    // Takes the pending board or task destination (once) and goes to my board
    // (workspace_view_destinos.cpp).
    void _abrirDestinoDelWidget();

    void construirPiezas();
    void construirLista();
    void construirChat();
    void construirPanelDerecho();
    void _setUp();
    QCoro::Task<void> cargarDelServidor();
    QCoro::Task<void> alReanudar();
    DesktopNotifier* notificador() const;
    // Opens the chat a notification or a chat link asked for (once per request).
    void _openPendingPushChat();
    QCoro::Task<void> abrirChatPendiente(QString chatId, std::optional<QString> messageId);
    void _dispose();
    void _restaurarAnchoListaChats();
    void _guardarAnchoListaChats();
    // Lays the panes out for the current width and state (the "build" of the screen).
    void reconstruir();
    void pedirReconstruccion();
    void colocarAncha(const QRect& area);
    void colocarTableta(const QRect& area);
    void colocarAngosta(const QRect& area);
    // Shows a pane the current layout places; the layout hides the others once it is done.
    void mostrarPieza(QWidget* pieza);
    void actualizarCentro();
    void actualizarCabecera();
    void actualizarNoLeidos();
    // The main menu's dialogs and pages (workspace_view_dialogos.cpp).
    void conectarDialogosDelMenu();
    // The feed's extras and answers (workspace_view_feed.cpp).
    void conectarFeed();
    Preferences& preferencias() const;
    // [lista] `_abrirDestacado`: opens a starred message's chat at that message.
    QCoro::Task<void> _abrirDestacado(QString chatId, QString messageId);
    // [lista] Opens the direct chat of a contact of the new-chat panel.
    QCoro::Task<void> abrirChatDeContacto(QString id, QString nombre);

    WorkspaceController* _controller = nullptr;
    std::unique_ptr<WorkspaceController> controladorPropio_;
    bool ownsController_ = false;
    std::function<void()> onLogout_;
    FuenteDeSecciones* fuenteSecciones_ = nullptr;
    FuenteDeMiTablero* fuenteMiTablero_ = nullptr;
    Preferences* preferencias_ = nullptr;
    DesktopNotifier* notificador_ = nullptr;
    EstadoDePantallaPrincipal* estado_ = nullptr;
    std::unique_ptr<EnlaceConElWorkspace> enlace_;
    std::unique_ptr<MobileWorkspaceController> _mobile;

    NavegacionDePantalla* navegacion_ = nullptr;
    // The narrow level on screen after the last layout (-1 outside the narrow layout).
    int nivelMostrado_ = -1;
    // A narrow step back to `nivel` hid the page that held the focus: the chat's row in the
    // list takes it at level 0, the open chat's composer (or feed) at level 1.
    void enfocarTrasVolver(int nivel);
    // The open chat was deleted or left: the step back to the list gives the keyboard to the
    // list's current row (the one that took its place).
    bool seguirEnLaFilaActual_ = false;
    void enfocarElChatAbierto();
    std::optional<double> _anchoListaChats;
    double _anchoPanelDerecho = kAnchoDePanelDerechoInicial;
    std::optional<QString> _ultimoMensajeVisto;
    Disposicion disposicion_ = Disposicion::ancha;
    int reconstrucciones_ = 0;
    // The panes the layout being built placed (mostrarPieza).
    QSet<QWidget*> piezasColocadas_;
    bool reconstruccionPedida_ = false;
    bool disposed_ = false;

    // Pieces (children of the screen, placed by reconstruir()).
    // [lista] The left column (its widgets are the screen's children).
    ColumnaDeLaLista* columna_ = nullptr;
    // The narrow swipe back; the navigation answers its questions.
    GestoDeVolver* gestoDeVolver_ = nullptr;
    // A swipe went back to `nivel` with its page in place: laid out at once, without a slide.
    void alVolverDeslizando(int nivel);
    // The sections' screens follow the sections controller once one of them first shows.
    void seguirSecciones();
    // The people views' actions: the status editor and picker, a new chat, a task.
    void seguirPersonas(_DesktopPeoplePanel* panel);
    void seguirGrilla(_PeopleGrid* grilla);
    // A person's screen as a page (the teams views' members).
    void abrirPersonaDeSecciones(const AvailabilityPerson& person);
    // A task of a person's screen: `_openTask`, without the group's board.
    void abrirTareaDePersona(const MobileTask& task);
    // The narrow home's body takes the list's place for the chosen section.
    void mostrarSecciones();
    // The list bar's title in a section other than chats.
    QString tituloDeSeccion();
    // The wide page of the sections in the centre, and what it is given on each showing.
    void construirResumen();
    void mostrarResumen();
    std::shared_ptr<FabricaDeTableroEmbebido> tableroEnMiTablero_;
    std::shared_ptr<AperturaDeTareas> aperturaDeTareas_;
    // Where a task page of the sections leads: its chat and its group's board.
    std::shared_ptr<SalidasDeTarea> salidasDeTarea_;
    // The sections link opens My-board tasks through this screen.
    void enlazarAperturaDeTareas();
    // `_tableroElegido`: the group whose board shows inside My board (wide windows).
    ValorObservable<std::optional<QString>> _tableroElegido;
    bool siguiendoSecciones_ = false;
    DivisorRedimensionable* divisorLista_ = nullptr;
    QStackedWidget* centro_ = nullptr;
    EmptyState* sinChat_ = nullptr;
    DesktopWorkspaceOverview* resumen_ = nullptr;
    PanelDelChatAbierto* panelDelChat_ = nullptr;
    DivisorRedimensionable* divisorDerecho_ = nullptr;
    PanelDerecho* panelDerecho_ = nullptr;
    // What the taps on voice notes, file cards and contact cards do; it reads the feed's model.
    AccionesDeArchivos* archivos_ = nullptr;
    int ultimosNoLeidos_ = -1;

    // [cabecera] The chat header's actions and the ways out of the message menu
    // (workspace_view_cabecera.cpp).
private:
    void conectarCabecera();
    void actualizarCabeceraDelChat();
    // Whether the right panel fits beside the chat on this window.
    bool panelDerechoCabe() const;
    void _abrirInfoEnComputadora(bool cabe);
    void _showDesktopInfoDialog();
    void _openChatInfo();
    // The group panel's host actions, the composer's emoji sheet, the new-chat page and
    // items shared into the program (workspace_view_info.cpp).
    // `_openNewChatScreen`: refreshes the contacts and pushes the new-chat page.
    void _openNewChatScreen();
    // `_elegirChatParaCompartido`: the share page for the items (replacing an earlier one on
    // top); the chosen chat opens and receives them.
    void _elegirChatParaCompartido(std::vector<SharedItem> elementos);
    void _deliverSharedItems(const QString& chatId, const std::vector<SharedItem>& elementos);
    // Closes the group or contact panel (after leaving or deleting the group).
    void cerrarPanelDeInfo();
    // `_showAgentsSheet`: "Charlar con…", then the agent's direct chat or an access link.
    QCoro::Task<void> _showAgentsSheet();
    // `_handleOpenSelfChat`: the own notes chat, then the narrow chat level.
    QCoro::Task<void> _handleOpenSelfChat();

private:
    // The right panel's questions to the screen.
    // (and the navigation's).
    Disposicion disposicionEnUso() const override { return disposicion_; }
    void conectarPanelDeGrupo(GroupInfoDialog* grupo) override;
    QCoro::Task<void> _showEmojiPicker(QWidget* ancla);
    void escucharCompartidos();
    void dejarDeEscucharCompartidos();
    int compartidosId_ = 0;
    QPointer<Ruta> rutaCompartir_;

    // [escritorio] Runs one keyboard shortcut of the wide layout (workspace_view_atajos.cpp).
    void _alApretarAtajo(const ResultadoDeAtajo& atajo);

    // The board picker and the way to a board (workspace_view_tableros.cpp).
public:
    // The key of the board title the picker drops from.
    static constexpr const char* kTituloDelTableroKey = "titulo-del-tablero";
    // Goes to a board: none is the user's own board (section 1).
    void _irATablero(const std::optional<QString>& id);
    // Shows a group's board: records it as recent, opens the group's chat, switches the
    // board on (wide) or goes to level 2 (narrow). Nothing for an unknown or direct chat.
    void _abrirTableroDeGrupo(const QString& id);
    // A group's board for showing inside My board: a spinner until that chat is the active
    // one (it is opened after the next frame), then the group's board without a back action.
    QWidget* _tableroDeGrupoEnMiTablero(const QString& chatId, QWidget* titulo);
    // A task of My board opened as its group shows it: lent to its chat first when that
    // chat's list does not hold it; false when it could not be lent.
    QCoro::Task<bool> _abrirTareaComoEnElGrupo(MobileTask task);
    DesktopWorkspaceOverview* resumen() const { return resumen_; }
    ValorObservable<std::optional<QString>>& tableroElegido() { return _tableroElegido; }
    // Opens the task made from the active chat's message with that id: its page when the task
    // has an id, else the task in the details panel; an error toast when the active chat
    // holds no such task.
    void _abrirHitoDeMensaje(const QString& messageId);

private:
    // Opens the board picker and goes to the chosen board.
    QCoro::Task<void> _abrirSelectorDeTableros();
    // The open chat's new task: the message-to-task sheet for it.
    void _nuevaTareaParaUnGrupo();
    // A new task from My board in the given state: the personal board or a group with
    // `destino` set, else the user picks (returns at once).
    void _nuevaTareaDesdeMiTablero(TaskWorkflow estado, std::optional<DestinoDeNuevaTarea> destino = std::nullopt);
    // My board's views: the list and the sliding board in the narrow home's frame, the
    // desktop board on the wide page (made again when panoramic mode changes its margin).
    void ponerVistasDeMiTablero();
    void ponerTableroDeEscritorio();
    // A tap on a task of My board's views: `_openTask`, as in its group or its page.
    void abrirTareaDeMiTablero(const QString& taskId);
    // A state's page of My board, pushed over the screen.
    void abrirPaginaDeEstado(TaskWorkflow estado);
    // The group task's details over its chat (made the active one for them): however they
    // close, the chat active before comes back (closed again when none was open) and a lent
    // task is returned; then the sections reload.
    // `conIrAlChat`: the page offers "Ir al chat", which, once the page has closed, opens the
    // chat at `mensajeDeOrigen`.
    QCoro::Task<void> _mostrarDetalleDeGrupo(QString chatId, QString taskId, bool prestada = false,
                                             std::optional<QString> mensajeDeOrigen = std::nullopt,
                                             bool conIrAlChat = false);
    // A tap on a line of the trail of tasks under a message.
    void tocarTareaCreada(const QString& messageId, const QString& tareaId);
    // The active chat's task at that place becomes the one whose details show; `stay` also
    // shows the wide layout's right panel, otherwise the narrow layout goes to level 2.
    void _selectMilestone(int index, bool stay);
    // After a task was chosen for the details: the narrow layout goes to level 2 unless `stay`.
    void mostrarTareaElegida(bool stay);
    // The user's own tasks that are not done.
    int _misAbiertas();

    // The open chat pane's questions to the screen.
    bool enSeccionDeChats() const override;
    bool enDisposicionAncha() const override;
    QCoro::Task<bool> salirDeVisita(QString equipoId) override;
    // Section 0 with the board switched on and a group open.
    bool tableroEnVista() const;
    // The board the picker marks as shown: none for my board, empty for none.
    std::optional<QString> tableroActual() const;
    // Pops every page pushed above the first.
    void volverALaPrimeraRuta();
    // The group board's slot and panoramic mode (workspace_view_tableros.cpp).
public:
    // `_panoramico`: the board takes the whole width while it shows on the wide layout; the
    // board's own button switches it on, Escape and the screen's rules switch it off.
    ValorObservable<bool>& panoramico() { return _panoramico; }
    // The panoramic board shows: the rail and the chat list are folded away.
    bool panoramicoEnEfecto() const;
    PanelPlegable& plegableDeLaLista() const { return *plegableLista_; }
    // The group's board while it shows, else null.
    MilestoneBoardView* tableroDelGrupo() const { return tableroDelGrupo_; }

private:
    // `_hayTableroALaVista`: my board, or a group's board in the chats section.
    bool _hayTableroALaVista() const;
    PanelPlegable& plegableDelRiel() const { return *plegableRiel_; }
    void construirTableroDelGrupo();
    // The slot shows the open group's board in place of the chat (wide layout); the board and
    // its view-model exist only while it shows.
    bool mostrarTableroDelGrupo();
    void crearTableroDelGrupo();
    void soltarTableroDelGrupo();
    TituloSelectorDeTablero* tituloDelTablero(const GroupBoardSummary& grupo);
    void _alCambiarPanoramico();
    // After a layout with the mode on but no panoramic board: the mode goes off.
    void revisarPanoramico();
    // The width the chats pane works with on the wide layout.
    double anchoParaLosChats() const;
    QWidget* ranuraDelTablero_ = nullptr;
    MilestoneBoardView* tableroDelGrupo_ = nullptr;
    ModeloDelTablero* modeloDelTablero_ = nullptr;
    GroupBoardSummary tituloDelTablero_;
    ValorObservable<bool> _panoramico{false};
    PanelPlegable* plegableRiel_ = nullptr;
    PanelPlegable* plegableLista_ = nullptr;
    bool revisionPanoramicaPedida_ = false;
};

}  // namespace tolvan
