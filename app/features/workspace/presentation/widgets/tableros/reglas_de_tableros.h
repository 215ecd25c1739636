#pragma once

// The pure rules of the board picker: the search key of a name, the order and sections of
// the boards, the count texts, the dropdown's geometry and the keyboard highlight.

#include "features/workspace/domain/models/group_board_summary.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace tolvan {

// The picker's answer: the chosen board's id; none for My board.
struct TableroElegido {
    std::optional<QString> id;
    bool operator==(const TableroElegido&) const = default;
};

// A row of the picker (`_Fila`): id none for My board.
struct FilaDelSelector {
    std::optional<QString> id;
    QString name;
    int openTasks = 0;
    std::optional<QString> avatarUrl;
    bool operator==(const FilaDelSelector&) const = default;
};

enum class IconoDeSeccion { ninguno, fijo, reloj };

struct SeccionDelSelector {
    QString titulo;  // empty: no heading
    IconoDeSeccion icono = IconoDeSeccion::ninguno;
    std::vector<FilaDelSelector> filas;
};

struct TablerosOrdenados {
    std::vector<GroupBoardSummary> recientes;
    std::vector<GroupBoardSummary> resto;
};

// The dropdown panel's placement in a window.
struct GeometriaDelDesplegable {
    double left = 0;
    double top = 0;
    double width = 0;
    double altoMaximo = 0;
    bool operator==(const GeometriaDelDesplegable&) const = default;
};

// Lower case with the Spanish accents folded (á → a, ñ → n, ü → u …); other characters stay.
QString _clave(const QString& texto);

// The boards of the recent ids (in that order, missing ones skipped, at most 3) and every
// other board sorted by _clave of its name.
TablerosOrdenados ordenarTableros(const std::vector<GroupBoardSummary>& tableros, const QStringList& recientes);

// The count line of a board title: "Sin abiertas", "1 tuya abierta", "3 abiertas" …
QString abiertasDelTablero(int count, bool mine);
// The count text of a picker row: "Sin abiertas", "1 tuya", "3 tuyas", "1 abierta" …
QString textoDeAbiertasDeFila(int count, bool mio);
// What a screen reader says of a row.
QString etiquetaDeFila(const FilaDelSelector& fila);
// The row's key: "selector-tablero-mio" for My board, else "selector-tablero-" + id.
QString claveDeFila(const std::optional<QString>& id);

// The sections for the search text: headed "Fijo", "Recientes" (when any) and "Todos los
// tableros" (when any) with an empty search; one section without a heading holding the rows
// whose name contains the search otherwise.
std::vector<SeccionDelSelector> _secciones(const FilaDelSelector& mio, const TablerosOrdenados& ordenados,
                                           const QString& busqueda);
// The rows of all sections, in order.
std::vector<FilaDelSelector> _visibles(const std::vector<SeccionDelSelector>& secciones);

// Where the dropdown goes in a window of that size, under the anchor when there is one.
GeometriaDelDesplegable geometriaDelDesplegable(const QSizeF& ventana, const std::optional<QRectF>& ancla);

// The highlight moved by `paso`, kept inside the `visibles` rows without wrapping.
int moverResaltado(int resaltado, int paso, int visibles);
// The row Enter chooses: the highlight kept inside the rows; none without rows.
std::optional<int> filaParaElegir(int resaltado, int visibles);

// The title control's icon: 28 across for a title of 20 pixels or more (20 when the size is
// unknown), 24 otherwise.
int ladoDelIconoDelTitulo(std::optional<double> tamanoDeFuente);
// The title control's tooltip, with the help text as a second line.
QString ayudaDelTitulo(bool ancha, const std::optional<QString>& ayuda);

}  // namespace tolvan
