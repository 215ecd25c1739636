#pragma once

// The geometry rules of My board's boards, as pure functions: the sliding board's pages
// (how wide, how many, which one is shown, which state it publishes) and the desktop
// board's column width.

#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/columnas_de_mi_tablero.h"

#include <vector>

namespace tolvan {

// `_controladorPara`: a page is the smaller of 0.86 of the width and 340, as a fraction of
// the width clamped to 0.3..1.
double fraccionDePagina(double ancho);
// A fraction within 0.001 of the one in use keeps the page controller.
bool mismaFraccion(double enUso, double nueva);

// One page per column, and the new-column page after them with a personal board.
int paginasDelDeslizable(int columnas, bool conTableroPersonal);
// The current page kept through a change of the pages: the last one when it is gone.
int paginaAcotada(int actual, int paginas);
// The state published for the page in view: its column's state, or pending for an own
// column and the new-column page.
TaskWorkflow estadoDePagina(const std::vector<ColumnaDeMiTablero>& columnas, int pagina);

// The desktop board's column width: the larger of the minimum (160 panoramic, 240
// otherwise) and the width shared by `columnas` columns 16 apart inside the margins.
double anchoDeColumnaDeEscritorio(double ancho, double margen, int columnas, bool panoramico);

}  // namespace tolvan
