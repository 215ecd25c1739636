/*
 * Works out where each part of a task card goes at a given width and prepares its texts for
 * painting. disponer walks down the card with a running `y`: each block that is present adds its
 * gap and height, and the helpers for the location and the footer place their parts from the `y`
 * they are given. altoDeTarjeta makes the same walk with heights alone, guessing line counts from
 * average character widths, so a change to a gap, a height or a condition has to be made in both.
 * FuentesDeTarjeta::de supplies the fonts and averages that the two walks share.
 */
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace tolvan {

namespace {

constexpr double kLadoDeAvatar = DisposicionDeTarjeta::kLadoDeAvatar;
constexpr double kPasoDeAvatar = DisposicionDeTarjeta::kPasoDeAvatar;
constexpr double kAltoDeInsignia = 22;
constexpr double kAltoDeMeta = 18;
constexpr double kAltoDeEquipo = 22;
constexpr double kAltoDeEstadoDeUbicacion = 16;
constexpr double kAltoDeColumnaDeUbicacion = 15;
constexpr double kSangriaDeUbicacion = 17;  // the icon (13) and its gap (4)

QFont fuenteDe(const QFont& base, double px, int peso) {
    QFont f = base;
    // Pixel sizes are whole numbers in QFont, so 12.5 becomes 13 and 11.5 becomes 12. The floor of
    // 1 is there because Qt does not accept a size of zero or less.
    f.setPixelSize(std::max(1, int(std::lround(px))));
    f.setWeight(QFont::Weight(peso));
    return f;
}

// Plain text keeps a title that contains markup from being interpreted. Preparing now moves the
// text layout out of painting, which pays off only if the text is later drawn with this same font
// and no scaling or rotation.
QStaticText preparado(const QString& texto, const QFont& fuente) {
    QStaticText t(texto);
    t.setTextFormat(Qt::PlainText);
    t.setPerformanceHint(QStaticText::AggressiveCaching);
    t.prepare(QTransform(), fuente);
    return t;
}

// The pattern is compiled once and reused. A match runs to the next whitespace, so a comma glued
// to an address is underlined with it.
const QRegularExpression& direccionesWeb() {
    static const QRegularExpression kDirecciones(QStringLiteral(R"((https?://|www\.)[^\s]+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return kDirecciones;
}

// A description's line cut into runs at its web addresses (drawn underlined), each ready.
std::vector<TramoDeLinea> tramosDe(const QString& texto, const QFont& fuente) {
    std::vector<TramoDeLinea> r;
    auto it = direccionesWeb().globalMatch(texto);
    // An empty result means the line has no addresses; its whole text is already prepared in
    // `preparada`.
    if (!it.hasNext()) return r;
    QFont subrayada = fuente;
    subrayada.setUnderline(true);
    const QFontMetricsF fm(fuente);
    double x = 0;
    int desde = 0;
    // Adds one run and moves `x` past it. Empty runs are skipped, as when an address opens or ends
    // the line. In a line of 20 characters with an address from 4 to 12, the runs are 0 to 4, 4 to
    // 12 and 12 to 20, the middle one underlined.
    auto tramo = [&](int inicio, int fin, bool enlace) {
        if (fin <= inicio) return;
        const QString t = texto.mid(inicio, fin - inicio);
        r.push_back({preparado(t, enlace ? subrayada : fuente), x, enlace});
        // The plain font measures the underlined runs too, since underlining does not change how
        // far the text advances.
        x += fm.horizontalAdvance(t);
    };
    while (it.hasNext()) {
        const auto m = it.next();
        tramo(desde, int(m.capturedStart()), false);
        tramo(int(m.capturedStart()), int(m.capturedEnd()), true);
        desde = int(m.capturedEnd());
    }
    // What follows the last address; without this call the end of the line would not be drawn.
    tramo(desde, int(texto.size()), false);
    return r;
}

// An estimate of how many of at most two lines the text takes, without shaping it: two with a
// line break, else one when its length at the average advance fits.
int lineasEstimadas(const QString& texto, double medio, double ancho) {
    if (texto.isEmpty() || ancho <= 0) return 0;
    if (texto.contains(QLatin1Char('\n'))) return 2;
    return double(texto.size()) * medio <= ancho ? 1 : 2;
}

// Up to `maximo` lines of `texto` in `ancho`, the last one cut with an ellipsis when more
// text follows; each line `alto` high from `y`. Without `conTexto`, only the lines' boxes
// (as many as lineasEstimadas counts).
std::vector<LineaDeTarjeta> lineasDe(QString texto, const QFont& fuente, double medio, double x, double y, double ancho,
                                     int maximo, double alto, bool conTexto) {
    std::vector<LineaDeTarjeta> r;
    if (texto.isEmpty() || ancho <= 0) return r;
    if (!conTexto) {
        const int n = std::min(maximo, lineasEstimadas(texto, medio, ancho));
        for (int i = 0; i < n; ++i) r.push_back({QString(), QRectF(x, y + alto * i, ancho, alto), {}, {}});
        return r;
    }
    // QTextLayout breaks at a line separator, not at a newline. The swap is one character for one,
    // so the positions the layout reports still index `texto`.
    texto.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(texto, fuente);
    QTextOption opcion;
    // A word longer than the width, such as a web address, is broken inside instead of running
    // past the card's edge.
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcion);
    layout.beginLayout();
    int inicioDeLaUltima = 0;
    int fin = 0;
    while (int(r.size()) < maximo) {
        QTextLine linea = layout.createLine();
        if (!linea.isValid()) break;
        linea.setLineWidth(ancho);
        QString parte = texto.mid(linea.textStart(), linea.textLength());
        parte.remove(QChar::LineSeparator);
        r.push_back({parte.trimmed(), QRectF(x, y + alto * double(r.size()), ancho, alto), {}, {}});
        // Kept for the ellipsis step, which has to start again from the beginning of the last line
        // and not from where the layout cut it.
        inicioDeLaUltima = linea.textStart();
        fin = linea.textStart() + linea.textLength();
    }
    layout.endLayout();
    // More text than lines: the last line takes the rest, cut with an ellipsis.
    if (!r.empty() && fin < texto.size()) {
        // Takes everything from the last line's start, so the ellipsis falls where the width runs
        // out. With two lines covering 0 to 20 and 20 to 40 of a text of 70, the second is rebuilt
        // from 20 to 70 and elided. Its line breaks become spaces, because it has to stay a single
        // line.
        QString resto = texto.mid(inicioDeLaUltima).replace(QChar::LineSeparator, QLatin1Char(' '));
        r.back().texto = QFontMetricsF(fuente).elidedText(resto.trimmed(), Qt::ElideRight, ancho);
    }
    // Comes last because the step above may have replaced the last line's text.
    for (auto& l : r) l.preparada = preparado(l.texto, fuente);
    return r;
}

// Rounded up so that lines fall on whole pixels: the title's 14 by 1.3 is 18.2 and gives 19, the
// notes' 13 by 1.35 is 17.55 and gives 18.
double altoDeLinea(const QFont& fuente, double factor) { return std::ceil(fuente.pixelSize() * factor); }

// Fills the row from both ends: `izquierda` moves right past the creator, `derecha` moves left
// past the assignees, the progress text and the subtask icon, and the bar takes what remains. The
// bar therefore has to be placed last.
void disponerPie(DisposicionDeTarjeta& d, const TaskCardData& datos, const FuentesDeTarjeta& fuentes, double x0,
                 double ancho, double y, bool conTexto) {
    d.pie = QRectF(x0, y, ancho, kLadoDeAvatar);
    double izquierda = x0;
    double derecha = x0 + ancho;
    if (datos.creator) {
        d.creador = QRectF(izquierda, y, kLadoDeAvatar, kLadoDeAvatar);
        izquierda += kLadoDeAvatar + 8;
    }
    if (!datos.people.empty()) {
        // At most three people get their own circle and the rest share one more. Five people give
        // 3 visible, 2 extra and 4 circles, so the group is one avatar plus three steps wide.
        d.responsablesVisibles = std::min<int>(3, int(datos.people.size()));
        d.responsablesDeMas = int(datos.people.size()) - d.responsablesVisibles;
        const int circulos = d.responsablesVisibles + (d.responsablesDeMas > 0 ? 1 : 0);
        const double w = kLadoDeAvatar + kPasoDeAvatar * (circulos - 1);
        d.responsables = QRectF(derecha - w, y, w, kLadoDeAvatar);
        derecha -= w + 8;
    }
    if (datos.subtasksTotal > 0 || datos.progress > 0) {
        const double wTexto =
            conTexto ? std::ceil(QFontMetricsF(fuentes.meta).horizontalAdvance(datos.progressLabel())) : 30;
        d.avance = QRectF(derecha - wTexto, y, wTexto, kLadoDeAvatar);
        if (conTexto) d.textoDeAvance = preparado(datos.progressLabel(), fuentes.meta);
        derecha -= wTexto + 4;
        // Progress without subtasks shows the text and the bar but no icon, and the bar gains the
        // icon's space.
        if (datos.subtasksTotal > 0) {
            d.iconoDeSubtareas = QRectF(derecha - 14, y + 4, 14, 14);
            derecha -= 14 + 6;
        }
        // The bar is 6 high and centred on the avatars. On a narrow card the two ends can cross,
        // and the limit at zero keeps its width from going negative.
        d.barra = QRectF(izquierda, y + (kLadoDeAvatar - 6) / 2, std::max(0.0, derecha - izquierda), 6);
    }
}

}  // namespace

FuentesDeTarjeta FuentesDeTarjeta::de(const QFont& base) {
    // Every card is made from its widget's font, nearly always the same one: the fonts and
    // their measures are kept for the last font asked (the views live on one thread).
    static std::optional<std::pair<QFont, FuentesDeTarjeta>> ultimas;
    // A single static entry without a lock, so calls have to come from one thread. A different
    // base font misses and replaces the entry below.
    if (ultimas && ultimas->first == base) return ultimas->second;
    // These values fill the struct by position, so their order has to follow that of its fields.
    // The sizes are fixed; from `base` come the family and the other attributes.
    FuentesDeTarjeta f{fuenteDe(base, 14, 600),  fuenteDe(base, 12.5, 400), fuenteDe(base, 12, 400),
                       fuenteDe(base, 11, 700),  fuenteDe(base, 11.5, 600), fuenteDe(base, 12, 700),
                       fuenteDe(base, 11.5, 400)};
    // Spanish text is mostly lower case: the average of a sample reads better than the
    // font's own average character width.
    const QString muestra = QStringLiteral("Revisar la lista de precios del catálogo nuevo");
    // The sample's width divided by its length: its 46 characters measuring 322 would give an
    // average of 7 for each one.
    f.medioTitulo = QFontMetricsF(f.titulo).horizontalAdvance(muestra) / muestra.size();
    f.medioNotas = QFontMetricsF(f.notas).horizontalAdvance(muestra) / muestra.size();
    // Needs `f.insignia`, so it can only be filled in after the struct has its fonts.
    f.anchoImportante = anchoDeInsigniaDeImportante(f.insignia);
    ultimas.emplace(base, f);
    return f;
}

// Measured once for each set of fonts and reused by both walks, so the title gets the same width
// in the layout and in the estimate. A label 60 wide makes a badge of 92.
double anchoDeInsigniaDeImportante(const QFont& fuente) {
    return std::ceil(6 + 14 + 4 + QFontMetricsF(fuente).horizontalAdvance(QStringLiteral("Importante")) + 8);
}

namespace {

// The location line from `y`: the state's row and, when the place has a column text (with
// the board's name only when the card names no chat), the column's row under it. Returns
// its bottom.
double disponerUbicacion(DisposicionDeTarjeta& d, const TaskCardData& datos, const FuentesDeTarjeta& fuentes, double x0,
                         double ancho, double y, bool conTexto) {
    // The location has to be present; disponer checks it before calling.
    const UbicacionDeTarea& u = *datos.location;
    const std::optional<QString> columna = u.linea(!datos.chatName.has_value());
    // The height is 16 with the state alone and 16 + 2 + 15 = 33 with the column's row.
    // altoDeTarjeta repeats this sum.
    const double alto = kAltoDeEstadoDeUbicacion + (columna ? 2 + kAltoDeColumnaDeUbicacion : 0);
    d.ubicacion = QRectF(x0, y, ancho, alto);
    d.iconoDeUbicacion = QRectF(x0, y + (kAltoDeEstadoDeUbicacion - 13) / 2, 13, 13);
    const double wTexto = std::max(0.0, ancho - kSangriaDeUbicacion);
    d.estadoDeUbicacion = QRectF(x0 + kSangriaDeUbicacion, y, wTexto, kAltoDeEstadoDeUbicacion);
    if (conTexto) {
        // For a deleted place the word "Eliminada" takes the position of the state's label.
        const QString estado = u.eliminada ? QStringLiteral("Eliminada") : u.estado.etiqueta();
        d.textoDeEstadoDeUbicacion =
            preparado(QFontMetricsF(fuentes.estadoDeUbicacion).elidedText(estado, Qt::ElideRight, wTexto),
                      fuentes.estadoDeUbicacion);
    }
    if (columna) {
        d.columnaDeUbicacion =
            QRectF(x0 + kSangriaDeUbicacion, y + kAltoDeEstadoDeUbicacion + 2, wTexto, kAltoDeColumnaDeUbicacion);
        if (conTexto)
            d.textoDeColumnaDeUbicacion =
                preparado(QFontMetricsF(fuentes.columnaDeUbicacion).elidedText(*columna, Qt::ElideRight, wTexto),
                          fuentes.columnaDeUbicacion);
    }
    return y + alto;
}

// Long: the card's parts are placed one below the other in the order they show, each one's
// place depending on those above it.
DisposicionDeTarjeta disponer(const TaskCardData& datos, double ancho, const FuentesDeTarjeta& fuentes, bool conChip,
                              bool conTexto) {
    DisposicionDeTarjeta d;
    d.ancho = ancho;
    const double pad = DisposicionDeTarjeta::kRelleno;
    const double x0 = pad;
    const double w = std::max(0.0, ancho - 2 * pad);
    double y = pad;
    // The cover ignores the card's padding and spans its full width from the top, so `y` is set
    // below it rather than added to.
    if (datos.cover) {
        d.portada = QRectF(0, 0, ancho, DisposicionDeTarjeta::kAltoDePortada);
        if (datos.photoCount > 1) {
            const double wTexto =
                conTexto ? QFontMetricsF(fuentes.insignia).horizontalAdvance(QString::number(datos.photoCount)) : 8;
            const double wPastilla = std::ceil(6 + 14 + 4 + wTexto + 8);
            // Anchored 8 in from the cover's bottom right corner. QRectF's right and bottom are
            // the true edges, with no one-pixel correction as in QRect.
            d.contadorDeFotos = QRectF(d.portada->right() - 8 - wPastilla, d.portada->bottom() - 8 - 20, wPastilla, 20);
        }
        y = DisposicionDeTarjeta::kAltoDePortada + 10;
    }
    // The title row: the title takes what the badges leave.
    double borde = x0 + w;
    if (datos.important) {
        const double wI = fuentes.anchoImportante;
        d.importante = QRectF(borde - wI, y, wI, kAltoDeInsignia);
        borde -= wI + 6;
    }
    if (datos.isQuestion) {
        d.pregunta = QRectF(borde - kAltoDeInsignia, y, kAltoDeInsignia, kAltoDeInsignia);
        borde -= kAltoDeInsignia + 6;
    }
    const double lhTitulo = altoDeLinea(fuentes.titulo, 1.3);
    QString titulo = datos.title;
    titulo.replace(QLatin1Char('\n'), QLatin1Char(' '));
    // The title keeps at least 40 of width even when the badges leave less; altoDeTarjeta applies
    // the same minimum.
    d.titulo = lineasDe(titulo.trimmed(), fuentes.titulo, fuentes.medioTitulo, x0, y, std::max(40.0, borde - x0), 2,
                        lhTitulo, conTexto);
    const bool conInsignias = d.importante || d.pregunta;
    // An empty title still counts as one line, and a badge sets a floor of 22. With lines of 19,
    // one line beside a badge takes 22 and two lines take 38.
    y += std::max(std::max<double>(1, double(d.titulo.size())) * lhTitulo, conInsignias ? kAltoDeInsignia : 0.0);
    const QString notas = datos.notes.trimmed();
    if (!notas.isEmpty()) {
        y += 6;
        const double lh = altoDeLinea(fuentes.notas, 1.35);
        d.notas = lineasDe(notas, fuentes.notas, fuentes.medioNotas, x0, y, w, 2, lh, conTexto);
        // Cut from the line as it will be drawn, after wrapping and ellipsis, so the runs match
        // what is visible.
        if (conTexto)
            for (auto& l : d.notas) l.tramos = tramosDe(l.texto, fuentes.notas);
        y += double(d.notas.size()) * lh;
    }
    if (datos.location) y = disponerUbicacion(d, datos, fuentes, x0, w, y + 8, conTexto);
    if (datos.fromTeam) {
        y += 8;
        const double wTexto =
            conTexto
                ? QFontMetricsF(fuentes.equipo).horizontalAdvance(QStringLiteral("Desde ") + datos.fromTeam->nombre)
                : 80;
        // The padding, dot space and gap add up to 30, the amount taken off again when the text is
        // elided below. The extra 1 keeps rounding from cutting a name that fits.
        d.equipo = QRectF(x0, y, std::min(w, std::ceil(8 + 8 + 6 + wTexto + 1 + 8)), kAltoDeEquipo);
        if (conTexto)
            d.textoDeEquipo = preparado(QFontMetricsF(fuentes.equipo)
                                            .elidedText(QStringLiteral("Desde ") + datos.fromTeam->nombre,
                                                        Qt::ElideRight, d.equipo->width() - 30),
                                        fuentes.equipo);
        y += kAltoDeEquipo;
    }
    if (datos.chatName || !datos.dueLabel.isEmpty()) {
        y += 8;
        d.meta = QRectF(x0, y, w, kAltoDeMeta);
        double x = x0;
        if (datos.chatName) {
            // The chat gets at most half the row, 18 of it reserved before its text. With a row of
            // 240 and a name of 150, it takes 120, the name is elided to 102 and the date starts
            // 132 in.
            const double wChat =
                conTexto ? std::min(w * 0.5, 18 + QFontMetricsF(fuentes.meta).horizontalAdvance(*datos.chatName)) : 80;
            d.chatEnMeta = QRectF(x, y, wChat, kAltoDeMeta);
            if (conTexto)
                d.textoDeChat = preparado(
                    QFontMetricsF(fuentes.meta).elidedText(*datos.chatName, Qt::ElideRight, wChat - 18), fuentes.meta);
            x += wChat + 12;
        }
        if (!datos.dueLabel.isEmpty()) {
            d.fechaEnMeta = QRectF(x, y, std::max(0.0, x0 + w - x), kAltoDeMeta);
            if (conTexto) {
                QFont f = fuentes.meta;
                // The weight is set before measuring because bolder text is wider; eliding and
                // preparing with the same font keeps the date inside its box.
                if (datos.overdue) f.setWeight(QFont::DemiBold);
                d.textoDeFecha = preparado(
                    QFontMetricsF(f).elidedText(datos.dueLabel, Qt::ElideRight, d.fechaEnMeta->width() - 18), f);
            }
        }
        y += kAltoDeMeta;
    }
    if (datos.subtasksTotal > 0 || datos.progress > 0 || !datos.people.empty() || datos.creator) {
        y += 10;
        disponerPie(d, datos, fuentes, x0, w, y, conTexto);
        y += kLadoDeAvatar;
    }
    d.altoDeTarjeta = std::max(DisposicionDeTarjeta::kMinimo, y + pad);
    // `altoDeTarjeta` is the card's own height, while `alto` goes on growing with the chip and the
    // note below it.
    d.alto = d.altoDeTarjeta;
    if (conChip) {
        d.chip = QRectF(x0, d.altoDeTarjeta, w, DisposicionDeTarjeta::kAltoDeChip);
        d.alto = d.altoDeTarjeta + DisposicionDeTarjeta::kAltoDeChip + 10;
    }
    if (datos.notaDelEquipo) {
        // Placed at the total height so far, so it falls under the chip when there is one and
        // directly under the card otherwise.
        d.nota = QRectF(0, d.alto, ancho, DisposicionDeTarjeta::kAltoDeNota);
        d.alto += DisposicionDeTarjeta::kAltoDeNota + 4;
    }
    return d;
}

}  // namespace

DisposicionDeTarjeta disponerTarjeta(const TaskCardData& datos, double ancho, const FuentesDeTarjeta& fuentes,
                                     bool conChip) {
    return disponer(datos, ancho, fuentes, conChip, true);
}

namespace {

// How many of at most two lines `texto` takes once trimmed, as lineasEstimadas counts them
// (a line break inside it, else its length at the average advance), without copying it.
// `unaLinea`: line breaks count as spaces (the title's).
int lineasSinCopia(const QString& texto, double medio, double ancho, bool unaLinea) {
    // Two indices do the work of trimmed(), so no string is allocated for each card.
    qsizetype inicio = 0;
    qsizetype fin = texto.size();
    while (inicio < fin && texto.at(inicio).isSpace()) ++inicio;
    while (fin > inicio && texto.at(fin - 1).isSpace()) --fin;
    if (inicio == fin || ancho <= 0) return 0;
    // Notes with a break inside count as two lines at once; breaks at the ends were already left
    // out by the trimming.
    if (!unaLinea)
        for (qsizetype i = inicio; i < fin; ++i)
            if (texto.at(i) == QLatin1Char('\n')) return 2;
    // With an average of 7 and a width of 220, 31 characters take 217 and count as one line, while
    // 32 take 224 and count as two. Longer texts also count as two, the most a card shows.
    return double(fin - inicio) * medio <= ancho ? 1 : 2;
}

}  // namespace

// The same walk down the card as disponer's without text, adding heights only: a column
// estimates every card it holds, so no layout is built for it.
double altoDeTarjeta(const TaskCardData& datos, double ancho, const FuentesDeTarjeta& fuentes, bool conChip) {
    const double pad = DisposicionDeTarjeta::kRelleno;
    const double w = std::max(0.0, ancho - 2 * pad);
    double y = datos.cover ? DisposicionDeTarjeta::kAltoDePortada + 10 : pad;
    double borde = pad + w;
    if (datos.important) borde -= fuentes.anchoImportante + 6;
    if (datos.isQuestion) borde -= kAltoDeInsignia + 6;
    const double lhTitulo = altoDeLinea(fuentes.titulo, 1.3);
    const int lineasDeTitulo = lineasSinCopia(datos.title, fuentes.medioTitulo, std::max(40.0, borde - pad), true);
    const bool conInsignias = datos.important || datos.isQuestion;
    y += std::max(std::max(1, lineasDeTitulo) * lhTitulo, conInsignias ? kAltoDeInsignia : 0.0);
    // Stands in for trimming and testing for empty: notes made only of spaces add neither lines
    // nor the gap of 6.
    if (std::any_of(datos.notes.cbegin(), datos.notes.cend(), [](QChar c) { return !c.isSpace(); })) {
        y += 6 + lineasSinCopia(datos.notes, fuentes.medioNotas, w, false) * altoDeLinea(fuentes.notas, 1.35);
    }
    if (datos.location) {
        const bool conColumna = datos.location->linea(!datos.chatName.has_value()).has_value();
        y += 8 + kAltoDeEstadoDeUbicacion + (conColumna ? 2 + kAltoDeColumnaDeUbicacion : 0);
    }
    if (datos.fromTeam) y += 8 + kAltoDeEquipo;
    if (datos.chatName || !datos.dueLabel.isEmpty()) y += 8 + kAltoDeMeta;
    if (datos.subtasksTotal > 0 || datos.progress > 0 || !datos.people.empty() || datos.creator)
        y += 10 + kLadoDeAvatar;
    // The minimum covers the card alone and is applied before the chip and the note, as in
    // disponer; applied afterwards, it could swallow their height on a short card.
    double alto = std::max(DisposicionDeTarjeta::kMinimo, y + pad);
    if (conChip) alto += DisposicionDeTarjeta::kAltoDeChip + 10;
    if (datos.notaDelEquipo) alto += DisposicionDeTarjeta::kAltoDeNota + 4;
    return alto;
}

}  // namespace tolvan
