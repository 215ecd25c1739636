/*
 * Mends UTF-16, extracts avatar characters and cuts texts to the message limit. Sizes and
 * positions are in UTF-16 code units, while characters and cuts follow grapheme clusters, so an
 * emoji or accented letter is not split. inicialesDe builds on primerCaracter.
 */
#include "features/workspace/domain/models/text_helpers.h"

#include <QStringList>
#include <QTextBoundaryFinder>

namespace tolvan {
namespace {

bool esSurrogado(char16_t u) { return u >= 0xD800 && u <= 0xDFFF; }
bool esAlto(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool esBajo(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Length in code units of the first grapheme cluster of a non-empty text.
qsizetype largoDelPrimerGrafema(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype next = finder.toNextBoundary();
    return next > 0 ? next : text.size();
}

}  // namespace

QString sanearUtf16(const QString& text) {
    const char16_t* units = reinterpret_cast<const char16_t*>(text.utf16());
    const qsizetype n = text.size();
    qsizetype first = 0;
    while (first < n && !esSurrogado(units[first])) ++first;
    if (first == n) return text;

    // May stay uninitialised because the loops write each of the n units: a pair fills two, any
    // other case one.
    QString out(n, Qt::Uninitialized);
    char16_t* dst = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < first; ++i) dst[i] = units[i];
    for (qsizetype i = first; i < n;) {
        const char16_t u = units[i];
        if (esAlto(u) && i + 1 < n && esBajo(units[i + 1])) {
            dst[i] = u;
            dst[i + 1] = units[i + 1];
            i += 2;
        } else if (esSurrogado(u)) {
            // Only this unit is consumed. For D83D followed by "a", the first becomes U+FFFD and
            // the "a" is handled in the next round.
            dst[i] = 0xFFFD;
            ++i;
        } else {
            dst[i] = u;
            ++i;
        }
    }
    return out;
}

QString primerCaracter(const QString& text) {
    const QString limpio = text.trimmed();
    if (limpio.isEmpty()) return QStringLiteral("?");
    return limpio.left(largoDelPrimerGrafema(limpio));
}

QString utf16_primerCaracter(const QString& text) { return primerCaracter(text); }

QString inicialesDe(const QString& name) {
    QStringList palabras;
    qsizetype inicio = -1;
    // Runs one step past the end, where the end counts as a blank and closes the last word. That
    // test comes first, so at(i) is not called out of range.
    for (qsizetype i = 0; i <= name.size(); ++i) {
        const bool blanco = i == name.size() || name.at(i).isSpace();
        if (blanco && inicio >= 0) {
            palabras.append(name.mid(inicio, i - inicio));
            inicio = -1;
        } else if (!blanco && inicio < 0) {
            inicio = i;
        }
    }
    if (palabras.isEmpty()) return QStringLiteral("?");
    QString iniciales = primerCaracter(palabras.first());
    // "Ana María López" gives "AL"; a single word gives one character.
    if (palabras.size() > 1) iniciales += primerCaracter(palabras.last());
    return iniciales.toUpper();
}

QString recortarAlMaximo(const QString& text) {
    if (text.size() <= limiteDeTexto) return text;
    // Whether a boundary lies before a character depends on that character and on those
    // before it only, so a prefix that ends with the whole character at the limit has the
    // same boundaries up to the limit as the whole text.
    qsizetype largo = limiteDeTexto + 1;
    // Takes in the second half of a pair that starts at the limit; left() copes if the text ends
    // before it.
    if (text.at(limiteDeTexto).isHighSurrogate()) ++largo;
    const QString prefijo = text.left(largo);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, prefijo);
    finder.setPosition(limiteDeTexto);
    qsizetype corte = limiteDeTexto;
    // If an emoji fills units 7999 and 8000, position 8000 lies inside it and the cut moves back
    // to 7999.
    if (!finder.isAtBoundary()) corte = finder.toPreviousBoundary();
    // A first cluster longer than the limit leaves an empty text.
    return text.left(corte > 0 ? corte : 0);
}

QString conMiles() {
    const QString digitos = QString::number(limiteDeTexto);
    QString out;
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        // In "8000" three digits remain at i = 1, so the stop goes before the second digit.
        if (i > 0 && (digitos.size() - i) % 3 == 0) out += QLatin1Char('.');
        out += digitos.at(i);
    }
    return out;
}

}  // namespace tolvan
