#pragma once

// Puts the colour emoji face on the emoji of an editable text (texto_con_emojis.h says
// which): a syntax highlighter, so the document's text, its own formats, the caret and the
// undo history stay as they are; a paragraph is looked at again when it changes.

#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class QTextDocument;

namespace tolvan {

class ResaltadorDeEmojis : public QSyntaxHighlighter {
public:
    explicit ResaltadorDeEmojis(QTextDocument* documento);

protected:
    void highlightBlock(const QString& texto) override;

private:
    QTextCharFormat formato_;
};

}  // namespace tolvan
