#include "features/workspace/presentation/widgets/partes_de_burbuja/columna_de_burbuja.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

ColumnaDeBurbuja::Resultado ColumnaDeBurbuja::layout(const Restricciones& c, const std::vector<Hijo>& hijos) {
    Resultado r;
    r.tamanos.reserve(hijos.size());
    r.posiciones.reserve(hijos.size());
    // First pass: every child loosely; the widest one decides. A width that is not a number
    // makes the widest not a number.
    double mas = 0;
    const Restricciones sueltas = Restricciones::sueltas(c.maxAncho);
    for (const Hijo& hijo : hijos) {
        const QSizeF s = hijo.medir(sueltas);
        r.tamanos.push_back(s);
        if (std::isnan(s.width()) || std::isnan(mas))
            mas = std::nan("");
        else
            mas = std::max(mas, s.width());
    }
    const double ancho = c.limitarAncho(mas);
    // Second pass: stretched children again at the final width, all stacked.
    double y = 0;
    for (size_t i = 0; i < hijos.size(); ++i) {
        if (hijos[i].alAnchoDeLaBurbuja) r.tamanos[i] = hijos[i].medir(Restricciones::anchoFijo(ancho));
        r.posiciones.emplace_back(0, y);
        y += r.tamanos[i].height();
    }
    r.tamano = c.limitar(QSizeF(ancho, y));
    return r;
}

double ColumnaDeBurbuja::anchoIntrinseco(const std::vector<double>& deLosHijos) {
    double mas = 0;
    for (double v : deLosHijos) mas = std::max(mas, v);
    return mas;
}

double ColumnaDeBurbuja::altoIntrinseco(const std::vector<double>& deLosHijos) {
    double suma = 0;
    for (double v : deLosHijos) suma += v;
    return suma;
}

}  // namespace tolvan
