#pragma once

// The formatting dialect of message texts: whole-line forms (tables, headings, bullets,
// numbered items, quotes), inline delimiters (bold, italic, strikethrough, monospace), web
// addresses as links and @mentions of the chat's members. A text becomes a list of styled
// runs; the painter turns them into text-layout formats.
//
// The inline scan tries every delimiter at every position and looks for its closing
// occurrence; done naively that is quadratic in the text's length. Here the next occurrence
// of every delimiter and of the line break are tabulated once per text, so a scan is linear
// (times the nesting depth of delimiters), with the same results.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tolvan {

struct EstiloDeTramo {
    double tamano = 14;
    int peso = 400;
    bool cursiva = false;
    bool tachado = false;
    bool subrayado = false;
    bool monoespaciado = false;
    QColor color;

    bool operator==(const EstiloDeTramo&) const = default;
};

// One styled run; `enlace` is the address a tap opens (links only).
struct Tramo {
    QString texto;
    EstiloDeTramo estilo;
    QString enlace;
    bool mencion = false;

    bool operator==(const Tramo&) const = default;
};

using Tramos = std::vector<Tramo>;

class FormatoDeMensaje {
public:
    struct _MdBloque {
        QString prefijo;
        QString interior;
        std::function<EstiloDeTramo(const EstiloDeTramo&, const QColor&)> estilo;
    };
    struct _MdDelim {
        QString texto;
        std::function<EstiloDeTramo(const EstiloDeTramo&)> estilo;
    };
    struct _MdMatch {
        int inicioInterior = 0;  // position of the inner text in the scanned text
        int largoInterior = 0;
        int consumido = 0;    // code units consumed, both delimiters included
        int delimitador = 0;  // index in _mdDelims()
    };

    // The inline delimiters in trial order: "**", "__", "*" bold, "_" italic, "~" struck
    // through, "`" monospace.
    static const std::vector<_MdDelim>& _mdDelims();

    // The runs of a whole text.
    static Tramos _spansForMessage(const QString& text, const EstiloDeTramo& base, const QColor& acento,
                                   const QStringList& nombresDeMiembros);
    // The inline runs of one piece of text.
    static Tramos _spansForText(const QString& text, const EstiloDeTramo& estilo, const QColor& acento,
                                const QStringList& nombresDeMiembros);
    static std::optional<_MdBloque> _bloqueDe(const QString& line);
    static std::optional<QStringList> _celdasDeTabla(const QString& line);
    static std::optional<_MdMatch> _matchMarkdown(const QString& text, int position);
    // The first web address anywhere in the text.
    static std::optional<QString> _firstUrl(const QString& text);

    // The plain text of runs joined (what the painter lays out).
    static QString textoDe(const Tramos& tramos);
    // The text as it reads once formatted, without the inline delimiters ("*hola*" reads
    // "hola"): for one-line summaries of a message, such as a quote.
    static QString sinMarcas(const QString& text);
};

}  // namespace tolvan
