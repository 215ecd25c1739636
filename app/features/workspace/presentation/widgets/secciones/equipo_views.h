#pragma once

// The teams section: on narrow windows the teams home (`EquipoInicio`: my status, my teams,
// the others, a way to everyone) whose cards open a team's page (`EquipoPagina`); on wide ones
// the list of teams beside the chosen team's detail (`EquipoEscritorio`). Each follows the
// sections controller and is built again on each of its changes; the actions that leave the
// section are signals for the main screen.

#include "features/workspace/domain/models/availability.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <memory>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tolvan {

class MobileWorkspaceController;
class EquipoDetalle;
class TirarParaActualizar;
struct MemoriaDeEquipos;

// What every teams view hands out, and the actions of a team's detail that outlive it.
class VistaDeEquipos : public QWidget {
    Q_OBJECT
public:
    VistaDeEquipos(MobileWorkspaceController& controller, QWidget* parent = nullptr);
    ~VistaDeEquipos() override;

    // Enters the team's group as a visitor: the group opens, or an error toast says why not.
    QCoro::Task<void> _entrarDeVisita(QString equipoId);
    // "Pedir tarea": the request form for the team.
    void pedirTarea(const QString& equipoId);

Q_SIGNALS:
    void onOpenChat(QString chatId);
    void onOpenGroupBoard(QString chatId);
    // A member's row: the person's screen (the main screen opens it as a page).
    void onOpenPerson(AvailabilityPerson person);
    // The own-status tile: the availability picker opens at `ancla`.
    void alCambiarMiEstado(QWidget* ancla);
    // The administrator's way to the administration panel.
    void alAbrirPanel();

protected:
    // The detail's signals, handed on or run here.
    void seguirDetalle(EquipoDetalle* detalle);
    // Builds the view again from the controller.
    virtual void reconstruir() {}

    MobileWorkspaceController& controller_;
    std::shared_ptr<MemoriaDeEquipos> memoria_;
};

class EquipoInicio final : public VistaDeEquipos {
    Q_OBJECT
public:
    // `peopleGrid` (may be null) fills the rest below the no-teams notice.
    EquipoInicio(MobileWorkspaceController& controller, QWidget* peopleGrid, QWidget* parent = nullptr);
    // Opens the team's page (and asks for its open tasks).
    void _abrirPagina(const QString& equipoId);
    // "Ver todas las personas": a page with the people grid the home holds.
    void _abrirPersonas();

protected:
    void reconstruir() override;

private:
    QPointer<QWidget> peopleGrid_;
    // The grid is on the people page.
    bool personasPrestadas_ = false;
    QVBoxLayout* raiz_;
    QWidget* contenido_ = nullptr;
    // The list of teams is pulled down to refresh; the no-teams notice over the grid is not.
    QPointer<TirarParaActualizar> tirar_;
};

class EquipoPagina final : public VistaDeEquipos {
    Q_OBJECT
public:
    EquipoPagina(QString equipoId, MobileWorkspaceController& controller, QWidget* parent = nullptr,
                 std::shared_ptr<MemoriaDeEquipos> memoria = nullptr);

Q_SIGNALS:
    void alVolver();

protected:
    void reconstruir() override;

private:
    QString equipoId_;
    QLabel* titulo_;
    QScrollArea* cuerpo_;
};

class EquipoEscritorio final : public VistaDeEquipos {
    Q_OBJECT
public:
    static constexpr int kAnchoDeLista = 340;
    static constexpr int kAnchoDeDetalle = 720;

    EquipoEscritorio(MobileWorkspaceController& controller, QWidget* peoplePanel, QWidget* parent = nullptr);
    // Chooses a team (and asks for its open tasks again).
    void _elegir(const QString& equipoId);

protected:
    void reconstruir() override;

private:
    QWidget* construirLista(const QString& elegido, QWidget* parent);

    QPointer<QWidget> peoplePanel_;
    QVBoxLayout* raiz_;
    QWidget* contenido_ = nullptr;
    bool eleccionPendiente_ = false;
};

}  // namespace tolvan
