#pragma once

// `_MiTableroConBoton`: My board on the narrow home. The board fills the frame and the
// "Nueva tarea" button floats 16 px from its right and bottom edges: on a phone the "+" with
// its menu of destinations (a personal task, or a task for a group), on a wider window an
// extended button that always starts a pending task with no destination.
//
// The board is one of four places, chosen by the model and the view preference: the classic
// model's list or its board view (a header with "Tus tareas" and the view bar, the help, then
// the sliding board), or the per-state board for phones or for wider windows. Each place
// shows an empty state until its own view is given with `setVista`.
//
// The frame holds the state in view (`estadoVisible`): the boards that page through states
// write the state of the column in view there (an own column counts as pending), and a new
// task made from the phone button is born in it.

#include "core/ui/valor_observable.h"
#include "features/workspace/domain/models/destino_de_nueva_tarea.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/controllers/secciones/foto_de_secciones.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/secciones/boton_mas_con_opciones.h"

#include <QString>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QStackedWidget;

namespace tolvan {

class _BarraDeVista;
class EmptyState;

enum class LugarDeMiTablero { lista = 0, deslizable = 1, porEstadoTelefono = 2, porEstadoAncho = 3 };

// The place the frame shows: the per-state board when the server keeps My board by state
// (for phones or not), else the list or the board view after the view preference.
LugarDeMiTablero lugarDeMiTablero(bool porEstado, bool telefono, VistaMiTablero vista);

// The state a task made from the phone button is born in, fixed when it is pressed: pending
// from the classic list; otherwise active when the state in view is active, else pending (a
// task is never born completed).
TaskWorkflow estadoDeNacimiento(bool porEstado, VistaMiTablero vista, TaskWorkflow enVista);
// The menu's caption for that state: "Nace en " and its label, none for pending.
std::optional<QString> rotuloDeNacimiento(TaskWorkflow estado);
// The two destinations of the phone menu, personal first; each value is a
// `DestinoDeNuevaTarea` as an int.
std::vector<OpcionDelBotonMas> opcionesDeNuevaTarea();

class _MiTableroConBoton final : public QWidget, private FuenteDelBotonMas {
    Q_OBJECT

public:
    static constexpr int kMargenDelBoton = 16;

    // `vista` outlives the frame (the process-wide preference, or a test's).
    explicit _MiTableroConBoton(PreferenciaVistaMiTablero& vista = PreferenciaVistaMiTablero::instancia(),
                                Clock& reloj = Clock::system(), QWidget* parent = nullptr);
    ~_MiTableroConBoton() override;

    void setFoto(std::shared_ptr<const FotoDeSecciones> foto);
    // The user belongs to at least one group chat: the phone button offers its menu.
    void setTieneGrupos(bool tieneGrupos);
    bool tieneGrupos() const { return tieneGrupos_; }

    // The state of the column or page in view, written by the boards that page through states.
    ValorObservable<TaskWorkflow::Value>& estadoVisible() { return estadoVisible_; }

    // A place's own view (the frame takes it); nullptr brings the empty state back. For the
    // board view it is the sliding board under the view's header and help; for the others,
    // the whole place. The list carries the list bar (`barraDeLaLista`) in its own header:
    // while it is given, the frame's header of that place hides, and the bar comes back to
    // it when the view goes.
    void setVista(LugarDeMiTablero lugar, QWidget* vista);
    // The view the place shows now: its own, or the empty state.
    QWidget* vista(LugarDeMiTablero lugar) const;
    LugarDeMiTablero lugarMostrado() const { return mostrado_; }
    bool telefono() const { return telefono_; }

    BotonMasConOpciones* botonMas() const { return botonMas_; }
    QPushButton* botonExtendido() const { return botonExtendido_; }
    // The view bars of the list place and of the board view's header.
    _BarraDeVista* barraDeLaLista() const { return barraDeLaLista_; }
    _BarraDeVista* barraDelTablero() const { return barraDelTablero_; }
    // Both bars show "Ordenar columnas" once something answers `alOrdenarColumnas`.
    void setOrdenDisponible(bool disponible);

Q_SIGNALS:
    // A task is to be made from My board, born in `estado`, for `destino` (none: the user
    // chooses among personal and group destinations).
    void onNuevaTarea(TaskWorkflow estado, std::optional<DestinoDeNuevaTarea> destino);
    // "Ordenar columnas" in either bar.
    void alOrdenarColumnas();
    // The window crossed the phone width, or the user joined or left every group: the views
    // that lay out by either are to follow.
    void formaCambiada();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<MenuDelBotonMas> alTocar() override;
    void alElegir(const QVariant& valor);
    void construirLista();
    void construirTablero();
    QWidget* lugarVacio(LugarDeMiTablero lugar, QWidget* padre);
    void actualizar();
    void colocarBotones();
    bool porEstado() const;

    PreferenciaVistaMiTablero& vista_;
    ValorObservable<TaskWorkflow::Value> estadoVisible_{TaskWorkflow::pending};
    std::shared_ptr<const FotoDeSecciones> foto_;
    bool tieneGrupos_ = false;
    bool telefono_ = true;
    LugarDeMiTablero mostrado_ = LugarDeMiTablero::lista;
    TaskWorkflow nacimiento_ = TaskWorkflow::pending;

    QStackedWidget* cuerpo_;
    std::array<QWidget*, 4> paginas_{};
    std::array<QWidget*, 4> huecos_{};  // where each place's own view goes
    std::array<EmptyState*, 4> vacios_{};
    std::array<QWidget*, 4> vistas_{};
    _BarraDeVista* barraDeLaLista_ = nullptr;
    QWidget* cabeceraDeLaLista_ = nullptr;
    _BarraDeVista* barraDelTablero_ = nullptr;
    QWidget* ayudaDelTablero_ = nullptr;
    QWidget* lineaDelTablero_ = nullptr;
    BotonMasConOpciones* botonMas_;
    QPushButton* botonExtendido_;
};

}  // namespace tolvan
