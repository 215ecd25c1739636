/*
 * Shows a picture under a square frame, lets the user pan and zoom it, and answers the framed
 * square as fractions. The constructor builds the widgets and starts decoding on a worker thread;
 * alLeer then stores the first frame, and ubicar computes the frame and the starting position.
 * From then on _transformacion holds the view: dragging and the wheel change it through desplazar
 * and ampliar, which both pass the result through limitada, and painting and cropping read it.
 * Every ending emits one answer, guarded by terminado_.
 */
#include "features/workspace/presentation/widgets/dialogs/editor_de_sticker.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QBuffer>
#include <QEvent>
#include <QFutureWatcher>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <utility>

namespace tolvan {
namespace {

constexpr int kAltoDeBarra = 56;
constexpr int kAltoDelBoton = 44;
constexpr int kCelda = 12;

QColor conOpacidad(QColor c, double a) {
    c.setAlphaF(a);
    return c;
}

// The "Sticker animado" pill: a GIF icon of 16 and the text, both in the accent colour, on
// the accent at 15 %, fully rounded, 12 by 4 inside.
class PastillaDeAnimado : public QLabel {
public:
    static constexpr int kIcono = 16;
    static constexpr int kEntreIconoYTexto = 6;

    PastillaDeAnimado(const QColor& acento, QWidget* parent)
        : QLabel(QStringLiteral("Sticker animado"), parent), acento_(acento) {
        QFont letra = font();
        letra.setPixelSize(12);
        letra.setWeight(QFont::DemiBold);
        setFont(letra);
    }

    // QLabel's own hint would leave no room for the icon. With text 90 wide and 15 high this gives
    // 12 + 16 + 6 + 90 + 12 = 136 by max(16, 15) + 8 = 24. The page places the pill by this size.
    QSize sizeHint() const override {
        const QFontMetrics m(font());
        return {12 + kIcono + kEntreIconoYTexto + m.horizontalAdvance(text()) + 12, std::max(kIcono, m.height()) + 8};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(conOpacidad(acento_, 0.15));
        p.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
        const QRectF icono(12, (height() - kIcono) / 2.0, kIcono, kIcono);
        dibujarIconoGif(p, icono);
        p.setPen(acento_);
        p.setFont(font());
        p.drawText(QRectF(icono.right() + kEntreIconoYTexto, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   text());
    }

private:
    // A rounded frame with "GIF" in it, the shape of the usual GIF icon.
    void dibujarIconoGif(QPainter& p, const QRectF& caja) const {
        // The inset turns the 16 by 16 box into a frame 14 wide and 11 high and keeps the 1.4 pen
        // inside the box.
        const QRectF marco = caja.adjusted(1, 2.5, -1, -2.5);
        p.setPen(QPen(acento_, 1.4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(marco, 2, 2);
        QFont letra = font();
        letra.setPixelSize(7);
        letra.setWeight(QFont::Black);
        letra.setLetterSpacing(QFont::AbsoluteSpacing, -0.2);
        p.setFont(letra);
        p.setPen(acento_);
        p.drawText(marco, Qt::AlignCenter, QStringLiteral("GIF"));
    }

    QColor acento_;
};

// The result carried from the worker thread to the window's thread.
struct Lectura {
    QImage primerCuadro;
    bool animado = false;
};

// Decodes the first frame and counts the frames; a null frame means the picture is unreadable.
Lectura leer(const QByteArray& bytes) {
    // QBuffer needs a non-const array. The copy shares its data with the original, so the
    // picture's bytes are not duplicated for reading.
    QByteArray copia = bytes;
    QBuffer buffer(&copia);
    buffer.open(QIODevice::ReadOnly);
    QImageReader lector(&buffer);
    Lectura r;
    // Qt gives 0 for formats without animation and -1 on error, so only a count above 1 means
    // animated.
    const int cuadros = lector.imageCount();
    r.primerCuadro = lector.read();
    r.animado = cuadros > 1;
    return r;
}

}  // namespace

// For a body of 400 by 600 the side is min(400, 480) - 32 = 368. One of 1000 by 700 would give 548
// and is held to 440.
double GeometriaDeSticker::ladoDelCuadro(double ancho, double alto) {
    return std::clamp(std::min(ancho, alto - 120) - 32, kLadoMinimo, kLadoMaximo);
}

// Taking the larger of the two scales makes the picture cover the square instead of fitting inside
// it. A 1600 by 800 picture on a side of 400 has scales 0.25 and 0.5, so it is laid out at 800 by
// 400. An empty picture gives an invalid size and avoids the division by zero.
QSizeF GeometriaDeSticker::tamanoMostrado(QSize imagen, double lado) {
    if (imagen.width() <= 0 || imagen.height() <= 0) return {};
    const double e = std::max(lado / imagen.width(), lado / imagen.height());
    return {imagen.width() * e, imagen.height() * e};
}

// Half of what sticks out goes to each side: 800 by 400 over a side of 400 moves by -200 across
// and 0 down.
QTransform GeometriaDeSticker::centrada(QSizeF mostrado, double lado) {
    return QTransform::fromTranslate(-(mostrado.width() - lado) / 2, -(mostrado.height() - lado) / 2);
}

// Only one scale and the translation survive; any rotation or shear in t is dropped. With 800
// shown, zoom 2 and a side of 400, tx may run from 400 - 1600 = -1200 to 0. The min with 0.0 keeps
// the clamp's bounds in order when rounding leaves the picture a hair smaller than the square.
QTransform GeometriaDeSticker::limitada(const QTransform& t, QSizeF mostrado, double lado) {
    const double s = std::clamp(std::max(t.m11(), t.m22()), 1.0, kZoomMaximo);
    // The picture's right and bottom edges never come inside the square, nor its left and top.
    const double tx = std::clamp(t.dx(), std::min(0.0, lado - mostrado.width() * s), 0.0);
    const double ty = std::clamp(t.dy(), std::min(0.0, lado - mostrado.height() * s), 0.0);
    return QTransform(s, 0, 0, s, tx, ty);
}

// Undoes the translation, then the zoom, then divides by the laid-out size. With tx = -200, zoom
// 1, 800 by 400 shown and a side of 400, the answer is left 0.25, top 0, width 0.5, height 1: the
// fractions differ although the area is square in pixels. Degenerate input answers the whole
// picture.
QRectF GeometriaDeSticker::recorte(const QTransform& t, QSizeF mostrado, double lado) {
    const double s = std::max(t.m11(), t.m22());
    const double w = mostrado.width(), h = mostrado.height();
    if (s <= 0 || w <= 0 || h <= 0) return {0, 0, 1, 1};
    const double izquierda = std::clamp(-t.dx() / s / w, 0.0, 1.0);
    const double arriba = std::clamp(-t.dy() / s / h, 0.0, 1.0);
    const double ancho = std::clamp(lado / s / w, 0.0, 1.0);
    const double alto = std::clamp(lado / s / h, 0.0, 1.0);
    return {izquierda, arriba, ancho, alto};
}

// The editor deletes itself after answering, so the returned pointer must not be kept past
// terminado. Focus is set so that Escape reaches keyPressEvent.
EditorDeSticker* mostrarEditorDeSticker(QWidget* contexto, const QByteArray& bytes) {
    auto* editor = new EditorDeSticker(bytes, contexto ? contexto->window() : nullptr);
    editor->show();
    editor->raise();
    editor->setFocus();
    return editor;
}

EditorDeSticker::EditorDeSticker(QByteArray bytes, QWidget* ventana) : QWidget(ventana), bytes_(std::move(bytes)) {
    setObjectName(QStringLiteral("editor-sticker"));
    setFocusPolicy(Qt::StrongFocus);
    // This promises Qt that paintEvent covers every pixel, which its first fill of the whole rect
    // does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (ventana) {
        // The page is still hidden, so Qt holds the resize event back until it is shown. By then
        // the child widgets that ubicar moves exist.
        setGeometry(ventana->rect());
        ventana->installEventFilter(this);
    }
    const TolvanColors c = TolvanColorsX::colors(this);

    barra_ = new QWidget(this);
    barra_->setObjectName(QStringLiteral("editor-sticker-barra"));
    // A plain child widget paints no background of its own; without this the palette colour below
    // would not show.
    barra_->setAutoFillBackground(true);
    QPalette paleta = barra_->palette();
    paleta.setColor(QPalette::Window, c.superficie);
    barra_->setPalette(paleta);
    cerrar_ = new QToolButton(barra_);
    cerrar_->setObjectName(QStringLiteral("editor-sticker-cerrar"));
    cerrar_->setIcon(icono("close", RanuraDeColor::texto, cerrar_));
    cerrar_->setIconSize(QSize(20, 20));
    cerrar_->setToolTip(QStringLiteral("Cerrar"));
    cerrar_->setAccessibleName(QStringLiteral("Cerrar"));
    cerrar_->setFixedSize(44, 44);
    cerrar_->setCursor(Qt::PointingHandCursor);
    cerrar_->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                          " border-radius: 22px; font-size: 18px; }"
                                          "QToolButton:hover { background: %2; }")
                               .arg(c.texto.name(), c.superficieAlta.name()));
    connect(cerrar_, &QToolButton::clicked, this, &EditorDeSticker::cerrar);
    titulo_ = new QLabel(QStringLiteral("Crear sticker"), barra_);
    titulo_->setObjectName(QStringLiteral("editor-sticker-titulo"));
    titulo_->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: 600;").arg(c.texto.name()));

    mensaje_ = new QLabel(QStringLiteral("No se pudo abrir esa imagen"), this);
    mensaje_->setObjectName(QStringLiteral("editor-sticker-error"));
    mensaje_->setAlignment(Qt::AlignCenter);
    mensaje_->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(c.textoSecundario.name()));
    pastilla_ = new PastillaDeAnimado(c.acento, this);
    pastilla_->setObjectName(QStringLiteral("editor-sticker-animado"));
    pista_ = new QLabel(QStringLiteral("Arrastrá y hacé zoom para elegir qué parte va al sticker."), this);
    pista_->setObjectName(QStringLiteral("editor-sticker-pista"));
    pista_->setAlignment(Qt::AlignCenter);
    pista_->setWordWrap(true);
    pista_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(c.textoSecundario.name()));
    crear_ = new QPushButton(QStringLiteral("Crear sticker"), this);
    crear_->setObjectName(QStringLiteral("editor-sticker-crear"));
    crear_->setAccessibleName(QStringLiteral("Crear sticker"));
    crear_->setCursor(Qt::PointingHandCursor);
    crear_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 10px;"
                                         " font-size: 15px; font-weight: 600; }")
                              .arg(c.acento.name(), c.sobreAcento.name()));
    connect(crear_, &QPushButton::clicked, this, &EditorDeSticker::crear);

    _leerTamanio();
    ubicar();
}

// The signal leaves while the object is being destroyed, so a receiver should use the answer and
// not the editor.
EditorDeSticker::~EditorDeSticker() {
    // A page taken away without an answer counts as closed, so whoever waits is answered.
    if (!terminado_) {
        terminado_ = true;
        Q_EMIT terminado(std::nullopt);
    }
}

// Decoding runs on a worker thread with its own copy of the bytes, so a large picture does not
// freeze the window. The watcher is a child of the page: if the page goes first, the lambda never
// runs on a dead object.
void EditorDeSticker::_leerTamanio() {
    auto* vigia = new QFutureWatcher<Lectura>(this);
    connect(vigia, &QFutureWatcher<Lectura>::finished, this, [this, vigia] {
        const Lectura r = vigia->result();
        vigia->deleteLater();
        alLeer(r.primerCuadro, r.animado);
    });
    // The future is set after connecting, so that a read that ends quickly cannot finish
    // unnoticed.
    vigia->setFuture(QtConcurrent::run(leer, bytes_));
}

// On failure _tamano stays empty, and that is what keeps panning, zooming and creating disabled.
void EditorDeSticker::alLeer(QImage primerCuadro, bool animado) {
    if (primerCuadro.isNull() || primerCuadro.width() <= 0 || primerCuadro.height() <= 0) {
        _error = true;
    } else {
        imagen_ = std::move(primerCuadro);
        _tamano = imagen_.size();
        _animado = animado;
    }
    ubicar();
    update();
}

// Centres the square together with the texts below it in the space between the bar and the button.
// For a still picture in a page of 1000 by 700 with a hint 16 high, the side is 440, the block 472
// and the foot 76, so the top is 56 + (644 - 76 - 472) / 2 = 104. When the block does not fit, the
// square stays right under the bar.
QRectF EditorDeSticker::cuadro() const {
    if (!_tamano || _lado <= 0) return {};
    const double cuerpo = height() - kAltoDeBarra;
    const double pie = 16 + kAltoDelBoton + 16;
    const double bloque =
        _lado + 16 + (_animado ? pastilla_->sizeHint().height() + 12 : 0) + pista_->heightForWidth(width() - 48);
    const double arriba = kAltoDeBarra + std::max(0.0, (cuerpo - pie - bloque) / 2);
    return {(width() - _lado) / 2, arriba, _lado, _lado};
}

void EditorDeSticker::ubicar() {
    barra_->setGeometry(0, 0, width(), kAltoDeBarra);
    cerrar_->move(6, (kAltoDeBarra - 44) / 2);
    // 62 clears the close button, which ends at 50, and the same margin is left on the right.
    titulo_->setGeometry(62, 0, std::max(0, width() - 124), kAltoDeBarra);
    mensaje_->setGeometry(24, kAltoDeBarra, std::max(0, width() - 48), std::max(0, height() - kAltoDeBarra));
    mensaje_->setVisible(_error);
    const bool editando = _tamano.has_value();
    for (QWidget* w : {static_cast<QWidget*>(pista_), static_cast<QWidget*>(crear_)}) w->setVisible(editando);
    pastilla_->setVisible(editando && _animado);
    if (!editando) return;

    const double lado = GeometriaDeSticker::ladoDelCuadro(width(), height() - kAltoDeBarra);
    const QSizeF mostrado = GeometriaDeSticker::tamanoMostrado(*_tamano, lado);
    // The translation is measured against the side, so a new side makes the old one meaningless
    // and the picture is centred again at zoom 1. A resize that leaves the side unchanged, such as
    // between two windows that both reach 440, keeps the user's pan and zoom.
    if (!_iniciado || lado != _lado) {
        _transformacion = GeometriaDeSticker::centrada(mostrado, lado);
        _iniciado = true;
    }
    // These must be stored before cuadro() is called, since it reads _lado.
    _lado = lado;
    _tamanoMostrado = mostrado;

    const QRectF marco = cuadro();
    double y = marco.bottom() + 16;
    if (_animado) {
        const QSize t = pastilla_->sizeHint();
        pastilla_->setGeometry((width() - t.width()) / 2, int(y), t.width(), t.height());
        y += t.height() + 12;
    }
    pista_->setGeometry(24, int(y), width() - 48, pista_->heightForWidth(width() - 48));
    crear_->setGeometry(16, height() - 16 - kAltoDelBoton, width() - 32, kAltoDelBoton);
}

QRectF EditorDeSticker::_recorteActual() const {
    const QRectF r = GeometriaDeSticker::recorte(_transformacion, _tamanoMostrado, _lado);
    return r;
}

void EditorDeSticker::desplazar(QPointF distancia) {
    if (!_tamano) return;
    const QTransform movida(_transformacion.m11(), 0, 0, _transformacion.m22(), _transformacion.dx() + distancia.x(),
                            _transformacion.dy() + distancia.y());
    _transformacion = GeometriaDeSticker::limitada(movida, _tamanoMostrado, _lado);
    update();
}

// Finds the picture point under enCuadro and solves for the translation that puts it back there
// after scaling. With zoom 1, translation -200 and the pointer at 100, the point is 300; at zoom 2
// the translation becomes 100 - 600 = -500. Near the picture's edges limitada may still shift it
// to keep the square covered.
void EditorDeSticker::ampliar(double factor, QPointF enCuadro) {
    if (!_tamano || factor <= 0) return;
    const double s = _transformacion.m11();
    // The zoom is clamped before the translation is worked out; otherwise the picture would slide
    // when the wheel is turned at the limit.
    const double nueva = std::clamp(s * factor, 1.0, GeometriaDeSticker::kZoomMaximo);
    // The point of the picture under `enCuadro` stays under it.
    const QPointF t(_transformacion.dx(), _transformacion.dy());
    const QPointF enImagen = (enCuadro - t) / s;
    const QPointF nuevaT = enCuadro - enImagen * nueva;
    _transformacion =
        GeometriaDeSticker::limitada(QTransform(nueva, 0, 0, nueva, nuevaT.x(), nuevaT.y()), _tamanoMostrado, _lado);
    update();
}

void EditorDeSticker::crear() {
    if (!_tamano) return;
    terminarCon(_recorteActual());
}

void EditorDeSticker::cerrar() { terminarCon(std::nullopt); }

// The flag is set before emitting, so a receiver that closes the page again gets no second answer
// and the destructor stays silent. deleteLater is used because this can run inside a click or key
// handler of the page itself.
void EditorDeSticker::terminarCon(std::optional<QRectF> recorte) {
    if (terminado_) return;
    terminado_ = true;
    hide();
    Q_EMIT terminado(recorte);
    deleteLater();
}

bool EditorDeSticker::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objeto, evento);
}

void EditorDeSticker::resizeEvent(QResizeEvent*) { ubicar(); }

void EditorDeSticker::pintarCuadro(QPainter& p, const QRectF& marco) const {
    const TolvanColors c = TolvanColorsX::colors(this);
    p.save();
    // The zoomed picture reaches beyond the frame; the clip cuts it there. The checkerboard is
    // drawn first so that it shows through transparent parts.
    p.setClipRect(marco);
    p.translate(marco.topLeft());
    // Checkerboard: cells whose column plus row is even are filled, the rest left empty.
    for (int fila = 0; fila * kCelda < marco.height(); ++fila)
        for (int col = 0; col * kCelda < marco.width(); ++col)
            if ((fila + col) % 2 == 0)
                p.fillRect(QRectF(col * kCelda, fila * kCelda, kCelda, kCelda), c.superficieAlta);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double s = _transformacion.m11();
    p.drawImage(
        QRectF(_transformacion.dx(), _transformacion.dy(), _tamanoMostrado.width() * s, _tamanoMostrado.height() * s),
        imagen_);
    // The guides use the page's coordinates, so the shift must be undone first. The clip would
    // also cut off the outer half of the outline.
    p.restore();
    // Guides: thirds in the text colour at 35 %, the outline in the accent.
    p.setPen(QPen(conOpacidad(c.texto, 0.35), 1));
    for (int i = 1; i <= 2; ++i) {
        const double x = marco.left() + marco.width() * i / 3, y = marco.top() + marco.height() * i / 3;
        p.drawLine(QPointF(x, marco.top()), QPointF(x, marco.bottom()));
        p.drawLine(QPointF(marco.left(), y), QPointF(marco.right(), y));
    }
    p.setPen(QPen(c.acento, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(marco);
}

void EditorDeSticker::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.fondo);
    p.setRenderHint(QPainter::Antialiasing);
    if (_error) return;
    if (!_tamano) {
        // Reading: a ring in the accent.
        const QRectF anillo(width() / 2.0 - 14, (height() + kAltoDeBarra) / 2.0 - 14, 28, 28);
        p.setPen(QPen(c.acento, 3, Qt::SolidLine, Qt::RoundCap));
        // Qt measures arcs in sixteenths of a degree, counterclockwise from three o'clock, so this
        // starts at the top and runs 270 degrees clockwise.
        p.drawArc(anillo, 90 * 16, -270 * 16);
        return;
    }
    pintarCuadro(p, cuadro());
}

// A drag must start inside the frame but may continue outside it. While reading or after a failure
// the frame is empty, so no drag starts.
void EditorDeSticker::mousePressEvent(QMouseEvent* evento) {
    if (evento->button() == Qt::LeftButton && cuadro().contains(evento->position())) {
        arrastrando_ = true;
        ultimo_ = evento->position();
    }
}

void EditorDeSticker::mouseMoveEvent(QMouseEvent* evento) {
    if (!arrastrando_) return;
    desplazar(evento->position() - ultimo_);
    // The last position advances even when the pan was held at an edge, so the picture follows at
    // once when the pointer turns back.
    ultimo_ = evento->position();
}

void EditorDeSticker::mouseReleaseEvent(QMouseEvent*) { arrastrando_ = false; }

void EditorDeSticker::wheelEvent(QWheelEvent* evento) {
    const QRectF marco = cuadro();
    if (!marco.contains(evento->position())) return;
    // Qt reports 120 per notch of an ordinary wheel. Two notches give 1.15 squared, about 1.32,
    // and equal turns up and down cancel out; finer devices give fractions of a step.
    const double pasos = evento->angleDelta().y() / 120.0;
    ampliar(std::pow(1.15, pasos), evento->position() - marco.topLeft());
}

void EditorDeSticker::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}

}  // namespace tolvan
