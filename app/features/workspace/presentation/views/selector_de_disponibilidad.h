#pragma once

// The "Mi estado" picker: my availability options in the server's order, a tick on the one
// the others see now, a tap that chooses one. It follows the sections controller while open:
// a thin progress bar while a choice is saved, the controller's error text when there is one.
// Creating, editing and deleting custom options belong to the people section's editor.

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

    MobileWorkspaceController& controller_;
    QVBoxLayout* filas_;
};

// Opens the picker at `ancla` (a popup on wide windows, a sheet below); starts a refresh
// first when no option is loaded yet. Completes when it closes.
QCoro::Task<void> showAvailabilityPicker(QWidget* ancla, MobileWorkspaceController& controller);

}  // namespace tolvan
