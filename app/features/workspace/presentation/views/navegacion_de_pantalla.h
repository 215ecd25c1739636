#pragma once

// Where the main screen is: the section chosen on the rail or the narrow home's bar (0 is
// the chats), the narrow layout's level (0 the list, 1 the chat, 2 the right-panel page) and
// whether the last level change went forward. It writes the screen's state for each step
// and says so; the screen lays itself out again and does what a section change asks of
// the rest (refreshing the sections, opening the chat again).

#include <QObject>

namespace tolvan {

class EstadoDePantallaPrincipal;
class WorkspaceController;

class NavegacionDePantalla final : public QObject {
    Q_OBJECT

public:
    NavegacionDePantalla(WorkspaceController& controller, EstadoDePantallaPrincipal& estado, QObject* parent);

    int workspaceSection() const { return _workspaceSection; }
    int mobileLevel() const { return _mobileLevel; }
    bool avanzando() const { return _avanzando; }

    void _selectWorkspaceSection(int section);
    void _navigateToMobileLevel(int level);
    // The chats section with the new-chat panel in the list's place.
    void _irANuevoChat();
    // The narrow level the screen's state gives, after a layout.
    void seguirNivel(int level) { _mobileLevel = level; }

Q_SIGNALS:
    // The narrow level changed: the screen is laid out again.
    void nivelCambiado();
    // A section was chosen (after the state was written and the controller notified).
    void seccionElegida(int section, int anterior);

private:
    WorkspaceController& controller_;
    EstadoDePantallaPrincipal& estado_;
    int _workspaceSection = 0;
    int _mobileLevel = 0;
    bool _avanzando = true;
};

}  // namespace tolvan
