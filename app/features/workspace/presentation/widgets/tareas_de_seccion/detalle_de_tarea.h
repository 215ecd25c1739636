#pragma once

// `_TaskDetail`: the page of one task of the sections that could not be opened as its group
// shows it. It follows the sections controller: every change shows at once, and a task that
// leaves the controller's lists reads "Esta tarea ya no está disponible." until it comes back.
// From it the user changes the state (`_WorkflowSelector`, when the task is theirs or they
// are among its people), ticks subtasks, answers its question (unless it is closed), copies
// the task, and goes to its chat or its group's board; a failed change leaves the
// controller's text under the state.

#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/detalle_de_tarea_de_seccion.h"

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

class MobileWorkspaceController;
class RespondedorDePregunta;

// Three equal segments, pending, active and completed, 44 px high; the one of `value` is
// filled with the state's colour and does nothing when tapped.
class _WorkflowSelector final : public QWidget {
    Q_OBJECT

public:
    explicit _WorkflowSelector(TaskWorkflow value, QWidget* parent = nullptr);
    void setValue(TaskWorkflow value);
    TaskWorkflow value() const { return value_; }
    QAbstractButton* segmento(TaskWorkflow estado) const { return segmentos_[std::size_t(estado.index())]; }

Q_SIGNALS:
    void onChanged(TaskWorkflow estado);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TaskWorkflow value_;
    std::array<QAbstractButton*, 3> segmentos_{};
};

class _TaskDetail final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnchoMaximo = 720;

    // `conTableroDeGrupo`: the opener offers the group's board (not for a personal task).
    _TaskDetail(MobileWorkspaceController& controller, MobileTask task, bool conTableroDeGrupo,
                QWidget* parent = nullptr);
    ~_TaskDetail() override;

    const std::optional<DetalleDeTareaDeSeccion>& actual() const { return actual_; }
    // A label of the page's type: `px` pixels, weight `peso`, wrapping.
    static QLabel* texto(const QString& t, int px, int peso, QWidget* padre, bool secundario = false);
    const std::optional<QString>& error() const { return _error; }

Q_SIGNALS:
    // "Ir al chat" and "Ir al tablero del grupo": the page has closed; the chat's id.
    void alIrAlChat(const QString& chatId);
    void alIrAlTablero(const QString& chatId);
    void alCerrar();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void construir();
    // The body, in order: the title and what tells what it is, the state and its people, the
    // progress and the subtasks, the activity.
    void _content(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas);
    void contenidoDeCabeza(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas);
    void contenidoDeEstado(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas);
    void contenidoDeAvance(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas);
    void contenidoDeActividad(const DetalleDeTareaDeSeccion& d, QVBoxLayout* filas);
    QLabel* _heading(const QString& texto, QWidget* padre);
    QCoro::Task<void> _run(QCoro::Task<bool> cambio);
    void _leave(bool alChat);
    void copiar();

    QPointer<MobileWorkspaceController> controller_;
    MobileTask task_;
    bool conTableroDeGrupo_;
    std::optional<DetalleDeTareaDeSeccion> actual_;
    std::optional<QString> _error;
    QToolButton* copiar_;
    QScrollArea* desplazable_;
    QWidget* linea_;
    QWidget* pie_;
    QPushButton* alTablero_;
    // `_responderPregunta`'s callback, lent to the question section.
    std::unique_ptr<RespondedorDePregunta> respondedor_;
};

}  // namespace tolvan
