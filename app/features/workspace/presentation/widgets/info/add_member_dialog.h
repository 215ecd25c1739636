#pragma once

// The dialog through which a manager of a group picks a user to add: it searches the
// server's users as the user types (after the search's pause), marks those already in the
// group with "Ya está", and closes with the chosen user. It adds nobody itself.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers these pull in
#include "core/clock.h"
#include "features/workspace/presentation/viewmodels/buscador_con_pausa.h"
#include <qcoro/qcorotask.h>
#endif

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tolvan {

class IndicadorDeCarga;
class WorkspaceController;

class AddMemberDialog : public QWidget {
    Q_OBJECT
public:
    AddMemberDialog(WorkspaceController& controller, Clock& clock, QWidget* parent = nullptr);
    ~AddMemberDialog() override;

    QLineEdit* campo() const { return campo_; }
    const BuscadorConPausa& buscador() const { return *buscador_; }

Q_SIGNALS:
    // A user who is not yet a member was tapped.
    void elegida(const tolvan::PersonaEncontrada& persona);

private:
    void reconstruir();

    WorkspaceController& controller_;
    FuenteDelWorkspace fuente_;
    std::unique_ptr<BuscadorConPausa> buscador_;
    QLineEdit* campo_;
    IndicadorDeCarga* ruedita_;
    QLabel* error_;
    QWidget* lista_;
    QWidget* scroll_;
    QVBoxLayout* filas_;
};

// Opens the dialog over the context's window; the chosen user, or nothing when dismissed.
QCoro::Task<std::optional<PersonaEncontrada>> mostrarAgregarMiembro(QWidget* contexto, WorkspaceController& controller,
                                                                    Clock& clock = Clock::system());

}  // namespace tolvan
