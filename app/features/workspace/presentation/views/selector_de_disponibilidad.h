#pragma once

// The "Mi estado" picker: my availability options in the server's order, a tick on the one
// the others see now, a tap that chooses one; on my own options "Editar estado" and "Borrar
// estado", and at the end "Crear estado personalizado", which open the status editor above it.
// It follows the sections controller while open: every control that would start a write is
// disabled while one runs (with a thin progress bar), and the controller's error text shows.

#include "features/workspace/domain/models/availability.h"

#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

class QVBoxLayout;

namespace tolvan {

class MobileWorkspaceController;

// What one row of the picker shows.
struct FilaDeDisponibilidad {
    QString id;
    QString nombre;
    QColor color;  // made legible on the surface
    bool actual = false;
    bool propia = false;  // a custom option: it can be edited and deleted
};

// The rows for the options, with the tick on the option shown for me (none without `me`).
std::vector<FilaDeDisponibilidad> filasDeDisponibilidad(const std::vector<AvailabilityOption>& opciones,
                                                        const std::optional<AvailabilityOption>& mostrada,
                                                        const QColor& sinColor);

// The picker's content; rebuilt on every change of the controller.
class SelectorDeDisponibilidad : public QWidget {
    Q_OBJECT
public:
    SelectorDeDisponibilidad(MobileWorkspaceController& controller, QWidget* parent = nullptr);

Q_SIGNALS:
    // A choice was saved; the holder closes.
    void elegida();

private:
    void reconstruir();
    QCoro::Task<void> elegir(QString id);
    void editar(const QString& id);
    void borrar(const QString& id);

    MobileWorkspaceController& controller_;
    QVBoxLayout* filas_;
};

// Opens the picker at `ancla` (a popup on wide windows, a sheet below); starts a refresh
// first when no option is loaded yet. Completes when it closes.
QCoro::Task<void> showAvailabilityPicker(QWidget* ancla, MobileWorkspaceController& controller);
// Opens the picker at `ancla` as it is. Completes when it closes.
QCoro::Task<void> _chooseStatus(QWidget* ancla, MobileWorkspaceController& controller);
// Asks "¿Borrar el estado «…»?" and, only when confirmed, deletes the option; the outcome shows
// through the controller.
QCoro::Task<void> _confirmDeleteStatus(QWidget* contexto, MobileWorkspaceController& controller,
                                       AvailabilityOption option);

}  // namespace tolvan
