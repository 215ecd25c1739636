/*
 * Builds a bar of playback controls that sends commands to a ControladorDeVideo and draws itself
 * from what that controller reports. Clicks and slider moves call the controller, and its cambiado
 * signal runs actualizar, which reads length, position and play state back into the widgets.
 * Visibility runs on a second path: mostrar shows the bar and starts a wait, and programarOcultar
 * hides it at the end or waits again. An event filter on the view feeds pointer activity into
 * mostrar. Controller and view are held weakly, so the controller is checked before each use.
 */
#include "features/workspace/presentation/widgets/dialogs/controles_de_video.h"

#include "core/ui/iconos/icono.h"

#include "core/media/reglas_de_envio_de_video.h"
#include "features/workspace/presentation/widgets/dialogs/video_player_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSlider>
#include <QToolButton>

namespace tolvan {
namespace {

// NoFocus leaves the keyboard focus where it was when a button is clicked. The menu-indicator rule
// removes the arrow Qt would draw on the speed button, which carries a menu.
QToolButton* botonBlanco(QWidget* parent, const char* clave) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(clave));
    b->setMinimumSize(44, 44);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(
        QStringLiteral("QToolButton { background: transparent; color: white; border: none; font-size: 18px; }"
                       "QToolButton::menu-indicator { image: none; }"));
    return b;
}

QLabel* tiempo(QWidget* parent, const char* clave) {
    auto* l = new QLabel(QStringLiteral("0:00"), parent);
    l->setObjectName(QString::fromLatin1(clave));
    l->setStyleSheet(QStringLiteral("color: rgba(255,255,255,217); font-size: 12px; background: transparent;"));
    // A minimum width keeps the slider's ends from shifting as the digits change.
    l->setMinimumWidth(36);
    l->setAlignment(Qt::AlignCenter);
    return l;
}

}  // namespace

ControlesDeVideo::ControlesDeVideo(ControladorDeVideo* controlador, QWidget* sobre, QWidget* parent, Clock& clock)
    : QWidget(parent), controlador_(controlador), sobre_(sobre), clock_(clock) {
    setObjectName(QStringLiteral("video-controles"));
    setAttribute(Qt::WA_StyledBackground, false);
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(4, 0, 8, 0);
    fila->setSpacing(6);
    reproducir_ = botonBlanco(this, "video-reproducir");
    connect(reproducir_, &QToolButton::clicked, this, &ControlesDeVideo::alternar);
    fila->addWidget(reproducir_);
    posicion_ = tiempo(this, "video-posicion");
    fila->addWidget(posicion_);
    progreso_ = new QSlider(Qt::Horizontal, this);
    progreso_->setObjectName(QStringLiteral("video-progreso"));
    progreso_->setAccessibleName(QStringLiteral("Progreso"));
    progreso_->setFocusPolicy(Qt::NoFocus);
    progreso_->setCursor(Qt::PointingHandCursor);
    progreso_->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal { height: 4px; background: rgba(255,255,255,77); border-radius: 2px; }"
        "QSlider::sub-page:horizontal { background: #53F745; border-radius: 2px; }"
        "QSlider::handle:horizontal { background: #53F745; width: 14px; height: 14px; margin: -5px 0;"
        " border-radius: 7px; }"));
    // While arrastrando_ is true, actualizar leaves the handle to the user and the bar does not
    // hide.
    connect(progreso_, &QSlider::sliderPressed, this, [this] { arrastrando_ = true; });
    // The seek happens once, on release, so a drag does not send a seek for every pixel. The flag
    // is cleared first so that updates following the seek can move the handle again.
    connect(progreso_, &QSlider::sliderReleased, this, [this] {
        arrastrando_ = false;
        if (controlador_) controlador_->irA(progreso_->value());
    });
    // A click on the track jumps there at once.
    connect(progreso_, &QSlider::actionTriggered, this, [this](int) {
        // Qt emits actionTriggered after moving sliderPosition but before updating value, so
        // value() would still give the old place here. Drags also raise this signal; the flag
        // leaves them to the release handler.
        if (!arrastrando_ && controlador_) controlador_->irA(progreso_->sliderPosition());
    });
    fila->addWidget(progreso_, 1);
    duracion_ = tiempo(this, "video-duracion");
    fila->addWidget(duracion_);
    velocidadBoton_ = botonBlanco(this, "video-velocidad");
    velocidadBoton_->setToolTip(QStringLiteral("Velocidad"));
    velocidadBoton_->setAccessibleName(QStringLiteral("Velocidad"));
    // The second rule is appended, so its 13px overrides the 18px of the shared sheet while the
    // colours stay.
    velocidadBoton_->setStyleSheet(velocidadBoton_->styleSheet() +
                                   QStringLiteral("QToolButton { font-size: 13px; font-weight: 600; }"));
    velocidadBoton_->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(velocidadBoton_);
    menu->setObjectName(QStringLiteral("video-velocidades"));
    for (double v : kVelocidades) {
        QAction* accion = menu->addAction(textoDeVelocidad(v));
        connect(accion, &QAction::triggered, this, [this, v] { elegirVelocidad(v); });
    }
    velocidadBoton_->setMenu(menu);
    fila->addWidget(velocidadBoton_);
    setFixedHeight(kAlto);

    if (sobre_) {
        // Moves without a button pressed reach a widget only while it tracks the pointer.
        sobre_->setMouseTracking(true);
        sobre_->installEventFilter(this);
    }
    if (controlador_) connect(controlador_, &ControladorDeVideo::cambiado, this, &ControlesDeVideo::actualizar);
    // The signal reports only later changes, so the present state has to be read once here. It
    // must follow the creation of all the widgets, since actualizar writes to them.
    actualizar();
    mostrar();
}

// QString::number writes a double without trailing zeros, so 1 gives "1x" and 0.25 gives "0.25x".
QString ControlesDeVideo::textoDeVelocidad(double velocidad) {
    return QString::number(velocidad) + QStringLiteral("x");
}

// Playing from the end first seeks to 0. The test for a length above 0 keeps a video of still
// unknown length from counting as finished, since 0 >= 0 would hold.
void ControlesDeVideo::alternar() {
    if (!controlador_) return;
    if (controlador_->reproduciendo()) {
        controlador_->pausar();
    } else {
        // At the end, play starts again from the beginning.
        if (controlador_->duracion() > 0 && controlador_->posicion() >= controlador_->duracion()) controlador_->irA(0);
        controlador_->reproducir();
    }
    mostrar();
}

// The chosen speed is kept in velocidad_ and not read back from the controller, so the button
// shows it even when there is no controller.
void ControlesDeVideo::elegirVelocidad(double velocidad) {
    velocidad_ = velocidad;
    if (controlador_) controlador_->setVelocidad(velocidad);
    actualizar();
    mostrar();
}

void ControlesDeVideo::mostrar() {
    show();
    raise();
    programarOcultar();
}

// The callback holds a QPointer because the bar may be destroyed during the wait. When something
// keeps the bar in view, the callback starts another full wait, so the conditions are checked
// again every kOcultarTrasMs until they allow hiding.
void ControlesDeVideo::programarOcultar() {
    QPointer<ControlesDeVideo> yo(this);
    ocultar_ = clock_.singleShot(kOcultarTrasMs, [yo] {
        if (!yo) return;
        // Paused, dragging or choosing a speed, they stay.
        const bool reproduciendo = yo->controlador_ && yo->controlador_->reproduciendo();
        // menu() is set in the constructor before the first wait can start, so it needs no null
        // check.
        if (!reproduciendo || yo->arrastrando_ || yo->velocidadBoton_->menu()->isVisible()) {
            yo->programarOcultar();
            return;
        }
        yo->hide();
    });
}

void ControlesDeVideo::actualizar() {
    const bool reproduciendo = controlador_ && controlador_->reproduciendo();
    reproducir_->setIcon(
        icono(reproduciendo ? NombreDeIcono("pause") : NombreDeIcono("play_arrow"), QColor(Qt::white)));
    reproducir_->setIconSize(QSize(28, 28));
    reproducir_->setToolTip(reproduciendo ? QStringLiteral("Pausar") : QStringLiteral("Reproducir"));
    reproducir_->setAccessibleName(reproducir_->toolTip());
    // The length is raised to at least 0 first because std::clamp requires its lower bound not to
    // exceed the upper one. A position of 5200 in a length of 5000 is shown as 5000, and with no
    // controller both are 0.
    const qint64 duracion = controlador_ ? std::max<qint64>(0, controlador_->duracion()) : 0;
    const qint64 posicion = controlador_ ? std::clamp<qint64>(controlador_->posicion(), 0, duracion) : 0;
    posicion_->setText(formatoDeDuracion(posicion));
    duracion_->setText(formatoDeDuracion(duracion));
    // The range goes before the value, because QSlider limits a new value to its current range:
    // against the initial range a later position would be cut short.
    progreso_->setRange(0, static_cast<int>(duracion));
    if (!arrastrando_) {
        // Moving the handle from here emits none of the slider's signals, which are left to stand
        // for the user's actions.
        const QSignalBlocker bloqueo(progreso_);
        progreso_->setValue(static_cast<int>(posicion));
    }
    velocidadBoton_->setText(textoDeVelocidad(velocidad_));
    // A pause keeps the controls in view.
    if (!reproduciendo && isHidden()) mostrar();
}

// The filter only observes: the base class returns false, so the view still receives its own
// events.
bool ControlesDeVideo::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == sobre_ && (evento->type() == QEvent::MouseMove || evento->type() == QEvent::MouseButtonPress ||
                             evento->type() == QEvent::HoverMove)) {
        mostrar();
    }
    return QWidget::eventFilter(objeto, evento);
}

void ControlesDeVideo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Alpha 179 of 255 is black at about 70 %, so what lies beneath shows through.
    p.fillRect(rect(), QColor(0, 0, 0, 179));
}

}  // namespace tolvan
