#pragma once

#include <QString>

namespace tolvan {

// The invitation code inside pasted text: the part after the last "/activar/" of a link
// (up to "?", "#", "/" or a blank), or else the text without any blanks. Empty when
// nothing usable remains.
QString extraerCredencial(const QString& text);

}  // namespace tolvan
