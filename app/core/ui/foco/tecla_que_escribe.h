#pragma once

#include <QString>

class QKeyEvent;

namespace tolvan {

// The text a key press would type when a control that takes no text has the keyboard, so
// that a text field can take the keyboard and that text: a printable character without
// Ctrl, Alt or Meta. Empty for any other key, Space included (a focused control's own key).
QString textoQueEscribe(const QKeyEvent& tecla);

}  // namespace tolvan
