/*
 * Draws and lays out a widget that takes the place of the system title bar, and passes what the
 * user asks of the window to AccionesDeVentana. Showing the frame finds its top-level widget and
 * hooks two filters: one on that widget for state changes, one on its QWindow for the mouse. A
 * state change goes through _leerEstado to colocar, which places the children and stores the
 * geometry in datos_, from where painting, the drag band and the views inside read it. Neither
 * filter consumes an event.
 */
#include "features/escritorio/marco_de_ventana.h"

#include "core/clock.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/escritorio/botones_de_ventana.h"
#include "features/escritorio/camino_de_arrastre.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointingDevice>
#include <QWindow>

#include <algorithm>

namespace tolvan {

namespace {

// Only a real mouse counts: touch and pen presses (and the mouse events made from them)
// never move the window.
bool esDelRaton(const QMouseEvent& e) {
    // An event that carries no device is taken as coming from a mouse.
    const QInputDevice* dispositivo = e.device();
    return !dispositivo || dispositivo->type() == QInputDevice::DeviceType::Mouse;
}

// Looks at the whole set of held buttons, not at the one just pressed. Left pressed while right is
// down gives LeftButton | RightButton, which equals neither value and comes out as `otro`.
SeguimientoDeArrastre::Boton botonDe(const QMouseEvent& e) {
    if (e.buttons() == Qt::LeftButton) return SeguimientoDeArrastre::Boton::primario;
    if (e.buttons() == Qt::RightButton) return SeguimientoDeArrastre::Boton::secundario;
    return SeguimientoDeArrastre::Boton::otro;
}

// One zone of the top resize strip.
class ZonaDelBorde : public QWidget {
public:
    ZonaDelBorde(AccionesDeVentana& acciones, Qt::Edges borde, Qt::CursorShape cursor, const char* clave,
                 QWidget* parent)
        : QWidget(parent), acciones_(acciones), borde_(borde) {
        setObjectName(QString::fromLatin1(clave));
        setCursor(cursor);
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The first test picks the press of the left button, the second refuses it when another
        // button is already held.
        if (e->button() == Qt::LeftButton && e->buttons() == Qt::LeftButton) acciones_.redimensionar(borde_);
        e->accept();
    }

private:
    AccionesDeVentana& acciones_;
    Qt::Edges borde_;
};

}  // namespace

// The search starts at the widget itself, so a frame passed in returns its own data. The result is
// a copy: a view that keeps it has to read it again after datosCambiados.
std::optional<_DatosDelMarco> _DatosDelMarco::of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* marco = qobject_cast<const MarcoDeVentana*>(w)) return marco->datos();
    }
    return std::nullopt;
}

// ---- Pointer observer ----

_DetectorDeArrastre::_DetectorDeArrastre(MarcoDeVentana& marco, AccionesDeVentana& acciones, Clock& clock,
                                         bool menuConClicDerecho)
    : marco_(marco), acciones_(acciones), clock_(clock), seguimiento_(menuConClicDerecho) {}

// Moves the filter to another platform window; null only detaches it. A repeated call with the
// same window does nothing and keeps a press in progress, while a real change drops it, so that
// moves on the new window cannot continue a press from the old one.
void _DetectorDeArrastre::observar(QWindow* ventana) {
    if (ventana == ventana_) return;
    if (ventana_) ventana_->removeEventFilter(this);
    ventana_ = ventana;
    seguimiento_.alSoltar();
    if (ventana_) ventana_->installEventFilter(this);
}

bool _DetectorDeArrastre::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto != ventana_ || !marco_.isVisible()) return false;
    switch (evento->type()) {
        case QEvent::MouseButtonPress: {
            const auto& e = static_cast<const QMouseEvent&>(*evento);
            if (!esDelRaton(e)) {
                // A touch or pen press also ends the mouse press being followed, so later mouse
                // moves cannot turn it into a drag.
                seguimiento_.alSoltar();
                break;
            }
            // The window's coordinates are its top-level widget's.
            const QPoint punto = e.position().toPoint();
            const ArrastreEnPunto veredicto = arrastreEnPunto(caminoBajoElPunto(marco_.window(), punto), punto.y(),
                                                              marco_.altoDeLaBanda(), marco_.datos().margenSuperior);
            // The tracker gets the time and place of the press along with the verdict, because a
            // double click is told from the presses before it. The menu takes the global position
            // instead, as it opens on the screen and not inside the window.
            switch (seguimiento_.alPresionar(botonDe(e), veredicto, clock_.now(), e.position())) {
                case SeguimientoDeArrastre::Accion::menuDeVentana:
                    acciones_.menuDeVentana(e.globalPosition().toPoint());
                    break;
                case SeguimientoDeArrastre::Accion::dobleClic:
                    acciones_.dobleClic();
                    break;
                case SeguimientoDeArrastre::Accion::nada:
                    break;
            }
            break;
        }
        case QEvent::MouseMove: {
            const auto& e = static_cast<const QMouseEvent&>(*evento);
            // The order matters: the tracker is given a move only from a mouse and only while a
            // press is pending.
            if (esDelRaton(e) && seguimiento_.hayPresionPendiente() && seguimiento_.alMover(e.position()))
                acciones_.arrastrar();
            break;
        }
        case QEvent::MouseButtonRelease:
            seguimiento_.alSoltar();
            break;
        default:
            break;
    }
    return false;
}

// ---- Top resize strip ----

_BordeSuperior::_BordeSuperior(AccionesDeVentana& acciones, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("borde-superior"));
    SinArrastreDeVentana(this);
    // The order left, middle, right is what resizeEvent relies on when it places the zones by
    // index.
    zonas_[0] =
        new ZonaDelBorde(acciones, Qt::TopEdge | Qt::LeftEdge, Qt::SizeFDiagCursor, "borde-superior-izquierdo", this);
    zonas_[1] = new ZonaDelBorde(acciones, Qt::TopEdge, Qt::SizeVerCursor, "borde-superior-medio", this);
    zonas_[2] =
        new ZonaDelBorde(acciones, Qt::TopEdge | Qt::RightEdge, Qt::SizeBDiagCursor, "borde-superior-derecho", this);
    setFixedHeight(int(kAltoDelBordeSuperior));
}

// With 8 px corners, a strip 200 wide gives the left corner 0 to 8, the middle 8 to 192 and the
// right corner 192 to 200. Under 16 px the middle shrinks to zero and the right corner stays at x
// = 8, so the corners never overlap.
void _BordeSuperior::resizeEvent(QResizeEvent*) {
    const int esquina = int(kAnchoDeEsquina);
    const int alto = height();
    zonas_[0]->setGeometry(0, 0, esquina, alto);
    zonas_[1]->setGeometry(esquina, 0, std::max(0, width() - 2 * esquina), alto);
    zonas_[2]->setGeometry(std::max(esquina, width() - esquina), 0, esquina, alto);
}

// ---- Frame ----

MarcoDeVentana::MarcoDeVentana(QWidget* contenido, std::shared_ptr<AccionesDeVentana> acciones, Clock* clock,
                               QWidget* parent)
    : QWidget(parent), acciones_(std::move(acciones)), contenido_(contenido) {
    setObjectName(QStringLiteral("marco-de-ventana"));
    // The content must not be null here. The frame becomes its parent and so its owner, but it may
    // still be deleted earlier, which is why contenido_ is a QPointer and colocar tests it.
    contenido_->setParent(this);
    // Modal layers (dialogs, sheets, whole pages) cover the content, under the caption strip:
    // the window can still be moved, minimised and closed while one is open.
    contenido_->setProperty(CapaModal::kAnfitrion, true);
    // The keyboard focus given to the frame goes to its content, not to the caption.
    setFocusProxy(contenido_);
    botones_ = new BotonesDeVentana(*acciones_, this);
    borde_ = new _BordeSuperior(*acciones_, this);
    detector_ = std::make_unique<_DetectorDeArrastre>(*this, *acciones_, clock ? *clock : Clock::system(), true);
    // The buttons, the strip and the detector must exist by now, since colocar uses the first two.
    // _leerEstado lays out only when a flag differs from its default, so the call after it
    // guarantees a first layout.
    _leerEstado();
    colocar();
}

MarcoDeVentana::~MarcoDeVentana() {
    // When the frame is itself the top-level widget no filter was installed, hence the second
    // test.
    if (ventanaSeguida_ && ventanaSeguida_ != this) ventanaSeguida_->removeEventFilter(this);
}

// The comparison lets the filter call this on every resize or activation without a new layout
// unless one of the three flags changed.
void MarcoDeVentana::_leerEstado() {
    const bool maximizada = acciones_->estaMaximizada();
    const bool completa = acciones_->estaEnPantallaCompleta();
    const bool enfocada = acciones_->estaEnfocada();
    if (maximizada == maximizada_ && completa == pantallaCompleta_ && enfocada == enfocada_) return;
    maximizada_ = maximizada;
    pantallaCompleta_ = completa;
    enfocada_ = enfocada;
    colocar();
}

void MarcoDeVentana::colocar() {
    const QRectF controles = rectDeControles(pantallaCompleta_, QSizeF(size()));
    _DatosDelMarco nuevos;
    // The published rectangle is in window coordinates, but the margin below comes from the
    // frame's own. An empty one becomes a plain QRectF, so that two empty results compare equal.
    nuevos.controles = controles.isEmpty() ? QRectF() : controles.translated(mapTo(window(), QPoint(0, 0)));
    nuevos.margenSuperior = margenSuperiorDelMarco(controles);
    const int margen = int(nuevos.margenSuperior);
    // If the margin is 32, a frame 600 high leaves the content 568 from y = 32; with a margin of 0
    // it gets the full height.
    if (contenido_) contenido_->setGeometry(0, margen, width(), std::max(0, height() - margen));
    botones_->setVisible(!pantallaCompleta_);
    botones_->setEstado(maximizada_, enfocada_);
    botones_->move(width() - botones_->width(), 0);
    botones_->raise();
    borde_->setVisible(!maximizada_ && !pantallaCompleta_);
    borde_->setGeometry(0, 0, width(), int(kAltoDelBordeSuperior));
    // Raised after the buttons, so that the strip also takes the presses on the top pixels above
    // them.
    borde_->raise();
    // Repaint and signal happen only for new data, and datos_ is assigned first so that a slot
    // calling datos() reads the new values.
    if (nuevos == datos_) return;
    datos_ = nuevos;
    update();
    Q_EMIT datosCambiados();
}

void MarcoDeVentana::seguirVentana() {
    QWidget* ventana = window();
    if (ventana != ventanaSeguida_) {
        if (ventanaSeguida_ && ventanaSeguida_ != this) ventanaSeguida_->removeEventFilter(this);
        ventanaSeguida_ = ventana;
        if (ventana != this) ventana->installEventFilter(this);
    }
    // Done even when the top-level widget is the same, because its platform window may have been
    // created or replaced since.
    detector_->observar(ventana->windowHandle());
}

void MarcoDeVentana::resizeEvent(QResizeEvent*) { colocar(); }

void MarcoDeVentana::showEvent(QShowEvent*) {
    seguirVentana();
    _leerEstado();
    // Needed even if no flag changed: the frame may now sit elsewhere in its window, which changes
    // the mapped rectangle.
    colocar();
}

void MarcoDeVentana::paintEvent(QPaintEvent*) {
    // The caption strip: the surface the panes below it start from.
    QPainter p(this);
    p.fillRect(QRectF(0, 0, width(), datos_.margenSuperior), TolvanColorsX::colors(this).superficie);
}

bool MarcoDeVentana::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ventanaSeguida_) {
        switch (evento->type()) {
            case QEvent::Show:
            // A new native window may bring another QWindow, and the detector would go on
            // listening to the old one.
            case QEvent::WinIdChange:
                detector_->observar(ventanaSeguida_->windowHandle());
                _leerEstado();
                break;
            case QEvent::WindowStateChange:
            case QEvent::ActivationChange:
            case QEvent::WindowActivate:
            case QEvent::WindowDeactivate:
            case QEvent::Resize:
                _leerEstado();
                break;
            default:
                break;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

}  // namespace tolvan
