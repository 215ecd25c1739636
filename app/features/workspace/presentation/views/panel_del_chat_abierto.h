#pragma once

// The open chat's pane of the main screen: the column on the chat's wallpaper holding the
// chat header, the pinned-message bar's slot, the visitor bar, the search bar, the feed, the
// selection bar (in the header's place while messages are selected) and the composer, with
// the drop zone over the chat area and the attachment flows. It owns the pane's state (the
// composer's drafts per chat, the message to bring into view, the last first-unread jump)
// and answers the selection bar, the feed rows' selection and send-status taps and the
// message menu (AccionesDeMensaje) itself; what belongs to other parts of the screen leaves
// as signals.

#include "features/workspace/presentation/views/reglas_de_paneles.h"
#include "features/workspace/presentation/widgets/feed/barra_de_seleccion.h"
#include "features/workspace/presentation/widgets/feed/islas_del_mensaje.h"
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_visita.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

class QEvent;
class QKeyEvent;
class QPoint;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace tolvan {

class AccionesDeMensaje;
class ArrastreDeArchivos;
class BarraDeBusqueda;
class CabeceraDelChat;
class ChatFeed;
class CompositorDelChat;
class FlujosDeAdjuntos;
class MobileWorkspaceController;
class ModeloDelFeed;
class WorkspaceController;
class ZonaParaSoltar;
struct MensajeSeleccionado;

// What the pane asks of the screen around it; the visit's "Salir" goes through it too.
class AnfitrionDelPanelDelChat : public SalidaDeVisita {
public:
    // The chats section shows: only there does a drop send to the open chat.
    virtual bool enSeccionDeChats() const = 0;
    // The wide layout is in use (the selection bar's form, no islands, the message menu on a
    // right click).
    virtual bool enDisposicionAncha() const = 0;
    // The sections controller, made on first use (the message menu's teams entries).
    virtual MobileWorkspaceController& mobile() = 0;
};

// What the choice of a chat does to the pane (the screen's navigation makes the choice).
class CambioDeChatEnElPanel {
public:
    // Before the chat `nuevo` opens in place of `actual`: no message waits to be brought into
    // view any more, and the composer's text is kept as `actual`'s draft; answers `nuevo`'s.
    virtual QString alDejarElChat(const QString& actual, const QString& nuevo) = 0;
    // After it opened: the composer takes `borrador` when one is given, the feed shows the
    // chat from its bottom and, with `enfocar`, the composer takes the keyboard focus.
    virtual void alAbrirElChat(const QString& chatId, const std::optional<QString>& borrador, bool enfocar) = 0;

protected:
    ~CambioDeChatEnElPanel() = default;
};

class PanelDelChatAbierto final : public QObject, public CambioDeChatEnElPanel {
    Q_OBJECT

public:
    // Builds the pane's column as a page of `centro`; `pantalla` is the
    // screen its sheets, toasts and drags belong to, and the pane's parent.
    PanelDelChatAbierto(WorkspaceController& controller, AnfitrionDelPanelDelChat& anfitrion, QWidget& pantalla,
                        QStackedWidget& centro);
    ~PanelDelChatAbierto() override;

    QWidget* columna() const { return columna_; }
    CabeceraDelChat* cabecera() const { return cabecera_; }
    // The narrow header's back button.
    QToolButton* botonAtras() const;
    ChatFeed* feed() const { return feed_; }
    CompositorDelChat* compositor() const { return compositor_; }
    FlujosDeAdjuntos& flujosDeAdjuntos() const { return *flujos_; }
    BarraDeBusqueda* barraDeBusqueda() const { return barraDeBusqueda_; }
    ZonaParaSoltar* zonaParaSoltar() const { return zona_; }
    BarraDeVisita* barraDeVisita() const { return barraDeVisita_; }
    BarraDeSeleccion* barraDeSeleccion() const { return barraDeSeleccion_; }

    // ---- The composer and its drafts ----
    const Borradores& borradores() const { return borradores_; }
    QString textoDelCompositor() const;
    void setTextoDelCompositor(const QString& texto);

    // ---- The header ----
    // The header for the layout: the narrow or the wide one, the wide one's info button
    // hidden while the right panel shows beside the chat.
    void actualizarCabecera(bool angosta, bool ocultarInfo);

    // ---- The feed's model ----
    // The feed shows that chat (a model of its own, made once per chat); a new message keeps
    // it at the bottom when it was near it.
    void abrirFeedDe(const QString& chatId);
    ModeloDelFeed* modeloDelFeed() const { return modeloDelFeed_; }
    // What the feed shows besides the messages: who is typing, the unread divider and its
    // count, the members' names and pictures.
    void actualizarExtrasDelFeed();
    void bajarAlFinal();
    // The model stops following the controller (before the controller goes).
    void soltarModeloDelFeed();

    // ---- Jumps in the feed ----
    // A message to bring into view once the feed holds it (with a highlight), or none.
    void setMensajePendiente(std::optional<QString> messageId);

    // ---- Following the screen ----
    // After each layout: the search bar, the drop zone, the wallpaper, the older pages'
    // spinner and the feed's automatic jumps.
    void actualizar();
    void actualizarBarraDeVisita();

    // ---- The message menu ----
    // Makes the message menu's actions and connects the feed's and the selection bar's ways
    // to them (once, where the screen's feed wiring starts).
    void conectarMenuDeMensaje();
    // Forwards the message of that chat with that id as the chat holds it now; nothing when it
    // is gone.
    QCoro::Task<void> reenviarMensaje(QString chatId, QString messageId);

    // ---- Selection mode ----
    BarraDeSeleccion::Configuracion _buildSelectionBar(bool desktop) const;
    // Whether the deleted message with that id of the active chat still offers the task entries.
    bool _eliminadoTieneMas(const QString& messageId) const;
    std::optional<QString> _ultimoMensajeSeleccionable() const;

Q_SIGNALS:
    // The selection bar's edit, forward and "more" buttons (the edit dialog, the forward sheet,
    // the message menu reduced to the remaining items at a global point): the message menu
    // answers them once connected, and the bar offers each only while something does.
    void edicionPedida(const QString& messageId);
    void reenvioDeSeleccionPedido();
    void menuRestantePedido(const QString& messageId, const QPoint& global);
    // The emoji chooser to react to a message (the feed's hover button, "more emojis" and the
    // menu's "Más emojis").
    void reaccionPedida(const QString& messageId);
    // The message menu's ways out of the chat: "Ver tablero" of a task created here (the
    // board of that group chat) and "Abrir tarea" (the task made from that message of the
    // active chat).
    void tableroDeGrupoPedido(const QString& chatId);
    void tareaDeMensajePedida(const QString& messageId);
    // The feed took a model for another chat (still inside its batch of settings).
    void modeloDelFeedCambiado(ModeloDelFeed* modelo);
    // The header's requests that other panes answer: back, the chat's information (the
    // narrow title, the wide title and the wide info button), a new task and the group's board.
    void atrasPedido();
    void infoDelChatPedida();
    void tituloTocadoEnComputadora();
    void infoPedidaEnComputadora();
    void nuevaTareaPedida();
    void tableroDelChatPedido();
    // The active chat was left or deleted from the header's menu.
    void chatEliminado();

protected:
    // A letter typed on the header or the feed goes to the composer.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // A printable key that the header's controls or the feed left (the narrow back arrow keeps
    // the keyboard after a chat opens there; the feed after a message's menu or a dialog opened
    // from it closes): the composer takes the keyboard and the letter,
    // so the rest of what is typed lands there too; false for any other key.
    bool escribirEnElCompositor(const QKeyEvent& tecla);
    QString alDejarElChat(const QString& actual, const QString& nuevo) override;
    void alAbrirElChat(const QString& chatId, const std::optional<QString>& borrador, bool enfocar) override;
    void construirColumna();
    void construirBarraDeBusqueda(QVBoxLayout* columna);
    void conectarFilasDelFeed(QVBoxLayout* columna);
    void conectarAdjuntosYCarga();
    // The header's actions: selecting the last message (narrow) and leaving or deleting the
    // chat after asking are the pane's; the others leave as signals.
    void conectarCabecera();
    QCoro::Task<void> _confirmarEliminarChatActivo();
    // A text left the composer: the chat's draft is forgotten and the feed goes down.
    void enviar();
    // The message menu at a point of the screen (the menu reduced to the items the selection
    // bar lacks with `soloElResto`).
    void abrirMenuDeMensaje(const QPoint& global, const QString& messageId, bool soloElResto = false);
    // The feed's secondary action on a message (a right click or a long press at a point of
    // the screen): its menu there on wide windows, else the start of a selection.
    void accionSecundaria(const QString& messageId, const QPoint& global);
    // Selects a message that is not selected yet, taking the keyboard focus away first.
    void _empezarSeleccion(const QString& messageId);
    // Selection mode follows the controller's selection.
    void alCambiarSeleccion();
    // A tap on a send-status piece of a row; false: not one.
    bool tocarEstadoDeEnvio(const QString& messageId, const QString& accion);
    void _copiarSeleccionados(const std::vector<MensajeSeleccionado>& seleccionados);
    QCoro::Task<void> _destacarSeleccionados(bool todosDestacados);
    QCoro::Task<void> _confirmarEliminarSeleccion();
    std::optional<OpcionesDeIslas> _islasDelMensaje() const;
    QCoro::Task<void> mostrarDetalleDelFallo(QString messageId);
    void _scrollToSearchFocus();
    void _cargarAnterioresSiHaceFalta();
    QCoro::Task<void> cargarAnterioresDe(QString chatId);
    void actualizarBusqueda();
    void actualizarZona();
    bool chatAbiertoParaLaZona() const;
    // The feed's automatic jumps: to a pending message, else to the first unread one.
    void saltosDelFeed();
    void irAlMensajeCuandoEste(const QString& id, bool resaltar, int duracion, int intentos = 20);
    QStringList idsDelChatActivo() const;

    WorkspaceController& controller_;
    AnfitrionDelPanelDelChat& anfitrion_;
    QWidget& pantalla_;
    QStackedWidget& centro_;
    QWidget* columna_ = nullptr;
    CabeceraDelChat* cabecera_ = nullptr;
    // Where the pinned-message bar goes, between the header and the search bar.
    QVBoxLayout* ranuraDeFijado_ = nullptr;
    BarraDeVisita* barraDeVisita_ = nullptr;
    BarraDeBusqueda* barraDeBusqueda_ = nullptr;
    ChatFeed* feed_ = nullptr;
    ModeloDelFeed* modeloDelFeed_ = nullptr;
    BarraDeSeleccion* barraDeSeleccion_ = nullptr;
    QPointer<QWidget> cabeceraDelChat_;
    CompositorDelChat* compositor_ = nullptr;
    FlujosDeAdjuntos* flujos_ = nullptr;
    ZonaParaSoltar* zona_ = nullptr;
    ArrastreDeArchivos* arrastre_ = nullptr;
    // The message menu's actions (from conectarMenuDeMensaje on).
    AccionesDeMensaje* acciones_ = nullptr;
    Borradores borradores_;
    // A message to bring into view once the feed is built.
    std::optional<QString> mensajePendiente_;
    std::optional<QString> ultimoPrimerNoLeido_;
};

}  // namespace tolvan
