#pragma once

// The attachment menu of the composer's attach button: the kinds of content that can be
// sent, one row each (icon in the kind's colour and its label). Choosing a row closes the
// menu with that kind; the main screen runs its flow.

#include "core/ui/theme/tolvan_colors.h"

#include <QColor>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <optional>
#include <vector>

class QPainter;

namespace tolvan {

enum class OpcionDeAdjuntar { documento, fotosYVideos, audio, contacto, encuesta, evento, nuevoSticker };

// The kinds this program offers, in the order the menu lists them.
std::vector<OpcionDeAdjuntar> opcionesDeAdjuntar();
QString etiquetaDe(OpcionDeAdjuntar opcion);
// The member's name ("documento", "fotosYVideos", …).
QString nombreDe(OpcionDeAdjuntar opcion);
// The row's key: "adjuntar-" and the member's name.
QString claveDe(OpcionDeAdjuntar opcion);
// The icon's colour from the theme's attachment colours.
QColor colorDe(OpcionDeAdjuntar opcion, const TolvanColors& colores);

class MenuDeAdjuntar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAncho = 248;

    MenuDeAdjuntar(std::vector<OpcionDeAdjuntar> opciones, QWidget* parent = nullptr);

    // The rows' keys, top to bottom.
    QStringList claves() const;

Q_SIGNALS:
    void elegida(tolvan::OpcionDeAdjuntar opcion);
};

// Shows the menu anchored to `ancla` (on narrow windows too); the chosen kind, or nothing
// when it was dismissed.
QCoro::Task<std::optional<OpcionDeAdjuntar>> mostrarMenuDeAdjuntar(QWidget* contexto, QWidget* ancla,
                                                                   std::vector<OpcionDeAdjuntar> opciones);

// Paints the kind's icon in a square.
void pintarIconoDeAdjuntar(QPainter& p, OpcionDeAdjuntar opcion, const QRectF& cuadro, const QColor& color);

}  // namespace tolvan

Q_DECLARE_METATYPE(tolvan::OpcionDeAdjuntar)
