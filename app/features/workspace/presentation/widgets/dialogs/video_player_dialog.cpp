/*
 * Shows one video over its whole parent window, with download and close buttons in the corner.
 * `abrir` looks for a cached copy, makes a controller through the replaceable factory and tells it
 * to open the copy or the address. The controller answers by signal: `listo` brings in the picture
 * and its controls, `fallo` leaves a message with a download button, and `sinParte` offers a retry
 * that starts again with a new controller. Opening is asynchronous, so each step after a wait
 * first checks that its object still exists; `cerrado_` also stops late results once the dialog is
 * closing.
 */
#include "features/workspace/presentation/widgets/dialogs/video_player_dialog.h"

#include "core/ui/iconos/icono.h"
#include "core/log.h"
#include "core/media/guardar_medio.h"
#include "core/media/icono_de_descarga.h"
#include "core/media/media_cache.h"
#include "core/media/nombres_de_archivo.h"
#include "core/net/api_config.h"
#include "core/texto_de_error.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "features/workspace/presentation/widgets/dialogs/controles_de_video.h"
#include "features/workspace/presentation/widgets/dialogs/video_de_la_parte.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <qcoro/qcorotask.h>

namespace tolvan {
namespace {

// The player of the video part, loaded on first use. Network addresses are played from the
// media cache's copy when it has one; the player cannot send request headers, so a stream
// without a copy relies on the server accepting the address as it is.
class ControladorQt : public ControladorDeVideo {
public:
    // Returns before anything is open; the outcome arrives as `listo`, `fallo` or `sinParte`. The
    // flag for a local copy makes no difference to this player.
    void abrir(const QUrl& direccion, bool) override { abrirEnLaParte(this, direccion); }
    double proporcion() const override { return video_ ? video_->proporcion() : 0; }
    QWidget* vista(QWidget* parent) override { return video_ ? video_->vista(parent) : new QWidget(parent); }
    qint64 posicion() const override { return video_ ? video_->posicion() : 0; }
    qint64 duracion() const override { return video_ ? video_->duracion() : 0; }
    bool reproduciendo() const override { return video_ && video_->reproduciendo(); }
    void reproducir() override {
        if (video_) video_->reproducir();
    }
    void pausar() override {
        if (video_) video_->pausar();
    }
    void irA(qint64 ms) override {
        if (video_) video_->irA(ms);
    }
    void setVelocidad(double velocidad) override {
        if (video_) video_->fijarVelocidad(velocidad);
    }

private:
    // Static and given a QPointer because the controller can be destroyed while the part is
    // loading; `yo` has to be checked after the wait, and a player that arrives too late is simply
    // released.
    static QCoro::Task<void> abrirEnLaParte(QPointer<ControladorQt> yo, QUrl direccion) {
        std::unique_ptr<VideoDeLaParte> video;
        try {
            auto creacion = VideoDeLaParte::crear();
            video = co_await std::move(creacion);
        } catch (...) {
            // A part that does not load is reported apart from a video that does not play, since
            // only the first leads to the retry button.
            if (yo) Q_EMIT yo->sinParte(textoDeError(std::current_exception()));
            co_return;
        }
        if (!yo) co_return;
        yo->video_ = std::move(video);
        ControladorQt* c = yo.data();
        connect(c->video_.get(), &VideoDeLaParte::cambiado, c, &ControladorDeVideo::cambiado);
        // Connected before `abrir` below, so that an answer given during that call is not lost.
        connect(c->video_.get(), &VideoDeLaParte::abierto, c, [c](bool bien, const QString& error) {
            if (!bien) {
                Q_EMIT c->fallo(error);
                return;
            }
            // Announced before playback starts, so the dialog has already placed and shown the
            // view when the first frames come.
            Q_EMIT c->listo();
            c->video_->reproducir();
        });
        c->video_->abrir(direccion);
    }

    std::unique_ptr<VideoDeLaParte> video_;
};

}  // namespace

ControladorDeVideo::Fabrica& ControladorDeVideo::fabrica() {
    // Built on first use and returned by reference: assigning another factory changes the player
    // of every later opening.
    static Fabrica f = [] { return std::unique_ptr<ControladorDeVideo>(new ControladorQt()); };
    return f;
}

QSizeF VideoPlayerDialog::tamanoDeVideo(QSizeF disponible, double proporcion) {
    // A proportion of 0 means it is not known yet, and 16:9 stands in. For example, 1000 by 500
    // available at 16:9 gives about 889 by 500, the height being the limit.
    const double r = proporcion > 0 ? proporcion : 16.0 / 9.0;
    return QSizeF(r, 1).scaled(disponible, Qt::KeepAspectRatio);
}

VideoPlayerDialog::VideoPlayerDialog(QString url, std::optional<QString> nombre, QWidget* ventana)
    : QWidget(ventana), url_(std::move(url)), nombre_(std::move(nombre)) {
    setObjectName(QStringLiteral("video"));
    setFocusPolicy(Qt::StrongFocus);
    if (ventana) {
        setGeometry(ventana->rect());
        // The dialog is a plain child with no layout around it, so it watches the window's resizes
        // to keep covering it.
        ventana->installEventFilter(this);
    }
    esquina_ = new QWidget(this);
    auto* fila = new QHBoxLayout(esquina_);
    fila->setContentsMargins(0, 0, 0, 0);
    auto* descargar = new QToolButton(esquina_);
    descargar->setObjectName(QStringLiteral("video-descargar"));
    descargar->setToolTip(QStringLiteral("Descargar"));
    descargar->setFixedSize(44, 44);
    descargar->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; }"));
    auto* icono = new IconoDeDescarga(url_, 26, Qt::white, std::nullopt, descargar);
    // Lets clicks through to the button beneath. The 26 px icon sits at 9, which centres it in 44.
    icono->setAttribute(Qt::WA_TransparentForMouseEvents);
    icono->move(9, 9);
    connect(descargar, &QToolButton::clicked, this, &VideoPlayerDialog::_descargar);
    fila->addWidget(descargar);
    auto* cerrarBoton = new QToolButton(esquina_);
    cerrarBoton->setObjectName(QStringLiteral("video-cerrar"));
    cerrarBoton->setIcon(tolvan::icono("close", QColor(Qt::white)));
    cerrarBoton->setIconSize(QSize(20, 20));
    cerrarBoton->setToolTip(QStringLiteral("Cerrar"));
    cerrarBoton->setFixedSize(44, 44);
    cerrarBoton->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; color: white; border: none; font-size: 24px; }"));
    connect(cerrarBoton, &QToolButton::clicked, this, &VideoPlayerDialog::cerrar);
    fila->addWidget(cerrarBoton);
    // Until the video is ready, a bright green spinner in a 200 px high area.
    espera_ = new IndicadorDeCarga(this);
    espera_->setColor(QColor(0x53, 0xF7, 0x45));
    // Last, because the handlers it can lead to use the corner and the spinner created above.
    abrir();
}

VideoPlayerDialog::~VideoPlayerDialog() = default;

// The local copy first; the address itself when the copy cannot be had.
void VideoPlayerDialog::abrir() {
    const std::weak_ptr<bool> vida = vida_;
    QPointer<VideoPlayerDialog> yo(this);
    // The lambda captures nothing and takes what it needs as parameters: the closure is gone when
    // this function returns, while the parameters live on in the coroutine's frame.
    auto tarea = [](QPointer<VideoPlayerDialog> visor, std::weak_ptr<bool> viva, QString url) -> QCoro::Task<void> {
        std::optional<QString> copia;
        try {
            auto pedido = cachedMediaPath(url);
            copia = co_await pedido;
        } catch (const std::exception& error) {
            logLine("media", std::string("[video] sin copia local: ") + error.what());
        }
        // The wait may have outlasted the dialog or its closing; a controller made now would start
        // a video nobody sees.
        if (viva.expired() || !visor || visor->cerrado_) co_return;
        auto controlador = ControladorDeVideo::fabrica()();
        ControladorDeVideo* c = controlador.get();
        // Stored before the signals are connected and `abrir` is called, because `alListo` ignores
        // the signal when there is no controller.
        visor->controlador_ = std::move(controlador);
        connect(c, &ControladorDeVideo::listo, visor, &VideoPlayerDialog::alListo);
        connect(c, &ControladorDeVideo::sinParte, visor, [visor](const QString& error) {
            logLine("media", QStringLiteral("[video] no se pudo cargar el reproductor: ") + error);
            if (visor) visor->alFaltarLaParte();
        });
        connect(c, &ControladorDeVideo::fallo, visor, [visor](const QString& error) {
            logLine("media", QStringLiteral("[video] no se pudo reproducir: ") + error);
            if (visor) visor->alFallar();
        });
        c->abrir(copia ? QUrl::fromLocalFile(*copia) : QUrl(url), copia.has_value());
    };
    tarea(yo, vida, url_);
}

void VideoPlayerDialog::alListo() {
    // With a view already in place, a repeated `listo` must not create a second set of controls.
    if (cerrado_ || !controlador_ || vista_) return;
    vista_ = controlador_->vista(this);
    vista_->show();
    espera_->hide();
    controles_ = new ControlesDeVideo(controlador_.get(), this, this);
    // The view and controls were created after the corner buttons and would otherwise cover them.
    esquina_->raise();
    ubicar();
}

void VideoPlayerDialog::alFallar() {
    if (cerrado_) return;
    // `paintEvent` reads this to draw the message, hence the update at the end.
    fallo_ = true;
    espera_->hide();
    // The button made below offers the same download, so the one in the corner goes.
    if (auto* d = esquina_->findChild<QToolButton*>(QStringLiteral("video-descargar"))) d->hide();
    auto* boton = new QPushButton(QStringLiteral("Descargar"), this);
    boton->setObjectName(QStringLiteral("video-fallo-descargar"));
    boton->setProperty("estilo", QStringLiteral("relleno"));
    connect(boton, &QPushButton::clicked, this, &VideoPlayerDialog::_descargar);
    boton->adjustSize();
    // Leaves room for the painted message: at a height of 600 the text takes 270 to 294 and the
    // button starts at 316.
    boton->move((width() - boton->width()) / 2, height() / 2 + 16);
    boton->show();
    update();
}

// As the deferred-loading view does: the spinner gives way to "Reintentar", which loads the
// part and opens the video again.
void VideoPlayerDialog::alFaltarLaParte() {
    // `reintentar_` also serves as the guard against a second button.
    if (cerrado_ || reintentar_) return;
    espera_->hide();
    auto* boton = new QToolButton(this);
    boton->setObjectName(QStringLiteral("carga.reintentar"));
    boton->setIcon(tolvan::icono("replay", QColor(Qt::white)));
    boton->setIconSize(QSize(20, 20));
    boton->setToolTip(QStringLiteral("Reintentar"));
    boton->setAccessibleName(QStringLiteral("Reintentar"));
    boton->setFixedSize(44, 44);
    boton->setCursor(Qt::PointingHandCursor);
    boton->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; color: white; border: none; font-size: 24px; }"));
    boton->move((width() - boton->width()) / 2, (height() - boton->height()) / 2);
    connect(boton, &QToolButton::clicked, this, [this] {
        if (!reintentar_) return;
        // Deleted later because this runs inside the button's own click. The pointer is cleared at
        // once, so that another failed load can put up a new button.
        reintentar_->deleteLater();
        reintentar_ = nullptr;
        controlador_.reset();
        espera_->show();
        abrir();
    });
    reintentar_ = boton;
    boton->show();
}

void VideoPlayerDialog::_descargar() {
    guardarMedio(this, nombreParaGuardar(url_, QStringLiteral("video"), nombre_.value_or(QString())), url_);
}

void VideoPlayerDialog::cerrar() {
    if (cerrado_) return;
    // Set before the rest so that a second call returns early and an `abrir` still waiting for its
    // copy gives up.
    cerrado_ = true;
    // A player still opening is released with the dialog.
    controlador_.reset();
    // The view is a child of this dialog by now, so only the pointer is dropped and the widget
    // goes with the dialog.
    vista_ = nullptr;
    hide();
    Q_EMIT cerrado();
    // Deferred because the call may come from the close button, a descendant whose click is still
    // being handled.
    deleteLater();
}

void VideoPlayerDialog::ubicar() {
    esquina_->adjustSize();
    esquina_->move(width() - 16 - 4 - esquina_->width(), 16 + 4);
    if (vista_ && controlador_) {
        // The controls go right under the picture, so they never hide it, and the two are
        // centred together.
        const int bajo = controles_ ? ControlesDeVideo::kAlto : 0;
        // The controls' height is taken off the bottom before centring. For example, 800 by 600
        // without controls leaves 768 by 568, where a 16:9 picture is 768 by 432 with its top at
        // 84; controls move that top up by half their height.
        const QRectF caja = QRectF(rect()).adjusted(16, 16, -16, -16 - bajo);
        const QSizeF tam = tamanoDeVideo(caja.size(), controlador_->proporcion());
        const QRect video = QRectF(caja.center() - QPointF(tam.width() / 2, tam.height() / 2), tam).toAlignedRect();
        vista_->setGeometry(video);
        // QRect's bottom is its last row, so one more is the first row below the picture.
        if (controles_) controles_->setGeometry(video.left(), video.bottom() + 1, video.width(), bajo);
    }
    espera_->setGeometry(0, height() / 2 - 100, width(), 200);
    if (reintentar_) reintentar_->move((width() - reintentar_->width()) / 2, (height() - reintentar_->height()) / 2);
}

void VideoPlayerDialog::resizeEvent(QResizeEvent*) { ubicar(); }

bool VideoPlayerDialog::eventFilter(QObject* objeto, QEvent* evento) {
    // Resizing the dialog here triggers `resizeEvent`, which places the children again. The event
    // itself goes on to the window.
    if (objeto == parentWidget() && evento->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(objeto, evento);
}

void VideoPlayerDialog::keyPressEvent(QKeyEvent* evento) {
    if (evento->key() == Qt::Key_Escape) {
        cerrar();
        return;
    }
    QWidget::keyPressEvent(evento);
}

void VideoPlayerDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Black at 60 percent, so the window stays visible around the picture.
    p.fillRect(rect(), QColor(0, 0, 0, 153));
    if (fallo_) {
        p.setPen(QColor(255, 255, 255, 179));
        p.drawText(QRect(0, height() / 2 - 30, width(), 24), Qt::AlignCenter,
                   QStringLiteral("No se pudo reproducir el video"));
    }
}

}  // namespace tolvan
