#pragma once

// The detail of one team: its name, colour, description and size, what the user may do with
// it (open its group, enter as a visitor, ask it for a task), why a visit is not possible, its
// members with their availability, and its tasks (members also see the tasks the team asked
// of others). It reads the sections controller when built; its holder builds it again on
// every change of the controller. Member rows show each member's availability.

#include "features/workspace/domain/models/availability.h"
#include "features/workspace/domain/models/equipos_estado.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <set>

class QVBoxLayout;

namespace tolvan {

class MobileWorkspaceController;

// What a view of teams keeps across the rebuilds of its details: the teams whose visit is
// being entered, the teams whose members chose the tab of the tasks asked of others, and those
// whose asked-of-others list a detail already requested.
struct MemoriaDeEquipos {
    std::set<QString> visitasEnCurso;
    std::set<QString> conPedidas;
    std::set<QString> pedidasSolicitadas;
};

class EquipoDetalle final : public QWidget {
    Q_OBJECT

public:
    EquipoDetalle(const Equipo& equipo, MobileWorkspaceController& controller,
                  std::shared_ptr<MemoriaDeEquipos> memoria = std::make_shared<MemoriaDeEquipos>(),
                  QWidget* parent = nullptr);

    const QString& equipoId() const { return equipo_.id; }

Q_SIGNALS:
    void onOpenChat(QString chatId);
    void onOpenGroupBoard(QString chatId);
    // A member's row: the person's screen.
    void onOpenPerson(AvailabilityPerson person);
    // "Entrar de visita" and "Pedir tarea": the view that holds the detail runs them, as it
    // outlives the rebuilds of the detail that they cause.
    void alEntrarDeVisita(QString equipoId);
    void alPedirTarea(QString equipoId);

private:
    QWidget* construirCabecera();
    QWidget* construirAcciones();
    void construirIntegrantes(QVBoxLayout* columna);
    QWidget* construirTareas();
    void rehacerTareas();

    Equipo equipo_;
    MobileWorkspaceController& controller_;
    std::shared_ptr<MemoriaDeEquipos> memoria_;
    QPointer<QWidget> tareas_;
};

}  // namespace tolvan
