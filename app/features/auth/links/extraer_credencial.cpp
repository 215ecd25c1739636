/*
 * Takes an activation code out of pasted text, by cutting after a link marker or, without one, by
 * dropping the blanks.
 */
#include "features/auth/links/extraer_credencial.h"

#include <QStringList>

namespace tolvan {

QString extraerCredencial(const QString& text) {
    const QString trimmed = text.trimmed();
    static const QString marker = QStringLiteral("/activar/");
    if (trimmed.contains(marker)) {
        // Split left to right like any text split: occurrences do not overlap.
        const QString piece = trimmed.split(marker).constLast();
        // For "x/activar/ab12?y=1" the piece is "ab12?y=1" and the scan stops at index 4, giving
        // "ab12".
        qsizetype end = 0;
        while (end < piece.size()) {
            const QChar c = piece.at(end);
            if (c == u'?' || c == u'#' || c == u'/' || c.isSpace()) break;
            ++end;
        }
        return piece.left(end);
    }
    QString out;
    out.reserve(trimmed.size());
    for (const QChar c : trimmed) {
        if (!c.isSpace()) out.append(c);
    }
    return out;
}

}  // namespace tolvan
