#pragma once

// The task rows of a section, made only near the view: a long section (hundreds of tasks in
// a column of the desktop board or a state's page) costs what shows of it. Its height is the
// whole section's from the start, from an estimate of each card's height (exact once its row
// was made), so the scroll range is close to right; the rows near what the scroll areas
// around it show are made and placed, the others dropped. Only a few cards are looked at for
// the estimate: a sample spread over the section, each estimated from its card, and every
// other row as high as the sample's mean. Tab and Shift+Tab walk the rows in order,
// making the next one when it is not there yet; a row that holds the focus or is being
// dragged stays.

#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"
#include "features/workspace/presentation/widgets/mi_tablero/fila_de_tarea.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QAbstractScrollArea;

namespace tolvan {

class ControlDeArrastre;
class MobileWorkspaceController;

class FilasDeTareas final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kEspacio = 8;

    // The rows of the sample the estimate looks at.
    static constexpr std::size_t kMuestra = 8;

    // Makes the row of a task as a child of `parent`.
    using Hacedora = std::function<TaskRow*(const MobileTask& tarea, QWidget* parent)>;
    // The card a row will show, for the estimate of its height.
    using Datos = std::function<TaskCardData(const MobileTask& tarea)>;
    // `datos` is asked for the sample's cards only; `conChip`: the rows carry the state chip
    // under the card.
    FilasDeTareas(std::vector<MobileTask> tareas, const Datos& datos, bool conChip, Hacedora hacer,
                  QWidget* parent = nullptr);

    // The section's tasks are now `tareas`: the rows made of a task in `iguales` (its
    // record and look did not change) are kept as they are, the others dropped; the rows near
    // the view are made again.
    void reemplazar(std::vector<MobileTask> tareas, const Datos& datos, Hacedora hacer,
                    const std::set<QString>& iguales, const std::shared_ptr<const FotoDeSecciones>& foto);

    std::size_t cantidad() const { return filas_.size(); }
    // The rows made now, top to bottom.
    const std::vector<TaskRow*>& filas() const { return hechas_; }
    // The row of the i-th task, made now when it was not.
    TaskRow* fila(std::size_t i);
    // Makes and places the rows near the view; drops the others.
    void colocar();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // A row was made (its taps and moves are for the holder to pass on).
    void filaHecha(TaskRow* fila);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    struct Fila {
        MobileTask tarea;
        TaskRow* hecha = nullptr;
        std::optional<TaskCardData> datos;  // for the rows of the sample
    };

    void muestrear(const Datos& datos);
    // The rows' heights at `ancho`: estimated, exact for the rows made at that width.
    std::vector<int>& altos(int ancho) const;
    void medir(int ancho) const;
    // Where each row begins, and the end of the last one.
    std::vector<int> arribas() const;
    // The part of this widget (its own coordinates) near what the scroll areas around it
    // show: half a view beyond each side. `enVista`: what they show, unwidened;
    // `desplazador`: the nearest of them.
    QRect cercaDeLaVista(QRect* enVista = nullptr, QAbstractScrollArea** desplazador = nullptr) const;
    void anclar(QAbstractScrollArea* desplazador, int corrimiento);
    void seguirLaVista();
    // Makes the rows in `cerca` until no height changes move others into it.
    void hacerLasCercanas(const QRect& cerca);
    void soltarLasLejanas(const QRect& cerca);
    void ponerEnOrden(std::size_t i);
    bool retenida(const TaskRow* fila) const;
    std::optional<std::size_t> filaConFoco() const;
    void enfocar(std::size_t i, Qt::FocusReason razon);

    std::vector<Fila> filas_;
    // By width (the layout asks at a few): each row's height.
    mutable std::map<int, std::vector<int>> altos_;
    mutable int ancho_ = -1;
    bool conChip_;
    Hacedora hacer_;
    FuentesDeTarjeta fuentes_;
    std::vector<TaskRow*> hechas_;
    std::vector<QPointer<QWidget>> seguidas_;  // the parents whose moves are followed
    int altoAnunciado_ = -1;
    bool colocando_ = false;
};

// The rows of a section's tasks, each made as filaDeSeccion makes it.
FilasDeTareas* filasDeSeccion(std::vector<MobileTask> tareas, std::shared_ptr<const FotoDeSecciones> foto,
                              const MobileWorkspaceController* controller, TaskGesture gesto, bool conChip,
                              ControlDeArrastre* arrastre, QWidget* parent);
// The same rows over new tasks, keeping the rows of the tasks in `iguales` (reemplazar).
void reemplazarFilasDeSeccion(FilasDeTareas& filas, std::vector<MobileTask> tareas,
                              std::shared_ptr<const FotoDeSecciones> foto, const MobileWorkspaceController* controller,
                              TaskGesture gesto, bool conChip, ControlDeArrastre* arrastre,
                              const std::set<QString>& iguales);

}  // namespace tolvan
