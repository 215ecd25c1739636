#pragma once

// Where the main screen is and how it moves: the section chosen on the rail or the narrow
// home's bar (0 is the chats), the narrow layout's level (0 the list, 1 the chat, 2 the
// right-panel page) and whether the last level change went forward; the navigation rail of
// the wide layout with its width; the choice of a chat, and the Escape and back rules. It
// writes the screen's state for each step and says so; the screen lays itself out again and
// does what a section change asks of the rest (refreshing the sections, opening the chat
// again). What it needs of the screen it asks through AnfitrionDeNavegacion.

#include "features/workspace/presentation/views/reglas_de_paneles.h"

#include <QObject>
#include <QString>

class QRect;
class QWidget;

namespace tolvan {

class DesktopWorkspaceNavigation;
class EstadoDePantallaPrincipal;
class MobileWorkspaceController;
class PanelDelChatAbierto;
class PanelPlegable;
class Preferences;
class WorkspaceController;

// What the navigation asks of the screen it moves.
class AnfitrionDeNavegacion {
public:
    // The layout in use after the last build of the screen.
    virtual Disposicion disposicionEnUso() const = 0;
    // The sections controller, made on first use (the rail's third section follows its teams).
    virtual MobileWorkspaceController& mobile() = 0;
    // The open chat's pane: the draft kept across a chat switch, the feed following the chat
    // chosen, the composer's focus.
    virtual PanelDelChatAbierto& panelDelChat() const = 0;
    // Empties the chat list's search field (Escape back to the list).
    virtual void vaciarBusquedaDeChats() = 0;
    // Escape closed the chat `chatId`: the keyboard goes on from its row in the chat list.
    virtual void enfocarFilaDelChatCerrado(const QString& chatId) = 0;
    // Escape hid the right panel: a focus left in it (or on the screen) goes to the open chat.
    virtual void devolverElFocoAlChat() = 0;

protected:
    ~AnfitrionDeNavegacion() = default;
};

class NavegacionDePantalla final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kClaveAnchoRiel = "tolvan.desktop.navigationWidth";

    // The rail is made at once as the screen's first piece (so it comes first in Tab order).
    NavegacionDePantalla(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                         AnfitrionDeNavegacion& anfitrion, Preferences& preferencias, QWidget& pantalla);

    int workspaceSection() const { return _workspaceSection; }
    int mobileLevel() const { return _mobileLevel; }
    bool avanzando() const { return _avanzando; }

    void _selectWorkspaceSection(int section);
    void _navigateToMobileLevel(int level);
    // The chats section with the new-chat panel in the list's place.
    void _irANuevoChat();
    // The narrow level the screen's state gives, after a layout.
    void seguirNivel(int level) { _mobileLevel = level; }

    // ---- The chats ----
    // Opens a chat: the draft of the chat left is kept and the new one's is put back, the
    // board gives way, the narrow layout goes to the chat's level and, on the desktop, the
    // composer takes the focus.
    void _handleChatSelected(const QString& id);
    // One Escape of the wide layout's chats section.
    void _alApretarEsc();
    // A system back press: undoes one step and answers true, or answers false when the
    // page may go.
    bool alApretarAtras();
    // The state the Escape and back rules read, from the controller and the screen.
    EstadoDeNavegacion estadoDeNavegacion() const;

    // ---- [escritorio] The rail ----
    DesktopWorkspaceNavigation& riel() const { return *riel_; }
    double navigationWidth() const { return _navigationWidth; }
    // Takes the kept width unless the rail was resized already; answers whether it did.
    bool _restoreNavigationWidth();
    // Places the rail at the area's left through its folding panel; answers the width it
    // takes (less while it folds).
    int colocarRiel(const QRect& area, PanelPlegable& plegable);
    void setNoLeidos(int n);

Q_SIGNALS:
    // The narrow level changed: the screen is laid out again.
    void nivelCambiado();
    // A section was chosen (after the state was written and the controller notified).
    void seccionElegida(int section, int anterior);
    // The rail was resized: the screen is laid out again at once.
    void anchoDelRielCambiado();

private:
    void setNavigationWidth(double ancho);
    void _persistNavigationWidth();

    WorkspaceController& controller_;
    EstadoDePantallaPrincipal& estado_;
    AnfitrionDeNavegacion& anfitrion_;
    Preferences& preferencias_;
    int _workspaceSection = 0;
    int _mobileLevel = 0;
    bool _avanzando = true;
    DesktopWorkspaceNavigation* riel_ = nullptr;
    double _navigationWidth;
    bool _navigationWidthTouched = false;
    bool rielSigueEquipos_ = false;
};

}  // namespace tolvan
