#pragma once

// Small pieces the message-to-task sheet builds its sections from: a text label, a divider
// line, an icon button and the emptying of a holder whose widgets are rebuilt.

#include "features/workspace/presentation/widgets/mensaje_a_tarea/iconos_de_hito.h"

#include <QColor>
#include <QFont>
#include <QString>

class QFrame;
class QLabel;
class QLayout;
class QToolButton;
class QWidget;

namespace tolvan {

QFont fuenteDeHito(const QFont& base, double px, int peso);
// A label that wraps, in the secondary text colour when `secundario`.
QLabel* rotuloDeHito(const QString& texto, double px, int peso, bool secundario, QWidget* padre);
// Hides and lets go of everything a holder shows (the sender of a click may be among them).
void vaciarDisposicion(QLayout* l);
// A 1 px line in the divider colour.
QFrame* lineaDeHito(QWidget* padre);
// A 44 × 44 icon button with its key, label and tooltip.
QToolButton* botonDeIconoDeHito(IconoDeHito icono, const QColor& color, int lado, const QString& clave,
                                const QString& etiqueta, QWidget* padre);

}  // namespace tolvan
