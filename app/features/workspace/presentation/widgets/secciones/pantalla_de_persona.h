#pragma once

// `_PersonScreen`: one person's status and the tasks the two of us share in common chats, by
// workflow state. It loads the person's tasks through the sections controller when it starts
// (a failure says so, with a retry), follows the controller while open and shows the tasks
// loaded before during a reload. Opening a task is the holder's (`alAbrirTarea`).
//
// `_abrirPersona` opens it as a page over the window (the teams views' way); `_openPerson`
// as a 760-wide dialog on wide windows and as a page otherwise (the wide people panel's).

#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/mobile_task.h"

#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QScrollArea;
class QVBoxLayout;

namespace tolvan {

class MobileWorkspaceController;

class _PersonScreen final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAnchoDelDialogo = 760;

    // `comoPagina`: its bar goes back ("Volver") rather than closing ("Cerrar").
    _PersonScreen(AvailabilityPerson person, MobileWorkspaceController& controller, bool comoPagina,
                  QWidget* parent = nullptr);

    // Loads the person's tasks; also the retry.
    QCoro::Task<void> _load();
    bool cargando() const { return _loading; }
    const std::optional<QString>& error() const { return _error; }
    const AvailabilityPerson& person() const { return person_; }

Q_SIGNALS:
    // A task of the lists was chosen.
    void alAbrirTarea(MobileTask task);
    // The bar's back or close button.
    void alCerrar();

private:
    void reconstruir();
    void estadoDeLaPersona(QVBoxLayout* lista, QWidget* cuerpo);
    void tareas(QVBoxLayout* lista, QWidget* cuerpo);

    AvailabilityPerson person_;
    MobileWorkspaceController& controller_;
    bool _loading = true;
    std::optional<QString> _error;
    QScrollArea* cuerpo_;
};

// Opens the person screen as a page; the screen, or nullptr without a window.
_PersonScreen* _abrirPersona(QWidget* contexto, MobileWorkspaceController& controller,
                             const AvailabilityPerson& person);
// Opens it with the adaptive detail at 760; the screen, or nullptr without a window.
_PersonScreen* _openPerson(QWidget* contexto, MobileWorkspaceController& controller, const AvailabilityPerson& person);

}  // namespace tolvan
