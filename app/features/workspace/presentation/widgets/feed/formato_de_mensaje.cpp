/*
 * Turns a message into styled runs in two layers. _spansForMessage splits the text into lines and
 * recognises table rows and block forms, then hands the inner text of each to _spansForText. That
 * one builds an Escaner, whose tables of next occurrences let tramos walk the text and recurse
 * into delimited stretches without searching again. Runs are appended in reading order, so joining
 * their texts gives exactly what is laid out.
 */
#include "features/workspace/presentation/widgets/feed/formato_de_mensaje.h"

#include "features/workspace/domain/models/text_helpers.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <limits>

namespace tolvan {

namespace {

// Marks "no further occurrence". Being the largest int, it also makes a missing line break compare
// as later than any closing delimiter.
constexpr int kNinguna = std::numeric_limits<int>::max();

bool esLetraONumero(QChar c) { return c.isLetterOrNumber(); }

EstiloDeTramo conPeso(EstiloDeTramo e, int peso) {
    e.peso = peso;
    return e;
}

QColor conOpacidad(QColor c, double alfa) {
    c.setAlphaF(static_cast<float>(alfa));
    return c;
}

// One text tabulated for the inline scan: for every delimiter and for the line break, the
// position of its next occurrence at or after each position.
class Escaner {
public:
    // Keeps a reference to the text, which must outlive the scanner. Names are sorted longest
    // first so that a member called "Ana María" is tried before "Ana".
    Escaner(const QString& text, const QStringList* nombres) : text_(text), n_(static_cast<int>(text.size())) {
        const auto& delims = FormatoDeMensaje::_mdDelims();
        for (size_t d = 0; d < delims.size(); ++d) siguiente_[d] = tabular(delims[d].texto);
        saltos_ = tabular(QStringLiteral("\n"));
        if (nombres) {
            nombres_ = *nombres;
            std::stable_sort(nombres_.begin(), nombres_.end(),
                             [](const QString& a, const QString& b) { return a.size() > b.size(); });
        }
    }

    std::optional<FormatoDeMensaje::_MdMatch> delimitadorEn(int i, int inicio, int fin) const;
    void tramos(int inicio, int fin, const EstiloDeTramo& estilo, const QColor& acento, Tramos& salida) const;

private:
    // Filled from the end, each position takes itself on a match or else its right neighbour's
    // answer: "*" in "a*b*" gives 1, 1, 3, 3, none. The extra last slot lets the first step read
    // past the end, and a needle longer than the text leaves the whole table at none.
    std::vector<int> tabular(const QString& aguja) const {
        std::vector<int> t(static_cast<size_t>(n_) + 1, kNinguna);
        const int largo = static_cast<int>(aguja.size());
        for (int i = n_ - largo; i >= 0; --i) {
            t[static_cast<size_t>(i)] = QStringView(text_).mid(i, largo) == aguja ? i : t[static_cast<size_t>(i) + 1];
        }
        return t;
    }
    // Length of a web address starting at i within [i, fin), or 0.
    int urlEn(int i, int fin) const;

    const QString& text_;
    int n_;
    // One table per entry of _mdDelims(), in the same order; a new delimiter there needs a larger
    // array here.
    std::array<std::vector<int>, 6> siguiente_;
    std::vector<int> saltos_;
    QStringList nombres_;
};

// The scheme matches in either case and needs at least one character after it. The address runs to
// the next whitespace or to fin, so punctuation stuck to it is included, while the closing mark of
// an enclosing delimiter is not.
int Escaner::urlEn(int i, int fin) const {
    auto empiezaCon = [&](QLatin1String p) {
        return i + p.size() <= fin && QStringView(text_).mid(i, p.size()).compare(p, Qt::CaseInsensitive) == 0;
    };
    int j = 0;
    if (empiezaCon(QLatin1String("https://")))
        j = i + 8;
    else if (empiezaCon(QLatin1String("http://")))
        j = i + 7;
    else
        return 0;
    const int desde = j;
    while (j < fin && !text_.at(j).isSpace()) ++j;
    return j > desde ? j - i : 0;
}

// Tries the delimiters in order and takes the first that opens at i and closes inside the range.
// For "*hola* x" at 0 the interior starts at 1 with length 4, and 6 units are consumed.
std::optional<FormatoDeMensaje::_MdMatch> Escaner::delimitadorEn(int i, int inicio, int fin) const {
    const auto& delims = FormatoDeMensaje::_mdDelims();
    for (size_t d = 0; d < delims.size(); ++d) {
        const int largo = static_cast<int>(delims[d].texto.size());
        const int c = i + largo;
        if (siguiente_[d][static_cast<size_t>(i)] != i || c >= fin) continue;
        // Only the nearest closing occurrence is considered; if it fails a check below, the next
        // delimiter is tried instead of a later closing.
        const int cierre = siguiente_[d][static_cast<size_t>(c)];
        if (cierre == kNinguna || cierre + largo > fin) continue;
        // Rejects an empty interior and one that crosses a line break.
        if (cierre == c || saltos_[static_cast<size_t>(c)] < cierre) continue;
        // Monospace skips these checks. The others must stand at word edges and hug their text, so
        // the underscores in "snake_case_x" and the asterisks in "2 * 3 * 4" stay literal.
        if (delims[d].texto != QLatin1String("`")) {
            if (i > inicio && esLetraONumero(text_.at(i - 1))) continue;
            const int despues = cierre + largo;
            if (despues < fin && esLetraONumero(text_.at(despues))) continue;
            if (text_.at(c).isSpace() || text_.at(cierre - 1).isSpace()) continue;
        }
        return FormatoDeMensaje::_MdMatch{c, cierre - c, cierre + largo - i, static_cast<int>(d)};
    }
    return std::nullopt;
}

// Positions are absolute in the whole text, so nested calls share the same tables. Styles
// accumulate on the way in: "*_hola_*" gives one run "hola" with weight 700 and italics. pendiente
// marks the start of plain text not yet emitted, and each recognised piece flushes it before
// adding its own run.
void Escaner::tramos(int inicio, int fin, const EstiloDeTramo& estilo, const QColor& acento, Tramos& salida) const {
    if (inicio >= fin) {
        // An empty range still yields one run, so blank lines and empty cells keep an entry that
        // carries their style.
        salida.push_back({QString(), estilo, {}, false});
        return;
    }
    EstiloDeTramo mencion = estilo;
    mencion.color = acento;
    mencion.peso = 600;
    EstiloDeTramo enlace = estilo;
    enlace.color = acento;
    enlace.subrayado = true;
    int pendiente = inicio;
    auto soltar = [&](int hasta) {
        if (hasta > pendiente) salida.push_back({text_.mid(pendiente, hasta - pendiente), estilo, {}, false});
    };
    int i = inicio;
    while (i < fin) {
        // Addresses go before delimiters so that an underscore or asterisk inside one is not read
        // as formatting.
        if (const int url = urlEn(i, fin); url > 0) {
            soltar(i);
            const QString direccion = text_.mid(i, url);
            salida.push_back({direccion, enlace, direccion, false});
            i += url;
            pendiente = i;
            continue;
        }
        if (const auto m = delimitadorEn(i, inicio, fin)) {
            soltar(i);
            const EstiloDeTramo interior =
                FormatoDeMensaje::_mdDelims()[static_cast<size_t>(m->delimitador)].estilo(estilo);
            // The interior is always shorter than the current range, so the recursion ends.
            tramos(m->inicioInterior, m->inicioInterior + m->largoInterior, interior, acento, salida);
            i += m->consumido;
            pendiente = i;
            continue;
        }
        if (text_.at(i) == QLatin1Char('@')) {
            int largo = 0;
            for (const QString& nombre : nombres_) {
                if (!nombre.isEmpty() && i + 1 + nombre.size() <= fin &&
                    QStringView(text_).mid(i + 1, nombre.size()) == nombre) {
                    largo = static_cast<int>(nombre.size());
                    break;
                }
            }
            // With no member name matching, the mention runs to the next whitespace. A lone "@"
            // leaves largo at 0 and stays plain text.
            if (largo == 0)
                while (i + 1 + largo < fin && !text_.at(i + 1 + largo).isSpace()) ++largo;
            if (largo > 0) {
                soltar(i);
                salida.push_back({text_.mid(i, largo + 1), mencion, {}, true});
                i += largo + 1;
                pendiente = i;
                continue;
            }
        }
        ++i;
    }
    soltar(fin);
}

// Accepts cells of dashes with an optional colon at either end, as in "|---|:-:|". An empty list
// would also pass, but _celdasDeTabla returns at least two cells.
bool esSeparadorDeTabla(const QStringList& celdas) {
    static const QRegularExpression separador(QStringLiteral("^:?-{1,}:?$"));
    return std::all_of(celdas.begin(), celdas.end(),
                       [](const QString& c) { return !c.isEmpty() && separador.match(c).hasMatch(); });
}

}  // namespace

// The order matters twice: "**" and "__" must precede their single forms to be tried first, and
// the index is both _MdMatch::delimitador and the scanner's table number.
const std::vector<FormatoDeMensaje::_MdDelim>& FormatoDeMensaje::_mdDelims() {
    static const std::vector<_MdDelim> delims{
        {QStringLiteral("**"), [](const EstiloDeTramo& e) { return conPeso(e, 700); }},
        {QStringLiteral("__"), [](const EstiloDeTramo& e) { return conPeso(e, 700); }},
        {QStringLiteral("*"), [](const EstiloDeTramo& e) { return conPeso(e, 700); }},
        {QStringLiteral("_"),
         [](EstiloDeTramo e) {
             e.cursiva = true;
             return e;
         }},
        {QStringLiteral("~"),
         [](EstiloDeTramo e) {
             e.tachado = true;
             return e;
         }},
        {QStringLiteral("`"),
         [](EstiloDeTramo e) {
             e.monoespaciado = true;
             return e;
         }},
    };
    return delims;
}

// Tabulates the whole text for a single position, so calling it in a loop over a text costs
// quadratic time; _spansForText builds the tables once. The range check is needed because
// delimitadorEn indexes them directly.
std::optional<FormatoDeMensaje::_MdMatch> FormatoDeMensaje::_matchMarkdown(const QString& text, int position) {
    if (position < 0 || position >= text.size()) return std::nullopt;
    const Escaner escaner(text, nullptr);
    return escaner.delimitadorEn(position, 0, static_cast<int>(text.size()));
}

Tramos FormatoDeMensaje::_spansForText(const QString& text, const EstiloDeTramo& estilo, const QColor& acento,
                                       const QStringList& nombresDeMiembros) {
    Tramos salida;
    const Escaner escaner(text, &nombresDeMiembros);
    escaner.tramos(0, static_cast<int>(text.size()), estilo, acento, salida);
    return salida;
}

// Recognises a line by its first characters after the indentation. Whitespace must follow the
// marker, so "*hola*" is inline bold while "* hola" is a bullet, and "#### x" is no heading.
std::optional<FormatoDeMensaje::_MdBloque> FormatoDeMensaje::_bloqueDe(const QString& line) {
    static const QRegularExpression titulo(QStringLiteral("^(#{1,3})\\s+(.*)$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression vineta(QStringLiteral("^[-*•]\\s+(.*)$"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression numerado(QStringLiteral("^(\\d{1,3})[.)]\\s+(.*)$"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression cita(QStringLiteral("^>\\s+(.*)$"), QRegularExpression::UseUnicodePropertiesOption);
    int blanco = 0;
    while (blanco < line.size() && line.at(blanco).isSpace()) ++blanco;
    // Each leading whitespace character, a tab included, becomes one space, up to 8. Headings do
    // not use it and lose their indentation.
    const QString sangria(std::min(blanco, 8), QLatin1Char(' '));
    const QString resto = line.mid(blanco);
    if (const auto m = titulo.match(resto); m.hasMatch()) {
        const int nivel = static_cast<int>(m.capturedLength(1));
        return _MdBloque{QString(), m.captured(2), [nivel](const EstiloDeTramo& e, const QColor&) {
                             EstiloDeTramo s = conPeso(e, 700);
                             // Level 1 adds 3, level 2 adds 2 and level 3 adds 1, so a base of 14
                             // gives 17, 16 and 15. A size of 0 or less counts as 13.5.
                             s.tamano = (e.tamano > 0 ? e.tamano : 13.5) + (4 - nivel);
                             return s;
                         }};
    }
    const auto igual = [](const EstiloDeTramo& e, const QColor&) { return e; };
    if (const auto m = vineta.match(resto); m.hasMatch())
        return _MdBloque{sangria + QStringLiteral("•  "), m.captured(1), igual};
    if (const auto m = numerado.match(resto); m.hasMatch())
        return _MdBloque{sangria + m.captured(1) + QStringLiteral(".  "), m.captured(2), igual};
    if (const auto m = cita.match(resto); m.hasMatch()) {
        return _MdBloque{sangria + QStringLiteral("│  "), m.captured(1), [](EstiloDeTramo e, const QColor& acento) {
                             e.color = conOpacidad(acento, 0.85);
                             return e;
                         }};
    }
    return std::nullopt;
}

// A row must start and end with a bar and have another between them: "| a | b |" gives "a" and
// "b", while "|a|" is ordinary text.
std::optional<QStringList> FormatoDeMensaje::_celdasDeTabla(const QString& line) {
    const QString t = line.trimmed();
    if (t.size() <= 2 || !t.startsWith(QLatin1Char('|')) || !t.endsWith(QLatin1Char('|'))) return std::nullopt;
    const QString interior = t.mid(1, t.size() - 2);
    if (!interior.contains(QLatin1Char('|'))) return std::nullopt;
    QStringList celdas = interior.split(QLatin1Char('|'));
    for (QString& c : celdas) c = c.trimmed();
    return celdas;
}

Tramos FormatoDeMensaje::_spansForMessage(const QString& original, const EstiloDeTramo& base, const QColor& acento,
                                          const QStringList& nombresDeMiembros) {
    const QString text = sanearUtf16(original);
    if (text.isEmpty()) return {Tramo{QString(), base, {}, false}};
    // A single line with no block form skips the line loop and goes straight to the inline scan.
    if (!text.contains(QLatin1Char('\n')) && !_bloqueDe(text) && !_celdasDeTabla(text))
        return _spansForText(text, base, acento, nombresDeMiembros);
    Tramos salida;
    auto agregar = [&salida](Tramos t) { salida.insert(salida.end(), t.begin(), t.end()); };
    EstiloDeTramo separador = base;
    separador.color = conOpacidad(acento, 0.6);
    const QStringList lineas = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        const QString& linea = lineas[i];
        bool soltada = false;
        // Tables are tested before block forms. A separator row prints nothing and drops its own
        // line break, and the row just above it becomes a bold header: "|a|b|", "|---|---|",
        // "|1|2|" read as "a  ·  b" and "1  ·  2" on two lines.
        if (const auto celdas = _celdasDeTabla(linea)) {
            if (esSeparadorDeTabla(*celdas)) {
                soltada = true;
            } else {
                const auto siguiente = i + 1 < lineas.size() ? _celdasDeTabla(lineas[i + 1]) : std::nullopt;
                const EstiloDeTramo estilo = siguiente && esSeparadorDeTabla(*siguiente) ? conPeso(base, 700) : base;
                for (qsizetype c = 0; c < celdas->size(); ++c) {
                    if (c > 0) salida.push_back({QStringLiteral("  ·  "), separador, {}, false});
                    agregar(_spansForText(celdas->at(c), estilo, acento, nombresDeMiembros));
                }
            }
        } else if (const auto bloque = _bloqueDe(linea)) {
            const EstiloDeTramo estilo = bloque->estilo(base, acento);
            // The prefix is its own run in the block's style, so a quote's bar takes the same
            // translucent accent as its text. A heading has no prefix.
            if (!bloque->prefijo.isEmpty()) salida.push_back({bloque->prefijo, estilo, {}, false});
            agregar(_spansForText(bloque->interior, estilo, acento, nombresDeMiembros));
        } else {
            agregar(_spansForText(linea, base, acento, nombresDeMiembros));
        }
        // Line breaks are separate runs in the base style, placed between lines and not after the
        // last one.
        if (i + 1 < lineas.size() && !soltada) salida.push_back({QStringLiteral("\n"), base, {}, false});
    }
    return salida;
}

// Searches the raw text without the inline scan, so the result runs to the next whitespace,
// closing marks included.
std::optional<QString> FormatoDeMensaje::_firstUrl(const QString& text) {
    static const QRegularExpression url(
        QStringLiteral("https?://[^\\s]+"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const auto m = url.match(text);
    if (!m.hasMatch()) return std::nullopt;
    return m.captured(0);
}

QString FormatoDeMensaje::textoDe(const Tramos& tramos) {
    QString t;
    for (const Tramo& tramo : tramos) t += tramo.texto;
    return t;
}

// Goes through the inline scan alone, so line forms keep their markers: "# *hola*" reads "# hola".
// The default style and invalid colour do not matter, since only the runs' texts are used.
QString FormatoDeMensaje::sinMarcas(const QString& text) {
    return textoDe(_spansForText(text, EstiloDeTramo{}, QColor(), {}));
}

}  // namespace tolvan
