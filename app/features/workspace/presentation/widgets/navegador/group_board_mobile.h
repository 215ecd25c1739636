#pragma once

// A group's board on narrow windows, one state at a time in the by-state navigator: the
// label board (`GroupBoardMobile`: one page per state, the labels holding tasks of that
// state as sections) or, when the group's board has per-state columns, the board of states
// (`TableroPorEstadoMovil`: pages per column, column menus from the tabs, "+" per state).
// A "Nueva tarea" button floats over it. Cards open the task; swipes, drops and "Mover a…"
// move it through the board's view-model with its notices.

#include <QPointer>
#include <QString>
#include <QWidget>

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>
#include <optional>

class QPushButton;

namespace tolvan {

class AnfitrionDelGrupo;
class ModeloDelTablero;
class VistaPorEstado;
class WorkspaceController;

class GroupBoardMobile final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEspacioInferior = 96;

    GroupBoardMobile(WorkspaceController& controller, QWidget* parent = nullptr);
    ~GroupBoardMobile() override;

    ModeloDelTablero& modelo() const { return *modelo_; }
    // The navigator shown now (a new one when the board switches between its two models).
    VistaPorEstado* navegador() const;
    // Whether the board of states shows (`TableroPorEstadoMovil`), not the label board.
    bool porEstado() const { return porEstado_; }
    QPushButton* botonNuevaTarea() const { return nueva_; }

    // "Nueva tarea" (`_newTask` / `_nuevaTarea`).
    QCoro::Task<void> nuevaTarea();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reconstruir();
    void crearNavegador(bool porEstado, bool conColumnas);
    void colocarBoton();
    QCoro::Task<void> menuDeColumna(QPointer<QWidget> pestana, QString columnaId);

    WorkspaceController& controller_;
    ModeloDelTablero* modelo_;
    std::shared_ptr<AnfitrionDelGrupo> anfitrion_;
    QPointer<VistaPorEstado> navegador_;
    QPushButton* nueva_;
    bool porEstado_ = false;
    bool conColumnas_ = false;
};

}  // namespace tolvan
