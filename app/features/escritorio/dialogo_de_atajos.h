#pragma once

// The shortcuts help: a dialog titled "Atajos de teclado" with one row per shortcut (what
// it does, then its keys) and a "Cerrar" button, on a modal layer of the window.

#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

class QWidget;

namespace tolvan {

// The dialog's content, built into the layer's card.
QWidget* contenidoDeAtajos(QWidget* tarjeta);
// Opens the dialog over the window of `contexto`; completes when it closes.
QCoro::Task<void> mostrarAtajos(QWidget* contexto);

}  // namespace tolvan
