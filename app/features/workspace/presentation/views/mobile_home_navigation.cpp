/*
 * Draws a bottom bar with three custom-painted buttons and reports clicks on them. State flows in
 * one direction: a click only emits onSeccion with the button's index, and the owner answers by
 * calling setSeccion(), which marks the chosen button. Unread counts and the third label are
 * pushed in the same way. Each button keeps its own selection and count and repaints from them
 * with the theme colours read at that moment.
 */
#include "features/workspace/presentation/views/mobile_home_navigation.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/empty_state.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

namespace tolvan {
namespace {

struct Destino {
    const char* clave;
    NombreDeIcono contorno;
    NombreDeIcono relleno;
};

// The position in this table is the section number, shared by the buttons' indices, onSeccion and
// setSeccion(). The key becomes the button's object name.
const Destino kDestinos[3] = {
    {"inferior.chats", "chat_bubble_outline", "chat_bubble"},
    {"inferior.mi-tablero", "space_dashboard", "view_kanban"},
    {"inferior.equipo", "people_outline", "people"},
};

constexpr double kLadoDeIcono = 24;
constexpr double kAnchoDePildora = 56;
constexpr double kAltoDePildora = 32;

}  // namespace

MobileHomeNavigation::MobileHomeNavigation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("navegacion-inferior"));
    setFixedHeight(kAlto);
    auto* fila = new QHBoxLayout(this);
    // The 1 px top margin keeps the buttons off the divider line that the bar paints there, which
    // is why their minimum height is kAlto - 1.
    fila->setContentsMargins(8, 1, 8, 0);
    fila->setSpacing(0);
    for (int i = 0; i < 3; ++i) {
        auto* d = new DestinoInferior(i, this);
        destinos_[std::size_t(i)] = d;
        connect(d, &QAbstractButton::clicked, this, [this, i] { Q_EMIT onSeccion(i); });
        // Equal stretch gives the three buttons the same share of the width.
        fila->addWidget(d, 1);
    }
    destinos_[0]->setText(QStringLiteral("Chats"));
    destinos_[1]->setText(QStringLiteral("Mi tablero"));
    // These calls fill in the third label, the first selection and the help text of Chats, so the
    // bar is complete before its owner sets anything.
    setTieneEquipos(true);
    setSeccion(0);
    setNoLeidos(0);
}

void MobileHomeNavigation::setSeccion(int seccion) {
    seccion_ = seccion;
    // A value outside 0 to 2 leaves no button selected. Nothing is emitted, so the owner can call
    // this from its onSeccion handler without a loop.
    for (int i = 0; i < 3; ++i) destinos_[std::size_t(i)]->setSeleccionado(i == seccion);
}

void MobileHomeNavigation::setNoLeidos(int noLeidos) {
    noLeidos_ = noLeidos;
    destinos_[0]->setCantidad(noLeidos);
    // The count is painted and not part of the button's text, so the tooltip and the accessible
    // name have to spell it out.
    destinos_[0]->setToolTip(ayudaDeChats(noLeidos));
    destinos_[0]->setAccessibleName(ayudaDeChats(noLeidos));
}

void MobileHomeNavigation::setTieneEquipos(bool tieneEquipos) {
    const QString rotulo = tieneEquipos ? QStringLiteral("Equipo") : QStringLiteral("Estado");
    destinos_[2]->setText(rotulo);
    destinos_[2]->setAccessibleName(rotulo);
    destinos_[2]->setToolTip(rotulo);
}

QString MobileHomeNavigation::ayudaDeChats(int noLeidos) {
    // Zero and negative counts both give the plain name.
    if (noLeidos < 1) return QStringLiteral("Chats");
    return QStringLiteral("Chats, %1 sin leer").arg(noLeidos);
}

void MobileHomeNavigation::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.superficie);
    p.fillRect(QRect(0, 0, width(), 1), c.divisor);
}

DestinoInferior::DestinoInferior(int indice, QWidget* parent) : QAbstractButton(parent), indice_(indice) {
    // The index goes straight into kDestinos and must be 0, 1 or 2.
    setObjectName(QString::fromLatin1(kDestinos[indice].clave));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, MobileHomeNavigation::kAlto - 1);
    setIcon(icono(kDestinos[indice].contorno, RanuraDeColor::textoSecundario, this));
}

void DestinoInferior::setSeleccionado(bool seleccionado) {
    // An unchanged state is skipped unless the icon is missing, in which case it is set anyway.
    if (seleccionado == seleccionado_ && !icon().isNull()) return;
    seleccionado_ = seleccionado;
    const Destino& d = kDestinos[indice_];
    setIcon(seleccionado ? icono(d.relleno, RanuraDeColor::acento, this)
                         : icono(d.contorno, RanuraDeColor::textoSecundario, this));
    // The selection is otherwise shown only by paint, so it is also given as text to screen
    // readers.
    setAccessibleDescription(seleccionado ? QStringLiteral("elegido") : QString());
    update();
}

void DestinoInferior::setCantidad(int cantidad) {
    if (cantidad == cantidad_) return;
    cantidad_ = cantidad;
    update();
}

void DestinoInferior::keyPressEvent(QKeyEvent* e) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && e->modifiers() == Qt::NoModifier) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

QRectF DestinoInferior::cajaDelIcono(const QRectF& caja) {
    // The icon starts 14 px down, so its centre is at 26 and the 32 px pill around that centre
    // starts at 10. In a box 120 wide the icon's left edge is at 48.
    return QRectF(caja.center().x() - kLadoDeIcono / 2, caja.top() + 14, kLadoDeIcono, kLadoDeIcono);
}

void DestinoInferior::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF caja(rect());
    // This local hides the icono() function for the rest of the method.
    const QRectF icono = cajaDelIcono(caja);
    // The selected button has the stronger pill; hover or focus alone shows a fainter one, and
    // focus adds a 2 px outline in the accent.
    if (seleccionado_ || underMouse() || hasFocus()) {
        QColor pildora = c.acento;
        pildora.setAlphaF(seleccionado_ ? 0.16 : 0.08);
        const QRectF r(icono.center().x() - kAnchoDePildora / 2, icono.center().y() - kAltoDePildora / 2,
                       kAnchoDePildora, kAltoDePildora);
        p.setPen(hasFocus() ? QPen(c.acento, 2) : QPen(Qt::NoPen));
        p.setBrush(pildora);
        p.drawRoundedRect(r, kAltoDePildora / 2, kAltoDePildora / 2);
    }
    // The name is read back from the button's icon and painted directly, so the colour follows the
    // current theme and selection.
    if (const auto nombre = nombreDeIcono(this->icon()))
        pintarIcono(p, *nombre, icono, seleccionado_ ? c.acento : c.textoSecundario);
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(seleccionado_ ? QFont::Bold : QFont::Medium);
    p.setFont(f);
    p.setPen(seleccionado_ ? c.texto : c.textoSecundario);
    // The icon ends at 38, so the label takes 46 to 62. A name wider than the box less 4 px is cut
    // with an ellipsis.
    const QRectF rotulo(caja.left() + 2, icono.bottom() + 8, caja.width() - 4, 16);
    p.drawText(rotulo, Qt::AlignHCenter | Qt::AlignTop,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, int(rotulo.width())));
    // The unread badge over the icon's top right corner, ringed in the bar's surface.
    const QString cuenta = InsigniaDeNoLeidos::textoDe(cantidad_);
    // The badge's text decides whether there is a badge at all.
    if (cuenta.isEmpty()) return;
    QFont chica = font();
    chica.setPixelSize(11);
    chica.setBold(true);
    // Text 6 px wide keeps the minimum of 20 and gives a circle; 18 px gives a pill 28 wide.
    const double ancho = std::max(20.0, QFontMetricsF(chica).horizontalAdvance(cuenta) + 10);
    // The badge begins 4 px right of the icon's centre, so it covers the icon's last 8 px. It is
    // painted last to stay on top of the pill and the icon.
    const QRectF insignia(icono.center().x() + 4, icono.top() - 8, ancho, 20);
    p.setPen(QPen(c.superficie, 2));
    p.setBrush(c.acento);
    p.drawRoundedRect(insignia, 10, 10);
    p.setPen(c.sobreAcento);
    p.setFont(chica);
    p.drawText(insignia, Qt::AlignCenter, cuenta);
}

}  // namespace tolvan
