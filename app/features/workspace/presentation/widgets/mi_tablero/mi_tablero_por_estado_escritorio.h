#pragma once

// `_MiTableroPorEstadoEscritorio`: My board kept by state on windows wider than a phone,
// shown on the group board's board-of-states editor (keyed from "mi-tablero"). Every column
// of every state shows its tasks; a card dragged into a column of another state changes the
// task's state for everybody, with "Deshacer"; each column's menu and grip act through
// My board's column operations; a column's "Nueva tarea" comes out as `alNuevaTarea` with
// its state (a task is never born done: a column of "Realizada" starts it pending). Every
// change of the sections controller rebuilds the snapshot, computing each column's tasks
// once; the editor lays out again only the columns and cards that changed.

#include "core/ui/arrastre/control_de_arrastre.h"
#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace tolvan {

struct FotoDeSecciones;
class ImagenesDelTablero;
class MobileWorkspaceController;
class TableroDeEstados;

class _MiTableroPorEstadoEscritorio final : public QWidget, public AnfitrionDeColumnas {
    Q_OBJECT

public:
    struct Opciones {
        double margen = 24;  // 16 from the narrow home, 12 in panoramic mode
        bool panoramico = false;
        Clock* reloj = nullptr;  // the system's when none
    };

    _MiTableroPorEstadoEscritorio(MobileWorkspaceController& controller, Opciones opciones, QWidget* parent = nullptr);
    ~_MiTableroPorEstadoEscritorio() override;

    TableroDeEstados* tablero() const { return estados_; }
    void reconstruir();

    // AnfitrionDeColumnas
    std::shared_ptr<const FotoDelTablero> foto() const override { return foto_; }
    const FuentesDeTarjeta& fuentes() const override { return fuentes_; }
    ImagenesDelTablero& imagenes() override { return *imagenes_; }
    ControlDeArrastre& arrastre() override { return arrastre_; }
    Clock& reloj() override { return reloj_; }
    void abrirTarjeta(const QString& taskId) override;
    void moverTarjetaA(const QString& taskId) override;
    void soltarTarjeta(const QString& taskId, const QString& columna, const std::optional<QString>& antesDe) override;
    void crearTareaEn(const QString& columna) override;
    void abrirMenuDeColumna(const QString& columna, QWidget* ancla) override;
    void soltarColumna(int, int) override {}

Q_SIGNALS:
    void alAbrir(const QString& taskId);
    void alNuevaTarea(tolvan::TaskWorkflow estado);

protected:
    void changeEvent(QEvent* event) override;

private:
    std::optional<MobileTask> tareaMovible(const QString& taskId) const;

    QPointer<MobileWorkspaceController> controller_;
    Clock& reloj_;
    ControlDeArrastre arrastre_;
    FuentesDeTarjeta fuentes_;
    ImagenesDelTablero* imagenes_;
    TableroDeEstados* estados_ = nullptr;
    std::shared_ptr<const FotoDelTablero> foto_;
    std::shared_ptr<const FotoDeSecciones> deSecciones_;
};

}  // namespace tolvan
