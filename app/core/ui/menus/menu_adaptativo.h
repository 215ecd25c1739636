#pragma once

#include "core/ui/menus/capa_modal.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QWidget;

namespace tolvan {

// One action offered by `elegirAccionAdaptativa`.
struct AccionAdaptativa {
    QVariant valorDeAccion;
    QString rotuloDeAccion;
    QIcon iconoDeAccion;
    bool accionDestructiva = false;
};

struct OpcionesDeMenuAdaptativo {
    QWidget* ancla = nullptr;    // the control the menu belongs to
    std::optional<double> alto;  // fixed height
    bool anclarSiempre = false;  // anchored also on narrow windows
    // Bottom sheet only:
    std::optional<QColor> backgroundColor;
    bool isScrollControlled = false;
    bool showDragHandle = false;
};

struct OpcionesDeConfirmacion {
    QString claveConfirmar;
    bool destructiva = false;
};

// A menu anchored to its control on wide windows (above 900), a bottom sheet on narrow
// ones. Completes with what the content closed the menu with (`CapaModal::de(w)->cerrar`),
// or nothing when dismissed.
QCoro::Task<QVariant> mostrarMenuAdaptativo(QWidget* context, CapaModal::Constructor contenido, double ancho,
                                            OpcionesDeMenuAdaptativo opciones = {});

// The anchor's rectangle in the coordinates of the context's window; none when the anchor is
// gone, hidden, has no size or lives in another window.
std::optional<QRectF> rectDe(const QWidget* ancla, const QWidget* context);

// A yes/no question; true only when confirmed.
QCoro::Task<bool> confirmarAdaptativo(QWidget* context, QString confirmar, QString texto, QString titulo,
                                      OpcionesDeConfirmacion opciones = {});

// The rows of `elegirAccionAdaptativa`'s sheet.
struct FilasDeAcciones {
    int alto = 52;     // each row's least height
    int sangria = 20;  // inside the row, left and right of its icon and label
};

// A short list of actions in a sheet; the chosen action's value, or nothing. `claves`: the
// rows' keys in the actions' order; a row without one is "accion-" and its index.
QCoro::Task<std::optional<QVariant>> elegirAccionAdaptativa(QWidget* context, std::vector<AccionAdaptativa> acciones,
                                                            QString titulo = {}, QStringList claves = {},
                                                            FilasDeAcciones filas = {});

}  // namespace tolvan
