#pragma once

// Where the main screen is and how it moves: the section chosen on the rail or the narrow
// home's bar (0 is the chats), the narrow layout's level (0 the list, 1 the chat, 2 the
// right-panel page) and whether the last level change went forward; the navigation rail of
// the wide layout with its width; the choice of a chat, and the Escape and back rules. It
// writes the screen's state for each step and says so; the screen lays itself out again and
// does what a section change asks of the rest (refreshing the sections, opening the chat
// again). It also answers the narrow swipe back (GestoDeVolver): which page is swiped, what
// lies under it and the step back a completed swipe takes. What it needs of the screen it
// asks through AnfitrionDeNavegacion.

#include "features/workspace/presentation/views/gesto_de_volver.h"
#include "features/workspace/presentation/views/reglas_de_paneles.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QRect;
class QWidget;

namespace tolvan {

class CambioDeChatEnElPanel;
class DesktopWorkspaceNavigation;
class EstadoDePantallaPrincipal;
class MobileWorkspaceController;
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
    // What a chat choice changes in the open chat's pane: the draft kept across the switch,
    // the feed following the chat chosen, the composer's focus.
    virtual CambioDeChatEnElPanel& panelAlCambiarDeChat() = 0;
    // The narrow layout's page of that level (0 the list's column, 1 the centre, 2 the right
    // panel's page); none once the screen is being disposed.
    virtual QWidget* paginaDelNivel(int nivel) = 0;
    // Leaves a home panel (profile, settings, …) for the chat list, emptying the contact search.
    virtual void _cerrarPanelDeInicio() = 0;
    // Escape closed the chat `chatId`: the keyboard goes on from its row in the chat list.
    virtual void enfocarFilaDelChatCerrado(const QString& chatId) = 0;
    // Escape hid the right panel: a focus left in it (or on the screen) goes to the open chat.
    virtual void devolverElFocoAlChat() = 0;
    // Escape or back left the left panel `panel` ("new_chat", "profile", …) for the chat list:
    // a focus left nowhere goes on from where that panel is opened.
    virtual void enfocarTrasDejarElPanel(const QString& panel) = 0;

protected:
    ~AnfitrionDeNavegacion() = default;
};

class NavegacionDePantalla final : public QObject, public AnfitrionDeVolver {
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
    // Leaves a home panel for the chat list, its contact search emptied, and moves the keyboard
    // on from where the panel was opened (Escape's last step and the panel's back arrow).
    void dejarElPanelDeInicio();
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
    // A swipe went back to the narrow level `nivel`, whose page is already in place under the
    // finger: the screen is laid out again at once, without a slide.
    void volvioDeslizando(int nivel);
    // A swipe closed a home panel in place, or sprang back: the screen is laid out again at once.
    void gestoTerminado();

private:
    // ---- The narrow swipe back (GestoDeVolver's questions) ----
    QWidget* paginaDelGesto() override;
    bool puedeVolverDeslizandoAhora() override;
    std::optional<std::function<void()>> alternativaDelGesto() override;
    QWidget* mostrarDebajoDelGesto() override;
    void volverDeslizando() override;
    void restaurarTrasElGesto() override;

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
