#pragma once

// The main screen's right panel: the right sidebar (the group or contact panel, the task
// list and a task's details) as a column beside the chat on wide windows and as the narrow
// layout's third page, whose bar holds back, the title and the mode's actions (the task menu
// while details show, the board's options while the group's phone board shows in list mode).
// It owns the panel's widgets and follows the controller and the screen's state; what it
// asks of the rest of the screen leaves as signals.

#include "features/workspace/presentation/views/reglas_de_paneles.h"

#include <QObject>
#include <QString>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <functional>

class QLabel;
class QStackedWidget;
class QWidget;

namespace tolvan {

class EstadoDePantallaPrincipal;
class GroupBoardMobile;
class GroupInfoDialog;
class MenuDelTableroPorEstado;
class MilestoneActionsMenu;
class RightSidebar;
class WorkspaceController;

// What the panel asks of the screen around it.
class AnfitrionDelPanelDerecho {
public:
    // The layout in use after the last build of the screen.
    virtual Disposicion disposicionEnUso() const = 0;
    // A sidebar's group panel was made (at once, or when its mode first shows): the screen
    // connects its actions.
    virtual void conectarPanelDeGrupo(GroupInfoDialog* grupo) = 0;

protected:
    ~AnfitrionDelPanelDerecho() = default;
};

class PanelDerecho final : public QObject {
    Q_OBJECT

public:
    // `pantalla` is the screen the panel's page lies on, its sheets' context and the
    // panel's parent.
    PanelDerecho(WorkspaceController& controller, EstadoDePantallaPrincipal& estado,
                 AnfitrionDelPanelDerecho& anfitrion, QWidget& pantalla);
    ~PanelDerecho() override;

    // The panel's page (the wide layout's column, the narrow layout's third page).
    QWidget* pagina() const { return pagina_; }
    // A right sidebar with the panel's actions, in `padre`; `alCerrar` replaces closing the
    // panel (the wide layout's info dialog brings its own).
    RightSidebar* construirBarraDerecha(QWidget* padre, std::function<void()> alCerrar = {});
    // The narrow page bar's title, for the open chat and the panel's mode.
    void actualizarTitulo();

Q_SIGNALS:
    // A card's task became the one whose details show; `abrir`: its page opens.
    void tareaElegida(bool abrir);
    // The sidebar's way to the open group's board.
    void tableroPedido();
    // Closing the panel on a layout that is not wide: one step back.
    void atrasPedido();

private:
    void mostrarInfo(QStackedWidget* info);
    void cerrar();
    // The narrow bar's task menu: the open details may be left first, then the task resolves.
    QCoro::Task<void> resolverTarea(QString resolution);
    // The right panel shows a chosen task's summary ("details" mode with a task).
    bool enDetallesDeTarea() const;
    // The group's phone board in the narrow right-panel page, in place of the group panel
    // while that page is in list mode.
    bool tableroMovilEnVista() const;
    void mostrarTableroMovil(QStackedWidget* info);
    void soltarTableroMovil();

    WorkspaceController& controller_;
    EstadoDePantallaPrincipal& estado_;
    AnfitrionDelPanelDerecho& anfitrion_;
    QWidget& pantalla_;
    QWidget* pagina_ = nullptr;
    QWidget* barraDePagina_ = nullptr;
    QLabel* tituloDePagina_ = nullptr;
    RightSidebar* barraDerecha_ = nullptr;
    MilestoneActionsMenu* accionesDeTarea_ = nullptr;
    GroupBoardMobile* tableroMovil_ = nullptr;
    MenuDelTableroPorEstado* menuDelTablero_ = nullptr;
};

}  // namespace tolvan
