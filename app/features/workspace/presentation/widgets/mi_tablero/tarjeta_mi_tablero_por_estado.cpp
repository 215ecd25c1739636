/*
 * Draws one task tile: a TaskCard child and, below it, an optional note line. The outer widget
 * takes the mouse for both and emits alAbrir, to which the card's own onTap is also forwarded.
 * Whether nota_ is null is settled in the constructor, and from then on it decides the measured
 * height, the placing of the children and the painted backdrop, so those three have to agree.
 */
#include "features/workspace/presentation/widgets/mi_tablero/tarjeta_mi_tablero_por_estado.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/mi_tablero_por_estado.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tolvan {
namespace {

constexpr double kRadio = 12;

// 11.5 px, rounded as the card's own fonts are.
QFont fuenteDeNota(const QFont& base) {
    QFont f = base;
    f.setPixelSize(12);
    return f;
}

}  // namespace

_NotaColumnaDelEquipo::_NotaColumnaDelEquipo(ColumnaDeTarea columna, QWidget* parent)
    : QWidget(parent), texto_(textoDeNotaDelEquipo(columna)) {
    setObjectName(QStringLiteral("nota-columna-del-equipo"));
    setAccessibleName(texto_);
    setToolTip(texto_);
    setFixedHeight(kAlto);
}

QSize _NotaColumnaDelEquipo::sizeHint() const { return {200, kAlto}; }

void _NotaColumnaDelEquipo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    pintarNotaDelEquipo(p, QRectF(rect()), texto_, fuenteDeNota(font()), TolvanColorsX::colors(this));
}

_TarjetaMiTableroPorEstado::_TarjetaMiTableroPorEstado(Datos datos, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mi-tablero-tarjeta-") + datos.taskId);
    TaskCard::Opciones o;
    o.tappable = true;
    o.busy = datos.ocupada;
    o.taskId = datos.taskId;
    // Only the tarjeta member is moved out; taskId was copied before, and notaDelEquipo is still
    // read below.
    tarjeta_ = new TaskCard(std::move(datos.tarjeta), o, this);
    // The pointer acts on the whole piece (card and note); the keys still reach the card.
    tarjeta_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(tarjeta_, &TaskCard::onTap, this, &_TarjetaMiTableroPorEstado::alAbrir);
    if (datos.notaDelEquipo) nota_ = new _NotaColumnaDelEquipo(*datos.notaDelEquipo, this);
    setCursor(Qt::PointingHandCursor);
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Fixed);
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

namespace {
// A note adds 22 + 4 = 26 px: 1 px of gap above it, its own 22 px, and 3 px below. The gap above
// is the alto + 1 of resizeEvent, so a change to one needs a change to the other.
int altoDeNota(bool conNota) { return conNota ? _NotaColumnaDelEquipo::kAlto + 4 : 0; }
}  // namespace

int _TarjetaMiTableroPorEstado::heightForWidth(int ancho) const {
    return tarjeta_->heightForWidth(ancho) + altoDeNota(nota_);
}

int _TarjetaMiTableroPorEstado::altoEstimado(const Datos& datos, int ancho, const FuentesDeTarjeta& fuentes) {
    // Rounded up to whole pixels; the note then adds the same 26 px that heightForWidth counts.
    return int(std::ceil(altoDeTarjeta(datos.tarjeta, ancho, fuentes))) + altoDeNota(datos.notaDelEquipo.has_value());
}

QSize _TarjetaMiTableroPorEstado::sizeHint() const {
    const int ancho = width() > 0 ? width() : 264;
    return {ancho, heightForWidth(ancho)};
}

void _TarjetaMiTableroPorEstado::resizeEvent(QResizeEvent*) {
    const int alto = tarjeta_->heightForWidth(width());
    tarjeta_->setGeometry(0, 0, width(), alto);
    if (nota_) nota_->setGeometry(0, alto + 1, width(), _NotaColumnaDelEquipo::kAlto);
}

void _TarjetaMiTableroPorEstado::paintEvent(QPaintEvent*) {
    if (!nota_) return;
    // One raised surface under the card and its note.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(TolvanColorsX::colors(this).superficieAlta);
    p.drawRoundedRect(QRectF(rect()), kRadio, kRadio);
}

void _TarjetaMiTableroPorEstado::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    presionada_ = true;
    event->accept();
}

void _TarjetaMiTableroPorEstado::mouseReleaseEvent(QMouseEvent* event) {
    // A tap needs a left press here and a left release inside the tile, so dragging out before
    // letting go cancels it. The release of a different button also clears presionada_, and the
    // left release after it opens nothing.
    const bool tap = presionada_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    presionada_ = false;
    if (tap) Q_EMIT alAbrir();
}

}  // namespace tolvan
