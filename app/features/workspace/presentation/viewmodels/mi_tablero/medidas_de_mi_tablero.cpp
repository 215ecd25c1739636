/*
 * Pure arithmetic for laying out My board, with no state kept between calls. The sliding board's
 * functions turn a width into a page fraction and column counts into valid page indexes; the last
 * one shares the desktop width among the columns.
 */
#include "features/workspace/presentation/viewmodels/mi_tablero/medidas_de_mi_tablero.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

double fraccionDePagina(double ancho) {
    if (ancho <= 0) return 1.0;
    // A width of 400 gives min(344, 340) / 400 = 0.85; a width of 1200 gives about 0.28, raised to
    // 0.3.
    const double pagina = std::min(0.86 * ancho, 340.0);
    return std::clamp(pagina / ancho, 0.3, 1.0);
}

bool mismaFraccion(double enUso, double nueva) { return std::abs(enUso - nueva) <= 0.001; }

int paginasDelDeslizable(int columnas, bool conTableroPersonal) {
    return std::max(0, columnas) + (conTableroPersonal ? 1 : 0);
}

int paginaAcotada(int actual, int paginas) {
    // Without pages the upper bound below would be -1, and std::clamp needs its bounds in order.
    if (paginas <= 0) return 0;
    return std::clamp(actual, 0, paginas - 1);
}

TaskWorkflow estadoDePagina(const std::vector<ColumnaDeMiTablero>& columnas, int pagina) {
    if (pagina < 0 || pagina >= int(columnas.size())) return TaskWorkflow::pending;
    const ColumnaDeMiTablero& c = columnas[std::size_t(pagina)];
    if (c.estado && !c.propia) return *c.estado;
    return TaskWorkflow::pending;
}

double anchoDeColumnaDeEscritorio(double ancho, double margen, int columnas, bool panoramico) {
    const double minimo = panoramico ? 160 : 240;
    const int n = std::max(1, columnas);
    // With 1000 wide, margins of 20 and 4 columns: (1000 - 40 - 48) / 4 = 228, raised to 240
    // unless panoramic.
    return std::max(minimo, (ancho - 2 * margen - (n - 1) * 16.0) / n);
}

}  // namespace tolvan
