#pragma once

// What choosing an emoji or its backspace button does to a text field: the emoji goes in at
// the caret, in place of the selection; backspace deletes the selection or the whole
// grapheme before the caret (a flag or a family is one).

#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace tolvan {

void insertarEmojiEnCampo(QLineEdit* campo, const QString& emoji);
void insertarEmojiEnCampo(QPlainTextEdit* campo, const QString& emoji);
void borrarAntesDelCursor(QLineEdit* campo);
void borrarAntesDelCursor(QPlainTextEdit* campo);

// The grapheme boundary before a position of the text (0 at the start).
int limiteDeGrafemaAnterior(const QString& texto, int posicion);

}  // namespace tolvan
