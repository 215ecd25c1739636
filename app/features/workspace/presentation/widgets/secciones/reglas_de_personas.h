#pragma once

// The rules of the people views, apart from their widgets: who shows and in what order, the
// counts per status, how many columns the wide panel has and where each card goes, the
// narrow grid's pages and the texts the views say about a person.

#include "features/workspace/domain/models/availability.h"

#include <QRect>
#include <QString>

#include <functional>
#include <vector>

namespace tolvan {

// One person as a view shows them: the person and the option the others see now.
struct PersonaMostrada {
    AvailabilityPerson persona;
    AvailabilityOption opcion;
};

// How many people show one option.
struct ConteoDeEstado {
    AvailabilityOption opcion;
    int cantidad = 0;
};

struct PreparacionDelPanel {
    std::vector<PersonaMostrada> personas;  // without me, offline people last
    std::vector<ConteoDeEstado> conteos;    // in the order the ids are first met
};

using OpcionMostrada = std::function<AvailabilityOption(const AvailabilityPerson&)>;

// Everybody but me, each with `shown` of them, in the people's order.
std::vector<PersonaMostrada> personasSinMi(const std::vector<AvailabilityPerson>& people, const OpcionMostrada& shown);

// The wide panel's people: without me; those whose shown option is "offline" after the rest;
// within each group by lower-cased name (code-unit order). The counts follow that order.
PreparacionDelPanel prepararPanel(const std::vector<AvailabilityPerson>& people, const OpcionMostrada& shown);

// The wide panel's grid.
struct MallaDelPanel {
    static constexpr int kMargen = 48;
    static constexpr int kAnchoDeColumna = 260;
    static constexpr int kMaximoDeColumnas = 6;
    static constexpr int kEspacio = 12;
    static constexpr int kAltoDeTarjeta = 76;

    // (width − 48) / 260 rounded down, at least 1 and at most 6.
    static int columnas(double ancho);
    // The card at `indice` of a grid `ancho` wide with `columnas` columns, from its top left.
    static QRect tarjeta(int indice, int columnas, int ancho);
    // The grid's height for `cantidad` cards.
    static int alto(int cantidad, int columnas);
    // The first and one past the last index of the cards whose rows meet [desde, hasta).
    static std::pair<int, int> visibles(int cantidad, int columnas, int desde, int hasta);
};

// The narrow grid's pages of 3 × 3.
struct PaginasDeLaGrilla {
    static constexpr int kPorPagina = 9;
    static constexpr int kColumnas = 3;
    static constexpr int kAltoMinimo = 126;
    static constexpr int kAltoMaximo = 160;

    static int cantidad(int personas);
    // The label of the pager: the smaller of page + 1 and the count, " / ", the count.
    static QString texto(int pagina, int paginas);
    // A row of tiles: (the available height − 16) / 3, clamped to 126..160.
    static int altoDeFila(int altoDisponible);
};

// "Ana, Ocupada": what assistive technology says of a person's tile or card.
QString etiquetaDePersona(const QString& nombre, const AvailabilityOption& opcion);
// A status chip's tooltip: "Tu estado actual" on mine, else Cambiar a "…".
QString ayudaDeBotonDeEstado(const AvailabilityOption& opcion, bool elegida);

}  // namespace tolvan
