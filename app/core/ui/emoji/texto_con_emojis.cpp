#include "core/ui/emoji/texto_con_emojis.h"

#include "core/ui/emoji/propiedades_de_emojis.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

constexpr char16_t kSelectorDeTexto = 0xFE0E;
constexpr char16_t kSelectorDeEmoji = 0xFE0F;
constexpr char16_t kTeclaEncerrada = 0x20E3;
constexpr char16_t kUnionDeAnchoCero = 0x200D;
// The first code point with Emoji_Presentation (⌚); a lone code unit below it is never
// emoji.
constexpr char16_t kPrimeraPresentacion = 0x231A;

// Whether a code unit can be part of an emoji: every emoji holds one at or above U+203C
// (a selector, the keycap mark, a surrogate, the symbol itself) or is © or ®.
bool puedeSerDeEmoji(char16_t u) { return u >= 0x203C || u == 0xA9 || u == 0xAE; }

// The code point at `i`, moving `i` past it (a lone surrogate stands for itself).
char32_t siguienteCodigo(QStringView s, qsizetype& i) {
    const char16_t alto = s[i++].unicode();
    if (QChar::isHighSurrogate(alto) && i < s.size() && QChar::isLowSurrogate(s[i].unicode()))
        return QChar::surrogateToUcs4(alto, s[i++].unicode());
    return alto;
}

bool esBaseDeTecla(char32_t c) { return c == '#' || c == '*' || (c >= '0' && c <= '9'); }

// One line of `texto` laid out without wrapping, with its emoji in the colour face.
struct LineaConEmojis {
    LineaConEmojis(const QString& texto, const QFont& fuente, const RachasDeEmojis& rachas,
                   QPaintDevice* dispositivo = nullptr)
        : layout(texto, fuente, dispositivo) {
        QTextOption opcion;
        opcion.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(opcion);
        layout.setFormats(formatosDeEmojis(rachas));
        layout.beginLayout();
        linea = layout.createLine();
        if (linea.isValid()) linea.setLineWidth(1e6);
        layout.endLayout();
    }
    double ancho() const { return linea.isValid() ? linea.naturalTextWidth() : 0; }

    QTextLayout layout;
    QTextLine linea;
};

}  // namespace

QString familiaDeEmojis() { return QStringLiteral("Noto Color Emoji"); }

bool esGrafemaDeEmoji(QStringView grafema) {
    if (grafema.isEmpty()) return false;
    if (grafema.size() == 1 && grafema[0].unicode() < kPrimeraPresentacion) return false;
    qsizetype i = 0;
    const char32_t primero = siguienteCodigo(grafema, i);
    const uint8_t propiedades = propiedadesDeEmoji(primero);
    if (propiedades == 0) return false;
    // U+FE0E right after the symbol asks for its text form.
    if (i < grafema.size() && grafema[i].unicode() == kSelectorDeTexto) return false;
    // Flags (a pair of regional indicators, or the black flag with its tags) begin with a
    // code point of emoji presentation too.
    if (propiedades & kPresentacionDeEmoji) return true;
    bool selector = false, tecla = false, tono = false, union_ = false;
    while (i < grafema.size()) {
        const char32_t c = siguienteCodigo(grafema, i);
        selector = selector || c == kSelectorDeEmoji;
        tecla = tecla || c == kTeclaEncerrada;
        union_ = union_ || c == kUnionDeAnchoCero;
        tono = tono || (c > 0xFFFF && (propiedadesDeEmoji(c) & kModificadorDeEmoji));
    }
    if (tecla && esBaseDeTecla(primero)) return true;
    if (selector && (propiedades & kEsEmoji)) return true;
    return (propiedades & kPictograficoExtendido) && (tono || union_);
}

RachasDeEmojis emojisDe(const QString& texto) {
    RachasDeEmojis rachas;
    if (std::none_of(texto.cbegin(), texto.cend(), [](QChar c) { return puedeSerDeEmoji(c.unicode()); })) return rachas;
    const QStringView vista(texto);
    QTextBoundaryFinder grafemas(QTextBoundaryFinder::Grapheme, texto);
    qsizetype inicio = 0;
    for (qsizetype fin = grafemas.toNextBoundary(); fin > inicio; inicio = fin, fin = grafemas.toNextBoundary()) {
        if (!esGrafemaDeEmoji(vista.sliced(inicio, fin - inicio))) continue;
        const int a = static_cast<int>(inicio);
        const int largo = static_cast<int>(fin - inicio);
        if (!rachas.empty() && rachas.back().inicio + rachas.back().largo == a)
            rachas.back().largo += largo;
        else
            rachas.push_back({a, largo});
    }
    return rachas;
}

bool esSoloEmojis(const QString& texto) {
    const RachasDeEmojis r = emojisDe(texto);
    return r.size() == 1 && r.front().inicio == 0 && r.front().largo == texto.size();
}

QList<QTextLayout::FormatRange> formatosDeEmojis(const RachasDeEmojis& rachas) {
    QList<QTextLayout::FormatRange> formatos;
    formatos.reserve(static_cast<qsizetype>(rachas.size()));
    QTextCharFormat formato;
    formato.setFontFamilies(QStringList{familiaDeEmojis()});
    for (const RachaDeEmojis& r : rachas) formatos.push_back({r.inicio, r.largo, formato});
    return formatos;
}

QList<QTextLayout::FormatRange> formatosDeEmojis(const QString& texto) { return formatosDeEmojis(emojisDe(texto)); }

QFont fuenteDeEmojis(QFont base) {
    base.setFamilies(QStringList{familiaDeEmojis()});
    return base;
}

QFont fuenteParaTexto(const QFont& base, const QString& texto) {
    return esSoloEmojis(texto) ? fuenteDeEmojis(base) : base;
}

QString htmlConEmojis(const QString& texto) {
    const RachasDeEmojis rachas = emojisDe(texto);
    if (rachas.empty()) return texto.toHtmlEscaped();
    const QString abre = QStringLiteral("<span style=\"font-family:'%1'\">").arg(familiaDeEmojis());
    QString html;
    int desde = 0;
    for (const RachaDeEmojis& r : rachas) {
        html += texto.mid(desde, r.inicio - desde).toHtmlEscaped() + abre + texto.mid(r.inicio, r.largo) +
                QStringLiteral("</span>");
        desde = r.inicio + r.largo;
    }
    return html + texto.mid(desde).toHtmlEscaped();
}

double anchoConEmojis(const QString& texto, const QFont& fuente) {
    const RachasDeEmojis rachas = emojisDe(texto);
    if (rachas.empty()) return QFontMetricsF(fuente).horizontalAdvance(texto);
    return LineaConEmojis(texto, fuente, rachas).ancho();
}

QString recortarConEmojis(const QString& texto, const QFont& fuente, double ancho) {
    const RachasDeEmojis rachas = emojisDe(texto);
    const QFontMetricsF medidas(fuente);
    if (rachas.empty()) return medidas.elidedText(texto, Qt::ElideRight, ancho);
    const LineaConEmojis l(texto, fuente, rachas);
    if (l.ancho() <= ancho) return texto;
    const QString puntos(QChar(0x2026));
    const double cabe = ancho - medidas.horizontalAdvance(puntos);
    if (cabe <= 0 || !l.linea.isValid()) return cabe < 0 ? QString() : puntos;
    // Cursor positions are grapheme boundaries: a flag or a family is kept or cut whole.
    int corte = l.linea.xToCursor(cabe, QTextLine::CursorBetweenCharacters);
    while (corte > 0 && l.linea.cursorToX(corte) > cabe) corte = l.layout.previousCursorPosition(corte);
    return texto.left(corte) + puntos;
}

void pintarConEmojis(QPainter& p, const QRectF& caja, int alineacion, const QString& texto) {
    const RachasDeEmojis rachas = emojisDe(texto);
    if (rachas.empty()) {
        p.drawText(caja, alineacion, texto);
        return;
    }
    const LineaConEmojis l(texto, p.font(), rachas, p.device());
    if (!l.linea.isValid()) return;
    const double ancho = l.ancho();
    double x = caja.left();
    if (alineacion & Qt::AlignRight)
        x = caja.right() - ancho;
    else if (alineacion & Qt::AlignHCenter)
        x = caja.center().x() - ancho / 2;
    // The baseline where the painter puts a line of the font alone, so that the text sits
    // level with its neighbours (the colour face's line is taller).
    const QFontMetricsF medidas(p.font(), p.device());
    double base = caja.top() + medidas.ascent();
    if (alineacion & Qt::AlignBottom)
        base = caja.bottom() - medidas.descent();
    else if (alineacion & Qt::AlignVCenter)
        base = caja.top() + (caja.height() - medidas.height()) / 2 + medidas.ascent();
    const bool recortar = !(alineacion & Qt::TextDontClip) && ancho > caja.width();
    if (recortar) {
        p.save();
        p.setClipRect(caja, Qt::IntersectClip);
    }
    l.layout.draw(&p, QPointF(x, base - l.linea.ascent()));
    if (recortar) p.restore();
}

}  // namespace tolvan
