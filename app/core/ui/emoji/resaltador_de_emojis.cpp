/*
 * Builds one format with the emoji font family and lays it over each run that emojisDe finds in
 * the block.
 */
#include "core/ui/emoji/resaltador_de_emojis.h"

#include "core/ui/emoji/texto_con_emojis.h"

namespace tolvan {

ResaltadorDeEmojis::ResaltadorDeEmojis(QTextDocument* documento) : QSyntaxHighlighter(documento) {
    formato_.setFontFamilies(QStringList{familiaDeEmojis()});
}

void ResaltadorDeEmojis::highlightBlock(const QString& texto) {
    for (const RachaDeEmojis& r : emojisDe(texto)) setFormat(r.inicio, r.largo, formato_);
}

}  // namespace tolvan
