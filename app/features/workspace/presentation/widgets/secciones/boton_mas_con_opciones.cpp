/*
 * Runs the floating button and the life of its menu. A press reaches `_tocar`, which asks the
 * source for a menu when no layer exists and otherwise turns the running animation round. `_abrir`
 * builds the layer, and from then on the single progress value of `menu_` drives veil, rotation
 * and items through `alAvanzarElMenu`. Closing only reverses that animation; the layer and the
 * data of the opening are released in `_alCambiarEstado`, once the state is `cerrada`. `ruta_` is
 * therefore set during the closing too, and `_yendoAAbierto` tells the two directions apart.
 */
#include "features/workspace/presentation/widgets/secciones/boton_mas_con_opciones.h"

#include "core/ui/animaciones.h"
#include "core/ui/tactil/respuesta_tactil.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/secciones/menu_del_boton_mas.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

// Fractions of the opening, whose 300 ms are `kMsAbrir`; a change there has to be carried over to
// both divisors.
constexpr double kPaso = 50.0 / 300.0;
constexpr double kTramo = 200.0 / 300.0;

const TramoDeCurva kVueltaAcelerada{kCurvaAceleradaEnfatizada, true, 0.0, 1.0};
// The turn uses the first 0.8 of the opening, 240 ms of 300, and the veil the first 0.6, 180 ms.
const TramoDeCurva kGiroDeIda{kCurvaConRebote, false, 0.0, 0.8};
const TramoDeCurva kVeloDeIda{kCurvaEstandar, false, 0.0, 0.6};
const TramoDeCurva kEscalaDeEntrada{kCurvaConRebote, false, 0.0, 1.0};
const TramoDeCurva kOpacidadDeEntrada{kCurvaEstandar, false, 0.0, 0.6};

QColor mezclaDeColores(const QColor& a, const QColor& b, double t) {
    // Rounds each channel to the nearest integer: from 0 to 255 at 0.14 gives 35.7, so 36. `t` is
    // not limited here; the caller keeps it in range.
    auto canal = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(canal(a.red(), b.red()), canal(a.green(), b.green()), canal(a.blue(), b.blue()),
                  canal(a.alpha(), b.alpha()));
}

}  // namespace

// Index 0 gives 0 to 0.667, index 1 gives 0.167 to 0.833 and index 2 gives 0.333 to 1. Later items
// would run past the end, so the start is capped and they move together with the third.
IntervaloDeElemento intervaloDeElemento(int indice) {
    const double desde = std::min(indice * kPaso, 1.0 - kTramo);
    return {desde, std::min(desde + kTramo, 1.0)};
}

// A window 320 wide gives 288; from 328 on the result stays at 296.
double anchoDePildora(double anchoDeVentana) { return std::min(anchoDeVentana - 32.0, 296.0); }

// With the button's top at 500 and two items 60 high, the first box spans 428 to 488 and the
// second 360 to 420. Widths may differ, since each box is placed from the right edge.
std::vector<QRectF> colocarElementos(const QRectF& boton, const std::vector<QSizeF>& tamanos) {
    std::vector<QRectF> cajas;
    cajas.reserve(tamanos.size());
    double abajo = boton.top() - 12.0;
    for (const QSizeF& t : tamanos) {
        cajas.emplace_back(boton.right() - t.width(), abajo - t.height(), t.width(), t.height());
        abajo -= t.height() + 8.0;
    }
    return cajas;
}

// ---- _BotonCircular ----

_BotonCircular::_BotonCircular(Clock& reloj, QWidget* parent) : QAbstractButton(parent), presion_(90, 90, reloj) {
    setFixedSize(kLado, kLado);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // The press scale is not stored: each animation step asks for a repaint, and `paintEvent`
    // reads it from `presion_`.
    connect(&presion_, &AnimacionDeAvance::avanzo, this, [this] { update(); });
    connect(this, &QAbstractButton::pressed, this, [this] { presion_.avanzar(); });
    connect(this, &QAbstractButton::released, this, [this] { presion_.retroceder(); });
}

void _BotonCircular::setGiro(double giro) {
    if (giro == giro_) return;
    giro_ = giro;
    update();
}

void _BotonCircular::setEntrada(double escala, double opacidad) {
    if (escala == escalaDeEntrada_ && opacidad == opacidadDeEntrada_) return;
    escalaDeEntrada_ = escala;
    opacidadDeEntrada_ = opacidad;
    update();
}

double _BotonCircular::escalaDePresion() const {
    // Goes from 1.0 at rest down to 0.9 when fully pressed.
    return 1.0 - 0.1 * presion_.curvado(TramoDeCurva{kCurvaEstandar}, TramoDeCurva{kCurvaEstandar});
}

QRectF _BotonCircular::circulo() const { return QRectF(kHolgura, kHolgura, kDiametro, kDiametro); }

// Limits the clickable area to the circle. The widget is 68 square with its centre at 34, so a
// point at (5, 5) lies about 41 away, beyond the radius of 28, and does not press.
bool _BotonCircular::hitButton(const QPoint& pos) const {
    const QPointF d = QPointF(pos) - circulo().center();
    return std::hypot(d.x(), d.y()) <= kDiametro / 2.0;
}

void _BotonCircular::paintEvent(QPaintEvent*) {
    if (ocultoEnFoto_ || opacidadDeEntrada_ <= 0.0) return;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(std::clamp(opacidadDeEntrada_, 0.0, 1.0));
    const QPointF centro = circulo().center();
    const double escala = escalaDeEntrada_ * escalaDePresion();
    // Moving the origin to the centre and back makes the circle scale about its middle instead of
    // the widget's corner.
    p.translate(centro);
    p.scale(escala, escala);
    p.translate(-centro);
    // A soft shadow under the circle, then the circle and the "+".
    p.setPen(Qt::NoPen);
    // Three faint circles, the widest first, overlap and so darken toward the button. The widest
    // reaches 3 px out and 1.5 down, within the 6 px of `kHolgura`.
    for (int i = 3; i >= 1; --i) {
        p.setBrush(QColor(0, 0, 0, 18));
        p.drawEllipse(circulo().translated(0, 1.5).adjusted(-i, -i, i, i));
    }
    // `giro_` is clamped for the colour mix alone; the rotation below takes it as it is.
    p.setBrush(mezclaDeColores(c.acento, c.texto, 0.14 * std::clamp(giro_, 0.0, 1.0)));
    p.drawEllipse(circulo());
    if (hasFocus()) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c.sobreAcento, 2));
        p.drawEllipse(circulo().adjusted(3, 3, -3, -3));
    }
    p.translate(centro);
    // The origin is at the centre here, so the icon turns in place; at a `giro_` of 1 the 45° make
    // the "+" a "×".
    p.rotate(giro_ * 45.0);
    pintarIcono(p, "add", QRectF(-14, -14, 28, 28), c.sobreAcento);
}

// ---- BotonMasConOpciones ----

BotonMasConOpciones::BotonMasConOpciones(FuenteDelBotonMas& fuente, Claves claves, QString etiqueta, Clock& reloj,
                                         QWidget* parent)
    : _BotonCircular(reloj, parent),
      fuente_(fuente),
      claves_(std::move(claves)),
      etiqueta_(std::move(etiqueta)),
      reloj_(reloj),
      menu_(kMsAbrir, kMsCerrar, reloj),
      entrada_(kMsEntrada, kMsEntrada, reloj) {
    setObjectName(claves_.boton);
    setToolTip(etiqueta_);
    setEntrada(0.6, 0.0);  // invisible until its first entrance
    connect(this, &QAbstractButton::clicked, this, [this] { _tocar(); });
    connect(&menu_, &AnimacionDeAvance::avanzo, this, [this] { alAvanzarElMenu(); });
    connect(&menu_, &AnimacionDeAvance::estadoCambio, this,
            [this](AnimacionDeAvance::Estado e) { _alCambiarEstado(e); });
    connect(&entrada_, &AnimacionDeAvance::avanzo, this, [this] { alAvanzarLaEntrada(); });
    actualizarAccesibilidad();
}

BotonMasConOpciones::~BotonMasConOpciones() {
    menu_.detener();
    entrada_.detener();
    // An open menu goes after the current frame: it never paints with what goes now.
    if (ruta_) {
        QPointer<_RutaDelMenu> ruta = ruta_;
        // The layer is the timer's context object, so the call is dropped if the layer is
        // destroyed before it runs.
        QTimer::singleShot(0, ruta, [ruta] { delete ruta.data(); });
    }
}

QWidget* BotonMasConOpciones::rutaDelMenu() const { return ruta_; }

bool BotonMasConOpciones::_yendoAAbierto() const {
    return menu_.estado() == AnimacionDeAvance::Estado::avanzando ||
           menu_.estado() == AnimacionDeAvance::Estado::completa;
}

void BotonMasConOpciones::showEvent(QShowEvent* event) {
    _BotonCircular::showEvent(event);
    // Show events come each time the button reappears, but the entrance starts by itself only
    // once. `_reaparecer` clears the flag too, so calling it before the first show does not lead
    // to a second entrance.
    if (primeraEntrada_) {
        primeraEntrada_ = false;
        _reaparecer();
    }
}

void BotonMasConOpciones::_reaparecer() {
    primeraEntrada_ = false;
    if (!animacionesActivas()) {
        entrada_.fijar(1.0);
        alAvanzarLaEntrada();
        return;
    }
    // The starting look is applied before the animation runs, so a button already on screen does
    // not stay at full size until the first step.
    entrada_.fijar(0.0);
    alAvanzarLaEntrada();
    entrada_.avanzar();
}

void BotonMasConOpciones::alAvanzarLaEntrada() {
    const double e = entrada_.valor();
    setEntrada(0.6 + 0.4 * kEscalaDeEntrada(e), kOpacidadDeEntrada(e));
}

void BotonMasConOpciones::_tocar() {
    if (!ruta_) {
        std::optional<MenuDelBotonMas> menu = fuente_.alTocar();
        if (menu) _abrir(std::move(*menu));
        return;
    }
    // While a layer exists the source is not asked: a press on an open menu closes it, and a press
    // during the closing opens the same menu again.
    _animarA(!_yendoAAbierto());
}

void BotonMasConOpciones::_abrir(MenuDelBotonMas menu) {
    QWidget* ventana = window();
    if (!ventana || !isVisible() || menu.opciones.empty()) return;
    // Three options and a caption make four items. This has to come before `alAvanzarElMenu`,
    // which sends the layer one entry per item.
    _armarElementos(static_cast<int>(menu.opciones.size()) + (menu.rotulo ? 1 : 0));
    RespuestaTactil::impactoLeve();
    // The picture behind the veil, without the button: its copy stands above the veil.
    setOcultoEnFoto(true);
    // `grab` paints the window within the call, so the flag has to be set only around it.
    QPixmap foto = ventana->grab();
    setOcultoEnFoto(false);
    menuMostrado_ = menu;
    ruta_ = new _RutaDelMenu(*this, menu, std::move(foto), animacionesActivas());
    ruta_->show();
    ruta_->raise();
    // Puts the veil and the items at their starting position before the animation takes its first
    // step.
    alAvanzarElMenu();
    ruta_->enfocar();
    _animarA(true);
    actualizarAccesibilidad();
}

void BotonMasConOpciones::_armarElementos(int cantidad) {
    elementos_.clear();
    for (int i = 0; i < cantidad; ++i) elementos_.push_back(intervaloDeElemento(i));
}

void BotonMasConOpciones::_animarA(bool abierto) {
    if (abierto) {
        menu_.avanzar();
    } else {
        menu_.retroceder();
    }
    actualizarAccesibilidad();
}

void BotonMasConOpciones::recuperarElFoco() {
    const QWidget* foco = QApplication::focusWidget();
    // Focus that lies outside the layer is left where it is.
    if (ruta_ && foco && (foco == ruta_ || ruta_->isAncestorOf(foco))) setFocus(Qt::OtherFocusReason);
}

void BotonMasConOpciones::_cerrar() {
    if (ruta_ && _yendoAAbierto()) _animarA(false);
}

void BotonMasConOpciones::_elegir(const OpcionDelBotonMas& opcion) {
    // Once the closing has begun further taps are ignored, so one opening yields at most one
    // choice.
    if (!menuMostrado_ || !_yendoAAbierto()) return;
    // Copied before the closing starts, so the signal does not depend on how long the option
    // behind the reference lives.
    const QVariant valor = opcion.valor;
    RespuestaTactil::clicDeSeleccion();
    _animarA(false);
    // The choice opens what it opens from the button, not from an option that is about to go:
    // what it opens gives the focus back to the button when it closes.
    recuperarElFoco();
    Q_EMIT alElegir(valor);
}

void BotonMasConOpciones::_alCambiarEstado(AnimacionDeAvance::Estado estado) {
    actualizarAccesibilidad();
    if (estado != AnimacionDeAvance::Estado::cerrada) return;
    // Has to run while `ruta_` is still set, because it checks whether the focus is inside the
    // layer.
    recuperarElFoco();
    QPointer<_RutaDelMenu> ruta = ruta_;
    // The members are cleared before the layer is hidden, so whatever the hiding sets off already
    // finds the menu closed.
    ruta_.clear();
    menuMostrado_.reset();
    elementos_.clear();
    if (ruta) {
        ruta->hide();
        ruta->deleteLater();
    }
    // The layer received the rotation while it existed, so the button's own is put back to rest
    // here.
    setGiro(0.0);
    update();
}

void BotonMasConOpciones::alAvanzarElMenu() {
    const TramoDeCurva giroIda = kGiroDeIda;
    const double giro = menu_.curvado(giroIda, kVueltaAcelerada);
    // Under the veil the button in its place is not painted again while the menu moves.
    if (!ruta_) {
        setGiro(giro);
        return;
    }
    std::vector<std::pair<double, double>> avance;
    avance.reserve(elementos_.size());
    for (const IntervaloDeElemento& e : elementos_) {
        const TramoDeCurva movIda{kCurvaConRebote, false, e.desde, e.hasta};
        const TramoDeCurva opIda{kCurvaEstandar, false, e.desde, e.hasta};
        const TramoDeCurva vuelta{kCurvaAceleradaEnfatizada, true, e.desde, e.hasta};
        // One pair per item in menu order, movement first and opacity second. On the way out the
        // two follow different curves, on the way back they share one.
        avance.emplace_back(menu_.curvado(movIda, vuelta), menu_.curvado(opIda, vuelta));
    }
    const double velo = menu_.curvado(kVeloDeIda, kVueltaAcelerada);
    ruta_->avanzar(velo, giro, avance);
}

void BotonMasConOpciones::actualizarAccesibilidad() {
    // During the closing the name already says "abrir", since a press would then open the menu
    // again.
    const bool abierto = ruta_ && _yendoAAbierto();
    const QString nombre = etiqueta_ + (abierto ? QStringLiteral(", cerrar") : QStringLiteral(", abrir"));
    setAccessibleName(nombre);
    if (ruta_) ruta_->copia()->setAccessibleName(nombre);
}

}  // namespace tolvan
