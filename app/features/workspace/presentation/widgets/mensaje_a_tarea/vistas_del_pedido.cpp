/*
 * Builds and paints the small views of the request form. Each view takes what it shows from its
 * constructor and offers no setter for it, so showing another value, or a selector as unfolded,
 * means making a new view. The pill and the quoted text measure with the same font in their size
 * hints and in paintEvent, so measuring and drawing must change together. Painting asks the theme
 * for its colours each time. The pill, the selector and the quoted text cut what does not fit with
 * an ellipsis and keep the whole of it in their accessible names.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/vistas_del_pedido.h"

#include "core/ui/colores/color_de_equipo.h"
#include "core/ui/controles/placa_redondeada.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/piezas_de_hito.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

constexpr int kLadoDelCuadro = 14;
// The "Desde" pill: 8 px in from its ends, its team's 8-px square, 6 px before the text.
constexpr int kRellenoDePastilla = 8, kLadoEnPastilla = 8, kHuecoEnPastilla = 6;

QFont fuenteDePedido(const QFont& base, double px, int peso) { return fuenteDeHito(base, px, peso); }

// A text in at most `maximo` lines of 1.35 times the font's height, the last one cut with an
// ellipsis when the text goes on.
class TextoCortado : public QWidget {
public:
    TextoCortado(const QString& texto, QFont fuente, int maximo, QWidget* parent)
        : QWidget(parent), texto_(texto), fuente_(std::move(fuente)), maximo_(maximo) {
        setAccessibleName(texto);
        // The height this text needs depends on the width it gets; the policy says so to the
        // layout, as hasHeightForWidth does, and heightForWidth then gives the figure.
        QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
        politica.setHeightForWidth(true);
        setSizePolicy(politica);
    }
    bool hasHeightForWidth() const override { return true; }
    // Breaks the text at that width and counts the lines. paintEvent breaks it with the same
    // function, so the height asked for is the height drawn: with lines of 23 px and a maximum of
    // three, a two-line text asks for 46 px and a long one stops at 69.
    int heightForWidth(int ancho) const override { return static_cast<int>(lineas(ancho).size()) * renglon(); }
    QSize sizeHint() const override { return {240, heightForWidth(240)}; }
    QSize minimumSizeHint() const override { return {40, renglon()}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setFont(fuente_);
        p.setPen(TolvanColorsX::colors(this).texto);
        const QStringList ls = lineas(width());
        for (int i = 0; i < ls.size(); ++i)
            p.drawText(QRect(0, i * renglon(), width(), renglon()), Qt::AlignLeft | Qt::AlignVCenter, ls[i]);
    }

private:
    // Adding 0.5 before the cast rounds to the nearest pixel: a font 17 px high gives 22.95, so
    // 23.
    int renglon() const { return static_cast<int>(QFontMetrics(fuente_).height() * 1.35 + 0.5); }
    // Gives the lines to draw at that width, at most `maximo_` of them. The layout runs again at
    // each call, since nothing is kept between measuring and painting.
    QStringList lineas(int ancho) const {
        QStringList r;
        if (ancho <= 0) return r;
        QString plano = texto_;
        // QTextLayout breaks a line at a line separator, not at a newline. The swap is one
        // character for one, so the positions the layout gives still fit `plano`.
        plano.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(plano, fuente_);
        QTextOption opcion;
        // A word wider than the whole line is broken inside, so a long link cannot run past the
        // edge.
        opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(opcion);
        layout.beginLayout();
        while (true) {
            QTextLine linea = layout.createLine();
            if (!linea.isValid()) break;
            linea.setLineWidth(ancho);
            // With a maximum of three this holds when two lines are already stored. Everything
            // from the third line's start is then taken as one text, its line breaks turned into
            // spaces by simplified(), and it gets an ellipsis only if it is wider than the line.
            if (r.size() == maximo_ - 1) {
                // The last line shown takes the rest, cut to the width.
                QString resto = plano.mid(linea.textStart()).simplified();
                r << QFontMetrics(fuente_).elidedText(resto, Qt::ElideRight, ancho);
                break;
            }
            // Trimming drops the space or the line separator that the break left at the end of the
            // line.
            r << plano.mid(linea.textStart(), linea.textLength()).trimmed();
        }
        layout.endLayout();
        return r;
    }

    QString texto_;
    QFont fuente_;
    int maximo_;
};

}  // namespace

// ---- PastillaDesdeEquipo ----

PastillaDesdeEquipo::PastillaDesdeEquipo(const EquipoRef& equipo, QWidget* parent)
    : QWidget(parent), color_(equipo.color) {
    setObjectName(QStringLiteral("pastilla-desde-equipo"));
    const QString texto = QStringLiteral("Desde ") + equipo.nombre;
    // The accessible name is also where the pill keeps its text: sizeHint measures it and
    // paintEvent draws it, so changing it changes the pill.
    setAccessibleName(texto);
    setToolTip(texto);
    fuente_ = fuenteDePedido(font(), 11.5, 600);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

// The fixed parts add up to 31 px: 8 before the square, 8 of square, 6 of gap, 1 spare and 8 at
// the end. A text of 100 px gives a pill of 131; one of more than 149 stops at 180 and is cut when
// painted.
QSize PastillaDesdeEquipo::sizeHint() const {
    const QFontMetrics fm(fuente_);
    // The text's advance rounds down: a pixel more keeps it whole.
    const int ancho = kRellenoDePastilla + kLadoEnPastilla + kHuecoEnPastilla + fm.horizontalAdvance(accessibleName()) +
                      1 + kRellenoDePastilla;
    return {std::min(180, ancho), std::max(kLadoEnPastilla, fm.height()) + 4};
}

void PastillaDesdeEquipo::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, the 1-px outline falls on whole pixels and stays inside the
    // widget.
    const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(c.divisor, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
    pintarCuadradoDeEquipo(
        p, QRectF(kRellenoDePastilla, (height() - kLadoEnPastilla) / 2.0, kLadoEnPastilla, kLadoEnPastilla),
        colorDeEquipo(c, color_));
    p.setFont(fuente_);
    p.setPen(c.textoSecundario);
    // The text starts 22 px in, past the square and its gap, and ends 8 px before the edge; these
    // are the same figures sizeHint adds up.
    const QRect texto =
        rect().adjusted(kRellenoDePastilla + kLadoEnPastilla + kHuecoEnPastilla, 0, -kRellenoDePastilla, 0);
    p.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(fuente_).elidedText(accessibleName(), Qt::ElideRight, texto.width()));
}

// ---- Selector ----

Selector::Selector(Forma forma, QWidget* parent) : QAbstractButton(parent), forma_(std::move(forma)) {
    setText(forma_.valor);
    setAccessibleName(forma_.detalle.isEmpty() ? forma_.valor : forma_.valor + QStringLiteral(" · ") + forma_.detalle);
    // Checked mirrors `abierto` for a selector that unfolds. A click does not flip it, because
    // nextCheckState does nothing: whoever listens to clicked() decides and builds the selector
    // again with its new state.
    setCheckable(!forma_.fijo);
    setChecked(forma_.abierto);
    if (!forma_.fijo) {
        setAccessibleDescription(forma_.abierto ? QStringLiteral("Desplegado") : QStringLiteral("Plegado"));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    } else {
        // A fixed selector offers nothing to press, so Tab passes over it.
        setFocusPolicy(Qt::NoFocus);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Selector::sizeHint() const { return {240, forma_.compacta ? 44 : 46}; }
QSize Selector::minimumSizeHint() const { return {120, forma_.compacta ? 44 : 46}; }

void Selector::mousePressEvent(QMouseEvent* event) {
    // A fixed selector takes the tap and does nothing with it (the sheet under it must not
    // take it for a drag either).
    if (forma_.fijo) {
        // Accepting keeps the press from going on to the parent. The base class never sees it, so
        // the button does not go down and no click follows.
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void Selector::keyPressEvent(QKeyEvent* event) {
    if (forma_.fijo) {
        // Ignored, unlike the press, so that a key can still reach the parent.
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void Selector::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    const QColor borde = forma_.abierto ? c.acento : hasFocus() ? c.acento : c.divisor;
    pintarPlacaRedondeada(p, rect(), borde, underMouse() && !forma_.fijo ? c.superficieAlta : c.superficie, 12);
    // `x` is the left edge of whatever comes next and moves right as each piece is drawn. After a
    // square it is 38 (14 + 14 + 10), after an icon 42 (14 + 18 + 10), and with neither it stays
    // at 14. The square wins when both are given.
    int x = 14;
    if (forma_.cuadro) {
        pintarCuadradoDeEquipo(p, QRectF(x, (height() - kLadoDelCuadro) / 2.0, kLadoDelCuadro, kLadoDelCuadro),
                               *forma_.cuadro);
        x += kLadoDelCuadro + 10;
    } else if (forma_.icono) {
        iconoDeHito(*forma_.icono, c.textoSecundario, 18).paint(&p, QRect(x, height() / 2 - 9, 18, 18));
        x += 18 + 10;
    }
    // Where the texts must end. An arrow takes 40 px on the right: 14 of margin, 18 of icon and 8
    // of gap. In a width of 240 the texts end at 200, or at 226 when fixed.
    const int derecha = width() - (forma_.fijo ? 14 : 14 + 18 + 8);
    const QFont fValor = fuenteDePedido(font(), 14.5, 600);
    const QFont fDetalle = fuenteDePedido(font(), 12.5, 400);
    const QFontMetrics mValor(fValor);
    // The value has first call on the room and the detail gets what is left. The floor of 0 keeps
    // a very narrow selector from asking for a negative width.
    const QString valor = mValor.elidedText(forma_.valor, Qt::ElideRight, std::max(0, derecha - x));
    p.setFont(fValor);
    p.setPen(c.texto);
    p.drawText(QRect(x, 0, derecha - x, height()), Qt::AlignLeft | Qt::AlignVCenter, valor);
    x += mValor.horizontalAdvance(valor);
    // In 28 px or less the detail would be little more than its dot and an ellipsis, so it is left
    // out. With the texts between 38 and 200, a value of 100 px leaves 62 and the detail is drawn;
    // one of 150 leaves 12 and it is not.
    if (!forma_.detalle.isEmpty() && derecha - x > 28) {
        p.setFont(fDetalle);
        p.setPen(c.textoSecundario);
        const QString detalle =
            QFontMetrics(fDetalle).elidedText(QStringLiteral(" · ") + forma_.detalle, Qt::ElideRight, derecha - x);
        p.drawText(QRect(x, 0, derecha - x, height()), Qt::AlignLeft | Qt::AlignVCenter, detalle);
    }
    if (!forma_.fijo)
        iconoDeHito(forma_.abierto ? IconoDeHito::flechaArriba : IconoDeHito::flechaAbajo, c.textoSecundario, 18)
            .paint(&p, QRect(width() - 14 - 18, height() / 2 - 9, 18, 18));
}

// ---- FilaElegible ----

FilaElegible::FilaElegible(const QString& nombre, const QString& segunda, std::optional<QColor> cuadro, bool elegida,
                           QWidget* parent)
    : FilaConRadio(nombre, segunda, elegida, 54, parent), cuadro_(cuadro) {
    setAccessibleName(segunda.isEmpty() ? nombre : nombre + QStringLiteral(", ") + segunda);
}

// Returns the x after what it painted: 24 px further on with a square (14 and a gap of 10),
// unchanged without one, so no empty gap is left.
double FilaElegible::pintarDelante(QPainter& p, const TolvanColors&, double x) {
    if (!cuadro_) return x;
    pintarCuadradoDeEquipo(p, QRectF(x, (height() - kLadoDelCuadro) / 2.0, kLadoDelCuadro, kLadoDelCuadro), *cuadro_);
    return x + kLadoDelCuadro + 10;
}

// ---- RenglonQueQueda ----

RenglonQueQueda::RenglonQueQueda(QWidget* delante, const QString& texto, QWidget* parent)
    : QWidget(parent), texto_(texto) {
    setAccessibleName(texto);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 3, 0, 3);
    h->setSpacing(8);
    if (delante) {
        // The line becomes the parent of the widget it is given, and so its owner; null is allowed
        // and leaves the text alone.
        delante->setParent(this);
        h->addWidget(delante, 0, Qt::AlignTop);
    }
    auto* l = rotuloDeHito(texto, 13, 400, false, this);
    // At least as high as the widget before it, a one-line text is centred beside it; when the
    // text wraps, that widget stays at the top.
    l->setMinimumHeight(delante ? delante->sizeHint().height() : 0);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    h->addWidget(l, 1);
}

// ---- MensajeCitadoVista ----

QString MensajeCitadoVista::detalles(const MensajeCitado& citado) {
    // Joining only the parts that exist leaves no stray dot: chat "Obra" and hour "10:30" give "en
    // Obra · 10:30", the hour alone gives "10:30", and neither gives an empty text.
    QStringList partes;
    if (!citado.chat.isEmpty()) partes << QStringLiteral("en ") + citado.chat;
    if (!citado.hora.isEmpty()) partes << citado.hora;
    return partes.join(QStringLiteral(" · "));
}

MensajeCitadoVista::MensajeCitadoVista(const MensajeCitado& citado, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tarea-mensaje-citado"));
    const QString detalles = MensajeCitadoVista::detalles(citado);
    setAccessibleName(QStringLiteral("Mensaje citado: ") + citado.autor +
                      (detalles.isEmpty() ? QString() : QStringLiteral(" ") + detalles));
    const TolvanColors c = TolvanColorsX::colors(parent ? parent : this);
    auto* v = new QVBoxLayout(this);
    // The left margin is the 3-px bar that paintEvent draws plus 12 px of air.
    v->setContentsMargins(3 + 12, 8, 12, 8);
    v->setSpacing(4);
    auto* cabeza = new QLabel(this);
    cabeza->setObjectName(QStringLiteral("tarea-mensaje-citado-autor"));
    cabeza->setTextFormat(Qt::RichText);
    // The label reads HTML, so the author is escaped and a "<" or "&" in a name shows as written.
    // Both values go in with one arg() call: a "%1" inside a name is not taken for a place to
    // fill.
    QString html = QStringLiteral("<span style=\"color:%1; font-weight:700\">%2</span>")
                       .arg(c.acento.name(), citado.autor.toHtmlEscaped());
    // The separating space is added only after an author, so the details start flush left without
    // one.
    if (!detalles.isEmpty())
        html += QStringLiteral("<span style=\"color:%1; font-size:12px\">%2%3</span>")
                    .arg(c.textoSecundario.name(), citado.autor.isEmpty() ? QString() : QStringLiteral("&nbsp;"),
                         detalles.toHtmlEscaped());
    cabeza->setText(html);
    cabeza->setFont(fuenteDePedido(font(), 13, 400));
    v->addWidget(cabeza);
    // A text of nothing but white space counts as empty and gets no widget, so no blank line is
    // left under the author.
    const QString texto = citado.texto.trimmed();
    if (!texto.isEmpty()) {
        // At most three lines, the last cut with an ellipsis.
        auto* cuerpo = new TextoCortado(texto, fuenteDePedido(font(), 13.5, 400), 3, this);
        cuerpo->setObjectName(QStringLiteral("tarea-mensaje-citado-texto"));
        cuerpo->setToolTip(texto);
        v->addWidget(cuerpo);
    }
}

void MensajeCitadoVista::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(c.superficieAlta);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
    p.setBrush(c.acento);
    // The accent bar is the same rounded box painted again and clipped to its first 3 px, which
    // makes it follow the curve of the left corners. The clip must come after the background is
    // painted, or that would be cut too.
    p.setClipRect(QRect(0, 0, 3, height()));
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

}  // namespace tolvan
