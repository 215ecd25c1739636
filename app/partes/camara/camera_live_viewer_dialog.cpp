/*
 * The dialog keeps one video process running and turns its output into two copies of the newest
 * frame: the JPEG bytes, which the shutter saves, and a decoded image, which the preview paints.
 * Chunks go through the frame reader in alLlegar; failures and the timeout meet in ponerError.
 * Both paths end in ubicar and a repaint, which read the shared streaming and error state. Saving
 * a photo, cancelling and pressing the shutter before any frame leave through cerrarCon, which
 * reports the result once and schedules the deletion.
 */
#include "partes/camara/camera_live_viewer_dialog.h"

#include "core/ui/iconos/icono.h"

#include "core/log.h"
#include "features/multimedia/services/proceso_en_vivo.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace tolvan {
namespace {

const QColor kVerde(0x53, 0xF7, 0x45);
const QColor kRojo(0xF7, 0x45, 0x53);
const QColor kFondo(0x12, 0x12, 0x14);
const QColor kBarra(0x1E, 0x1E, 0x22);
const QColor kBorde(0x3A, 0x3A, 0x40);
constexpr int kAltoCabecera = 20;
// The 68 px shutter with 12 px free above and below it.
constexpr int kAltoBarra = 68 + 24;

// The style text must hold a %1: it receives half the side as the corner radius, which makes the
// square button a circle (a side of 44 gives 22).
QToolButton* redondo(QWidget* parent, QIcon icono, int ladoDelIcono, int lado, const QString& estilo,
                     const char* clave) {
    auto* b = new QToolButton(parent);
    b->setIcon(icono);
    b->setIconSize(QSize(ladoDelIcono, ladoDelIcono));
    b->setFixedSize(lado, lado);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setObjectName(QString::fromLatin1(clave));
    b->setStyleSheet(estilo.arg(lado / 2));
    return b;
}

}  // namespace

// The options before -i describe the camera input, those after it the output: JPEG images written
// back to back on standard output, which alLlegar cuts into frames. The quality set here is also
// that of the saved photo, since the bytes are stored as they come.
QStringList CameraLiveViewerDialog::argumentosDeFfmpeg() {
    return {"-f", "v4l2",       "-video_size", "1280x720", "-framerate", "30", "-i",    "/dev/video0",
            "-f", "image2pipe", "-vcodec",     "mjpeg",    "-qscale:v",  "2",  "pipe:1"};
}

CameraLiveViewerDialog::CameraLiveViewerDialog(QWidget* ventana, Clock& clock) : QWidget(ventana), clock_(clock) {
    setObjectName(QStringLiteral("camara"));
    if (ventana) {
        setGeometry(ventana->rect());
        // The dialog covers the whole window but is in no layout, so it watches the window's
        // resizes and follows them in eventFilter.
        ventana->installEventFilter(this);
    }
    cancelar_ = redondo(this, icono("close", QColor(0xF7, 0x45, 0x53)), 22, 44,
                        QStringLiteral("QToolButton { background: rgba(247,69,83,38); color: #F74553; font-size: 20px;"
                                       " border: 1px solid rgba(247,69,83,102); border-radius: %1px; }"),
                        "camara-cancelar");
    connect(cancelar_, &QToolButton::clicked, this, &CameraLiveViewerDialog::_cancel);
    disparador_ = redondo(this, icono("photo_camera", QColor(Qt::black)), 30, 68,
                          QStringLiteral("QToolButton { background: #53F745; color: black; font-size: 26px;"
                                         " border: 3.5px solid white; border-radius: %1px; }"),
                          "camara-disparador");
    connect(disparador_, &QToolButton::clicked, this, &CameraLiveViewerDialog::_capturePhoto);
    flash_ = redondo(this, icono("flash_on", QColor(Qt::white)), 20, 44,
                     QStringLiteral("QToolButton { background: #2A2A30; color: white; font-size: 18px;"
                                    " border: 1px solid rgba(255,255,255,30); border-radius: %1px; }"),
                     "camara-flash");
    // The toast belongs to the program's window: whoever opened the dialog shows it.
    connect(flash_, &QToolButton::clicked, this,
            [this] { Q_EMIT aviso(QStringLiteral("Flash no soportado en este dispositivo")); });
    // Started after the three buttons exist: a failure reported during the start would go through
    // ponerError to ubicar, which moves all of them.
    _startCamera();
    ubicar();
}

// The pending wait calls back into this object, so it is cancelled before the members go. Killing
// the process ends the use of the camera even when the dialog is destroyed without having been
// closed.
CameraLiveViewerDialog::~CameraLiveViewerDialog() {
    espera_.cancel();
    if (proceso_) proceso_->matar();
}

void CameraLiveViewerDialog::_startCamera() {
    // The first call gets the maker, the second makes the process. The signals are connected
    // before iniciar, so that an early failure is not lost.
    proceso_ = ProcesoEnVivo::fabrica()();
    connect(proceso_.get(), &ProcesoEnVivo::salida, this, &CameraLiveViewerDialog::alLlegar);
    connect(proceso_.get(), &ProcesoEnVivo::noInicio, this,
            [this](const QString& e) { ponerError(QStringLiteral("Error al iniciar la cámara: ") + e); });
    connect(proceso_.get(), &ProcesoEnVivo::errorDeFlujo, this, [this](const QString& e) {
        logLine("media", QStringLiteral("Stream error: ") + e);
        ponerError(QStringLiteral("Error en el flujo de la cámara: ") + e);
    });
    proceso_->iniciar(QStringLiteral("ffmpeg"), argumentosDeFfmpeg());
    espera_ = clock_.singleShot(kEsperaPorIntentoMs, [this] { intentar(); });
}

// The wait for the first frame: 50 tries of 100 ms.
void CameraLiveViewerDialog::intentar() {
    // The first frame or an error ends the chain of waits, because no new timer is set.
    if (transmitiendo_ || error_) return;
    // The first call comes 100 ms after the start and counts 1; calls 1 to 49 set another wait,
    // and the 50th, at about 5 seconds, gives up with the error below.
    if (++intentos_ < kIntentos) {
        espera_ = clock_.singleShot(kEsperaPorIntentoMs, [this] { intentar(); });
        return;
    }
    ponerError(QStringLiteral(
        "No se recibió señal de video. Verificá que la cámara web no esté ocupada por otra aplicación."));
}

// An error is not cleared once set; a later one replaces its text. It wins over frames that still
// arrive: the shutter stays hidden and the box keeps the message.
void CameraLiveViewerDialog::ponerError(const QString& mensaje) {
    if (cerrado_) return;
    error_ = mensaje;
    // What the preview box says, for assistive technologies too.
    setAccessibleDescription(mensaje);
    ubicar();
    update();
}

void CameraLiveViewerDialog::alLlegar(const QByteArray& trozo) {
    if (cerrado_) return;
    // A chunk can complete no frame, one or several. Only the last is kept, so the preview skips
    // frames rather than falling behind.
    for (QByteArray& cuadro : lector_.agregar(trozo)) {
        ultimo_ = std::move(cuadro);
        transmitiendo_ = true;
    }
    if (!transmitiendo_) return;
    const QImage imagen = QImage::fromData(ultimo_, "JPEG");
    // A frame that does not decode leaves the previous picture on screen.
    if (!imagen.isNull()) imagen_ = imagen;
    // The first frame makes the shutter visible, which ubicar decides.
    ubicar();
    update();
}

// The process is stopped first, so the last complete frame received is the one saved, without
// encoding it again. With no frame yet, the dialog closes with no path, as if cancelled.
void CameraLiveViewerDialog::_capturePhoto() {
    if (proceso_) proceso_->matar();
    if (ultimo_.isEmpty()) {
        cerrarCon(std::nullopt);
        return;
    }
    const QString ruta = QDir::tempPath() + QStringLiteral("/tolvan_camera_%1.jpg").arg(clock_.now());
    QFile archivo(ruta);
    // A short write counts as a failure too, so a path is not handed out for a photo known to be
    // cut.
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(ultimo_) != ultimo_.size()) {
        logLine("media", QStringLiteral("no se pudo guardar la foto de la cámara: ") + archivo.errorString());
        return;  // stays open on the last frame; the shutter tries again
    }
    archivo.close();
    cerrarCon(ruta);
}

void CameraLiveViewerDialog::_cancel() {
    if (proceso_) proceso_->matar();
    cerrarCon(std::nullopt);
}

// The flag lets terminado go out once only, and makes late chunks and errors return early.
// Deletion is deferred because this runs inside a click handler of one of the dialog's own
// buttons.
void CameraLiveViewerDialog::cerrarCon(std::optional<QString> ruta) {
    if (cerrado_) return;
    cerrado_ = true;
    espera_.cancel();
    hide();
    Q_EMIT terminado(std::move(ruta));
    deleteLater();
}

// The height adds up the rows and gaps from top to bottom: 420 px in a narrow window, 500 in a
// wide one. Narrow, the card sits 20 px above the bottom edge with 10 px at each side; otherwise
// it is centred. ubicar and paintEvent repeat these gaps, so a change here must be made there too.
QRect CameraLiveViewerDialog::tarjeta() const {
    const int altoVista = altoDeVista();
    const int alto = 16 + kAltoCabecera + 16 + altoVista + 20 + kAltoBarra + 16;
    if (width() < 600) return QRect(10, height() - 20 - alto, width() - 20, alto);
    return QRect((width() - 500) / 2, (height() - alto) / 2, 500, alto);
}

int CameraLiveViewerDialog::altoDeVista() const { return width() < 600 ? 240 : 320; }

// Each button is centred in a third of the bar. In a window 1000 px wide the bar starts at 266 and
// is 468 wide, so a third is 156 and the centres fall at 344, 500 and 656; subtracting half of
// each button gives 322, 466 and 634.
void CameraLiveViewerDialog::ubicar() {
    const QRect t = tarjeta();
    const int yBarra = t.top() + 16 + kAltoCabecera + 16 + altoDeVista() + 20;
    const QRect barra(t.left() + 16, yBarra, t.width() - 32, kAltoBarra);
    const int centroY = barra.center().y();
    const int paso = barra.width() / 3;
    cancelar_->move(barra.left() + paso / 2 - 22, centroY - 22);
    disparador_->move(barra.left() + paso + paso / 2 - 34, centroY - 34);
    flash_->move(barra.left() + 2 * paso + paso / 2 - 22, centroY - 22);
    disparador_->setVisible(transmitiendo_ && !error_);
}

void CameraLiveViewerDialog::resizeEvent(QResizeEvent*) { ubicar(); }

bool CameraLiveViewerDialog::eventFilter(QObject* objeto, QEvent* evento) {
    // The new geometry brings a resizeEvent, which places the buttons again. The event is not
    // consumed, so the window still handles it.
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objeto, evento);
}

void CameraLiveViewerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 153));
    p.setRenderHint(QPainter::Antialiasing);
    const QRect t = tarjeta();
    p.setPen(Qt::NoPen);
    p.setBrush(kFondo);
    p.drawRoundedRect(t, 16, 16);
    QFont letra = font();
    letra.setPixelSize(13);
    letra.setBold(true);
    letra.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    p.setFont(letra);
    pintarIcono(p, "videocam", QRectF(t.left() + 16, t.top() + 16 + (kAltoCabecera - 20) / 2.0, 20, 20), kVerde);
    p.setPen(Qt::white);
    p.drawText(QRect(t.left() + 44, t.top() + 16, 300, kAltoCabecera), Qt::AlignVCenter,
               QStringLiteral("CÁMARA WEB EN VIVO"));
    if (transmitiendo_ && !error_) {
        letra.setPixelSize(11);
        p.setFont(letra);
        // The live mark: an 8 px dot, 6 px, then "LIVE", against the card's right edge.
        const QString vivo = QStringLiteral("LIVE");
        const double ancho = QFontMetricsF(letra).horizontalAdvance(vivo);
        const double derecha = t.right() - 16;
        p.setPen(kVerde);
        p.drawText(QRectF(derecha - ancho, t.top() + 16, ancho, kAltoCabecera), Qt::AlignVCenter | Qt::AlignRight,
                   vivo);
        p.setPen(Qt::NoPen);
        p.setBrush(kVerde);
        p.drawEllipse(QRectF(derecha - ancho - 6 - 8, t.top() + 16 + (kAltoCabecera - 8) / 2.0, 8, 8));
    }
    const QRectF vista(t.left() + 16, t.top() + 16 + kAltoCabecera + 16, t.width() - 32, altoDeVista());
    p.setPen(QPen(kBorde, 1.5));
    p.setBrush(Qt::black);
    p.drawRoundedRect(vista, 12, 12);
    QPainterPath recorte;
    // The clip lies inside the 1.5 px border, so the picture does not cover it.
    recorte.addRoundedRect(vista.adjusted(1.5, 1.5, -1.5, -1.5), 10, 10);
    p.save();
    p.setClipPath(recorte);
    letra.setPixelSize(12);
    letra.setBold(false);
    letra.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    p.setFont(letra);
    if (error_) {
        p.setPen(kRojo);
        p.drawText(vista.adjusted(16, 16, -16, -16), Qt::AlignCenter | Qt::TextWordWrap, *error_);
    } else if (imagen_.isNull()) {
        p.setPen(QColor(255, 255, 255, 179));
        p.drawText(vista, Qt::AlignCenter, QStringLiteral("Inicializando cámara..."));
    } else {
        // The image is scaled to cover the box and its excess is cut by the clip. A 1280x720 frame
        // in a 468x320 box becomes about 569x320, losing some 50 px at each side.
        const QSizeF cubre = QSizeF(imagen_.size()).scaled(vista.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(vista.center() - QPointF(cubre.width() / 2, cubre.height() / 2), cubre), imagen_);
        p.setPen(QPen(QColor(255, 255, 255, 38), 1));
        for (double f : {1.0 / 3, 2.0 / 3}) {
            p.drawLine(QPointF(vista.left() + vista.width() * f, vista.top()),
                       QPointF(vista.left() + vista.width() * f, vista.bottom()));
            p.drawLine(QPointF(vista.left(), vista.top() + vista.height() * f),
                       QPointF(vista.right(), vista.top() + vista.height() * f));
        }
    }
    // Drops the preview's clip; without this the bar below would not be drawn.
    p.restore();
    const QRectF barra(t.left() + 16, vista.bottom() + 20, t.width() - 32, kAltoBarra);
    p.setPen(QPen(kBorde, 1));
    p.setBrush(kBarra);
    p.drawRoundedRect(barra, 16, 16);
}

}  // namespace tolvan
