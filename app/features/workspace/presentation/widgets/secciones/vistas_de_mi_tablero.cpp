/*
 * Builds the views of the user's board, puts each into its place in the frame and wires them to
 * it. The list, the phone navigator and the wide board are made once during construction; the
 * sliding board is made by the first seguirForma and afterwards only switched between its two
 * forms. The sliding board and the phone navigator write to the same visible state in the frame,
 * so the latest of them to report wins. Taps on tasks from all four views leave through alAbrir.
 */
#include "features/workspace/presentation/widgets/secciones/vistas_de_mi_tablero.h"

#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/widgets/mi_tablero/hoja_ordenar_columnas.h"
#include "features/workspace/presentation/widgets/mi_tablero/lista_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_escritorio.h"
#include "features/workspace/presentation/widgets/mi_tablero/mi_tablero_por_estado_movil.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_deslizable.h"
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"
#include "features/workspace/presentation/widgets/secciones/barra_de_vista.h"
#include "features/workspace/presentation/widgets/secciones/mi_tablero_con_boton.h"

namespace tolvan {

VistasDeMiTablero::VistasDeMiTablero(_MiTableroConBoton& marco, MobileWorkspaceController& controller,
                                     OrdenMiTablero& orden)
    : QObject(&marco), marco_(marco), controller_(&controller), orden_(orden) {
    lista_ = new ListaDeMiTablero(controller, {marco.telefono(), marco.tieneGrupos()}, nullptr, &orden_);
    lista_->setAccionDeCabecera(marco.barraDeLaLista());
    connect(lista_, &ListaDeMiTablero::alAbrir, this, &VistasDeMiTablero::alAbrir);
    connect(lista_, &ListaDeMiTablero::alPaginaDeEstado, this, &VistasDeMiTablero::alPaginaDeEstado);
    tirarParaActualizarSecciones(*lista_, controller);
    marco.setVista(LugarDeMiTablero::lista, lista_);
    // Starts as the opposite of the frame's flag, so the first seguirForma sees a change and goes
    // on to build the sliding board.
    telefono_ = !marco.telefono();
    seguirForma();
    connect(&marco, &_MiTableroConBoton::formaCambiada, this, &VistasDeMiTablero::seguirForma);
    connect(&marco, &_MiTableroConBoton::alOrdenarColumnas, this, [this] {
        if (controller_) auto t = mostrarOrdenarColumnas(&marco_, controller_, orden_);
    });
    marco.setOrdenDisponible(true);
    ponerPorEstado();
}

// Both by-state layouts are built up front, whatever the frame's present form, and each gets its
// own place in it. Unlike the sliding board, neither is touched again by seguirForma.
void VistasDeMiTablero::ponerPorEstado() {
    if (!controller_) return;
    // The phone's navigator writes the state of its page into the frame.
    auto* movil = new _MiTableroPorEstadoMovil(*controller_);
    connect(movil, &_MiTableroPorEstadoMovil::alAbrir, this, &VistasDeMiTablero::alAbrir);
    connect(movil, &_MiTableroPorEstadoMovil::estadoVisible, this,
            [this](TaskWorkflow estado) { marco_.estadoVisible().fijar(estado); });
    tirarParaActualizarSecciones(*movil, *controller_);
    marco_.setVista(LugarDeMiTablero::porEstadoTelefono, movil);
    // From 600 px up the board of states, within the home's margin of 16.
    auto* ancho = new _MiTableroPorEstadoEscritorio(*controller_, {16, false});
    connect(ancho, &_MiTableroPorEstadoEscritorio::alAbrir, this, &VistasDeMiTablero::alAbrir);
    // A new task is announced through the frame's own signal, with the state it was asked for and
    // an empty second argument.
    connect(ancho, &_MiTableroPorEstadoEscritorio::alNuevaTarea, &marco_,
            [this](TaskWorkflow estado) { Q_EMIT marco_.onNuevaTarea(estado, std::nullopt); });
    marco_.setVista(LugarDeMiTablero::porEstadoAncho, ancho);
}

// Deletes no view itself: the QPointers only watch the views and turn null when these are
// destroyed.
VistasDeMiTablero::~VistasDeMiTablero() = default;

ListaDeMiTablero* VistasDeMiTablero::lista() const { return lista_.data(); }

TableroDeslizable* VistasDeMiTablero::deslizable() const { return deslizable_.data(); }

void VistasDeMiTablero::seguirForma() {
    if (!controller_) return;
    // Comes before the early return because formaCambiada may bring a change in tieneGrupos alone,
    // which the list needs even when the phone flag is the same.
    if (lista_) lista_->setOpciones({marco_.telefono(), marco_.tieneGrupos()});
    // The second test matters on the first call: without a sliding board there is one to build,
    // even if the flag matches.
    if (marco_.telefono() == telefono_ && deslizable_) return;
    telefono_ = marco_.telefono();
    // The sliding board lays its pages out again for the new width, on the page in view.
    if (deslizable_) {
        deslizable_->setTelefono(telefono_);
        return;
    }
    deslizable_ = new TableroDeslizable(*controller_, telefono_, nullptr, &orden_);
    connect(deslizable_, &TableroDeslizable::alAbrir, this, &VistasDeMiTablero::alAbrir);
    tirarParaActualizarSecciones(*deslizable_, *controller_);
    connect(deslizable_, &TableroDeslizable::estadoVisible, this,
            [this](TaskWorkflow estado) { marco_.estadoVisible().fijar(estado); });
    marco_.setVista(LugarDeMiTablero::deslizable, deslizable_);
    // Anything the board emitted while being constructed came before the connection above, so its
    // current state is copied into the frame once by hand.
    marco_.estadoVisible().fijar(deslizable_->estadoPublicado());
}

}  // namespace tolvan
