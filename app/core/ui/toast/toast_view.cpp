/*
 * Shows one toast card over an overlay widget and takes it through entrance, waiting and exit.
 * aparecer() places the card, starts the entrance and arms the closing timer; cerrar() starts the
 * exit, whose last frame calls remover(), which runs alRemover_ if it is set. The single value
 * progreso_ drives both opacity and vertical slide, and colocar() turns it into geometry on every
 * frame and on overlay resizes. Layout and painting measure the texts with the same functions and
 * must keep doing so to agree.
 */
#include "core/ui/toast/toast_view.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QAccessible>
#include <QEnterEvent>
#include <QFontMetrics>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

constexpr int kPadIzq = 14;
constexpr int kPadDer = 10;
constexpr int kPadVert = 12;
constexpr int kPadVertConAccion = 3;
constexpr int kTextosConAccion = 9;
constexpr int kLadoDeIconoDelAviso = 18;
constexpr int kHuecoIcono = 10;
constexpr int kHuecoAccion = 8;
constexpr int kAnchoMax = 356;
constexpr int kBorde = 16;
constexpr int kAltoBotonVisible = 30;
constexpr int kAltoBotonToque = 44;
constexpr int kDeslizarParaCerrar = 24;

QFont fuenteTexto(const QFont& base) {
    QFont f = base;
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return f;
}

QFont fuenteDescripcion(const QFont& base) {
    QFont f = base;
    // setPixelSize() takes whole pixels, so the size goes in as 9.375 points.
    f.setPointSizeF(12.5 * 0.75);  // 12.5 px at 96 dpi
    f.setWeight(QFont::Normal);
    return f;
}

// Halfway in time, the entrance curve is at 0.875 and the exit curve at 0.125: fast start and slow
// end for one, the reverse for the other.
double frenadoCubico(double t) { return 1 - std::pow(1 - t, 3); }
double easeInCubic(double t) { return t * t * t; }

// The description cut to at most two lines, the second ending in an ellipsis.
QStringList lineasRecortadas(const QString& text, const QFont& font, int width, int maxLines) {
    QStringList out;
    if (text.isEmpty() || width <= 0) return out;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        if (i == maxLines - 1 && line.textStart() + line.textLength() < text.size()) {
            // On the last allowed line with text left over, all the remaining text is elided, not
            // just this line's part, so the ellipsis falls near the width's edge. simplified()
            // turns line breaks into spaces first.
            const QString rest = text.mid(line.textStart()).simplified();
            out << QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return out;
}

// The card's texts laid out in a column `ancho` wide: the text's height, the description's
// lines and the height of the whole block.
struct BloqueDeTextos {
    int altoTexto = 0;
    QStringList descripcion;
    int alto = 0;
};

BloqueDeTextos medirTextos(const QString& texto, const QString& descripcion, const QFont& base, int ancho) {
    BloqueDeTextos b;
    b.altoTexto =
        QFontMetrics(fuenteTexto(base)).boundingRect(QRect(0, 0, ancho, 10000), Qt::TextWordWrap, texto).height();
    const QFont fd = fuenteDescripcion(base);
    b.descripcion = lineasRecortadas(descripcion, fd, ancho, 2);
    b.alto = b.altoTexto;
    if (!b.descripcion.isEmpty()) b.alto += 2 + static_cast<int>(b.descripcion.size()) * QFontMetrics(fd).height();
    return b;
}

void pintarIconoDelAviso(QPainter& p, const QRectF& box, const std::optional<QIcon>& icono, bool error,
                         const QColor& color) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (!error && icono && !icono->isNull()) {
        const qreal dpr = p.device()->devicePixelRatioF();
        QPixmap pix = icono->pixmap(QSize(kLadoDeIconoDelAviso, kLadoDeIconoDelAviso), dpr);
        QPixmap tinted(pix.size());
        tinted.setDevicePixelRatio(pix.devicePixelRatio());
        tinted.fill(Qt::transparent);
        QPainter tp(&tinted);
        tp.drawPixmap(0, 0, pix);
        // SourceIn keeps the icon's alpha and replaces its colours, so the whole icon takes the
        // single tint.
        tp.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tp.fillRect(tinted.rect(), color);
        tp.end();
        p.drawPixmap(box.topLeft(), tinted);
        p.restore();
        return;
    }
    // A filled circle with the mark cut out, so the card shows through it.
    pintarIcono(p, error ? NombreDeIcono("error") : NombreDeIcono("check_circle"), box, color);
    p.restore();
}

}  // namespace

ToastView::ToastView(QWidget* overlay, Clock& clock, const QString& texto, OpcionesDeToast opciones)
    : QWidget(overlay), overlay_(overlay), clock_(clock), texto_(texto), opciones_(std::move(opciones)) {
    setObjectName(QStringLiteral("toast"));
    setAccessibleName(texto_);
    if (!opciones_.descripcion.isEmpty()) setAccessibleDescription(opciones_.descripcion);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    if (!opciones_.accion.isEmpty()) {
        boton_ = new QPushButton(opciones_.accion, this);
        boton_->setObjectName(QStringLiteral("toast.accion"));
        boton_->setAccessibleName(opciones_.accion);
        boton_->setCursor(Qt::PointingHandCursor);
        boton_->setFixedHeight(kAltoBotonToque);
        estilarBoton();
        connect(boton_, &QPushButton::clicked, this, [this] {
            // The action may delete the toast; the QPointer turns null then and cerrar() is
            // skipped.
            QPointer<ToastView> self(this);
            if (opciones_.onAccion) opciones_.onAccion();
            if (self) cerrar();
        });
    }
    opacidad_ = new QGraphicsOpacityEffect(this);
    // Starts fully transparent so that show() does not flash the card before the first frame.
    opacidad_->setOpacity(0);
    setGraphicsEffect(opacidad_);
    if (overlay_) overlay_->installEventFilter(this);
}

ToastView::~ToastView() {
    if (overlay_) overlay_->removeEventFilter(this);
}

void ToastView::estilarBoton() {
    if (!boton_) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    // The button is 44 pixels tall to be easy to hit; it shows 30 of them.
    const int margin = (kAltoBotonToque - kAltoBotonVisible) / 2;
    // The two-string arg() fills %1 and %2 together; each later call takes the lowest number left,
    // so their order must follow %3, %4 and %5. The margin is (44 - 30) / 2 = 7, and 7 + 30 + 7
    // fills the fixed height.
    boton_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                         " padding: 0px 10px; margin: %3px 0px; min-height: %4px; font-size: 12.5px;"
                                         " font-weight: 600; }"
                                         "QPushButton:pressed { background: %5; }")
                              .arg(c.acento.name(), c.sobreAcento.name())
                              .arg(margin)
                              .arg(kAltoBotonVisible)
                              .arg(c.acento.darker(115).name()));
}

void ToastView::aparecer() {
    colocar();
    show();
    raise();
    QAccessibleEvent announce(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    animar(true);
    // The waiting time runs from the start of the entrance, not from its end.
    programarCierre();
}

void ToastView::programarCierre() {
    cierre_.cancel();
    cierre_ = clock_.singleShot(opciones_.duracion, [this] { cerrar(); });
}

void ToastView::animar(bool entrando) {
    entrando_ = entrando;
    // Starting from the present progress lets a toast closed halfway through its entrance leave
    // from where it is, without a jump.
    desdeProgreso_ = progreso_;
    inicioAnim_ = clock_.now();
    cuadros_ = clock_.repeating(16, [this] { paso(); });
}

void ToastView::paso() {
    const int64_t dur = entrando_ ? kEntradaMs : kSalidaMs;
    const double t = std::clamp(static_cast<double>(clock_.now() - inicioAnim_) / dur, 0.0, 1.0);
    if (entrando_) {
        progreso_ = desdeProgreso_ + (1 - desdeProgreso_) * frenadoCubico(t);
    } else {
        // An exit that began at 0.8 is at 0.8 * (1 - 0.125) = 0.7 halfway, and at t = 1 the result
        // is exactly 0.
        progreso_ = desdeProgreso_ * (1 - easeInCubic(t));
    }
    opacidad_->setOpacity(progreso_);
    colocar();
    if (t >= 1.0) {
        cuadros_.cancel();
        if (!entrando_) remover();
    }
}

void ToastView::cerrar() {
    if (cerrando_ || removido_) return;
    cerrando_ = true;
    cierre_.cancel();
    animar(false);
}

void ToastView::remover() {
    // A swipe and the end of the exit animation both lead here; the flag lets alRemover_ run just
    // once.
    if (removido_) return;
    removido_ = true;
    cierre_.cancel();
    cuadros_.cancel();
    if (alRemover_) {
        auto callback = alRemover_;  // may delete this later; keep a copy while it runs
        callback();
    }
}

int ToastView::anchoDeTarjeta() const {
    const int ventana = overlay_ ? overlay_->width() : kAnchoMax + 2 * kBorde;
    // A 320 px overlay gives 288 and a 1000 px one is held to 356; an overlay under 32 px gives 0
    // instead of a negative width.
    return std::max(0, std::min(ventana - 2 * kBorde, kAnchoMax));
}

QRect ToastView::areaDeTextos(const QRect& card) const {
    const int left = card.left() + kPadIzq + kLadoDeIconoDelAviso + kHuecoIcono;
    int right = card.right() - kPadDer;
    if (boton_) right -= boton_->sizeHint().width() + kHuecoAccion;
    // QRect::right() is the last pixel inside, hence the + 1. A 356 px card without a button
    // leaves 356 - 42 - 10 = 304 px for the texts.
    return QRect(left, card.top(), std::max(0, right - left + 1), card.height());
}

int ToastView::altoDeTarjeta(int ancho) const {
    const QRect probe(0, 0, ancho, 1000);
    const int bloque = medirTextos(texto_, opciones_.descripcion, font(), areaDeTextos(probe).width()).alto;
    if (boton_) {
        // The text keeps 3 + 9 = 12 px above and below, as in a card without a button, while the
        // button's visible part needs 3. A block 16 px high gives 6 + 34 = 40 here and 24 + 18 =
        // 42 without a button.
        return 2 * kPadVertConAccion + std::max(bloque + 2 * kTextosConAccion, kAltoBotonVisible);
    }
    return 2 * kPadVert + std::max(bloque, kLadoDeIconoDelAviso);
}

QRect ToastView::tarjeta() const {
    return rect().adjusted(kMargenSombra, kMargenSombra, -kMargenSombra, -kMargenSombra).translated(pos());
}

void ToastView::colocar() {
    if (!overlay_) return;
    const int ancho = anchoDeTarjeta();
    const int alto = altoDeTarjeta(ancho);
    const int x = (overlay_->width() - ancho) / 2;
    const double abajo = Toaster::desplazamientoInferior(0, overlay_->height());
    // At progress 0 the card sits 0.6 of its height below its resting place, 30 px for a 50 px
    // card, and rises to it as progress reaches 1.
    const double deslizar = 0.6 * alto * (1 - progreso_);
    const int y = static_cast<int>(std::lround(overlay_->height() - abajo - alto + deslizar));
    setGeometry(x - kMargenSombra, y - kMargenSombra, ancho + 2 * kMargenSombra, alto + 2 * kMargenSombra);
    if (boton_) {
        const QRect card = rect().adjusted(kMargenSombra, kMargenSombra, -kMargenSombra, -kMargenSombra);
        const int bw = boton_->sizeHint().width();
        // The 44 px button can be taller than the card: one 40 px high has it overhang by 2 px
        // above and below.
        boton_->setGeometry(card.right() - kPadDer - bw + 1, card.center().y() - kAltoBotonToque / 2 + 1, bw,
                            kAltoBotonToque);
    }
}

void ToastView::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(kMargenSombra, kMargenSombra, -kMargenSombra, -kMargenSombra);

    // Soft shadow, a few layers growing outwards and downwards.
    p.setPen(Qt::NoPen);
    // Outer layers are drawn first and fainter; the inner ones add to them, so the shadow darkens
    // towards the card.
    for (int i = kMargenSombra - 2; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, kMargenSombra - i));
        p.drawRoundedRect(card.adjusted(-i * 0.6, -i * 0.3, i * 0.6, i * 0.9), 10 + i * 0.5, 10 + i * 0.5);
    }
    p.setBrush(c.superficieMasAlta);
    p.setPen(QPen(c.divisor, 1));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QColor iconColor = opciones_.error ? c.peligro : c.exito;
    const QRectF iconBox(card.left() + kPadIzq, card.center().y() - kLadoDeIconoDelAviso / 2.0, kLadoDeIconoDelAviso, kLadoDeIconoDelAviso);
    pintarIconoDelAviso(p, iconBox, opciones_.icono, opciones_.error, iconColor);

    const QRect area = areaDeTextos(card.toRect());
    const BloqueDeTextos textos = medirTextos(texto_, opciones_.descripcion, font(), area.width());
    const QFont fd = fuenteDescripcion(font());
    const QFontMetrics fmD(fd);
    int y = static_cast<int>(card.center().y() - textos.alto / 2.0);
    p.setFont(fuenteTexto(font()));
    p.setPen(c.texto);
    p.drawText(QRect(area.left(), y, area.width(), textos.altoTexto), Qt::TextWordWrap | Qt::AlignLeft, texto_);
    // The same 2 px gap that medirTextos() counts; change both together.
    y += textos.altoTexto + 2;
    p.setFont(fd);
    p.setPen(c.textoSecundario);
    for (const QString& line : textos.descripcion) {
        p.drawText(QRect(area.left(), y, area.width(), fmD.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += fmD.height();
    }
}

bool ToastView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == overlay_ && event->type() == QEvent::Resize) colocar();
    return QWidget::eventFilter(watched, event);
}

void ToastView::enterEvent(QEnterEvent* event) {
    cierre_.cancel();
    QWidget::enterEvent(event);
}

void ToastView::leaveEvent(QEvent* event) {
    // Leaving grants the whole duration again, not what was left when the pointer came in.
    if (!cerrando_ && !removido_) programarCierre();
    QWidget::leaveEvent(event);
}

void ToastView::mousePressEvent(QMouseEvent* event) {
    pressY_ = static_cast<int>(event->position().y());
    QWidget::mousePressEvent(event);
}

void ToastView::mouseMoveEvent(QMouseEvent* event) {
    // The drag must pass 24 px downwards with the left button held: a press at y = 10 triggers at
    // 35, not at 34.
    if (pressY_ >= 0 && (event->buttons() & Qt::LeftButton) && event->position().y() - pressY_ > kDeslizarParaCerrar) {
        pressY_ = -1;
        remover();  // a swipe takes it away without the exit animation
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ToastView::mouseReleaseEvent(QMouseEvent* event) {
    pressY_ = -1;
    QWidget::mouseReleaseEvent(event);
}

void ToastView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // The button's sheet holds fixed colour values, so it must be rebuilt for a new theme; the
        // painted parts look theirs up at each paint.
        estilarBoton();
        update();
    }
    QWidget::changeEvent(event);
}

}  // namespace tolvan
