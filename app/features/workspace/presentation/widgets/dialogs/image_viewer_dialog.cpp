/*
 * Shows one picture, or a gallery stepped through with arrows and swipes, over a whole window,
 * with zoom, pan, copy and download. The current gallery item, or the plain data when there is
 * none, decides what cargarActual loads and which buttons exist. Wheel, double click and drag all
 * change one matrix, transformacion_, through fijarTransformacion, and painting and hit testing
 * both read it. A click that should close the viewer waits on a timer, which another press
 * cancels, so that a double click can zoom instead.
 */
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"

#include "core/ui/iconos/icono.h"

#include "core/log.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/guardar_medio.h"
#include "core/media/icono_de_descarga.h"
#include "core/media/imagen_de_red.h"
#include "core/media/nombres_de_archivo.h"
#include "core/net/api_config.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/portapapeles/portapapeles.h"
#include "core/ui/toast/toaster.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

const QColor kFondo(0, 0, 0, 235);  // black at 92 %
const char* const kEstiloBoton =
    "QPushButton { background: rgba(0,0,0,153); color: white; border: 1px solid rgba(255,255,255,64);"
    " border-radius: 20px; padding: 12px 20px; font-size: 14px; }"
    "QPushButton:hover { background: rgba(40,40,40,200); }";
const char* const kEstiloRedondo =
    "QToolButton { background: rgba(0,0,0,140); color: white; border: none; border-radius: %1px; font-size: %2px; }"
    "QToolButton:hover { background: rgba(60,60,60,200); }";

// The top band: a gradient from black at 70 % to transparent behind the caption.
class BandaSuperior : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient degradado(0, 0, 0, height());
        degradado.setColorAt(0, QColor(0, 0, 0, 179));
        degradado.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(rect(), degradado);
    }
};

QToolButton* botonRedondo(QWidget* parent, NombreDeIcono icono, const QString& ayuda, int lado, int letra) {
    auto* boton = new QToolButton(parent);
    boton->setIcon(tolvan::icono(icono, QColor(Qt::white)));
    boton->setIconSize(QSize(letra, letra));
    boton->setToolTip(ayuda);
    boton->setAccessibleName(ayuda);
    boton->setFixedSize(lado, lado);
    boton->setCursor(Qt::PointingHandCursor);
    // Buttons take no focus, so Escape and the arrow keys keep reaching the viewer after a click.
    boton->setFocusPolicy(Qt::NoFocus);
    // A radius of half the side makes a circle: 24 px for a side of 48, 22 px for 44.
    boton->setStyleSheet(QString::fromLatin1(kEstiloRedondo).arg(lado / 2).arg(letra));
    return boton;
}

// The copy icon: two overlapping rounded sheets, drawn for the screen's pixel ratio.
QIcon iconoCopiar(double lado, qreal proporcion) {
    QPixmap lienzo(QSize(static_cast<int>(lado * proporcion), static_cast<int>(lado * proporcion)));
    // The pixmap is sized in device pixels but drawn in logical ones. At a ratio of 1.5, a side of
    // 18 gives 27 real pixels while the coordinates below still run from 0 to 18.
    lienzo.setDevicePixelRatio(proporcion);
    lienzo.fill(Qt::transparent);
    QPainter p(&lienzo);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(lado * 0.12, lado * 0.12, lado * 0.55, lado * 0.6), 2, 2);
    // The front sheet is filled with translucent black, which dims the outline of the sheet behind
    // it where they overlap.
    p.setBrush(QColor(0, 0, 0, 153));
    p.drawRoundedRect(QRectF(lado * 0.33, lado * 0.28, lado * 0.55, lado * 0.6), 2, 2);
    return QIcon(lienzo);
}

// Blends the six affine entries one by one, so halfway between scales 1 and 3 gives 2. The
// perspective entries are left out, as moves and scales do not use them.
QTransform mezcla(const QTransform& a, const QTransform& b, double t) {
    auto m = [t](double x, double y) { return x + (y - x) * t; };
    return QTransform(m(a.m11(), b.m11()), m(a.m12(), b.m12()), m(a.m21(), b.m21()), m(a.m22(), b.m22()),
                      m(a.dx(), b.dx()), m(a.dy(), b.dy()));
}

}  // namespace

// The window owns the viewer, which also deletes itself on closing. It takes the focus so that the
// keyboard works at once.
ImageViewerDialog* ImageViewerDialog::mostrar(QWidget* contexto, DatosDelVisor datos, Clock& clock) {
    QWidget* ventana = contexto ? contexto->window() : nullptr;
    auto* visor = new ImageViewerDialog(std::move(datos), ventana, clock);
    visor->show();
    visor->raise();
    visor->setFocus(Qt::OtherFocusReason);
    return visor;
}

ImageViewerDialog::ImageViewerDialog(DatosDelVisor datos, QWidget* ventana, Clock& clock)
    : QWidget(ventana),
      datos_(std::move(datos)),
      galeria_(
          [this] {
              // Reads datos_ and not the parameter, which has been moved from by now; datos_ must
              // therefore stay declared ahead of galeria_.
              QStringList ids;
              for (const auto& item : datos_.galeria) ids << item.id;
              return ids;
          }(),
          datos_.idInicial.value_or(QString())),
      animacion_(new QVariantAnimation(this)),
      clock_(clock),
      fundido_(new QVariantAnimation(this)),
      cargadorMiniatura_(new CargadorDeImagen(this)),
      cargador_(new CargadorDeImagen(this)) {
    setObjectName(QStringLiteral("visor"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    if (ventana) {
        setGeometry(ventana->rect());
        // The viewer is a child laid over the window, not part of a layout, so it follows the
        // window's size through this filter.
        ventana->installEventFilter(this);
    }

    animacion_->setDuration(kAnimacionMs);
    animacion_->setStartValue(0.0);
    animacion_->setEndValue(1.0);
    animacion_->setEasingCurve(QEasingCurve::OutCubic);
    // Each frame blends from desde_ to hasta_, the two matrices that _animarHacia sets before
    // starting.
    connect(animacion_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& t) { fijarTransformacion(mezcla(desde_, hasta_, t.toDouble())); });

    fundido_->setStartValue(0.0);
    fundido_->setEndValue(1.0);
    // The fade changes only the opacity that paintEvent gives the picture; the backdrop stays as
    // it is.
    connect(fundido_, &QVariantAnimation::valueChanged, this, [this](const QVariant& t) {
        opacidad_ = t.toDouble();
        update();
    });

    connect(cargadorMiniatura_, &CargadorDeImagen::lista, this, &ImageViewerDialog::alLlegarMiniatura);
    connect(cargador_, &CargadorDeImagen::lista, this, &ImageViewerDialog::alLlegarImagen);
    connect(cargador_, &CargadorDeImagen::fallo, this, [this](const QString&) { alFallarImagen(); });

    armarControles();
    // Comes after armarControles because it shows or hides indicador_, and after the connections
    // so that the loaders' signals have a receiver.
    cargarActual();
}

// The pending close captures `this`, so it must not fire once the viewer is gone.
ImageViewerDialog::~ImageViewerDialog() { cierre_.cancel(); }

const ImagenDeGaleria* ImageViewerDialog::_actual() const {
    const int i = galeria_.indice();
    // A negative index means no gallery item is current; the callers then fall back to the single
    // picture in datos_.
    return i >= 0 ? &datos_.galeria[static_cast<size_t>(i)] : nullptr;
}

std::optional<QString> ImageViewerDialog::_urlActual() const {
    const auto* actual = _actual();
    auto url = actual ? actual->mediaUrl : datos_.mediaUrl;
    // An empty address counts as none, which also removes the download button and its menu entry.
    if (url && url->isEmpty()) return std::nullopt;
    return url;
}

std::optional<QByteArray> ImageViewerDialog::bytesActuales() const {
    const auto* actual = _actual();
    return actual ? actual->bytes : datos_.bytes;
}

QString ImageViewerDialog::leyenda() const {
    const auto* actual = _actual();
    // A gallery item without a title of its own shows the general name.
    return actual && actual->titulo ? *actual->titulo : datos_.name;
}

QString ImageViewerDialog::titulo() const { return leyenda(); }

void ImageViewerDialog::armarControles() {
    banda_ = new BandaSuperior(this);
    // Presses on the band, caption included, go through to the viewer, so the picture under it can
    // still be dragged or clicked.
    banda_->setAttribute(Qt::WA_TransparentForMouseEvents);
    leyenda_ = new QLabel(banda_);
    leyenda_->setObjectName(QStringLiteral("visor-titulo"));
    leyenda_->setStyleSheet(
        QStringLiteral("color: white; font-size: 14px; font-weight: 600; background: transparent;"));

    anterior_ = botonRedondo(this, "chevron_left", QStringLiteral("Imagen anterior"), 48, 32);
    anterior_->setObjectName(QStringLiteral("visor-anterior"));
    connect(anterior_, &QToolButton::clicked, this, [this] { _pasar(-1); });
    siguiente_ = botonRedondo(this, "chevron_right", QStringLiteral("Imagen siguiente"), 48, 32);
    siguiente_->setObjectName(QStringLiteral("visor-siguiente"));
    connect(siguiente_, &QToolButton::clicked, this, [this] { _pasar(+1); });
    cerrar_ = botonRedondo(this, "close", QStringLiteral("Cerrar"), 44, 22);
    cerrar_->setObjectName(QStringLiteral("visor-cerrar"));
    connect(cerrar_, &QToolButton::clicked, this, &ImageViewerDialog::_cerrar);

    botones_ = new QWidget(this);
    botones_->setAttribute(Qt::WA_TranslucentBackground);
    auto* fila = new QHBoxLayout(botones_);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(12);
    copiar_ = new QPushButton(QStringLiteral("Copiar imagen"), botones_);
    copiar_->setObjectName(QStringLiteral("visor-copiar"));
    copiar_->setIcon(iconoCopiar(18, devicePixelRatioF()));
    copiar_->setIconSize(QSize(18, 18));
    copiar_->setStyleSheet(QString::fromLatin1(kEstiloBoton));
    copiar_->setFocusPolicy(Qt::NoFocus);
    connect(copiar_, &QPushButton::clicked, this, &ImageViewerDialog::_copiar);
    fila->addWidget(copiar_);
    indicador_ = new IndicadorDeCarga(this, Clock::system(), 40);
    indicador_->hide();
    // Has to be last: it places every control, the loading indicator among them, so they must all
    // exist.
    actualizarControles();
}

void ImageViewerDialog::actualizarControles() {
    leyenda_->setText(leyenda());
    anterior_->setVisible(galeria_.hayAnterior());
    siguiente_->setVisible(galeria_.haySiguiente());
    // The save button follows the save state of the current address, so it is rebuilt.
    delete descargar_;
    descargar_ = nullptr;
    // The icon is a child of the button and was deleted along with it; its pointer must be cleared
    // too, since ubicarControles tests it.
    iconoDescarga_ = nullptr;
    if (const auto url = _urlActual()) {
        descargar_ = new QPushButton(QStringLiteral("Descargar"), botones_);
        descargar_->setObjectName(QStringLiteral("visor-descargar"));
        descargar_->setStyleSheet(QString::fromLatin1(kEstiloBoton) +
                                  QStringLiteral("QPushButton { padding-left: 44px; }"));
        descargar_->setFocusPolicy(Qt::NoFocus);
        iconoDescarga_ = new IconoDeDescarga(url, 18, Qt::white, std::nullopt, descargar_);
        iconoDescarga_->setAttribute(Qt::WA_TransparentForMouseEvents);
        connect(descargar_, &QPushButton::clicked, this, &ImageViewerDialog::_descargar);
        botones_->layout()->addWidget(descargar_);
    }
    botones_->adjustSize();
    ubicarControles();
}

void ImageViewerDialog::ubicarControles() {
    const QFontMetrics medidas(leyenda_->font());
    const int altoBanda = 16 + medidas.height() + 24;
    banda_->setGeometry(0, 0, width(), altoBanda);
    // Leaves room for the close button. In a view 800 px wide the caption runs from 16 to 728 and
    // the button starts at 800 - 8 - 44 = 748. In a very narrow view the width stops at 0.
    leyenda_->setGeometry(16, 16, std::max(0, width() - 16 - 72), medidas.height());
    // Shortened from the full caption each time and not from the label's text, so widening the
    // window brings the cut words back.
    leyenda_->setText(medidas.elidedText(leyenda(), Qt::ElideRight, leyenda_->width()));
    anterior_->move(8, (height() - anterior_->height()) / 2);
    siguiente_->move(width() - 8 - siguiente_->width(), (height() - siguiente_->height()) / 2);
    cerrar_->move(width() - 8 - cerrar_->width(), 8);
    botones_->adjustSize();
    botones_->move((width() - botones_->width()) / 2, height() - 20 - botones_->height());
    if (iconoDescarga_ && descargar_) {
        iconoDescarga_->adjustSize();
        // An 18 px icon placed at 20 ends at 38, inside the 44 px of left padding that the
        // button's style reserves for it.
        iconoDescarga_->move(20, (descargar_->height() - iconoDescarga_->height()) / 2);
    }
    indicador_->adjustSize();
    indicador_->move((width() - indicador_->width()) / 2, (height() - indicador_->height()) / 2);
}

// Resets what belonged to the previous picture, then tries the sources in order: a local path
// (only without a gallery item), bytes in memory, the address. The first source present is the one
// used: bytes that do not decode show the error even if there is an address.
void ImageViewerDialog::cargarActual() {
    imagen_ = QImage();
    error_ = false;
    conMiniatura_ = false;
    enFotosDeBurbuja_ = false;
    opacidad_ = 1;
    fundido_->stop();
    const auto* actual = _actual();
    if (!actual && datos_.path && !datos_.path->isEmpty()) {
        imagen_ = QImage(*datos_.path);
        error_ = imagen_.isNull();
    } else if (const auto bytes = bytesActuales()) {
        imagen_ = QImage::fromData(*bytes);
        error_ = imagen_.isNull();
    } else if (const auto url = _urlActual()) {
        const QString clave = (actual ? actual->cacheKey : datos_.cacheKey).value_or(QString());
        // The entry is looked up by the cache key, or by the address when the key is empty. If a
        // thumbnail is in memory it is requested at its own width and height, to fill the view
        // while the full picture loads.
        if (const auto mini = miniaturaEnMemoria(MediaCache::imagenes(), clave.isEmpty() ? *url : clave);
            mini && mini->lista) {
            conMiniatura_ = true;
            cargadorMiniatura_->cargar(
                PedidoDeImagen{*url, &MediaCache::imagenes(), clave, mini->clave.ancho, mini->clave.alto, {}});
        }
        // No width or height is given here, unlike in the thumbnail's request.
        cargador_->cargar(PedidoDeImagen{*url, &MediaCache::imagenes(), clave, std::nullopt, std::nullopt, {}});
    } else {
        error_ = true;
    }
    // The spinner is for an empty view only: not when a picture is there, an error is shown or a
    // thumbnail is on its way.
    indicador_->setVisible(imagen_.isNull() && !error_ && !conMiniatura_);
    update();
}

void ImageViewerDialog::alLlegarMiniatura(const QImage& imagen) {
    // A thumbnail that comes after the full picture must not replace it.
    if (!imagen_.isNull()) return;
    imagen_ = imagen;
    indicador_->hide();
    update();
}

void ImageViewerDialog::alLlegarImagen(const QImage& imagen) {
    // With a thumbnail expected, the full picture replaces it without a fade, which would
    // otherwise show as a blink to transparent.
    const bool fundir = !conMiniatura_;
    imagen_ = imagen;
    error_ = false;
    indicador_->hide();
    if (fundir) {
        fundido_->setDuration(500);
        fundido_->start();
    }
    update();
}

// Runs up to twice for one picture. The first failure sets enFotosDeBurbuja_ and asks the other
// store; a second one finds the flag set and goes on to the error.
void ImageViewerDialog::alFallarImagen() {
    const auto url = _urlActual();
    if (!enFotosDeBurbuja_ && url) {
        // A second chance in the bubble-photo store, under the same key.
        enFotosDeBurbuja_ = true;
        const auto* actual = _actual();
        const QString clave = (actual ? actual->cacheKey : datos_.cacheKey).value_or(QString());
        cargador_->cargar(PedidoDeImagen{*url, &MediaCache::fotosDeBurbuja(), clave, std::nullopt, std::nullopt, {}});
        return;
    }
    // A thumbnail already on screen is better than an error message, so it stays.
    if (conMiniatura_ && !imagen_.isNull()) return;
    imagen_ = QImage();
    error_ = true;
    indicador_->hide();
    update();
}

QRectF ImageViewerDialog::rectDeImagen() const {
    if (imagen_.isNull()) return {};
    // Fits the picture whole and centred, enlarging small ones too. A 1600 by 800 picture in an
    // 800 by 600 view becomes 800 by 400 at (0, 100).
    const QSizeF ajustado = QSizeF(imagen_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - ajustado.width()) / 2, (height() - ajustado.height()) / 2), ajustado);
}

void ImageViewerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kFondo);
    if (error_) {
        p.setPen(QColor(255, 255, 255, 179));
        p.drawText(rect().adjusted(40, 40, -40, -40), Qt::AlignCenter, QStringLiteral("No se pudo cargar la imagen"));
        return;
    }
    if (imagen_.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Set after the backdrop is filled, so zoom and opacity touch the picture alone.
    p.setTransform(transformacion_);
    p.setOpacity(opacidad_);
    p.drawImage(rectDeImagen(), imagen_);
}

void ImageViewerDialog::resizeEvent(QResizeEvent*) { ubicarControles(); }

bool ImageViewerDialog::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objeto, evento);
}

void ImageViewerDialog::keyPressEvent(QKeyEvent* evento) {
    switch (evento->key()) {
        case Qt::Key_Escape:
            _cerrar();
            return;
        case Qt::Key_Left:
            _pasar(-1);
            return;
        case Qt::Key_Right:
            _pasar(+1);
            return;
        default:
            QWidget::keyPressEvent(evento);
    }
}

void ImageViewerDialog::_pasar(int direccion) {
    // When the gallery cannot move that way, the zoom and the loaded picture stay untouched.
    if (!galeria_.pasar(direccion)) return;
    // A running zoom would go on writing the old picture's matrix over the reset below.
    animacion_->stop();
    transformacion_ = QTransform();
    actualizarControles();
    cargarActual();
}

void ImageViewerDialog::_cerrar() {
    cierre_.cancel();
    // A second call finds the viewer hidden and returns, so `cerrado` is not emitted again before
    // the deferred deletion.
    if (!isVisible()) return;
    hide();
    Q_EMIT cerrado();
    deleteLater();
}

void ImageViewerDialog::presionar(QMouseEvent* evento) {
    const QPointF pos = evento->position();
    // Read before the cancel on the next line, which would lose it: clic_ needs to know whether
    // this press interrupted a pending close.
    const bool pendiente = cierre_.isActive();
    cierre_.cancel();
    // The fitted rectangle is mapped through the current matrix, so the test follows the picture
    // as it is zoomed and panned.
    const bool sobreLaImagen = !imagen_.isNull() && transformacion_.mapRect(rectDeImagen()).contains(pos);
    // Event timestamps are in milliseconds and clic_ is given microseconds.
    const qint64 tiempoUs = static_cast<qint64>(evento->timestamp()) * 1000;
    clic_.presionar(pos, tiempoUs, evento->button() == Qt::LeftButton, sobreLaImagen, pendiente);
    pulsacion_.cancel();
    if (evento->button() == Qt::LeftButton) {
        animacion_->stop();
        arrastrando_ = true;
        inicioDelGesto_ = ultimoDelGesto_ = ultimoPan_ = pos;
        presionEn_ = pos;
        // A long press on the picture opens the menu at the pointer instead of dragging.
        if (sobreLaImagen)
            pulsacion_ = clock_.singleShot(kPulsacionLargaMs, [this, global = evento->globalPosition().toPoint()] {
                // Ending the drag here means the release that follows cannot turn a page.
                arrastrando_ = false;
                _menu(global);
            });
    }
}

void ImageViewerDialog::mousePressEvent(QMouseEvent* evento) { presionar(evento); }

void ImageViewerDialog::mouseDoubleClickEvent(QMouseEvent* evento) {
    // Qt delivers the second press of a double click here and not to mousePressEvent. It still has
    // to pass through `presionar`, which cancels the close that the first release may have
    // scheduled.
    presionar(evento);
    if (evento->button() != Qt::LeftButton) return;
    // Toggles: from no zoom to the matrix for this point, from any zoom back to the identity.
    _animarHacia(sinZoom(transformacion_) ? matrizDeDobleToque(evento->position()) : QTransform());
}

void ImageViewerDialog::mouseMoveEvent(QMouseEvent* evento) {
    const QPointF pos = evento->position();
    clic_.mover(pos);
    // Past this distance the gesture is a drag, so the long-press menu must not open.
    if (QLineF(presionEn_, pos).length() > ClicEnElFondo::kMovimientoMaximo) pulsacion_.cancel();
    if (!arrastrando_) return;
    ultimoDelGesto_ = pos;
    // Without zoom the picture stays put and the movement is only recorded, for the release to
    // judge as a page swipe.
    if (!sinZoom(transformacion_)) {
        const QPointF d = pos - ultimoPan_;
        fijarTransformacion(transformacion_ * QTransform::fromTranslate(d.x(), d.y()));
    }
    // Moved on with each event, so every pan step is the distance since the last event and not
    // since the press.
    ultimoPan_ = pos;
}

void ImageViewerDialog::mouseReleaseEvent(QMouseEvent* evento) {
    const qint64 tiempoUs = static_cast<qint64>(evento->timestamp()) * 1000;
    // clic_ hears of the release whatever the button, before the early returns, so that it stays
    // paired with `presionar`.
    const bool clic = clic_.soltar(tiempoUs);
    pulsacion_.cancel();
    if (evento->button() == Qt::RightButton) {
        _menu(evento->globalPosition().toPoint());
        return;
    }
    if (evento->button() != Qt::LeftButton) return;
    if (arrastrando_) {
        arrastrando_ = false;
        // Compares where the drag began and ended, taking the zoom into account; a result other
        // than 0 is the direction to turn, and the click is then not considered.
        const int pagina = paginaDelGesto(inicioDelGesto_, ultimoDelGesto_, 1, transformacion_);
        if (pagina != 0) {
            _pasar(pagina);
            return;
        }
    }
    if (!clic) return;
    // Closing waits long enough for a second press to cancel it. The state is checked again when
    // the time is up, because the viewer may have been closed or zoomed in between.
    cierre_ = clock_.singleShot(ClicEnElFondo::kEsperaDeCierreMs, [this] {
        if (isVisible() && sinZoom(transformacion_)) _cerrar();
    });
}

void ImageViewerDialog::wheelEvent(QWheelEvent* evento) {
    // One wheel notch is 120 units. A delta of 240 is two steps and zooms by 1.2 * 1.2 = 1.44;
    // -120 divides by 1.2. A purely horizontal scroll gives 0 and is ignored.
    const double pasos = evento->angleDelta().y() / 120.0;
    if (pasos == 0) return;
    // fijarTransformacion applies no limits while the animation runs, and its next frame would
    // overwrite this zoom.
    animacion_->stop();
    zoomEn(evento->position(), std::pow(1.2, pasos));
}

void ImageViewerDialog::zoomEn(QPointF punto, double factor) {
    const double escala = escalaDe(transformacion_);
    const double nueva = std::clamp(escala * factor, 1.0, kEscalaMaxima);
    // Back at the fitted size the matrix is reset, which also drops any leftover pan.
    if (nueva <= 1.0) {
        fijarTransformacion(QTransform());
        return;
    }
    // The factor that really applies after the clamp. From scale 2 with a factor of 1.2 the target
    // is 2.4 and f is 1.2; if the maximum cuts the target, f shrinks with it.
    const double f = nueva / escala;
    // Moves the point to the origin, scales and moves it back, so what is under the pointer stays
    // there. With the pointer at x 100 and f 1.2, x 100 stays and x 200 goes to 220.
    QTransform alrededor = QTransform::fromTranslate(-punto.x(), -punto.y());
    alrededor *= QTransform::fromScale(f, f);
    alrededor *= QTransform::fromTranslate(punto.x(), punto.y());
    fijarTransformacion(transformacion_ * alrededor);
}

// Keeps the zoomed picture over the view: no gap opens on a side the picture can cover.
void ImageViewerDialog::fijarTransformacion(const QTransform& matriz) {
    QTransform limitada = matriz;
    const QRectF imagen = rectDeImagen();
    // Animation frames are stored as they come; correcting each one would bend the path between
    // the two matrices.
    if (!imagen.isEmpty() && !animacion_->state()) {
        const QRectF visto = matriz.mapRect(imagen);
        double dx = 0;
        double dy = 0;
        if (visto.width() > width()) {
            // In a view 800 px wide, a picture spanning 50 to 1050 moves by -50 to close the left
            // gap, and one spanning -300 to 700 moves by 100 to close the right one.
            dx = visto.left() > 0 ? -visto.left() : (visto.right() < width() ? width() - visto.right() : 0);
        } else {
            // A picture narrower than the view is centred: 600 px wide with its left at 150, it
            // moves by 100 - 150 = -50.
            dx = (width() - visto.width()) / 2 - visto.left();
        }
        if (visto.height() > height()) {
            dy = visto.top() > 0 ? -visto.top() : (visto.bottom() < height() ? height() - visto.bottom() : 0);
        } else {
            dy = (height() - visto.height()) / 2 - visto.top();
        }
        // The correction is applied only above the no-zoom threshold; at or below it the matrix is
        // kept as given.
        if (escalaDe(matriz) > kEscalaSinZoom) limitada = matriz * QTransform::fromTranslate(dx, dy);
    }
    transformacion_ = limitada;
    update();
}

void ImageViewerDialog::_animarHacia(const QTransform& destino) {
    animacion_->stop();
    // Starts from what is on screen, so a new animation can take over from an interrupted one
    // without a jump.
    desde_ = transformacion_;
    hasta_ = destino;
    animacion_->start();
}

void ImageViewerDialog::_copiar() {
    auto toaster = Toaster::maybeOf(this);
    ImagenParaCopiar imagen;
    imagen.bytes = bytesActuales();
    // The path is offered under the same condition as in cargarActual, so a gallery item is not
    // confused with the single picture's file.
    if (!_actual() && datos_.path && !datos_.path->isEmpty()) imagen.path = *datos_.path;
    if (const auto url = _urlActual()) imagen.mediaUrl = *url;
    QPointer<ImageViewerDialog> yo(this);
    // Captures nothing and takes its data by value: the closure dies when _copiar returns, while
    // the parameters live in the coroutine's frame until the copy ends.
    auto copiar = [](ImagenParaCopiar datos, std::optional<Toaster> aviso) -> QCoro::Task<void> {
        auto copia = copiarImagenAlPortapapeles(std::move(datos));
        const bool ok = co_await copia;
        // Without a toaster the copy is still made, but its outcome is not shown.
        if (!aviso) co_return;
        OpcionesDeToast opciones;
        opciones.duracion = 2500;
        if (ok) {
            opciones.descripcion = QStringLiteral("Pegala donde la necesites");
            aviso->mostrar(QStringLiteral("Imagen copiada"), opciones);
        } else {
            opciones.error = true;
            aviso->mostrar(QStringLiteral("No se pudo copiar la imagen"), opciones);
        }
    };
    copiar(std::move(imagen), toaster);
}

void ImageViewerDialog::_descargar() {
    const auto url = _urlActual();
    if (!url) return;
    const QString nombre = nombreParaGuardar(*url, QStringLiteral("image"), leyenda());
    guardarMedio(this, nombre, *url);
}

void ImageViewerDialog::_menu(QPoint posicionGlobal) {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copiar = menu->addAction(QStringLiteral("Copiar imagen"), this, &ImageViewerDialog::_copiar);
    copiar->setObjectName(QStringLiteral("visor-menu-copiar"));
    if (_urlActual()) {
        QAction* bajar = menu->addAction(QStringLiteral("Descargar"), this, &ImageViewerDialog::_descargar);
        bajar->setObjectName(QStringLiteral("visor-menu-descargar"));
    }
    // popup returns at once, so the timer callback or release handler that opened the menu is not
    // held up; the menu deletes itself when it closes.
    menu->popup(posicionGlobal);
}

}  // namespace tolvan
