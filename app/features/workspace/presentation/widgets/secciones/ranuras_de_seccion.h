#pragma once

// Where a section's own view goes, on the narrow home and on the wide overview alike: one
// slot for My board, one for the people grid and one for the teams view. A slot whose view
// has not been given shows an empty state built from the sections' snapshot (what is there,
// and the one thing the user can do about it); a view given with `setVista` takes its place.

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

// What an empty slot says, and which action it offers.
struct VacioDeRanura {
    QString titulo;
    QString mensaje;
    QString icono;
    enum class Accion { ninguna, nuevaTarea, nuevoChat } accion = Accion::ninguna;
    bool operator==(const VacioDeRanura&) const = default;
};
VacioDeRanura vacioDeRanura(RanuraDeSeccion ranura, const FotoDeSecciones& foto);

class RanurasDeSeccion final : public QStackedWidget {
    Q_OBJECT

public:
    explicit RanurasDeSeccion(QWidget* parent = nullptr);

    void setFoto(const FotoDeSecciones& foto);
    void mostrar(RanuraDeSeccion ranura);
    RanuraDeSeccion mostrada() const { return mostrada_; }
    // The slot's own view (the slot takes it); nullptr gives the empty state back.
    void setVista(RanuraDeSeccion ranura, QWidget* vista);
    // The view the slot shows now: its own, or the empty state.
    QWidget* vista(RanuraDeSeccion ranura) const;

Q_SIGNALS:
    void alNuevaTarea();
    void alNuevoChat();

private:
    void pintarVacio(RanuraDeSeccion ranura);

    std::array<QWidget*, 3> paginas_{};
    std::array<EmptyState*, 3> vacios_{};
    std::array<QWidget*, 3> vistas_{};
    std::array<VacioDeRanura, 3> mostrados_{};
    RanuraDeSeccion mostrada_ = RanuraDeSeccion::miTablero;
};

}  // namespace tolvan
