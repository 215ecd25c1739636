/*
 * Draws the view selector and keeps it in step with two outside sources: the stored preference and
 * the window's width. A click on a segment only writes the preference; the mark moves when the
 * preference's `cambiado` signal comes back through `seguir`, so a change made elsewhere takes the
 * same path. The width arrives through an event filter on the window, and `medir` turns it into
 * segments with or without text. The bar around them adds the ordering button and passes its
 * clicks on as a signal.
 */
#include "features/workspace/presentation/widgets/secciones/barra_de_vista.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/iconos/vista_de_icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace tolvan {
namespace {

// The pointers refer to string literals, so copies of this struct stay valid. `clave` is plain
// ASCII, while the other two hold UTF-8 and must be read with `fromUtf8` to keep their accents.
struct DatosDeSegmento {
    const char* clave;
    const char* texto;
    const char* ayuda;
};

DatosDeSegmento datosDe(VistaMiTablero vista) {
    if (vista == VistaMiTablero::tablero)
        return {"mi-tablero-vista-tablero", "Tablero",
                "Tablero: columnas lado a lado, deslizá para pasar de una a otra"};
    return {"mi-tablero-vista-lista", "Lista", "Lista: columnas una debajo de la otra"};
}

constexpr int kAltoDeSegmento = 32;
constexpr double kRadioDeSegmento = 10;

}  // namespace

// ---- _SegmentoDeVista ----

_SegmentoDeVista::_SegmentoDeVista(VistaMiTablero vista, QWidget* parent) : QAbstractButton(parent), vista_(vista) {
    const DatosDeSegmento d = datosDe(vista);
    // The bare key names the label, and the segment and icon add a suffix, so the three object
    // names stay distinct: "mi-tablero-vista-lista-segmento", "mi-tablero-vista-lista-icono" and
    // "mi-tablero-vista-lista".
    setObjectName(QString::fromLatin1(d.clave) + QStringLiteral("-segmento"));
    setToolTip(QString::fromUtf8(d.ayuda));
    setAccessibleName(QString::fromUtf8(d.texto));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(10, 0, 12, 0);
    fila->setSpacing(6);
    icono_ =
        new VistaDeIcono(vista == VistaMiTablero::tablero ? NombreDeIcono("view_week") : NombreDeIcono("view_agenda"),
                         16, RanuraDeColor::textoSecundario, this);
    icono_->setObjectName(QString::fromLatin1(d.clave) + QStringLiteral("-icono"));
    // The icon and the label let the mouse through, so a click on either one lands on the button
    // beneath.
    icono_->setAttribute(Qt::WA_TransparentForMouseEvents);
    fila->addWidget(icono_, 0, Qt::AlignVCenter);
    texto_ = new QLabel(QString::fromUtf8(d.texto), this);
    texto_->setObjectName(QString::fromLatin1(d.clave));
    texto_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = texto_->font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    texto_->setFont(f);
    fila->addWidget(texto_, 0, Qt::AlignVCenter);
    setMinimumHeight(kAltoDeSegmento);
}

// Takes the width from the layout and never goes below 32 in height: a content height of 20 gives
// 32, one of 40 stays 40.
QSize _SegmentoDeVista::sizeHint() const {
    return {layout()->sizeHint().width(), std::max(kAltoDeSegmento, layout()->sizeHint().height())};
}

void _SegmentoDeVista::setElegido(bool elegido) {
    elegido_ = elegido;
    icono_->setRanura(elegido ? RanuraDeColor::acento : RanuraDeColor::textoSecundario);
    // The theme's style sheet gives the colour: primary when chosen, secondary otherwise.
    texto_->setProperty("estilo", elegido ? QString() : QStringLiteral("secundario"));
    // A style sheet rule that depends on a property is not evaluated again when the property
    // changes; polishing the label anew applies the new colour.
    texto_->style()->unpolish(texto_);
    texto_->style()->polish(texto_);
    setAccessibleDescription(elegido ? QStringLiteral("Elegida") : QString());
    update();
}

// A hidden label takes no room in the layout. The left margin then grows from 10 to 12 to match
// the right one, which centres the icon, and `updateGeometry` makes the parent layout ask for the
// new size.
void _SegmentoDeVista::setConTexto(bool conTexto) {
    texto_->setVisible(conTexto);
    layout()->setContentsMargins(conTexto ? 10 : 12, 0, 12, 0);
    updateGeometry();
}

void _SegmentoDeVista::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (elegido_) {
        QColor fondo = c.acento;
        fondo.setAlphaF(0.16f);
        p.setPen(Qt::NoPen);
        p.setBrush(fondo);
        // Inset by 2 with the radius cut by 2 as well, from 10 to 8, so the tint's corners run
        // parallel to the selector's outline.
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), kRadioDeSegmento - 2, kRadioDeSegmento - 2);
    }
    if (hasFocus()) {
        p.setPen(QPen(c.acento, 2));
        p.setBrush(Qt::NoBrush);
        // A pen 2 wide centred 1 px inside the edge covers the band from 0 to 2 px, which is just
        // where the tint begins, so ring and tint do not overlap.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadioDeSegmento - 1, kRadioDeSegmento - 1);
    }
}

// ---- _SelectorDeVista ----

_SelectorDeVista::_SelectorDeVista(PreferenciaVistaMiTablero& preferencia, QWidget* parent)
    : QWidget(parent), preferencia_(preferencia) {
    setObjectName(QStringLiteral("mi-tablero-vista"));
    auto* fila = new QHBoxLayout(this);
    // Children paint over their parent, so this margin of 1 keeps the segments off the outline
    // drawn in `paintEvent`.
    fila->setContentsMargins(1, 1, 1, 1);
    fila->setSpacing(0);
    lista_ = new _SegmentoDeVista(VistaMiTablero::lista, this);
    tablero_ = new _SegmentoDeVista(VistaMiTablero::tablero, this);
    fila->addWidget(lista_);
    fila->addWidget(tablero_);
    for (_SegmentoDeVista* s : {lista_, tablero_}) {
        connect(s, &QAbstractButton::clicked, this, [this, s] {
            // Pressing the segment already chosen leaves the preference untouched.
            if (preferencia_.valor() != s->vista()) preferencia_.elegir(s->vista());
        });
    }
    connect(&preferencia_, &PreferenciaVistaMiTablero::cambiado, this, [this] { seguir(); });
    // No signal announces the value the preference already holds, so the first marks are set by
    // hand.
    seguir();
}

_SegmentoDeVista* _SelectorDeVista::segmento(VistaMiTablero vista) const {
    return vista == VistaMiTablero::tablero ? tablero_ : lista_;
}

void _SelectorDeVista::seguir() {
    lista_->setElegido(preferencia_.valor() == VistaMiTablero::lista);
    tablero_->setElegido(preferencia_.valor() == VistaMiTablero::tablero);
}

// The constructor may run before the selector is placed in its final window, so the filter is
// installed on showing, and again if the window has changed since. Measuring on each show also
// picks up a width set while the selector was hidden.
void _SelectorDeVista::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (window() != ventana_) {
        if (ventana_) ventana_->removeEventFilter(this);
        ventana_ = window();
        ventana_->installEventFilter(this);
    }
    medir();
}

bool _SelectorDeVista::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ventana_ && event->type() == QEvent::Resize) medir();
    // The resize is only observed: the event goes on to the window as usual.
    return QWidget::eventFilter(watched, event);
}

// The window's width decides, not the selector's own, which itself changes with the text. At 360
// the text shows, at 359 only the icons remain.
void _SelectorDeVista::medir() {
    const bool conTexto = window()->width() >= kAnchoConTexto;
    lista_->setConTexto(conTexto);
    tablero_->setConTexto(conTexto);
}

void _SelectorDeVista::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(c.divisor, 1));
    p.setBrush(Qt::NoBrush);
    // Half a pixel of inset puts the 1 px line on whole pixels and keeps it inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadioDeSegmento, kRadioDeSegmento);
}

// ---- _BarraDeVista ----

_BarraDeVista::_BarraDeVista(PreferenciaVistaMiTablero& preferencia, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mi-tablero-barra-de-vista"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(4);
    ordenar_ = new QToolButton(this);
    ordenar_->setObjectName(QStringLiteral("mi-tablero-ordenar"));
    ordenar_->setProperty("estilo", QStringLiteral("icono"));
    ordenar_->setCursor(Qt::PointingHandCursor);
    ordenar_->setMinimumSize(44, 44);
    ordenar_->setIconSize(QSize(20, 20));
    ordenar_->setIcon(icono("swap_vert", RanuraDeColor::textoSecundario, ordenar_));
    ordenar_->setToolTip(QStringLiteral("Ordenar columnas"));
    ordenar_->setAccessibleName(QStringLiteral("Ordenar columnas"));
    ordenar_->hide();
    connect(ordenar_, &QToolButton::clicked, this, &_BarraDeVista::alOrdenarColumnas);
    fila->addWidget(ordenar_);
    // The selector keeps a reference to the preference, which therefore has to outlive this bar.
    selector_ = new _SelectorDeVista(preferencia, this);
    fila->addWidget(selector_);
}

void _BarraDeVista::setOrdenDisponible(bool disponible) { ordenar_->setVisible(disponible); }

}  // namespace tolvan
