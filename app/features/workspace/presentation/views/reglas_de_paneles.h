#pragma once

// The geometry and navigation rules of the main screen as pure functions: the layout for a
// window width, the widths of the panes, the Escape chain, the one step a back press
// undoes and the per-chat drafts. The screen reads its state into these inputs and does
// what they answer.

#include "features/escritorio/anchos_del_riel.h"

#include <QHash>
#include <QString>

#include <optional>

namespace tolvan {

// ---- Layout ----

enum class Disposicion {
    angosta,  // one level at a time
    tableta,  // chat list and chat side by side
    ancha,    // rail, chat list, chat and right panel
};

struct EntradaDeDisposicion {
    double ancho = 0;  // logical pixels of the window
    int seccion = 0;   // 0 chats, 1 my board, 2 team or status
    QString leftPanelMode = QStringLiteral("chats");
    bool showChatOnMobile = false;
    bool showRightPanelOnMobile = false;
};

// Wide above 900; side by side from 600 to 900 in the chats section with the chat list as
// left panel and the right panel not open; otherwise narrow.
Disposicion disposicionPara(const EntradaDeDisposicion& entrada);
// The narrow level from the two narrow flags: 0 list, 1 chat, 2 right panel.
int nivelAngosto(bool showChatOnMobile, bool showRightPanelOnMobile);

// ---- Widths ----

constexpr double kAnchoDeListaMinimo = 280;
constexpr double kAnchoDeListaMaximo = 560;
constexpr double kAnchoDePanelDerechoInicial = 380;
constexpr double kAnchoDePanelDerechoMinimo = 280;
constexpr double kAnchoDePanelDerechoMaximo = 600;
// What the chat column keeps at least beside the list (and the right panel).
constexpr double kAnchoDelChatMinimo = 366;

// The chat-list width of the side-by-side layout: 40 % of the window, within 280..360.
double anchoListaTablet(double anchoVentana);

struct AnchosDelPanelDeChats {
    double maximo = 0;      // largest chat-list width
    double automatico = 0;  // width when the user chose none
    double lista = 0;       // chat-list width in use
    bool panelDerechoCabe = false;
};
// For the width W of the chats pane (window − rail − 8), the user's list width if any and
// the right panel's width.
AnchosDelPanelDeChats anchosDelPanelDeChats(double w, std::optional<double> anchoDelUsuario,
                                            double anchoPanelDerecho = kAnchoDePanelDerechoInicial);

// The width W the chats pane works with: the window minus the rail and the rail's 8-px
// divider. The rail counts as nothing while the panoramic board shows.
double anchoDelPanelDeChats(double anchoVentana, double anchoDelRiel, bool panoramico);

// A stored width as it is applied: nothing when absent, infinite or not a number, else
// clamped into [minimo, maximo].
std::optional<double> anchoGuardado(std::optional<double> guardado, double minimo, double maximo);

// The chat-list width after a drag of its divider by d pixels.
double anchoDeListaArrastrado(double actual, double d, double maximo);
// The right panel sits right of its divider: dragging left (d < 0) widens it.
double anchoDePanelDerechoArrastrado(double actual, double d);

// ---- Panoramic mode ----

// A board is in view: always in my board (section 1), never in the team or status section,
// and in the chats section while the board of an open group shows.
bool hayTableroALaVista(int seccion, bool showBoard, bool grupoActivo);
// The panoramic board shows: the mode is on, the layout is wide and a board is in view.
// When the mode is on and this is false the screen switches the mode off after the frame.
bool panoramicoEnEfecto(bool panoramico, Disposicion disposicion, bool tableroALaVista);

// ---- Escape and back ----

struct EstadoDeNavegacion {
    bool ancha = true;
    int nivel = 0;
    int seccion = 0;
    bool busquedaAbierta = false;
    bool haySeleccion = false;
    bool respondiendo = false;
    bool tableroVisible = false;
    bool panelDerechoVisible = false;
    bool panelDerechoEnDetalles = false;
    bool chatAbierto = false;
    bool panelIzquierdoEsLista = true;
    bool notaEsperando = false;
    bool grabando = false;  // an inline voice recording runs or is locked
    bool hayChats = false;
};

enum class PasoDeEsc {
    cerrarBusqueda,
    limpiarSeleccion,
    cancelarRespuesta,
    ocultarTablero,
    cerrarDetallesDeTarea,  // after confirmarSalidaDeTarea
    ocultarPanelDerecho,
    cerrarChat,
    volverALaLista,  // a home panel (profile, settings, …) goes back to the chat list
};
// What one Escape in the chats section does: the first step that applies.
PasoDeEsc pasoDeEsc(const EstadoDeNavegacion& estado);

enum class PasoAtras {
    salir,  // nothing to undo: the page may pop
    limpiarSeleccion,
    cerrarBusqueda,
    descartarNota,
    ocultarTablero,
    volverALaLista,
    cerrarDetallesDeTarea,
    cerrarInfoYVolverAlChat,  // level 2 → 1
    volverALaListaDeChats,    // level 1 → 0
    irASeccionDeChats,
};
// Whether a system back press is held by the screen (never on wide windows).
bool interceptaAtras(const EstadoDeNavegacion& estado);
// The one step a back press undoes; `salir` when the screen does not hold it.
PasoAtras pasoAtras(const EstadoDeNavegacion& estado);

// Whether a swipe back may start at the narrow level shown: never on wider layouts, while
// messages are selected, the chat search is open or a voice note is being recorded or waits;
// at level 0 only with a home panel open, at level 1 when there is any chat.
bool puedeVolverDeslizando(const EstadoDeNavegacion& estado);

// ---- Drafts ----

// The composer text left unsent in each chat, exactly as typed; a blank text removes the
// chat's entry.
class Borradores {
public:
    void guardar(const QString& chatId, const QString& texto);
    QString de(const QString& chatId) const { return porChat_.value(chatId); }
    bool tiene(const QString& chatId) const { return porChat_.contains(chatId); }
    // Keeps the composer's text for the chat being left and gives the text the composer
    // shows for the chat being opened (the same text when the chat stays).
    QString alCambiarDeChat(const QString& chatActual, const QString& chatNuevo, const QString& textoDelCompositor);

private:
    QHash<QString, QString> porChat_;
};

}  // namespace tolvan
