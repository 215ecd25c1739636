#pragma once

// The sliding board of the classic My board (the design's `_TableroDeslizable`): a row of
// column chips over a paged view with one page per column (a little narrower than the
// window, so that the next one peeks in) and, with a personal board, a last page to create
// and order own columns. It publishes the state of the column in view (where "Nueva tarea"
// puts a new task), keeps each column's scroll position, and runs the rows' moves with
// notice; taps come out as `alAbrir`.

#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"

#include <QAbstractButton>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;
class QScrollArea;

namespace tolvan {

class EjecutorDeMovidas;
class MobileWorkspaceController;
class OrdenMiTablero;
class VistaPaginada;

// One chip of the chip row (`_ChipDeColumna`), keyed "mi-tablero-chip-" and the column's key.
class ChipDeColumna final : public QAbstractButton {
    Q_OBJECT

public:
    ChipDeColumna(ColumnaDeMiTablero columna, int cantidad, bool elegida, QWidget* parent = nullptr);
    const ColumnaDeMiTablero& columna() const { return columna_; }
    bool elegida() const { return elegida_; }
    // The own column's menu control, carried by the chip of the current page on phones.
    void setMenu(QWidget* menu);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ColumnaDeMiTablero columna_;
    int cantidad_;
    bool elegida_;
    QWidget* menu_ = nullptr;
};

class TableroDeslizable final : public QWidget {
    Q_OBJECT

public:
    TableroDeslizable(MobileWorkspaceController& controller, bool telefono, QWidget* parent = nullptr,
                      OrdenMiTablero* orden = nullptr);

    int paginaActual() const { return actual_; }
    int paginas() const;
    VistaPaginada* vista() const { return vista_; }
    // `_irA`: animates to a page (when the view has been laid out).
    void irA(int pagina);
    void reconstruir();
    // Lays the pages out again for a phone or not, on the page in view (which a window that
    // crosses the phone width keeps, with each column's scroll position).
    void setTelefono(bool telefono);
    bool telefono() const { return telefono_; }
    TaskWorkflow estadoPublicado() const { return publicado_; }

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    // The state of the column in view changed.
    void estadoVisible(TaskWorkflow estado);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* pagina(const ColumnaDeMiTablero& columna, int indice);
    QWidget* cabeza(const ColumnaDeMiTablero& columna, int cantidad, QWidget* tarjeta);
    QWidget* paginaNuevaColumna(int indice);
    void llenarChips();
    void publicar();
    void alCambiarDePagina(int indice);
    void conectarFila(QObject* seccion);

    QPointer<MobileWorkspaceController> controller_;
    bool telefono_;
    OrdenMiTablero& orden_;
    std::vector<ColumnaDeMiTablero> columnas_;
    int actual_ = 0;
    TaskWorkflow publicado_ = TaskWorkflow::pending;
    QScrollArea* filaDeChips_;
    QWidget* chips_;
    QHBoxLayout* capasDeChips_;
    VistaPaginada* vista_;
    EjecutorDeMovidas* ejecutor_;
    QHash<QString, int> desplazamientos_;  // each column's scroll offset, by key
    bool pendiente_ = false;
};

}  // namespace tolvan
