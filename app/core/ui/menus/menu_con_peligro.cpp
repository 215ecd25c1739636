/*
 * Sizes a popup menu's entries through a style sheet, then paints them again by hand. The sheet
 * from hojaDeEntradas decides the rectangles that actionGeometry reports, and paintEvent draws
 * inside them, so both must use the same paddings. conIconos_ ties the two together: it is worked
 * out again when actions change and once more just before opening inside a window, because setting
 * a dynamic property such as florDestacado raises no action event. Both opening methods turn
 * global coordinates into window ones, ask PosicionMenu for a corner and turn the answer back.
 */
#include "core/ui/menus/menu_con_peligro.h"

#include "core/ui/menus/posicion_menu.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/flor_destacado.h"

#include <QAction>
#include <QActionEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidgetAction>

namespace tolvan {

// Must match the initial conIconos_ = true, as ajustarColumnaDeIconos knows the menu's own sheet
// by comparing its text.
MenuConPeligro::MenuConPeligro(QWidget* parent) : QMenu(parent) { setStyleSheet(hojaDeEntradas(true)); }

QString MenuConPeligro::hojaDeEntradas(bool conIconos) const {
    // Right padding comes before left: with icons the entry gets 20px and 52px (20 + 20 + 12),
    // without them 20px on both sides.
    return QStringLiteral("QMenu::item { min-height: %1px; padding: 0px %2px 0px %3px; }")
        .arg(kAltoDeEntrada)
        .arg(kMargenDeEntrada)
        .arg(conIconos ? kInicioDelRotulo : kMargenDeEntrada);
}

void MenuConPeligro::actionEvent(QActionEvent* e) {
    QMenu::actionEvent(e);
    ajustarColumnaDeIconos();
}

void MenuConPeligro::ajustarColumnaDeIconos() {
    bool conIconos = false;
    for (const QAction* accion : actions()) {
        // The kinds paintEvent leaves to the style have no say here. Invisible entries do count,
        // so showing one later does not shift the labels.
        if (accion->isSeparator() || qobject_cast<const QWidgetAction*>(accion)) continue;
        if (!accion->icon().isNull() || accion->property("florDestacado").toBool()) {
            conIconos = true;
            break;
        }
    }
    if (conIconos == conIconos_) return;
    // Compared before conIconos_ changes, since the sheet in place was built from the old value;
    // after the change it would no longer match and would never be replaced.
    const bool hojaPropia = styleSheet() == hojaDeEntradas(conIconos_);
    conIconos_ = conIconos;
    if (hojaPropia) setStyleSheet(hojaDeEntradas(conIconos_));
}

QAction* MenuConPeligro::agregar(const QString& texto, const QString& clave, const QVariant& valor, bool peligro,
                                 std::optional<NombreDeIcono> nombre) {
    QAction* accion = addAction(texto);
    accion->setObjectName(clave);
    accion->setData(valor);
    if (peligro) accion->setProperty("peligro", true);
    // Setting the icon raises another action event, which turns the icon column on if needed.
    // Painting takes only the name from this icon and asks for the colour again.
    if (nombre) accion->setIcon(icono(*nombre, peligro ? RanuraDeColor::peligro : ranuraDeIconos_, this));
    return accion;
}

void MenuConPeligro::abrirDentroDeLaVentana(const QRect& ancla) {
    const QWidget* ventana = parentWidget() ? parentWidget()->window() : nullptr;
    if (!ventana) {
        popup(ancla.topLeft());
        return;
    }
    const QRect marco(ventana->mapToGlobal(QPoint(0, 0)), ventana->size());
    PosicionMenu posicion;
    // PosicionMenu counts from the window's corner: with the window at (100, 50), an anchor at
    // (300, 200) becomes (200, 150).
    posicion.ancla = QRectF(ancla.translated(-marco.topLeft()));
    const QSizeF maximo = posicion.tamanoMaximo(QSizeF(marco.size()));
    setMaximumHeight(int(maximo.height()));
    ajustarColumnaDeIconos();
    // The style sheet has to be applied before sizeHint, or the menu would be placed by a size it
    // will not have.
    ensurePolished();
    const QSize tamano = sizeHint().boundedTo(maximo.toSize());
    const QPointF arriba = posicion.posicion(QSizeF(marco.size()), QSizeF(tamano));
    popup(marco.topLeft() + arriba.toPoint());
}

void MenuConPeligro::abrirEnElPunto(const QPoint& punto) {
    const QWidget* ventana = parentWidget() ? parentWidget()->window() : nullptr;
    if (!ventana) {
        popup(punto);
        return;
    }
    const QRect marco(ventana->mapToGlobal(QPoint(0, 0)), ventana->size());
    const QSizeF maximo = PosicionMenu{}.tamanoMaximo(QSizeF(marco.size()));
    setMaximumHeight(int(maximo.height()));
    ajustarColumnaDeIconos();
    ensurePolished();
    const QSize tamano = sizeHint().boundedTo(maximo.toSize());
    const QPointF arriba =
        PosicionMenu::enElPunto(QSizeF(marco.size()), QSizeF(tamano), QPointF(punto - marco.topLeft()));
    popup(marco.topLeft() + arriba.toPoint());
}

QColor MenuConPeligro::colorDeIcono(const QAction*) const {
    return colorDeRanura(TolvanColorsX::colors(this), ranuraDeIconos_);
}

QFont MenuConPeligro::fuenteDeEntrada(const QAction*) const { return font(); }

void MenuConPeligro::pintarIconoDeEntrada(QPainter& p, const QAction* accion, const QRectF& caja, const QColor& color) {
    // The starred sign wins over an icon the entry may also have; an icon that nombreDeIcono
    // cannot name leaves the box empty.
    if (accion->property("florDestacado").toBool()) {
        pintarFlor(p, caja, color, false);
    } else if (const auto nombre = nombreDeIcono(accion->icon())) {
        pintarIcono(p, *nombre, caja, color);
    }
}

void MenuConPeligro::paintEvent(QPaintEvent* e) {
    // The style draws first; separators and widget entries keep that drawing, while the fill below
    // covers it for the others.
    QMenu::paintEvent(e);
    const TolvanColors c = TolvanColorsX::colors(this);
    const QColor peligro = c.legible(c.peligro, c.superficieAlta, 3);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (QAction* accion : actions()) {
        if (!accion->isVisible() || accion->isSeparator() || qobject_cast<QWidgetAction*>(accion)) continue;
        const QRect r = actionGeometry(accion);
        if (!e->rect().intersects(r)) continue;
        p.fillRect(r, c.superficieAlta);
        if (accion == activeAction()) {
            QColor tinte = c.acento;
            tinte.setAlphaF(0.12);
            p.fillRect(r, tinte);
        }
        const bool esPeligro = accion->property("peligro").toBool();
        QColor tinta = esPeligro ? peligro : c.texto;
        QColor colorIcono = esPeligro ? peligro : colorDeIcono(accion);
        // Fading comes after the colours are chosen, so a disabled dangerous entry keeps its
        // danger hue.
        if (!accion->isEnabled()) {
            tinta.setAlphaF(0.38);
            colorIcono.setAlphaF(0.38);
        }
        const QRectF caja(r.left() + kMargenDeEntrada, r.center().y() + 0.5 - kLadoDeIcono / 2.0, kLadoDeIcono,
                          kLadoDeIcono);
        pintarIconoDeEntrada(p, accion, caja, colorIcono);
        const QFont fuente = fuenteDeEntrada(accion);
        p.setFont(fuente);
        p.setPen(tinta);
        const int x = inicioDelRotulo();
        // In an entry 200 px wide with an icon column the label gets 200 - 52 - 20 = 128 px, and a
        // longer text ends in an ellipsis.
        p.drawText(r.adjusted(x, 0, -kMargenDeEntrada, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(fuente).elidedText(accion->text(), Qt::ElideRight, r.width() - x - kMargenDeEntrada));
    }
}

}  // namespace tolvan
