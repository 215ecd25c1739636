/*
 * Builds the popup menu of a message and paints its entries by hand. The constructor turns the
 * menu's data into actions, each carrying its value as the action's data, and can put a row of
 * emoji buttons on top. The two kinds of choice travel differently: entries come through the
 * menu's own triggered signal, while the buttons of the row store the choice, close the popup and
 * emit by themselves. paintEvent later reads the value and the danger mark back from each action
 * to pick its icon, colour and weight, so those must be set when the entry is added.
 */
#include "features/workspace/presentation/widgets/menu_de_mensaje/popup_de_mensaje.h"

#include "core/ui/controles/iconos_de_acciones.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/vistas/flor_destacado.h"

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>
#include <QWidgetAction>

#include <optional>

namespace tolvan {
namespace {

// These three place both the style sheet's left padding and the hand-painted label, so the label
// starts at 16 + 20 + 12 = 48 px in both. Changing the padding or the painting alone would make
// the menu measure one layout and draw another.
constexpr int kLadoDeIcono = 20;
constexpr int kIzquierda = 16;
constexpr int kHuecoDeIcono = 12;

QFont conPixeles(QFont f, int px) {
    f.setPixelSize(px);
    return f;
}

// The icons no font of the system is sure to have, drawn; the others are the entry's glyph.
std::optional<IconoDeAccion> iconoDibujado(const QString& valor) {
    // These strings must match the entries' values exactly. A value not found here gives nullopt,
    // and paintEvent then tries the flower and last the entry's own glyph. The entry "desfijar"
    // gets the icon named fijado, not the one of "fijar".
    if (valor == QLatin1String("copy")) return IconoDeAccion::copiar;
    if (valor == QLatin1String("eliminar")) return IconoDeAccion::eliminar;
    if (valor == QLatin1String("fijar")) return IconoDeAccion::fijar;
    if (valor == QLatin1String("desfijar")) return IconoDeAccion::fijado;
    if (valor == QLatin1String("descargar")) return IconoDeAccion::descargar;
    if (valor == QLatin1String("tarea_para_equipo")) return IconoDeAccion::agregarEnCaja;
    return std::nullopt;
}

// "Copiar" and "Compartir" draw a little smaller, centred in the same box.
double ladoDe(const QString& valor) {
    // Here only the painted side changes; the slot stays 20 px wide, so the labels of all entries
    // still line up.
    if (valor == QLatin1String("copy")) return 18;
    if (valor == QLatin1String("share")) return 19;
    return kLadoDeIcono;
}

}  // namespace

PopupDeMensaje::PopupDeMensaje(const MenuDeMensaje& menu, bool reducido, bool soloReacciones, QWidget* parent)
    : MenuConPeligro(parent) {
    setObjectName(soloReacciones ? QStringLiteral("menu-reacciones") : QStringLiteral("menu-mensaje"));
    setAccessibleName(soloReacciones ? QStringLiteral("Reacciones") : QStringLiteral("Acciones del mensaje"));
    setMinimumWidth(reducido ? 220 : 300);
    setMaximumWidth(340);
    // Entries 48 px high with 13 px labels; dividers take 16 px.
    setFont(conPixeles(font(), 13));
    const TolvanColors colores = TolvanColorsX::colors(this);
    setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0px 20px 0px %1px; }"
                                 "QMenu::separator { height: 1px; background: %2; margin: 7px 0px 8px 0px; }")
                      .arg(kIzquierda + kLadoDeIcono + kHuecoDeIcono)
                      .arg(colores.divisor.name(QColor::HexArgb)));
    // The row appears when the menu allows reactions or when it is all that was asked for. The
    // separator needs something on both sides, so it is left out in the reactions-only popup and
    // when there are no entries.
    if (menu.reacciones || soloReacciones) {
        agregarFilaDeReacciones();
        if (!soloReacciones && !menu.entradas.empty()) addSeparator();
    }
    if (!soloReacciones) {
        for (const EntradaDelMenuDeMensaje& e : menu.entradas) {
            if (e.divisor) {
                addSeparator();
                continue;
            }
            QAction* a = agregar(e.etiqueta, e.clave, e.valor, e.peligro);
            a->setIconText(e.etiqueta);
            // The icon set here is also where paintEvent finds the glyph's name, through
            // nombreDeIcono; its colour slot does not matter there, as the glyph is painted again
            // in the entry's own colour.
            if (e.icono) a->setIcon(icono(*e.icono, RanuraDeColor::acento, this));
        }
    }
    // An action without a value reports nothing and leaves elegido_ as it was. The choice is
    // stored before the signal, so a slot that asks elegido() already reads the new one.
    connect(this, &QMenu::triggered, this, [this](QAction* a) {
        const QString valor = a->data().toString();
        if (valor.isEmpty()) return;
        elegido_ = valor;
        Q_EMIT entradaElegida(valor);
    });
}

// Builds the row as one plain widget and puts it in the menu through a QWidgetAction, since an
// ordinary menu entry can't hold several buttons.
void PopupDeMensaje::agregarFilaDeReacciones() {
    auto* fila = new QWidget(this);
    fila->setObjectName(QStringLiteral("menu-reacciones-fila"));
    fila->setFixedHeight(48);
    auto* h = new QHBoxLayout(fila);
    h->setContentsMargins(8, 4, 8, 4);
    h->setSpacing(0);
    const TolvanColors c = TolvanColorsX::colors(this);
    // Makes one round button: the radius of 20 is half of the 40 px side. It captures by
    // reference, which is fine because it is called only inside this method.
    auto boton = [&](const QString& texto, const QString& clave, const QString& nombre) {
        auto* b = new QToolButton(fila);
        b->setText(texto);
        b->setObjectName(clave);
        b->setAccessibleName(nombre);
        b->setToolTip(nombre);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        // Seven to a row, whatever the emoji font draws: the row fits the narrowest menu.
        b->setFixedSize(40, 40);
        b->setStyleSheet(QStringLiteral("QToolButton { border: none; border-radius: 20px; color: %1; }"
                                        "QToolButton:hover { background: %2; }")
                             .arg(c.texto.name(QColor::HexArgb), c.superficieMasAlta.name(QColor::HexArgb)));
        QFont f = b->font();
        f.setPixelSize(20);
        // The emoji in the colour face; the buttons share the row's width, whatever that
        // face's spaces add to their own width.
        b->setFont(fuenteParaTexto(f, texto));
        b->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        h->addWidget(b);
        return b;
    };
    const QStringList& emojis = reaccionesRapidas();
    for (int i = 0; i < emojis.size(); ++i) {
        // A copy, because the click handler keeps the emoji long after this loop has ended.
        const QString emoji = emojis[i];
        auto* b = boton(emoji, QStringLiteral("menu-reaccion-%1").arg(i), QStringLiteral("Reaccionar con ") + emoji);
        b->setProperty("simbolosDeContenido", true);
        // A click on a button inside the row doesn't trigger the menu's action, so the popup has
        // to be closed by hand. elegido_ is set before close(), so that whoever reacts to the
        // closing can tell a choice from a dismissal.
        connect(b, &QToolButton::clicked, this, [this, emoji] {
            elegido_ = QStringLiteral("reaccion");
            close();
            Q_EMIT reaccionElegida(emoji);
        });
    }
    auto* mas = boton(QString(), QStringLiteral("menu-reaccion-mas"), QStringLiteral("Más emojis"));
    mas->setIcon(icono("add", RanuraDeColor::texto, mas));
    mas->setIconSize(QSize(22, 22));
    connect(mas, &QToolButton::clicked, this, [this] {
        elegido_ = QStringLiteral("mas-emojis");
        close();
        Q_EMIT masEmojis();
    });
    // The action takes ownership of the row and the menu owns the action, so both go away with the
    // popup.
    auto* accion = new QWidgetAction(this);
    accion->setDefaultWidget(fila);
    addAction(accion);
}

// Every entry is painted again over the style's drawing: the style gives all of a menu's
// entries one text colour and no room for icons of this size.
void PopupDeMensaje::paintEvent(QPaintEvent* e) {
    QMenu::paintEvent(e);
    const TolvanColors c = TolvanColorsX::colors(this);
    const QColor peligro = c.legible(c.peligro, c.superficieAlta, 3);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (QAction* accion : actions()) {
        // Dividers keep the style's drawing, and the reactions row is skipped because its buttons
        // paint themselves; filling its rectangle here would serve no entry.
        if (!accion->isVisible() || accion->isSeparator() || qobject_cast<QWidgetAction*>(accion)) continue;
        const QRect r = actionGeometry(accion);
        if (!e->rect().intersects(r)) continue;
        // The opaque fill wipes out the label and icon the style has just drawn. The active
        // entry's tint, 12 % of the accent, has to come after it or it would be covered.
        p.fillRect(r, c.superficieAlta);
        if (accion == activeAction()) {
            QColor tinte = c.acento;
            tinte.setAlphaF(0.12);
            p.fillRect(r, tinte);
        }
        const QString valor = accion->data().toString();
        const bool esPeligro = accion->property("peligro").toBool();
        const QColor colorDeIcono = esPeligro ? peligro : valor == QLatin1String("editar") ? c.texto : c.acento;
        const double lado = ladoDe(valor);
        // Half of the unused side goes to the left: an 18 px icon runs from 17 to 35 and a 20 px
        // one from 16 to 36, both centred on 26.
        const QRectF caja(r.left() + kIzquierda + (kLadoDeIcono - lado) / 2, r.center().y() + 0.5 - lado / 2, lado,
                          lado);
        // The first match wins: a drawn icon, then the flower, then the glyph of the entry's icon.
        // With none of them the slot stays blank and the label keeps its place.
        if (const auto dibujado = iconoDibujado(valor)) {
            pintarIconoDeAccion(p, *dibujado, caja, colorDeIcono);
        } else if (valor == QLatin1String("destacar") || valor == QLatin1String("quitar_destacado")) {
            pintarFlor(p, caja, colorDeIcono, valor == QLatin1String("quitar_destacado"));
        } else if (const auto nombre = nombreDeIcono(accion->icon())) {
            pintarIcono(p, *nombre, caja, colorDeIcono);
        }
        // Asking another team stands out among the task entries.
        QFont fuente = font();
        if (valor == QLatin1String("tarea_para_equipo")) fuente.setWeight(QFont::Bold);
        p.setFont(fuente);
        p.setPen(esPeligro ? peligro : c.texto);
        // In an entry 300 px wide the label gets 300 - 48 - 16 = 236 px. It is measured with the
        // font it is drawn in, as the bold one needs more room and is cut sooner.
        const int x = kIzquierda + kLadoDeIcono + kHuecoDeIcono;
        p.drawText(r.adjusted(x, 0, -kIzquierda, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   QFontMetrics(fuente).elidedText(accion->text(), Qt::ElideRight, r.width() - x - kIzquierda));
    }
}

}  // namespace tolvan
