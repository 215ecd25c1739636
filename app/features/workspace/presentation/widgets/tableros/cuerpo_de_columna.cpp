// The body of a board column: its painted cards, their slots while a card is dragged over
// it, the tail zone, the empty hint and the "Nueva tarea" button.

#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"

#include "core/ui/animaciones.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/imagenes_del_tablero.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <functional>

namespace tolvan {

namespace {

// Fixed width of the copy that follows the pointer, whatever the column's width; empezarArrastre
// rescales the grab point to match.
constexpr double kAnchoDeCopia = 264;
constexpr double kAltoDeAyuda = 56;
constexpr double kAltoDeBoton = 44;

QString ayudaDeColumnaVacia() { return QStringLiteral("Sin tareas. Arrastrá una acá o creá una nueva."); }

}  // namespace

// The body is a drop target from here until its destructor runs, and it keeps the board by
// reference, so the board and its drag control must outlive it. No height is computed yet: mostrar
// only stores the cards until the first resizeEvent gives the column a width, and from then on
// changes flow through rehacerAlturas, colocar and paintEvent.
CuerpoDeColumna::CuerpoDeColumna(AnfitrionDeColumnas& anfitrion, const QString& clave, QWidget* parent)
    : ScrollDeColumna(parent), anfitrion_(anfitrion), clave_(clave), ayudaVacia_(ayudaDeColumnaVacia()) {
    setObjectName(QStringLiteral("board-column-body-") + clave);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Hover needs move events with no button held, which Qt sends only with tracking on.
    viewport()->setMouseTracking(true);
    // The viewport paints its whole surface: scrolling can move its pixels.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The button is a child of the viewport, not a painted row, so posicionar has to place it by
    // hand with the scroll offset taken off.
    nueva_ = new QPushButton(QStringLiteral("Nueva tarea"), viewport());
    nueva_->setObjectName(QStringLiteral("board-add-card-") + clave);
    nueva_->setAccessibleName(QStringLiteral("Nueva tarea"));
    nueva_->setFlat(true);
    nueva_->setCursor(Qt::PointingHandCursor);
    nueva_->setMinimumHeight(int(kAltoDeBoton));
    nueva_->setIcon(glifoDeTablero(GlifoDeTablero::mas, TolvanColorsX::colors(this).textoSecundario));
    nueva_->setIconSize(QSize(18, 18));
    connect(nueva_, &QPushButton::clicked, this, [this] { anfitrion_.crearTareaEn(clave_); });
    pulsacion_ = new PulsacionLarga(anfitrion_.reloj(), this);
    // The card is looked up again at the point of the press, in viewport coordinates. Clearing
    // presionada_ makes the release that follows do nothing, so a long press does not also open
    // the card, and a later move starts no drag.
    connect(pulsacion_, &PulsacionLarga::cumplida, this, [this](const QPointF& punto, const QPoint&) {
        const auto clave = tarjetaEn(punto.toPoint());
        presionada_.reset();
        viewport()->update();
        const auto t = clave ? anfitrion_.foto()->tarjeta(*clave) : nullptr;
        if (t && !t->id.isEmpty()) anfitrion_.moverTarjetaA(t->id);
    });
    // The timer ticks about 60 times a second, and only while a slot or a pulse is moving: mostrar
    // and abrirHueco start it, animar stops it.
    cuadros_.setInterval(16);
    connect(&cuadros_, &QTimer::timeout, this, &CuerpoDeColumna::animar);
    anfitrion_.arrastre().registrar(this);
}

CuerpoDeColumna::~CuerpoDeColumna() { anfitrion_.arrastre().quitar(this); }

// The floor of 40 keeps the width usable when the column is squeezed: a viewport of 280 gives 264,
// one of 30 gives 40 instead of 14.
double CuerpoDeColumna::anchoDeTarjeta() const { return std::max(40.0, viewport()->width() - 2 * kRellenoX); }

// Works in a fixed order: forget what was kept for the changed cards, start the pulses of the new
// ones, re-place the slots while the old list is still there to compare with, then swap the list
// and measure. The heights are read from the board's current snapshot, so it must already hold
// these cards when this is called.
void CuerpoDeColumna::mostrar(const QStringList& tarjetas, bool conChip, const QSet<QString>& cambiadas) {
    for (const QString& c : cambiadas) {
        altos_.remove(c);
        disposicionesGuardadas_.remove(c);
        impresiones_.remove(c);
    }
    // A card that shows up here plays its moved pulse when its task was just moved.
    const QSet<QString> antes(tarjetas_.cbegin(), tarjetas_.cend());
    for (const QString& clave : tarjetas) {
        if (antes.contains(clave)) continue;
        // A pulse is kept only when it was pending and is really running after iniciar; the others
        // are dropped with the local pointer, so pulsos_ does not make the timer run for nothing.
        auto pulso = std::make_shared<TaskMovedPulse>(clave, anfitrion_.reloj());
        if (!pulso->pendiente()) continue;
        pulso->iniciar(animacionesActivas());
        if (pulso->animando()) pulsos_.insert(clave, std::move(pulso));
    }
    // A card that left the column takes its pulse with it; otherwise pulsoEnCurso would go on
    // answering for a card that is no longer here until the pulse ended.
    if (!pulsos_.isEmpty()) {
        const QSet<QString> ahora(tarjetas.cbegin(), tarjetas.cend());
        for (auto it = pulsos_.begin(); it != pulsos_.end();)
            it = ahora.contains(it.key()) ? std::next(it) : pulsos_.erase(it);
    }
    const bool cambioDeChip = conChip != conChip_;
    if (tarjetas != tarjetas_) reubicarHuecos(int(tarjetas.size()));
    tarjetas_ = tarjetas;
    conChip_ = conChip;
    // The chip takes part in the height, the layout and the picture. disposicionDe notices a stale
    // layout only by its card pointer, so a change of chip has to empty the stores by hand.
    if (cambioDeChip) {
        altos_.clear();
        disposicionesGuardadas_.clear();
        impresiones_.clear();
    }
    if (!pulsos_.isEmpty() && !cuadros_.isActive()) cuadros_.start();
    rehacerAlturas();
}

// Fills in the missing heights and places everything. Before the first resize the width means
// nothing, so it leaves without measuring; resizeEvent sets medido_ and calls it again with the
// cards that mostrar stored meanwhile.
void CuerpoDeColumna::rehacerAlturas() {
    if (!medido_) return;
    const double ancho = anchoDeTarjeta();
    // Text wraps by width, so nothing measured at another width can stay. anchoMedido_ starts at
    // -1 and the card width is at least 40, so the first pass always enters here.
    if (ancho != anchoMedido_) {
        altos_.clear();
        disposicionesGuardadas_.clear();
        impresiones_.clear();
        anchoMedido_ = ancho;
    }
    const auto foto = anfitrion_.foto();
    // Only cards without a height are measured, which keeps a refresh cheap when few cards
    // changed. A key the snapshot does not know still gets the minimum height, since each entry of
    // tarjetas_ needs a row at the same index in filas_.
    for (const QString& c : tarjetas_) {
        if (altos_.contains(c)) continue;
        const auto t = foto->tarjeta(c);
        altos_.insert(
            c, t ? altoDeTarjeta(t->datos, ancho, anfitrion_.fuentes(), conChip_) : DisposicionDeTarjeta::kMinimo);
    }
    colocar();
}

// Current size of a slot, interpolated in a straight line over kAperturaMs. A slot opening from 4
// to 34 is 19 after 60 ms, and the tail going from 24 to 48 is 30 after 30 ms. A slot with no
// entry is closed; past the end the time is clamped, so a finished entry keeps giving its final
// size. With animations off it jumps straight to that size.
double CuerpoDeColumna::aperturaDe(int hueco) const {
    const auto it = aperturas_.constFind(hueco);
    const double cerrado = hueco == int(tarjetas_.size()) ? kColaCerrada : kHuecoCerrado;
    if (it == aperturas_.cend()) return cerrado;
    if (!animacionesActivas()) return it->hasta;
    const double t = std::clamp(double(anfitrion_.reloj().now() - it->inicio) / kAperturaMs, 0.0, 1.0);
    return it->desde + (it->hasta - it->desde) * t;
}

// The rows must be placed first: the correction decides which cards are in view from their places
// and from the scroll range.
void CuerpoDeColumna::colocar() {
    posicionar();
    corregirALaVista();
    viewport()->update();
}

bool CuerpoDeColumna::corregirALaVista() {
    // The heights of the cards out of view are estimates: the cards in view take their
    // laid-out height (a few rounds at most, as a correction moves the others). A column the
    // board does not show now has no card in view.
    const bool aLaVista = medido_ && !areaVisibleGlobal(viewport()).isEmpty();
    bool alguna = false;
    for (int ronda = 0; ronda < 3 && aLaVista; ++ronda) {
        const double arriba = verticalScrollBar()->value();
        const double abajo = arriba + viewport()->height();
        bool corregida = false;
        // The loop only writes to altos_. posicionar rebuilds filas_, so it has to wait until the
        // loop over them is over.
        for (const Fila& f : filas_) {
            if (f.y + f.alto < arriba || f.y > abajo) continue;
            const double alto = disposicionDe(f.clave).alto;
            // Differences of up to half a pixel are left alone, so rounding does not cause another
            // round of placing.
            if (std::abs(alto - f.alto) <= 0.5) continue;
            altos_.insert(f.clave, alto);
            corregida = true;
        }
        if (!corregida) break;
        alguna = true;
        posicionar();
    }
    return alguna;
}

void CuerpoDeColumna::alCambiarLoVisible() {
    if (corregirALaVista()) viewport()->update();
}

// Rebuilds filas_, the total height, the scroll range and the button's place from altos_ and the
// slots. With one card 100 high and closed slots: 6 of padding and a slot of 4 put the card at 10
// to 110, the tail of 24 ends at 134, the button starts at 138, and 44 plus 6 make a total of 188.
void CuerpoDeColumna::posicionar() {
    filas_.clear();
    double y = kRellenoY;
    for (int i = 0; i < tarjetas_.size(); ++i) {
        y += aperturaDe(i);
        const double alto = altos_.value(tarjetas_[i], DisposicionDeTarjeta::kMinimo);
        filas_.push_back({tarjetas_[i], y, alto});
        y += alto;
    }
    // The hint takes the place of the rows: in an empty column at rest it spans 10 to 66, the
    // button starts at 94 and the total is 144. A null box tells paintEvent to draw no hint.
    if (tarjetas_.isEmpty()) {
        y += 4;
        cajaDeAyuda_ = QRectF(kRellenoX, y, anchoDeTarjeta(), kAltoDeAyuda);
        y += kAltoDeAyuda;
    } else {
        cajaDeAyuda_ = QRectF();
    }
    y += aperturaDe(int(tarjetas_.size()));
    y += 4;
    const double yBoton = y;
    y += kAltoDeBoton + kRellenoY;
    alto_ = y;
    QScrollBar* barra = verticalScrollBar();
    // Shrinking the range can clamp the scroll value, and Qt then calls scrollContentsBy, which
    // enters this method again. filas_ and alto_ must therefore be complete before this line.
    barra->setRange(0, std::max(0, int(std::ceil(alto_ - viewport()->height()))));
    barra->setPageStep(std::max(1, viewport()->height()));
    barra->setSingleStep(40);
    // The scroll value is read after setRange, so a value that was just clamped is the one used.
    nueva_->setGeometry(int(kRellenoX), int(yBoton) - barra->value(), int(anchoDeTarjeta()), int(kAltoDeBoton));
}

std::optional<QRectF> CuerpoDeColumna::cajaDe(const QString& clave) const {
    const double d = verticalScrollBar()->value();
    for (const Fila& f : filas_)
        if (f.clave == clave) return QRectF(kRellenoX, f.y - d, anchoDeTarjeta(), f.alto);
    return std::nullopt;
}

// A row owns its top edge but not its bottom one, so a point belongs to one card at most. The gaps
// between cards and the side padding give none, which is how the pointer handlers recognise empty
// space.
std::optional<QString> CuerpoDeColumna::tarjetaEn(QPoint enLaVista) const {
    const double y = enLaVista.y() + verticalScrollBar()->value();
    if (enLaVista.x() < kRellenoX || enLaVista.x() > kRellenoX + anchoDeTarjeta()) return std::nullopt;
    for (const Fila& f : filas_)
        if (y >= f.y && y < f.y + f.alto) return f.clave;
    return std::nullopt;
}

// Lays the text out at most once per card object: a kept layout is valid while the snapshot hands
// out the same pointer, and is made again when the pointer differs. A key missing from the
// snapshot gets a default layout. The reference points into the hash, so it must not be held
// across an insertion or a removal there.
const DisposicionDeTarjeta& CuerpoDeColumna::disposicionDe(const QString& clave) {
    const auto t = anfitrion_.foto()->tarjeta(clave);
    auto it = disposicionesGuardadas_.find(clave);
    if (it == disposicionesGuardadas_.end() || it->tarjeta != t) {
        Disposicion nueva;
        nueva.tarjeta = t;
        if (t) nueva.d = disponerTarjeta(t->datos, anchoDeTarjeta(), anfitrion_.fuentes(), conChip_);
        ++disposiciones_;
        it = disposicionesGuardadas_.insert(clave, std::move(nueva));
    }
    return it->d;
}

// The comparisons are strict: a card that only touches an edge of the view is not listed, although
// corregirALaVista does lay it out.
QStringList CuerpoDeColumna::clavesVisibles() const {
    QStringList r;
    const double arriba = verticalScrollBar()->value();
    const double abajo = arriba + viewport()->height();
    for (const Fila& f : filas_)
        if (f.y + f.alto > arriba && f.y < abajo) r.push_back(f.clave);
    return r;
}

std::shared_ptr<const TarjetaDelTablero> CuerpoDeColumna::tarjeta(const QString& clave) const {
    return anfitrion_.foto()->tarjeta(clave);
}

// A card with an empty id can be shown but not opened or moved; the pointer and key handlers make
// the same check before they call the board.
void CuerpoDeColumna::abrir(const QString& clave) {
    if (const auto t = tarjeta(clave); t && !t->id.isEmpty()) anfitrion_.abrirTarjeta(t->id);
}

void CuerpoDeColumna::pedirMoverA(const QString& clave) {
    if (const auto t = tarjeta(clave); t && !t->id.isEmpty()) anfitrion_.moverTarjetaA(t->id);
}

// Being in the map is not enough: a finished pulse stays there until the next tick of animar
// removes it.
bool CuerpoDeColumna::pulsoEnCurso(const QString& clave) const {
    const auto it = pulsos_.constFind(clave);
    return it != pulsos_.cend() && (*it)->animando();
}

void CuerpoDeColumna::setAyudaVacia(const QString& texto) {
    ayudaVacia_ = texto;
    viewport()->update();
}

QString CuerpoDeColumna::textoDeAyuda() const { return sobreCuerpo_ ? QStringLiteral("Soltar acá") : ayudaVacia_; }

// One frame of the animations. Whether anything still moves is decided before placing, yet colocar
// runs even on the last tick: there the slots have reached their final size, and stopping without
// it would leave them a little short of it.
void CuerpoDeColumna::animar() {
    bool sigue = false;
    if (animacionesActivas())
        for (auto it = aperturas_.cbegin(); it != aperturas_.cend(); ++it)
            if (anfitrion_.reloj().now() - it->inicio < kAperturaMs) sigue = true;
    for (auto it = pulsos_.begin(); it != pulsos_.end();) {
        if ((*it)->animando()) {
            sigue = true;
            ++it;
        } else {
            it = pulsos_.erase(it);
        }
    }
    colocar();
    if (!sigue) cuadros_.stop();
}

void CuerpoDeColumna::abrirHueco(std::optional<LugarDeSoltar> lugar) {
    // The pointer sends many moves over the same slot; without this return each one would restart
    // the 120 ms and the slot would hardly open.
    if (lugar == lugar_) return;
    const int n = int(tarjetas_.size());
    // Turns a place into its key in aperturas_: a card slot uses the card's index, the tail uses
    // n. The body of an empty column has no slot, only the tint from sobreCuerpo_.
    auto indice = [n](const std::optional<LugarDeSoltar>& l) -> std::optional<int> {
        if (!l) return std::nullopt;
        if (l->tipo == LugarDeSoltar::Tipo::antesDe) return l->indice;
        if (l->tipo == LugarDeSoltar::Tipo::cola) return n;
        return std::nullopt;
    };
    const int64_t ahora = anfitrion_.reloj().now();
    // Both slots start from the size they have now, not from closed or open. One that was half
    // open at 19 closes from 19 to 4, so a pointer that turns back midway causes no jump.
    if (const auto viejo = indice(lugar_)) {
        const double cerrado = *viejo == n ? kColaCerrada : kHuecoCerrado;
        aperturas_[*viejo] = {aperturaDe(*viejo), cerrado, ahora};
    }
    if (const auto nuevo = indice(lugar)) {
        const double abierto = *nuevo == n ? kColaAbierta : kHuecoAbierto;
        aperturas_[*nuevo] = {aperturaDe(*nuevo), abierto, ahora};
    }
    lugar_ = lugar;
    sobreCuerpo_ = lugar && lugar->tipo == LugarDeSoltar::Tipo::cuerpo;
    if (!cuadros_.isActive()) cuadros_.start();
    colocar();
}

void CuerpoDeColumna::reubicarHuecos(int n) {
    // The slots are kept by their place among the cards, and a slot closing (or closed) at
    // one place would stand at another once the cards change, or past the last one, where it
    // paints as an open slot that nothing ever closes. Only the slot the pointer is over is
    // kept, at its place among the new cards, already open.
    aperturas_.clear();
    if (!lugar_) return;
    // Keeps the place meaningful for the new count. With three cards left, a place before index 3
    // has no card to go before and becomes the tail; a body place becomes the tail once the column
    // has cards.
    if (n == 0)
        lugar_ = LugarDeSoltar{};  // an empty column takes a card on its body
    else if (lugar_->tipo == LugarDeSoltar::Tipo::cuerpo ||
             (lugar_->tipo == LugarDeSoltar::Tipo::antesDe && lugar_->indice >= n))
        lugar_ = {LugarDeSoltar::Tipo::cola, -1};
    sobreCuerpo_ = lugar_->tipo == LugarDeSoltar::Tipo::cuerpo;
    if (sobreCuerpo_) return;
    const int indice = lugar_->tipo == LugarDeSoltar::Tipo::cola ? n : lugar_->indice;
    const double abierto = indice == n ? kColaAbierta : kHuecoAbierto;
    // Start and end are the same size, so aperturaDe gives the open size at once and the opening
    // is not played again under a still pointer.
    aperturas_[indice] = {abierto, abierto, anfitrion_.reloj().now()};
}

// The middles are in content coordinates, so the scroll is added to the pointer. A card at 10 to
// 110 has its middle at 60: a pointer at 50 in the view is above it unscrolled, but below it with
// a scroll of 30, where it counts as 80.
LugarDeSoltar CuerpoDeColumna::lugarEn(QPoint enLaVista) const {
    std::vector<double> mitades;
    mitades.reserve(filas_.size());
    for (const Fila& f : filas_) mitades.push_back(f.y + f.alto / 2);
    return lugarDeSoltar(enLaVista.y() + verticalScrollBar()->value(), mitades);
}

// Matches the type that empezarArrastre puts in its load; loads of another type, such as a dragged
// column, are refused here.
bool CuerpoDeColumna::aceptaArrastre(const CargaDeArrastre& carga) const {
    return carga.tipo == QLatin1String("tarjeta");
}

// The point comes in the coordinates of the scroll area, while the rows are measured from the
// viewport inside it.
void CuerpoDeColumna::arrastreSobre(const CargaDeArrastre&, QPoint local) {
    abrirHueco(lugarEn(viewport()->mapFrom(this, local)));
}

void CuerpoDeColumna::arrastreFuera(const CargaDeArrastre&) { abrirHueco(std::nullopt); }

// The place is worked out while the slots are still open, so the drop lands where the user saw the
// gap. antesDe stays empty for the tail, the body or a card the snapshot lacks, which the board
// takes as the end of the column.
void CuerpoDeColumna::soltarArrastre(const CargaDeArrastre& carga, QPoint local) {
    const LugarDeSoltar lugar = lugarEn(viewport()->mapFrom(this, local));
    std::optional<QString> antesDe;
    if (lugar.tipo == LugarDeSoltar::Tipo::antesDe) {
        const auto t = anfitrion_.foto()->tarjeta(tarjetas_[lugar.indice]);
        if (t) antesDe = t->id;
    }
    // The drag state is dropped at once, with no closing animation, and the board is told last, so
    // whatever it does in answer meets a column with its slots closed.
    aperturas_.clear();
    lugar_.reset();
    sobreCuerpo_ = false;
    colocar();
    anfitrion_.soltarTarjeta(carga.id, clave_, antesDe);
}

void CuerpoDeColumna::resizeEvent(QResizeEvent* event) {
    ScrollDeColumna::resizeEvent(event);
    medido_ = true;
    rehacerAlturas();
}

void CuerpoDeColumna::scrollContentsBy(int dx, int dy) {
    // The cards already painted move with the pixels (the viewport paints its own opaque
    // background); only the uncovered strip is painted again, unless heights were corrected.
    viewport()->scroll(dx, dy);
    Q_EMIT desplazada();
    // The rows do not move in content coordinates; this call is for the button. The scroll above
    // has already shifted it as a child of the viewport, and the absolute place set here keeps it
    // from drifting.
    posicionar();
    if (corregirALaVista()) viewport()->update();
}

std::optional<QString> CuerpoDeColumna::ayudaEn(QPoint enLaVista) {
    const auto clave = tarjetaEn(enLaVista);
    if (!clave) return std::nullopt;
    const auto t = tarjeta(*clave);
    const auto caja = cajaDe(*clave);
    if (!t || !caja) return std::nullopt;
    const DisposicionDeTarjeta& d = disposicionDe(*clave);
    // The layout's areas are relative to the card: a point at (30, 60) over a card whose corner is
    // at (8, 10) is tested as (22, 50).
    const QPointF dentro = QPointF(enLaVista) - caja->topLeft();
    // Relies on the layout giving a creator area only to a card that has a creator, since the
    // pointer is not checked here.
    if (d.creador && d.creador->contains(dentro)) return QStringLiteral("Creada por ") + t->datos.creator->name;
    if (d.responsables && d.responsables->contains(dentro)) {
        QStringList nombres;
        for (const auto& x : t->datos.people) nombres.push_back(x.name);
        return nombres.join(QStringLiteral(", "));
    }
    if (d.pregunta && d.pregunta->contains(dentro)) return textoDePregunta(t->datos.answered);
    if (d.importante && d.importante->contains(dentro)) return QStringLiteral("Importante");
    if (d.barra && d.barra->contains(dentro)) return etiquetaDeAvance(t->datos.progress);
    return std::nullopt;
}

// The cards are not widgets and have no tooltips of their own, so the request is answered here
// from the painted areas. Over anything without a text, the previous tooltip is hidden.
bool CuerpoDeColumna::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* e = static_cast<QHelpEvent*>(event);
        if (const auto ayuda = ayudaEn(e->pos()))
            QToolTip::showText(e->globalPos(), *ayuda, viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return ScrollDeColumna::viewportEvent(event);
}

// ---- Painting ----

namespace {

// One number for the whole palette: a card painted in other colours (another theme, a frame
// of the theme's animation) is painted again.
std::size_t huellaDeColores(const TolvanColors& c) {
    // Each colour is mixed in after multiplying what came before, so the order counts as well as
    // the values; overflow just wraps, and alpha is included. Kept pictures are compared by this
    // number alone, so a colour that cards start to use has to be added to the list or its changes
    // will not repaint them.
    std::size_t h = 0;
    for (const QColor* x : {&c.fondo,    &c.superficie,    &c.superficieAlta, &c.superficieMasAlta,
                            &c.burbuja,  &c.burbujaPropia, &c.texto,          &c.textoSecundario,
                            &c.divisor,  &c.acento,        &c.sobreAcento,    &c.exito,
                            &c.verde,    &c.naranja,       &c.magenta,        &c.azul,
                            &c.amarillo, &c.rojo,          &c.advertencia,    &c.peligro})
        h = h * 1000003u ^ std::hash<quint64>{}(quint64(x->rgba64()));
    return h;
}

}  // namespace

// The budget counts cards that needed work, and those already up to date cost nothing. With five
// cards in range, none ready and a budget of 3, successive calls return 3, 2 and 0. Unlike
// corregirALaVista it does not ask whether the column is showing, as it is meant to run before
// that.
int CuerpoDeColumna::adelantar(int presupuesto) {
    const auto foto = anfitrion_.foto();
    if (!medido_ || presupuesto <= 0 || !foto) return 0;
    const TolvanColors c = TolvanColorsX::colors(this);
    const std::size_t colores = huellaDeColores(c);
    const qreal dpr = viewport()->devicePixelRatioF();
    int hechas = 0;
    // As corregirALaVista, over the part the column will show when it comes into view.
    for (int ronda = 0; ronda < 3 && hechas < presupuesto; ++ronda) {
        const double arriba = verticalScrollBar()->value();
        const double abajo = arriba + viewport()->height();
        bool corregida = false;
        for (const Fila& f : filas_) {
            if (hechas >= presupuesto) break;
            if (f.y + f.alto < arriba || f.y > abajo) continue;
            const auto t = foto->tarjeta(f.clave);
            if (!t) continue;
            // Asked before disposicionDe, because that call makes the missing layout and would
            // hide that there was work to do.
            const auto hecha = disposicionesGuardadas_.constFind(f.clave);
            bool trabajo = hecha == disposicionesGuardadas_.cend() || hecha->tarjeta != t;
            const DisposicionDeTarjeta& d = disposicionDe(f.clave);
            if (!impresionAlDia(f.clave, t, d, colores, dpr)) {
                // Only the chip is set, exactly as in the plain branch of pintarTarjetaEn. The
                // kept picture does not record the state it was painted with, so the two must stay
                // equal or the wrong look would be copied later.
                EstadoDePintura estado;
                if (conChip_) estado.chip = MilestoneState::base(c, t->workflow);
                impresionDe(f.clave, t, d, c, colores, fotos(), estado, dpr);
                trabajo = true;
            }
            if (trabajo) ++hechas;
            if (std::abs(d.alto - f.alto) <= 0.5) continue;
            altos_.insert(f.clave, d.alto);
            corregida = true;
        }
        if (!corregida) break;
        // Also reached when the budget ran out in this round, so the rows do not lag behind the
        // heights just corrected.
        posicionar();
    }
    return hechas;
}

// The functions hold a plain pointer to the board's picture store, so the result is meant for a
// painting done right away, not for keeping.
FotosDeTarjeta CuerpoDeColumna::fotos() {
    ImagenesDelTablero* imagenes = &anfitrion_.imagenes();
    FotosDeTarjeta r;
    r.portada = [imagenes](const AdjuntoDeImagen& a) { return imagenes->portada(a); };
    r.portadaRota = [imagenes](const AdjuntoDeImagen& a) { return imagenes->portadaRota(a); };
    r.foto = [imagenes](const QString& url) { return imagenes->foto(url); };
    return r;
}

void CuerpoDeColumna::pintarTarjetaEn(QPainter& p, const Fila& f, const TolvanColors& c, std::size_t colores) {
    const auto foto = anfitrion_.foto();
    const auto t = foto->tarjeta(f.clave);
    if (!t) return;
    const DisposicionDeTarjeta& d = disposicionDe(f.clave);
    const double desplazamiento = verticalScrollBar()->value();
    const FotosDeTarjeta fotos = this->fotos();
    EstadoDePintura estado;
    estado.sobrevolada = sobrevolada_ == f.clave;
    estado.presionada = presionada_ == f.clave;
    // The card being dragged stays in its row, faded to a quarter, while its copy follows the
    // pointer.
    const ControlDeArrastre& arrastre = anfitrion_.arrastre();
    if (arrastre.activo() && arrastre.carga().tipo == QLatin1String("tarjeta") && arrastre.carga().id == t->id)
        estado.opacidad = 0.25;
    if (conChip_) estado.chip = MilestoneState::base(c, t->workflow);
    const QPointF origen(kRellenoX, f.y - desplazamiento);
    const auto pulso = pulsos_.constFind(f.clave);
    const bool pulsando = pulso != pulsos_.cend() && (*pulso)->animando();
    if (!pulsando && !estado.sobrevolada && !estado.presionada && estado.opacidad == 1) {
        // The plain look, the one of almost every card on every frame, is copied.
        const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1;
        const QPixmap& imagen = impresionDe(f.clave, t, d, c, colores, fotos, estado, dpr);
        // Snaps the corner to whole device pixels, or the copied text would be resampled and look
        // blurred. At a ratio of 1.5, a y of 10.3 is 15.45 device pixels, rounded to 15 and drawn
        // at 10.
        p.drawPixmap(QPointF(std::round(origen.x() * dpr) / dpr, std::round(origen.y() * dpr) / dpr), imagen);
    } else {
        p.save();
        // Scales around the card's centre: without the two translations the card would grow away
        // from the viewport's corner and slide out of its row.
        if (pulsando) {
            const double escala = (*pulso)->escala();
            const QPointF centro = origen + QPointF(d.ancho / 2, d.alto / 2);
            p.translate(centro);
            p.scale(escala, escala);
            p.translate(-centro);
            estado.anilloDeMovida = (*pulso)->opacidadDelAnillo();
        }
        ++tarjetasPintadas_;
        pintarTarjeta(p, origen, t->datos, d, anfitrion_.fuentes(), c, fotos, estado);
        p.restore();
    }
    // Drawn over both branches and kept out of the stored picture, so moving the focus repaints no
    // card afresh.
    const int indice = int(tarjetas_.indexOf(f.clave));
    if (hasFocus() && indice == foco_) {
        p.setPen(QPen(c.acento, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(origen, QSizeF(d.ancho, d.alto)).adjusted(-2, -2, 2, 2), 14, 14);
    }
}

// Call it only with the plain state: the picture is stored without it and will be copied for other
// frames. The reference points into impresiones_ and holds until that hash changes.
const QPixmap& CuerpoDeColumna::impresionDe(const QString& clave, const std::shared_ptr<const TarjetaDelTablero>& t,
                                            const DisposicionDeTarjeta& d, const TolvanColors& c, std::size_t colores,
                                            const FotosDeTarjeta& fotos, const EstadoDePintura& estado, qreal dpr) {
    Impresion& im = impresiones_[clave];
    if (impresionAlDia(clave, t, d, colores, dpr)) return im.imagen;
    // Read before painting and compared afterwards, which is how a picture arriving in between is
    // noticed.
    const int imagenes = anfitrion_.imagenes().generacion();
    // Rounded up so that no edge is cut: a card of 264 by 100.5 at a ratio of 1.5 needs 396 by
    // 150.75 and gets 396 by 151.
    QPixmap imagen(QSize(int(std::ceil(d.ancho * dpr)), int(std::ceil(d.alto * dpr))));
    imagen.setDevicePixelRatio(dpr);
    imagen.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is moved into the store; a pixmap
        // must not be moved while a painter is active on it.
        QPainter q(&imagen);
        q.setRenderHint(QPainter::Antialiasing);
        ++tarjetasPintadas_;
        pintarTarjeta(q, QPointF(0, 0), t->datos, d, anfitrion_.fuentes(), c, fotos, estado);
    }
    // What a picture that arrived while painting changed is painted at the next repaint.
    im = Impresion{
        t,   QSizeF(d.ancho, d.alto), conChip_, colores, anfitrion_.imagenes().generacion() == imagenes ? imagenes : -1,
        dpr, std::move(imagen)};
    return im.imagen;
}

// Compares what the picture was made from with what is current, so a new input to a card's plain
// look needs a field here too. Cards are compared by pointer, and because the entry owns its card,
// a newer card cannot turn up at the same address and pass for the old one.
bool CuerpoDeColumna::impresionAlDia(const QString& clave, const std::shared_ptr<const TarjetaDelTablero>& t,
                                     const DisposicionDeTarjeta& d, std::size_t colores, qreal dpr) const {
    const auto it = impresiones_.constFind(clave);
    if (it == impresiones_.cend()) return false;
    const Impresion& im = *it;
    return im.tarjeta == t && im.tamano == QSizeF(d.ancho, d.alto) && im.conChip == conChip_ && im.colores == colores &&
           im.imagenes == anfitrion_.imagenes().generacion() && im.dpr == dpr && !im.imagen.isNull();
}

// Keeps the pictures of the cards in view (and a few around them) only.
void CuerpoDeColumna::podarImpresiones(const QRectF& vista) {
    // Up to 48 pictures are kept wherever they are. Beyond that, only those within one view height
    // above or below survive: a view 600 high scrolled to 1000 keeps the cards touching 400 to
    // 2200. Pictures of cards that left the column go here too.
    if (impresiones_.size() <= 48) return;
    const QRectF cerca = vista.adjusted(0, -vista.height(), 0, vista.height());
    QSet<QString> quedan;
    for (const Fila& f : filas_)
        if (f.y + f.alto >= cerca.top() && f.y <= cerca.bottom()) quedan.insert(f.clave);
    for (auto it = impresiones_.begin(); it != impresiones_.end();)
        it = quedan.contains(it.key()) ? std::next(it) : impresiones_.erase(it);
}

void CuerpoDeColumna::paintEvent(QPaintEvent* event) {
    ++repintados_;
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    const double desplazamiento = verticalScrollBar()->value();
    const QRectF vista(0, desplazamiento, viewport()->width(), viewport()->height());
    // The viewport is declared opaque, so Qt clears nothing beforehand and the whole exposed area
    // has to be filled first.
    p.fillRect(event->rect(), c.superficie);
    if (sobreCuerpo_) {
        QColor tinte = c.acento;
        tinte.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(tinte);
        p.drawRoundedRect(QRectF(viewport()->rect()).adjusted(2, 2, -2, -2), 14, 14);
    }
    // The slots that open for a dragged card, and the tail zone while it is over it.
    const int n = int(tarjetas_.size());
    for (auto it = aperturas_.cbegin(); it != aperturas_.cend(); ++it) {
        const int i = it.key();
        const double alto = aperturaDe(i);
        const double cerrado = i == n ? kColaCerrada : kHuecoCerrado;
        // Closed slots are plain gaps, and one within half a pixel of closed is not drawn.
        if (alto <= cerrado + 0.5) continue;
        // posicionar puts slot i right above card i, so its top is the card's top less the
        // opening. With the first slot fully open, the card is at 40 and the slot runs from 6 to
        // 40, drawn from 7 to 39. The tail starts at the bottom of the last card.
        const double y =
            i < n ? filas_[std::size_t(i)].y - alto : (n ? filas_.back().y + filas_.back().alto : kRellenoY);
        const QRectF hueco(kRellenoX, y - desplazamiento + 1, anchoDeTarjeta(), alto - 2);
        QColor tinte = c.acento;
        tinte.setAlphaF(i == n ? 0.12 : 0.18);
        p.setPen(i == n ? Qt::NoPen : QPen(c.acento, 1.5));
        p.setBrush(tinte);
        p.drawRoundedRect(hueco, 10, 10);
    }
    const std::size_t colores = huellaDeColores(c);
    for (const Fila& f : filas_) {
        if (f.y + f.alto < vista.top() || f.y > vista.bottom()) continue;
        // The 4 pixels on each side cover the focus ring, which reaches 3 pixels beyond the card;
        // without them a partial repaint could leave pieces of the ring behind.
        if (!event->rect().intersects(
                QRectF(0, f.y - desplazamiento - 4, viewport()->width(), f.alto + 8).toAlignedRect()))
            continue;
        pintarTarjetaEn(p, f, c, colores);
    }
    podarImpresiones(vista);
    if (!cajaDeAyuda_.isNull()) {
        QFont f = font();
        f.setPixelSize(13);
        p.setFont(f);
        p.setPen(sobreCuerpo_ ? c.legible(c.acento, c.superficie, 4.5) : c.textoSecundario);
        p.drawText(cajaDeAyuda_.translated(0, -desplazamiento), Qt::AlignCenter | Qt::TextWordWrap, textoDeAyuda());
    }
}

// ---- Pointer and keys ----

void CuerpoDeColumna::contextMenuEvent(QContextMenuEvent* event) {
    // On the desktop a right click on a card does what a long press does (the menu key is
    // taken as a key, with the focused card).
    const auto clave = event->reason() == QContextMenuEvent::Mouse ? tarjetaEn(event->pos()) : std::nullopt;
    const auto t = clave ? anfitrion_.foto()->tarjeta(*clave) : nullptr;
    // An ignored event goes on to the parent widget, so a right click outside the cards is still
    // available to it.
    if (!t || t->id.isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
    anfitrion_.moverTarjetaA(t->id);
}

void CuerpoDeColumna::mousePressEvent(QMouseEvent* event) {
    const QPoint en = event->position().toPoint();
    const auto clave = tarjetaEn(en);
    // Other buttons and presses on empty space are passed to the parent, which lets the board pan
    // from there.
    if (event->button() != Qt::LeftButton || !clave) {
        event->ignore();
        return;
    }
    // Focus is taken first because focusInEvent may choose the first card; the next line then puts
    // the focus on the pressed one.
    setFocus(Qt::MouseFocusReason);
    foco_ = int(tarjetas_.indexOf(*clave));
    presionada_ = clave;
    presionEn_ = en;
    pulsacion_->empezar(event->position(), event->globalPosition().toPoint());
    viewport()->update();
    event->accept();
}

void CuerpoDeColumna::mouseMoveEvent(QMouseEvent* event) {
    const QPoint en = event->position().toPoint();
    if (presionada_ && (event->buttons() & Qt::LeftButton)) {
        pulsacion_->mover(event->position());
        // Past this distance the press is a drag. The press is forgotten and the long press
        // cancelled before the drag starts, so neither can still open the card or ask for a move
        // while it is being carried.
        if (PulsacionLarga::lejos(presionEn_, en)) {
            const QString clave = *presionada_;
            presionada_.reset();
            pulsacion_->cancelar();
            empezarArrastre(clave, event->globalPosition().toPoint(), en);
        }
        return;
    }
    const auto sobre = tarjetaEn(en);
    if (sobre != sobrevolada_) {
        sobrevolada_ = sobre;
        const auto t = sobre ? anfitrion_.foto()->tarjeta(*sobre) : nullptr;
        viewport()->setCursor(t && !t->id.isEmpty() ? Qt::PointingHandCursor : Qt::OpenHandCursor);
        viewport()->update();
    }
    // Not ours: a pan of the board that began on empty space goes on.
    event->ignore();
}

void CuerpoDeColumna::mouseReleaseEvent(QMouseEvent* event) {
    if (!presionada_) {
        event->ignore();
        return;
    }
    // A press counts as a tap only if it was not a long one and the same card is under the pointer
    // at release; sliding off the card before letting go opens nothing.
    const bool larga = pulsacion_->soltar();
    const auto presionada = presionada_;
    presionada_.reset();
    viewport()->update();
    if (larga || !presionada || event->button() != Qt::LeftButton) return;
    if (tarjetaEn(event->position().toPoint()) != presionada) return;
    const auto t = anfitrion_.foto()->tarjeta(*presionada);
    if (t && !t->id.isEmpty()) anfitrion_.abrirTarjeta(t->id);
}

void CuerpoDeColumna::leaveEvent(QEvent* event) {
    // No move event arrives once the pointer is outside, so the card would otherwise stay
    // highlighted.
    sobrevolada_.reset();
    viewport()->update();
    ScrollDeColumna::leaveEvent(event);
}

void CuerpoDeColumna::empezarArrastre(const QString& clave, QPoint global, QPoint enLaVista) {
    const auto t = anfitrion_.foto()->tarjeta(clave);
    const auto caja = cajaDe(clave);
    if (!t || t->id.isEmpty() || !caja) return;
    // The copy the pointer carries: the card laid out 264 wide.
    const DisposicionDeTarjeta d = disponerTarjeta(t->datos, kAnchoDeCopia, anfitrion_.fuentes(), conChip_);
    const qreal dpr = devicePixelRatioF();
    QPixmap copia(QSize(int(std::ceil(d.ancho * dpr)), int(std::ceil(d.alto * dpr))));
    copia.setDevicePixelRatio(dpr);
    copia.fill(Qt::transparent);
    {
        QPainter p(&copia);
        const TolvanColors c = TolvanColorsX::colors(this);
        EstadoDePintura estado;
        if (conChip_) estado.chip = MilestoneState::base(c, t->workflow);
        ImagenesDelTablero& imagenes = anfitrion_.imagenes();
        FotosDeTarjeta fotos;
        fotos.portada = [&](const AdjuntoDeImagen& a) { return imagenes.portada(a); };
        fotos.foto = [&](const QString& url) { return imagenes.foto(url); };
        pintarTarjeta(p, QPointF(0, 0), t->datos, d, anfitrion_.fuentes(), c, fotos, estado);
    }
    // The grab point is scaled with the copy, so the pointer holds the same part of the card: on a
    // card 200 wide the factor is 1.32, and a press 100 across and 50 down becomes 132 and 66. The
    // minimum of 1 avoids dividing by zero.
    const double escala = d.ancho / std::max(1.0, caja->width());
    const QPointF dentro = (QPointF(enLaVista) - caja->topLeft()) * escala;
    ControlDeArrastre::Inicio inicio;
    inicio.origen = viewport();
    inicio.carga = {QStringLiteral("tarjeta"), t->id, int(tarjetas_.indexOf(clave))};
    inicio.copia = copia;
    // The wider copy can be shorter than the card because its text wraps less, so the vertical
    // grab point is held inside it.
    inicio.agarre = QPoint(int(dentro.x()), int(std::min(dentro.y(), d.alto - 1)));
    inicio.opacidad = 0.9;
    anfitrion_.arrastre().empezar(std::move(inicio), global);
    // Repainted after the drag has started, since the faded look depends on the drag being active.
    viewport()->update();
}

// Moves the focus to a row and scrolls just enough to show it. The index is clamped, so Up on the
// first card and Down on the last stay where they are. With a view 600 high at scroll 0, a row
// from 580 to 700 sets the scroll to 104, 4 of them margin.
void CuerpoDeColumna::enfocar(int indice) {
    if (tarjetas_.isEmpty()) return;
    foco_ = std::clamp(indice, 0, int(tarjetas_.size()) - 1);
    const Fila& f = filas_[std::size_t(foco_)];
    QScrollBar* barra = verticalScrollBar();
    if (f.y < barra->value()) barra->setValue(int(f.y) - 4);
    if (f.y + f.alto > barra->value() + viewport()->height())
        barra->setValue(int(std::ceil(f.y + f.alto - viewport()->height())) + 4);
    viewport()->update();
    // The rows are not widgets, so Qt announces no focus change between them; assistive tools are
    // told here, with the row's index as the child.
    QAccessibleEvent e(this, QAccessible::Focus);
    e.setChild(foco_);
    QAccessible::updateAccessibility(&e);
}

bool CuerpoDeColumna::enfocarTarea(const QString& taskId) {
    if (taskId.isEmpty()) return false;
    for (int i = 0; i < int(tarjetas_.size()); ++i) {
        const auto t = tarjeta(tarjetas_[i]);
        if (!t || t->id != taskId) continue;
        // Set before setFocus, so focusInEvent finds a valid card and does not pick the first one.
        foco_ = i;
        setFocus(Qt::OtherFocusReason);
        enfocar(i);
        return true;
    }
    return false;
}

void CuerpoDeColumna::keyPressEvent(QKeyEvent* event) {
    if (tarjetas_.isEmpty()) return ScrollDeColumna::keyPressEvent(event);
    const auto tarjeta = [this]() -> std::shared_ptr<const TarjetaDelTablero> {
        // mostrar does not adjust foco_, so after the list shrinks it can point past the end; the
        // keys then find no card and do nothing.
        if (foco_ < 0 || foco_ >= tarjetas_.size()) return nullptr;
        return anfitrion_.foto()->tarjeta(tarjetas_[foco_]);
    };
    switch (event->key()) {
        // The arrows walk the cards and return without reaching the scroll area, which would
        // otherwise scroll on the same key.
        case Qt::Key_Down:
            enfocar(foco_ + 1);
            return;
        case Qt::Key_Up:
            enfocar(foco_ - 1);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (const auto t = tarjeta(); t && !t->id.isEmpty()) anfitrion_.abrirTarjeta(t->id);
            return;
        case Qt::Key_Menu:
            if (const auto t = tarjeta(); t && !t->id.isEmpty()) anfitrion_.moverTarjetaA(t->id);
            return;
        default:
            break;
    }
    if (event->key() == Qt::Key_F10 && event->modifiers().testFlag(Qt::ShiftModifier)) {
        if (const auto t = tarjeta(); t && !t->id.isEmpty()) anfitrion_.moverTarjetaA(t->id);
        return;
    }
    ScrollDeColumna::keyPressEvent(event);
}

void CuerpoDeColumna::focusInEvent(QFocusEvent* event) {
    ScrollDeColumna::focusInEvent(event);
    // The first card is chosen only when none was focused before; coming back to the column
    // returns to the earlier one.
    if (foco_ < 0 && !tarjetas_.isEmpty()) foco_ = 0;
    viewport()->update();
}

void CuerpoDeColumna::focusOutEvent(QFocusEvent* event) {
    ScrollDeColumna::focusOutEvent(event);
    viewport()->update();
}

}  // namespace tolvan
