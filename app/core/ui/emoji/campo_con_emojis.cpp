/*
 * Edits a text field on behalf of an emoji picker, with one overload for each kind of field.
 * Deleting removes the selection if there is one, else selects from the previous grapheme boundary
 * to the caret and removes that.
 */
#include "core/ui/emoji/campo_con_emojis.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>

namespace tolvan {

int limiteDeGrafemaAnterior(const QString& texto, int posicion) {
    QTextBoundaryFinder buscador(QTextBoundaryFinder::Grapheme, texto);
    buscador.setPosition(posicion);
    const qsizetype anterior = buscador.toPreviousBoundary();
    // At position 0 there is no earlier boundary and the finder answers -1, which becomes 0.
    return anterior < 0 ? 0 : static_cast<int>(anterior);
}

void insertarEmojiEnCampo(QLineEdit* campo, const QString& emoji) {
    if (!campo) return;
    campo->insert(emoji);
}

void insertarEmojiEnCampo(QPlainTextEdit* campo, const QString& emoji) {
    if (!campo) return;
    QTextCursor cursor = campo->textCursor();
    cursor.insertText(emoji);  // replaces the selection
    // textCursor() returns a copy, so the field's caret moves only when the cursor is set back.
    campo->setTextCursor(cursor);
}

void borrarAntesDelCursor(QLineEdit* campo) {
    if (!campo) return;
    if (campo->hasSelectedText()) {
        campo->del();
        return;
    }
    const int fin = campo->cursorPosition();
    if (fin <= 0) return;
    const int inicio = limiteDeGrafemaAnterior(campo->text(), fin);
    campo->setSelection(inicio, fin - inicio);
    campo->del();
}

void borrarAntesDelCursor(QPlainTextEdit* campo) {
    if (!campo) return;
    QTextCursor cursor = campo->textCursor();
    if (cursor.hasSelection()) {
        cursor.removeSelectedText();
        campo->setTextCursor(cursor);
        return;
    }
    const int fin = cursor.position();
    if (fin <= 0) return;
    // Within the caret's paragraph; at its start the line break before it goes.
    const QTextBlock bloque = cursor.block();
    const int enBloque = fin - bloque.position();
    // With a paragraph starting at 10, the caret at 14 and a two-unit emoji before it, the
    // boundary is 2 and the deletion runs from 12 to 14.
    const int inicio = enBloque == 0 ? fin - 1 : bloque.position() + limiteDeGrafemaAnterior(bloque.text(), enBloque);
    cursor.setPosition(inicio);
    cursor.setPosition(fin, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    campo->setTextCursor(cursor);
}

}  // namespace tolvan
