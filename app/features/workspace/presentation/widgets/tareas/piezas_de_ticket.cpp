/*
 * Builds the small widgets a ticket page is put together from: painted cards, headings, icon rows
 * and assignee pills. Each one reads its colours from the theme of a widget and lays out the
 * content the caller hands in, which it re-parents and so owns from then on. Separator lines and
 * the card's outline are painted in paintEvent with the theme of that moment, while icon pixmaps,
 * row colours and pill backgrounds are fixed at construction. The property "colorPropio" links two
 * of the pieces: the placeholder text sets it, and a data row then leaves that text's colour and
 * weight alone.
 */
#include "features/workspace/presentation/widgets/tareas/piezas_de_ticket.h"

#include "core/net/api_config.h"
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tolvan {

namespace {

// Fixed, so that the values of rows stacked under each other start at the same x.
constexpr int kAnchoDeEtiqueta = 104;

// The half pixel centres the 1 px pen on the last pixel row: in a widget 44 px high the line runs
// at y = 43.5. At y = 44 half of it would fall outside the widget.
void lineaInferior(QWidget* w) {
    QPainter p(w);
    p.setPen(QPen(TolvanColorsX::colors(w).divisor, 1));
    p.drawLine(QPointF(0, w->height() - 0.5), QPointF(w->width(), w->height() - 0.5));
}

// Every text of the value takes the colour and weight the row asks for.
void colorearValor(QWidget* valor, const QColor& color, int peso) {
    // findChildren looks only below the widget, so a value that is itself a label has to be added
    // by hand.
    QList<QLabel*> etiquetas = valor->findChildren<QLabel*>();
    if (auto* l = qobject_cast<QLabel*>(valor)) etiquetas.prepend(l);
    for (QLabel* l : etiquetas) {
        // Labels that carry their own colour, such as TextoVacioDeTicket, stay as they are even in
        // an overdue row.
        if (l->property("colorPropio").toBool()) continue;
        QFont f = l->font();
        f.setWeight(static_cast<QFont::Weight>(peso));
        l->setFont(f);
        piezas::colorearTexto(l, color);
    }
}

}  // namespace

// The icon is drawn once into a pixmap of the given colour, so a later theme change does not reach
// it; whoever needs the new colour has to build the label again.
QLabel* iconoDeTicket(NombreDeIcono icono, int px, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFixedSize(px, px);
    // The namespace is spelled out because the parameter `icono` hides the function of the same
    // name.
    l->setPixmap(tolvan::icono(icono, color).pixmap(px, px));
    l->setAccessibleName(QString());
    return l;
}

// Sets up only the frame: callers add their widgets through contenido(), and any gap between them
// is theirs to add, as the spacing is 0.
TarjetaDeTicket::TarjetaDeTicket(QWidget* parent, std::optional<QMargins> relleno) : QWidget(parent) {
    contenido_ = new QVBoxLayout(this);
    contenido_->setContentsMargins(relleno.value_or(QMargins(16, 16, 16, 16)));
    contenido_->setSpacing(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void TarjetaDeTicket::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.divisor, 1));
    p.setBrush(c.superficie);
    // Inset by half a pixel on each side so the 1 px outline is neither blurred nor clipped: a
    // card 200 px wide is outlined from x = 0.5 to 199.5.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

// Keeps the text and the count as given, since changeEvent has to compose the rich text again from
// them.
RotuloDeTicket::RotuloDeTicket(const QString& texto, std::optional<int> cantidad, QWidget* parent)
    : QLabel(parent), texto_(texto), cantidad_(cantidad) {
    QFont f = font();
    f.setPixelSize(11);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
    setFont(f);
    setTextFormat(Qt::RichText);
    setProperty("estilo", QStringLiteral("secundario"));
    setText(rotuloConCantidad(texto_, cantidad_, TolvanColorsX::colors(parent).texto));
    // The visible text is markup, so assistive tools get a plain version: "Etiquetas" with a count
    // of 3 reads "ETIQUETAS 3", and without a count, or with 0, just "ETIQUETAS".
    setAccessibleName(texto_.toUpper() +
                      (cantidad_ && *cantidad_ > 0 ? QStringLiteral(" ") + QString::number(*cantidad_) : QString()));
    setAccessibleDescription(QStringLiteral("Encabezado"));
}

QString RotuloDeTicket::rotuloConCantidad(const QString& texto, std::optional<int> cantidad, const QColor& principal) {
    // Upper case comes first and escaping second: "a<b" becomes "A&lt;B". The other way round the
    // entity itself would be put in upper case.
    QString r = texto.toUpper().toHtmlEscaped();
    if (cantidad && *cantidad > 0)
        r += QStringLiteral("&nbsp;&nbsp;<span style=\"color:%1\">%2</span>")
                 .arg(principal.name(QColor::HexArgb), QString::number(*cantidad));
    return r;
}

// The count's colour is written into the HTML, where a palette change can't reach it, so the text
// is composed again with the new theme's colour.
void RotuloDeTicket::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        setText(rotuloConCantidad(texto_, cantidad_, TolvanColorsX::colors(this).texto));
}

// `valor` must not be null. An overdue row gives it weight 700 and the overdue colour, any other
// row weight 500 and the normal text colour; both are applied once, here, so labels added to the
// value later don't get them.
FilaDeDatoDeTicket::FilaDeDatoDeTicket(NombreDeIcono icono, const QString& etiqueta, QWidget* valor, bool vencida,
                                       bool ultima, QWidget* parent)
    : QWidget(parent), vencida_(vencida), ultima_(ultima) {
    const TolvanColors c = TolvanColorsX::colors(parent);
    const QColor vencidaColor = ColoresDeEstado::vencida(c);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 8, 0, 8);
    fila->setSpacing(8);
    setMinimumHeight(44);
    fila->addWidget(iconoDeTicket(icono, 18, vencida ? vencidaColor : c.textoSecundario, this), 0, Qt::AlignVCenter);
    auto* rotulo = piezas::etiqueta(etiqueta, 12, this, 400, !vencida);
    rotulo->setFixedWidth(kAnchoDeEtiqueta);
    if (vencida) piezas::colorearTexto(rotulo, vencidaColor);
    fila->addWidget(rotulo, 0, Qt::AlignVCenter);
    valor->setParent(this);
    colorearValor(valor, vencida ? vencidaColor : c.texto, vencida ? 700 : 500);
    // A text that wraps takes the row's whole width: set at the left at its own preferred
    // width, it wrapped narrower than the width its height was worked out for, and its last
    // lines were cut off.
    const auto* texto = qobject_cast<QLabel*>(valor);
    fila->addWidget(valor, 1, texto && texto->wordWrap() ? Qt::AlignVCenter : Qt::AlignVCenter | Qt::AlignLeft);
}

void FilaDeDatoDeTicket::paintEvent(QPaintEvent*) {
    if (!ultima_) lineaInferior(this);
}

// Without a title neither the heading nor the gap under it is added, and `cantidad` has no effect.
// `contenido` must not be null.
SeccionLateralDeTicket::SeccionLateralDeTicket(std::optional<QString> titulo, std::optional<int> cantidad,
                                               QWidget* contenido, bool ultima, QWidget* parent)
    : QWidget(parent), ultima_(ultima) {
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 12, 0, 12);
    columna->setSpacing(0);
    if (titulo) {
        columna->addWidget(new RotuloDeTicket(*titulo, cantidad, this));
        columna->addSpacing(8);
    }
    // The whole width: wrapped texts and the full-width button measure against it; what the
    // content holds starts at the left.
    contenido->setParent(this);
    columna->addWidget(contenido);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SeccionLateralDeTicket::paintEvent(QPaintEvent*) {
    if (!ultima_) lineaInferior(this);
}

// Icon and value are aligned at the top, so the icon stays beside the first line when the value
// wraps.
DatoDeTicket::DatoDeTicket(NombreDeIcono icono, QWidget* valor, QWidget* parent) : QWidget(parent) {
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    auto* i = iconoDeTicket(icono, 18, TolvanColorsX::colors(parent).textoSecundario, this);
    i->setContentsMargins(0, 1, 0, 0);
    fila->addWidget(i, 0, Qt::AlignTop);
    valor->setParent(this);
    // A label that is already bold keeps the size its maker chose; other labels are set to 14 px,
    // and a value that is not a label is left untouched.
    if (auto* l = qobject_cast<QLabel*>(valor); l && !l->font().bold()) {
        QFont f = l->font();
        f.setPixelSize(14);
        l->setFont(f);
    }
    fila->addWidget(valor, 1, Qt::AlignTop);
}

TextoVacioDeTicket::TextoVacioDeTicket(const QString& texto, QWidget* parent) : QLabel(texto, parent) {
    QFont f = font();
    f.setPixelSize(12);
    f.setItalic(true);
    setFont(f);
    setProperty("estilo", QStringLiteral("secundario"));
    // Tells colorearValor to skip this label, so a placeholder inside a data row keeps its
    // secondary look.
    setProperty("colorPropio", true);
}

// Shows one pill per name that isn't blank, in the order given and with duplicates kept, or the
// placeholder when none is left: {"Ana", "  ", "Luis"} gives two pills, {"  "} gives the
// placeholder.
ResponsablesEnLectura::ResponsablesEnLectura(const QStringList& nombres, const FotoDe& fotoDe, QWidget* parent)
    : QWidget(parent) {
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    QStringList visibles;
    for (const QString& n : nombres)
        if (!n.trimmed().isEmpty()) visibles << n;
    if (visibles.isEmpty()) {
        columna->addWidget(new TextoVacioDeTicket(QStringLiteral("Sin responsables todavía"), this));
        return;
    }
    auto* grupo = new QWidget(this);
    grupo->setObjectName(QStringLiteral("ticket-responsables"));
    auto* flujo = new DisposicionQueSeParte(8, 8, grupo);
    const TolvanColors c = TolvanColorsX::colors(parent);
    for (const QString& nombre : visibles) {
        auto* pastilla = new QWidget(grupo);
        pastilla->setObjectName(QStringLiteral("ticket-responsable"));
        // A plain QWidget paints a style sheet background only with this attribute. The selector
        // by object name keeps the background off the avatar and the label inside.
        pastilla->setAttribute(Qt::WA_StyledBackground);
        pastilla->setStyleSheet(QStringLiteral("#ticket-responsable { background: %1; border-radius: 16px; }")
                                    .arg(c.superficieAlta.name(QColor::HexArgb)));
        auto* fila = new QHBoxLayout(pastilla);
        fila->setContentsMargins(4, 4, 12, 4);
        fila->setSpacing(8);
        DatosDeAvatar datos;
        datos.radius = 12;
        // An empty `fotoDe` counts as no photo for anyone. The lookup gets the name as it came,
        // untrimmed, while the label shows it trimmed.
        if (const auto ruta = fotoDe ? fotoDe(nombre) : std::nullopt) datos.imageUrl = ApiConfig::mediaUrl(*ruta);
        fila->addWidget(UserAvatar::fromName(nombre, datos, pastilla));
        fila->addWidget(piezas::etiqueta(nombre.trimmed(), 12, pastilla, 600));
        pastilla->setAccessibleName(nombre.trimmed());
        flujo->addWidget(pastilla);
    }
    columna->addWidget(grupo);
}

}  // namespace tolvan
