/*
 * Measures and paints a run of notices as one box that can be folded. The work is split in two:
 * geometria computes every rectangle and wraps the texts, and disponer turns that result into a
 * paint step and a tap zone for the row. The open or closed state lives apart, in a process-wide
 * set keyed by the first notice's id; the caller reads it and passes it in, so a layout made
 * before a toggle has to be made again to show the change.
 */
#include "features/workspace/presentation/widgets/feed/bloque_de_avisos.h"

#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/feed/pintor_de_fila.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

constexpr double kMargenLateral = 24;
constexpr double kMargenVertical = 8;
constexpr double kAltoMinimoDeCabecera = 44;
constexpr double kRellenoDeCabecera = 12;
constexpr double kLadoDelIcono = 14;
constexpr double kLadoDelChevron = 18;
constexpr double kEspacio = 8;
constexpr double kSangriaDeFilas = 32;
constexpr double kEntreFilas = 4;

// Built on first use and kept until the program ends; a key leaves only through _alternar. It is
// separate from the set of the same name in chat_feed.cpp, which holds unfolded long texts.
QSet<QString>& abiertos() {
    static QSet<QString> conjunto;
    return conjunto;
}

QFont fuente(QFont f, int px, int peso, bool cursiva) {
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    f.setItalic(cursiva);
    return f;
}

QFont fuenteDelTitulo(const QFont& base) { return fuente(base, 12, 600, false); }
QFont fuenteDelTexto(const QFont& base) { return fuente(base, 11, 400, true); }
QFont fuenteDeLaHora(const QFont& base) { return fuente(base, 11, 400, false); }

// The text wrapped to `ancho`, its emoji in colour; returns its height.
double envolver(QTextLayout& layout, double ancho) {
    QString texto = layout.text();
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcion);
    layout.setFormats(formatosDeEmojis(texto));
    // Keeps the shaped text after endLayout, since the same layout is drawn again on each repaint.
    layout.setCacheEnabled(true);
    layout.beginLayout();
    double y = 0;
    for (QTextLine linea = layout.createLine(); linea.isValid(); linea = layout.createLine()) {
        // A width of at least 1 keeps the line valid when the feed is narrower than the margins.
        linea.setLineWidth(std::max(1.0, ancho));
        linea.setPosition(QPointF(0, y));
        y += linea.height();
    }
    layout.endLayout();
    // Rounded up so that the next row never overlaps a fraction of the last line: 40.2 becomes 41.
    return std::ceil(y);
}

}  // namespace

QString BloqueDeAvisos::titulo(const Avisos& avisos) {
    // One notice without the word is enough to drop " de tareas". The search is for a substring,
    // so "Tareas" counts too.
    const bool deTareas = std::all_of(avisos.begin(), avisos.end(), [](const Message* m) {
        return m->text.toLower().contains(QLatin1String("tarea"));
    });
    return QString::number(avisos.size()) + QStringLiteral(" avisos") +
           (deTareas ? QStringLiteral(" de tareas") : QString());
}

// An empty list gives an empty key instead of reading a front that does not exist.
QString BloqueDeAvisos::_clave(const Avisos& avisos) { return avisos.empty() ? QString() : avisos.front()->id; }

bool BloqueDeAvisos::abierto(const QString& clave) { return abiertos().contains(clave); }

void BloqueDeAvisos::_alternar(const QString& clave) {
    // remove tells whether the key was there: if so the block is now closed, otherwise it is
    // inserted and opens.
    if (!abiertos().remove(clave)) abiertos().insert(clave);
}

QString BloqueDeAvisos::horaDe(const Message& aviso) { return clockLabel(aviso.createdAtMs, aviso.time); }

BloqueDeAvisos::Geometria BloqueDeAvisos::geometria(const Avisos& avisos, bool abierto, double y, double ancho,
                                                    const QFont& base) {
    Geometria g;
    const double izquierda = kMargenLateral;
    // The right edge never comes closer than the two inner paddings: at width 30 it is 48, not 6,
    // so the box keeps a positive width.
    const double derecha = std::max(izquierda + 2 * kRellenoDeCabecera, ancho - kMargenLateral);
    const QFontMetricsF mt(fuenteDelTitulo(base));
    const QFontMetricsF mu(fuenteDelTexto(base));
    // Closed, the header holds two lines with a gap of 2; open, the title alone. With font heights
    // 15 and 14 that is 31 or 15; adding 12 gives 43 or 27, and both end at the minimum of 44.
    const double alturaDeTextos = mt.height() + (abierto ? 0 : 2 + mu.height());
    const double top = y + kMargenVertical;
    g.cabecera = QRectF(izquierda, top, derecha - izquierda, std::max(kAltoMinimoDeCabecera, alturaDeTextos + 12));
    const double medio = g.cabecera.center().y();
    g.icono = QRectF(izquierda + kRellenoDeCabecera, medio - kLadoDelIcono / 2, kLadoDelIcono, kLadoDelIcono);
    g.chevron = QRectF(derecha - kRellenoDeCabecera - kLadoDelChevron, medio - kLadoDelChevron / 2, kLadoDelChevron,
                       kLadoDelChevron);
    const double x = g.icono.right() + kEspacio;
    // At width 400 the right edge is 376, the chevron starts at 346 and the texts at 58, which
    // leaves 346 - 8 - 58 = 280. On a very narrow feed it stops at 0.
    const double anchoDeTextos = std::max(0.0, g.chevron.left() - kEspacio - x);
    const double arribaDeTextos = medio - alturaDeTextos / 2;
    g.titulo = QRectF(x, arribaDeTextos, anchoDeTextos, mt.height());
    if (!abierto) g.ultimo = QRectF(x, g.titulo.bottom() + 2, anchoDeTextos, mu.height());
    double fondo = g.cabecera.bottom();
    if (abierto) {
        const QFontMetricsF mh(fuenteDeLaHora(base));
        const double filaIzquierda = izquierda + kSangriaDeFilas;
        const double filaDerecha = derecha - kRellenoDeCabecera;
        double fy = fondo;
        for (size_t i = 0; i < avisos.size(); ++i) {
            FilaDeAviso f;
            f.textoDeHora = horaDe(*avisos[i]);
            const double anchoHora = f.textoDeHora.isEmpty() ? 0 : std::ceil(mh.horizontalAdvance(f.textoDeHora));
            // The time takes its own width plus a gap off the text; a notice without time gets the
            // full row. At width 400 a time 30 wide leaves 364 - 56 - 38 = 270.
            const double anchoTexto =
                std::max(1.0, filaDerecha - filaIzquierda - (anchoHora > 0 ? anchoHora + kEspacio : 0));
            QString texto = avisos[i]->text;
            // QTextLayout does not break at a line feed but does at a line separator, so the
            // notice's own line breaks survive only through this swap.
            texto.replace(QLatin1Char('\n'), QChar::LineSeparator);
            f.disposicion = std::make_shared<QTextLayout>(texto, fuenteDelTexto(base));
            const double alto = std::max(envolver(*f.disposicion, anchoTexto), mu.height());
            if (i > 0) fy += kEntreFilas;
            f.texto = QRectF(filaIzquierda, fy, anchoTexto, alto);
            f.hora = QRectF(filaDerecha - anchoHora, fy, anchoHora, mh.height());
            // The row is as tall as the taller of text and time, so a one-line notice still leaves
            // room for its time.
            fy += std::max(alto, mh.height());
            g.filas.push_back(std::move(f));
        }
        fondo = fy + kMargenVertical;
    }
    g.caja = QRectF(izquierda, top, derecha - izquierda, fondo - top);
    // Both outer margins are included. A header of 44 with two rows of 26 and 13 gives a box of 44
    // + 26 + 4 + 13 + 8 = 95 and a row of 111; the same block closed takes 60.
    g.alto = g.caja.bottom() + kMargenVertical - y;
    return g;
}

double BloqueDeAvisos::disponer(const Avisos& avisos, bool abierto, bool abiertoFijo, double y, double ancho,
                                const TolvanColors& c, const QFont& base, DisposicionDeFila& d) {
    // A block held open is laid out as an open one even if its key is not in the set.
    const bool visto = abierto || abiertoFijo;
    auto g = std::make_shared<const Geometria>(geometria(avisos, visto, y, ancho, base));
    const QString titulo = BloqueDeAvisos::titulo(avisos);
    const QFont ft = fuenteDelTitulo(base);
    const QFont fu = fuenteDelTexto(base);
    const QFont fh = fuenteDeLaHora(base);
    // Cut once here rather than at each paint. simplified turns line feeds into spaces so the
    // preview stays on one line. The list must not be empty, as back() is read without a check.
    const QString ultimo =
        visto ? QString() : recortarConEmojis(avisos.back()->text.simplified(), fu, g->ultimo.width());
    // The step runs after this function has returned, so it captures by value: the colours are
    // copied and the geometry, with its wrapped texts, is kept alive by the shared pointer.
    d.pasos.push_back([=](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(c.divisor, 1));
        p.setBrush(c.superficie);
        p.drawRoundedRect(g->caja.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        pintarIcono(p, "info", g->icono, c.acento);
        p.setFont(ft);
        p.setPen(c.texto);
        pintarConEmojis(p, g->titulo, Qt::AlignLeft | Qt::AlignVCenter, titulo);
        if (!ultimo.isEmpty()) {
            p.setFont(fu);
            p.setPen(c.textoSecundario);
            pintarConEmojis(p, g->ultimo, Qt::AlignLeft | Qt::AlignVCenter, ultimo);
        }
        if (visto) {
            pintarIcono(p, "expand_less", g->chevron, c.textoSecundario);
        } else {
            pintarIcono(p, "expand_more", g->chevron, c.textoSecundario);
        }
        for (const FilaDeAviso& f : g->filas) {
            // Set again for each row because the time below leaves the painter on the secondary
            // colour.
            p.setPen(c.texto);
            f.disposicion->draw(&p, f.texto.topLeft());
            if (f.textoDeHora.isEmpty()) continue;
            p.setFont(fh);
            p.setPen(c.textoSecundario);
            p.drawText(f.hora, Qt::AlignRight | Qt::AlignTop, f.textoDeHora);
        }
    });
    // The whole header is the button, and the key travels as the zone's data so the feed knows
    // which block to toggle. Held open, there is no zone and a tap cannot close it.
    if (!abiertoFijo) d.zonas.push_back({g->cabecera, QString::fromLatin1(kAccionAlternarAvisos), _clave(avisos)});
    return g->alto;
}

}  // namespace tolvan
