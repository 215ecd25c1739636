/*
 * Pure calculations behind the people views, with no state kept between calls. The panel path
 * drops the user, asks shown for the option of each remaining person, sorts them and then counts
 * options in the sorted order. The grid functions share one geometry of card plus gap, so the same
 * column count has to go to tarjeta, alto and visibles for their results to agree.
 */
#include "features/workspace/presentation/widgets/secciones/reglas_de_personas.h"

#include <algorithm>
#include <map>

namespace tolvan {

std::vector<PersonaMostrada> personasSinMi(const std::vector<AvailabilityPerson>& people, const OpcionMostrada& shown) {
    std::vector<PersonaMostrada> r;
    r.reserve(people.size());
    for (const AvailabilityPerson& p : people)
        if (!p.isSelf) r.push_back({p, shown(p)});
    return r;
}

PreparacionDelPanel prepararPanel(const std::vector<AvailabilityPerson>& people, const OpcionMostrada& shown) {
    PreparacionDelPanel r;
    r.personas = personasSinMi(people, shown);
    struct Clave {
        bool desconectada;
        QString nombre;
    };
    std::vector<Clave> claves;
    claves.reserve(r.personas.size());
    std::vector<int> orden(r.personas.size());
    // Keys are built once per person, so comparisons need no toLower. Sorting indices instead of
    // people keeps claves and r.personas paired by original position.
    for (size_t i = 0; i < r.personas.size(); ++i) {
        claves.push_back({r.personas[i].opcion.id == QLatin1String("offline"), r.personas[i].persona.name.toLower()});
        orden[i] = int(i);
    }
    // Stable, so people with equal lower-cased names keep the order they came in.
    std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) {
        if (claves[a].desconectada != claves[b].desconectada) return !claves[a].desconectada;
        return claves[a].nombre < claves[b].nombre;
    });
    std::vector<PersonaMostrada> ordenadas;
    ordenadas.reserve(orden.size());
    std::map<QString, size_t> posicion;
    for (int i : orden) {
        PersonaMostrada& p = r.personas[i];
        // A new option id takes the current size of conteos, the very slot push_back then fills.
        // p.opcion has to be read before p is moved away below.
        const auto [it, nueva] = posicion.try_emplace(p.opcion.id, r.conteos.size());
        if (nueva) r.conteos.push_back({p.opcion, 0});
        ++r.conteos[it->second].cantidad;
        ordenadas.push_back(std::move(p));
    }
    r.personas = std::move(ordenadas);
    return r;
}

int MallaDelPanel::columnas(double ancho) {
    const int n = static_cast<int>((ancho - kMargen) / kAnchoDeColumna);
    return std::clamp(ancho < kMargen ? 1 : n, 1, kMaximoDeColumnas);
}

QRect MallaDelPanel::tarjeta(int indice, int columnas, int ancho) {
    columnas = std::max(1, columnas);
    const int fila = indice / columnas;
    const int columna = indice % columnas;
    // For 3 columns in 800 pixels, 776 remain after two gaps: base 258 and remainder 2, so widths
    // 259, 259, 258 at x 0, 271, 542, ending exactly at 800.
    const int util = ancho - (columnas - 1) * kEspacio;
    // The remainder goes to the first columns, a pixel each, so the grid fills its width.
    const int base = util / columnas;
    const int resto = util % columnas;
    const int x = columna * (base + kEspacio) + std::min(columna, resto);
    const int w = base + (columna < resto ? 1 : 0);
    return QRect(x, fila * (kAltoDeTarjeta + kEspacio), w, kAltoDeTarjeta);
}

int MallaDelPanel::alto(int cantidad, int columnas) {
    if (cantidad <= 0) return 0;
    const int filas = (cantidad + columnas - 1) / columnas;
    return filas * kAltoDeTarjeta + (filas - 1) * kEspacio;
}

std::pair<int, int> MallaDelPanel::visibles(int cantidad, int columnas, int desde, int hasta) {
    if (cantidad <= 0 || hasta <= desde) return {0, 0};
    const int paso = kAltoDeTarjeta + kEspacio;
    const int primera = std::max(0, desde / paso);
    // hasta is exclusive, hence the minus one: with 88 per row, 176 still ends in row 1. From 100
    // to 300 in 3 columns gives rows 1 to 3, cards 3 up to 12.
    const int ultima = std::max(0, (hasta - 1) / paso);
    return {std::min(cantidad, primera * columnas), std::min(cantidad, (ultima + 1) * columnas)};
}

int PaginasDeLaGrilla::cantidad(int personas) { return personas <= 0 ? 0 : (personas + kPorPagina - 1) / kPorPagina; }

QString PaginasDeLaGrilla::texto(int pagina, int paginas) {
    // pagina counts from zero; with no pages the minimum gives "0 / 0".
    return QString::number(std::min(pagina + 1, paginas)) + QStringLiteral(" / ") + QString::number(paginas);
}

int PaginasDeLaGrilla::altoDeFila(int altoDisponible) {
    return std::clamp((altoDisponible - 16) / 3, kAltoMinimo, kAltoMaximo);
}

QString etiquetaDePersona(const QString& nombre, const AvailabilityOption& opcion) {
    return nombre + QStringLiteral(", ") + opcion.name;
}

QString ayudaDeBotonDeEstado(const AvailabilityOption& opcion, bool elegida) {
    if (elegida) return QStringLiteral("Tu estado actual");
    return QStringLiteral("Cambiar a \"") + opcion.name + u'"';
}

}  // namespace tolvan
