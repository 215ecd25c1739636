/*
 * Paints a board row by hand inside a QAbstractButton, which supplies the click handling; only the
 * board icon is a child widget. paintEvent lays the background first, then works from the right
 * edge inwards through tick and count, leaving the name the width that remains. Whether the row is
 * current is fixed at construction, while the highlight can change later through setResaltada.
 */
#include "features/workspace/presentation/widgets/tableros/fila_de_tablero.h"

#include "core/ui/emoji/texto_con_emojis.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/icono_de_tablero.h"

#include <QPainter>

namespace tolvan {

namespace {

constexpr int kIcono = 30;
constexpr int kMargen = 10;
constexpr int kEspacio = 12;
constexpr int kMarca = 18;

}  // namespace

FilaDeTablero::FilaDeTablero(FilaDelSelector fila, bool actual, bool enHoja, QWidget* parent)
    : QAbstractButton(parent), fila_(std::move(fila)), actual_(actual), enHoja_(enHoja) {
    setObjectName(claveDeFila(fila_.id));
    setAccessibleName(etiquetaDeFila(fila_));
    // The keyboard goes through the search field's highlight, not from row to row.
    setFocusPolicy(Qt::NoFocus);
    setCheckable(true);
    setChecked(actual_);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* icono = new IconoDeTablero(!fila_.id, fila_.avatarUrl, kIcono, this);
    // Uses sizeHint() because the row has no laid-out height yet; the fixed vertical policy keeps
    // the two equal in a layout. The top is (44 - 30) / 2 = 7 in the dropdown and 11 in the sheet.
    icono->move(kMargen, (sizeHint().height() - kIcono) / 2);
    // Lets clicks on the icon reach the row.
    icono->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void FilaDeTablero::setResaltada(bool resaltada) {
    if (resaltada_ == resaltada) return;
    resaltada_ = resaltada;
    update();
}

QSize FilaDeTablero::sizeHint() const { return {300, enHoja_ ? 52 : 44}; }

void FilaDeTablero::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    std::optional<QColor> fondo;
    // Being current wins over the highlight, and a row in the sheet ignores the highlight.
    if (actual_) {
        QColor acento = c.acento;
        acento.setAlphaF(0.12f);
        fondo = acento;
    } else if (resaltada_ && !enHoja_) {
        fondo = c.superficieMasAlta;
    }
    if (fondo) {
        p.setPen(Qt::NoPen);
        p.setBrush(*fondo);
        p.drawRoundedRect(QRectF(rect()), 12, 12);
    }
    // Right edge of the space still free. In a current row 300 wide it starts at 290, falls to 264
    // after the tick and, with a count 20 wide, to 232. The name starts at 52, so it gets 180.
    int derecha = width() - kMargen;
    if (actual_) {
        const QRectF marca(derecha - kMarca, (height() - kMarca) / 2.0, kMarca, kMarca);
        pintarGlifoDeTablero(p, GlifoDeTablero::marca, marca, c.acento);
        derecha -= kMarca + 8;
    }
    QFont fuenteCuenta = font();
    fuenteCuenta.setPixelSize(12);
    const QString cuenta = textoDeAbiertasDeFila(fila_.openTasks, !fila_.id);
    const int anchoCuenta = QFontMetrics(fuenteCuenta).horizontalAdvance(cuenta);
    p.setFont(fuenteCuenta);
    p.setPen(c.textoSecundario);
    p.drawText(QRect(derecha - anchoCuenta, 0, anchoCuenta, height()), Qt::AlignVCenter | Qt::AlignRight, cuenta);
    derecha -= anchoCuenta + kEspacio;
    QFont fuenteNombre = font();
    fuenteNombre.setPixelSize(14);
    fuenteNombre.setWeight(QFont::DemiBold);
    const int izquierda = kMargen + kIcono + kEspacio;
    // A long count in a narrow row can push the right edge past the left one, so the width is held
    // at zero or more. The name is cut with the same font that paints it.
    const QString nombre = recortarConEmojis(fila_.name, fuenteNombre, std::max(0, derecha - izquierda));
    p.setFont(fuenteNombre);
    p.setPen(c.texto);
    pintarConEmojis(p, QRect(izquierda, 0, std::max(0, derecha - izquierda), height()),
                    Qt::AlignVCenter | Qt::AlignLeft, nombre);
}

}  // namespace tolvan
