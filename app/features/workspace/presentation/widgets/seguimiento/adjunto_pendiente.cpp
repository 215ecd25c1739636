/*
 * Draws one attachment of the form and reports when the user asks to remove it. The constructor
 * prepares what painting needs, the decoded thumbnail or the fitted name and the size text, so
 * paintEvent only lays out finished pieces. imagen_ is fixed at construction and chooses between
 * the two shapes in sizeHint, resizeEvent and paintEvent, whose distances have to agree. The
 * widget does not remove itself: quitarPedido carries its index and the receiver decides.
 */
#include "features/workspace/presentation/widgets/seguimiento/adjunto_pendiente.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/controllers/send/registro_de_trabajo.h"
#include "features/workspace/presentation/widgets/contenido/tarjeta_de_documento.h"
#include "features/workspace/presentation/widgets/seguimiento/registrar_trabajo.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include <algorithm>

namespace tolvan {
namespace {

constexpr int kLadoDelBoton = 28;
constexpr int kAltoDePastilla = 40;

QFont conTamano(QFont f, int px, int peso = 400) {
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    return f;
}

}  // namespace

bool AdjuntoPendiente::esImagen(const QString& tipo) {
    return tipo == QLatin1String("foto") || tipo == QLatin1String("captura");
}

QImage AdjuntoPendiente::miniatura(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    // Asks for the dimensions before decoding, so that a large picture can be scaled while it is
    // read instead of being held at full size first.
    const QSize tamano = lector.size();
    // Only wider pictures are reduced: 4000 × 3000 becomes 144 × 108, while one 100 wide keeps its
    // size. The minimum of 1 guards very flat pictures, as 2000 × 10 would otherwise round down to
    // a height of 0. A format that does not tell its size is decoded as it is.
    if (tamano.isValid() && tamano.width() > kAnchoDeDecodificado)
        lector.setScaledSize(
            QSize(kAnchoDeDecodificado, std::max(1, tamano.height() * kAnchoDeDecodificado / tamano.width())));
    return lector.read();
}

// The attachment must not be null. The type is read through the member adjunto_, which is declared
// and so initialised first; the parameter is already empty by then.
AdjuntoPendiente::AdjuntoPendiente(std::shared_ptr<const AdjuntoParaSubir> adjunto, int indice, QWidget* parent)
    : QWidget(parent), adjunto_(std::move(adjunto)), indice_(indice), imagen_(esImagen(adjunto_->tipo)) {
    setObjectName(QStringLiteral("adjunto-pendiente-%1").arg(indice));
    setAccessibleName(adjunto_->nombre);
    if (imagen_) miniatura_ = miniatura(adjunto_->bytes);
    tamano_ = tamanoLegible(adjunto_->bytes.size());
    // The name is fitted at 13 px, and sizeHint and paintEvent must use the same font, or the
    // fitted text would no longer match its space.
    const QFont f = conTamano(font(), 13);
    nombre_ = NombreDeArchivo::ajustar(adjunto_->nombre, f, 1, kAnchoMaximoDeNombre);
    quitar_ = new QToolButton(this);
    quitar_->setObjectName(QStringLiteral("adjunto-quitar-%1").arg(indice));
    quitar_->setToolTip(QStringLiteral("Quitar"));
    quitar_->setAccessibleName(QStringLiteral("Quitar"));
    quitar_->setIcon(icono("close", RanuraDeColor::texto, this));
    quitar_->setIconSize(QSize(16, 16));
    quitar_->setFixedSize(kLadoDelBoton, kLadoDelBoton);
    quitar_->setAutoRaise(true);
    quitar_->setCursor(Qt::PointingHandCursor);
    connect(quitar_, &QToolButton::clicked, this, [this] { Q_EMIT quitarPedido(indice_); });
    // Comes after nombre_ and tamano_ are set, since the pill's width is measured from them.
    setFixedSize(sizeHint());
}

// A disabled button emits no clicks, so this also stops quitarPedido.
void AdjuntoPendiente::setQuitable(bool quitable) { quitar_->setEnabled(quitable); }

QSize AdjuntoPendiente::sizeHint() const {
    if (imagen_) return {kLadoDeFoto, kLadoDeFoto};
    const QFontMetricsF mn(conTamano(font(), 13));
    const QFontMetricsF mt(conTamano(font(), 11));
    const double textos = std::max(mn.horizontalAdvance(nombre_), mt.horizontalAdvance(tamano_));
    // Left margin, icon, gap, text, gap, button and right margin: a text 100 wide gives 176.
    // Rounding up keeps a fractional text width from being cut.
    return {static_cast<int>(std::ceil(12 + 18 + 8 + textos + 4 + kLadoDelBoton + 6)), kAltoDePastilla};
}

// The photo's button sits 2 px from the top right corner, at x 42 of 72; the pill's is centred in
// height. paintEvent reads this position for the disc and for the end of the text.
void AdjuntoPendiente::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (imagen_) {
        quitar_->move(width() - kLadoDelBoton - 2, 2);
    } else {
        quitar_->move(width() - kLadoDelBoton - 6, (height() - kLadoDelBoton) / 2);
    }
}

void AdjuntoPendiente::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const TolvanColors c = TolvanColorsX::colors(this);
    // The half-pixel inset puts the 1 px outline on whole pixels, so antialiasing does not blur
    // it.
    const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (imagen_) {
        QPainterPath redondeado;
        redondeado.addRoundedRect(caja, 12, 12);
        p.setClipPath(redondeado);
        if (miniatura_.isNull()) {
            p.fillRect(caja, c.superficieMasAlta);
            pintarIcono(p, "image", QRectF(caja.center() - QPointF(14, 14), QSizeF(28, 28)), c.textoSecundario);
        } else {
            // Cover: the picture fills the square, cut around its centre.
            const QSizeF lleno = QSizeF(miniatura_.size()).scaled(caja.size(), Qt::KeepAspectRatioByExpanding);
            // A 144 × 108 thumbnail over the 71 px box grows to about 94.7 × 71 and starts about
            // 11.8 px to its left; the clip cuts both sides equally.
            const QRectF destino(caja.center() - QPointF(lleno.width() / 2, lleno.height() / 2), lleno);
            p.drawImage(destino, miniatura_);
        }
        // Without this the rounded corner would cut into the disc, which reaches past the corner's
        // curve.
        p.setClipping(false);
        // The remove button sits on a disc that reads over any picture.
        QColor disco = c.superficie;
        disco.setAlphaF(0.85f);
        p.setPen(Qt::NoPen);
        p.setBrush(disco);
        p.drawEllipse(QRectF(quitar_->geometry()).adjusted(2, 2, -2, -2));
        return;
    }
    p.setPen(QPen(c.divisor, 1));
    p.setBrush(c.superficieAlta);
    p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
    pintarIcono(p, "insert_drive_file", QRectF(12, (height() - 18) / 2.0, 18, 18), c.textoSecundario);
    const double x = 12 + 18 + 8;
    // Undoes the sum in sizeHint: at a width of 176 the button is at x 142, which leaves 142 − 4 −
    // 38 = 100 for the text.
    const double ancho = quitar_->x() - 4 - x;
    const QFont fn = conTamano(font(), 13);
    const QFont ft = conTamano(font(), 11);
    const QFontMetricsF mn(fn), mt(ft);
    // Centres the name and size lines as one block, whatever heights the font gives them.
    const double arriba = (height() - mn.height() - mt.height()) / 2;
    p.setFont(fn);
    p.setPen(c.texto);
    p.drawText(QRectF(x, arriba, ancho, mn.height()), Qt::AlignLeft | Qt::AlignVCenter, nombre_);
    p.setFont(ft);
    p.setPen(c.textoSecundario);
    p.drawText(QRectF(x, arriba + mn.height(), ancho, mt.height()), Qt::AlignLeft | Qt::AlignVCenter, tamano_);
}

}  // namespace tolvan
