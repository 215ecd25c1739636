#pragma once

// Where a section's own view goes, on the narrow home and on the wide overview alike: one
// slot for My board, one for the people grid and one for the teams view, each given its view
// with `setVista`. Until My board's view is given, its slot says what the board holds and
// offers "Nueva tarea".

#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"

#include <QStackedWidget>
#include <QString>

#include <array>
#include <memory>

namespace tolvan {

class EmptyState;

enum class RanuraDeSeccion { miTablero = 0, personas = 1, equipos = 2 };

// The people/teams section shows the teams view when the organisation has teams enabled,
// else the people grid; My board otherwise.
RanuraDeSeccion ranuraDeSeccion(bool showStatus, bool tieneEquipos);

// `_misAbiertas`: my tasks whose workflow state is not Realizada.
int misAbiertas(const FotoDeSecciones& foto);

// What My board says while its own view is not there: how many of my tasks are open.
struct VacioDeMiTablero {
    QString titulo;
    QString mensaje;
    QString icono;
    bool operator==(const VacioDeMiTablero&) const = default;
};
VacioDeMiTablero vacioDeMiTablero(const FotoDeSecciones& foto);

class RanurasDeSeccion final : public QStackedWidget {
    Q_OBJECT

public:
    explicit RanurasDeSeccion(QWidget* parent = nullptr);

    void setFoto(const FotoDeSecciones& foto);
    void mostrar(RanuraDeSeccion ranura);
    RanuraDeSeccion mostrada() const { return mostrada_; }
    // The slot's own view (the slot takes it); nullptr takes it away.
    void setVista(RanuraDeSeccion ranura, QWidget* vista);
    // The view the slot shows now: its own; for My board without one, its empty state;
    // otherwise nullptr.
    QWidget* vista(RanuraDeSeccion ranura) const;

Q_SIGNALS:
    // My board's empty state's "Nueva tarea".
    void alNuevaTarea();

private:
    void pintarVacio();

    std::array<QWidget*, 3> paginas_{};
    std::array<QWidget*, 3> vistas_{};
    EmptyState* vacioDeMiTablero_ = nullptr;
    VacioDeMiTablero mostrado_;
    RanuraDeSeccion mostrada_ = RanuraDeSeccion::miTablero;
};

}  // namespace tolvan
