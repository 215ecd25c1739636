/*
 * Builds the small widgets and helpers that the agent sheets share: labels, buttons, icons,
 * section headers, chips, copyable fields, toasts and the dialog flow that disconnects an access.
 * The free functions in `agentes` create child widgets owned by the parent they receive, and the
 * classes below compose them. Colours are read from the theme through a context widget when a
 * piece is built or painted. Several classes negotiate their height with the layout: they measure
 * themselves at a given width, then call updateGeometry() or fix their height once the real width
 * arrives in resizeEvent. Failures of awaited requests travel as exception pointers inside
 * `Intento` and become user text in mensajeDe.
 */
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"

#include "core/build_config.h"
#include "core/net/api_config.h"
#include "core/net/api_exception.h"
#include "core/texto_de_error.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/menus/menu_adaptativo.h"
#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/composer/texto_con_links.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace agentes {

// The two plain text tints are returned as the theme gives them. The other four pass through
// legible() against `superficie`, so the result can differ from the raw theme colour of the same
// name.
QColor colorDe(Tinta tinta, const QWidget* contexto) {
    const TolvanColors c = TolvanColorsX::colors(contexto);
    switch (tinta) {
        case Tinta::texto:
            return c.texto;
        case Tinta::secundario:
            return c.textoSecundario;
        case Tinta::peligro:
            return c.legible(c.peligro, c.superficie, 4.5);
        case Tinta::advertencia:
            return c.legible(c.advertencia, c.superficie, 4.5);
        case Tinta::exito:
            return c.legible(c.exito, c.superficie, 4.5);
        case Tinta::acento:
            return c.legible(c.acento, c.superficie, 4.5);
    }
    // Reached only by a value outside the enumerators, which C++ allows through a cast; without it
    // the function would end with no return value.
    return c.texto;
}

QLabel* texto(const QString& t, int px, QWidget* padre, int peso, Tinta tinta) {
    auto* l = new QLabel(t, padre);
    // Names and messages go through here, so markup in them must show as typed instead of being
    // interpreted, which QLabel's automatic format could do.
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    f.setPixelSize(px);
    f.setWeight(static_cast<QFont::Weight>(peso));
    l->setFont(f);
    l->setWordWrap(true);
    // The default tint sets no colour of its own, so the label keeps what it inherits. The rest
    // get a colour fixed at creation, taken from `padre`.
    if (tinta != Tinta::texto) piezas::colorearTexto(l, colorDe(tinta, padre));
    return l;
}

QLabel* tituloDeSeccion(const QString& t, QWidget* padre) { return piezas::rotuloDeSeccion(t.toUpper(), padre); }

QLabel* icono(NombreDeIcono cual, const QColor& color, int lado, QWidget* padre) {
    auto* l = new QLabel(padre);
    // The qualifier is needed: inside `agentes` a bare `icono` finds this label builder first, not
    // the function of the outer namespace that renders the icon.
    l->setPixmap(tolvan::icono(cual, color).pixmap(lado, lado));
    l->setFixedSize(lado, lado);
    return l;
}

QToolButton* botonDeIcono(NombreDeIcono cual, const QString& clave, const QString& tooltip, QWidget* padre,
                          std::optional<QColor> color) {
    auto* b = new QToolButton(padre);
    b->setObjectName(clave);
    b->setToolTip(tooltip);
    // The button shows no text, so the tooltip is also the only name a screen reader can announce.
    b->setAccessibleName(tooltip);
    b->setProperty("estilo", QStringLiteral("icono"));
    b->setMinimumSize(44, 44);
    b->setIconSize(QSize(22, 22));
    b->setIcon(tolvan::icono(cual, color.value_or(TolvanColorsX::colors(padre).texto)));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* boton(const QString& t, const QString& clave, const QString& estilo, QWidget* padre) {
    auto* b = new QPushButton(t, padre);
    b->setObjectName(clave);
    b->setAccessibleName(t);
    b->setProperty("estilo", estilo);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QPushButton* botonConIcono(const QString& t, const QString& clave, const QString& estilo, NombreDeIcono cual,
                           const QColor& color, QWidget* padre) {
    QPushButton* b = boton(t, clave, estilo, padre);
    b->setIconSize(QSize(18, 18));
    b->setIcon(tolvan::icono(cual, color));
    return b;
}

QPushButton* botonDeGuia(const QString& t, const QString& clave, QWidget* padre) {
    QPushButton* b = botonConIcono(t, clave, QStringLiteral("texto"), NombreDeIcono("open_in_new"),
                                   colorDe(Tinta::acento, padre), padre);
    // The text colour is written into the style sheet as a hex name, matching the tint given to
    // the icon above. Both are fixed at creation and do not follow a later theme change.
    b->setStyleSheet(QStringLiteral("QPushButton { font-size: 13px; padding: 10px 8px; color: %1; }")
                         .arg(colorDe(Tinta::acento, padre).name()));
    QObject::connect(b, &QPushButton::clicked, b, [] { abrirGuia(); });
    return b;
}

QWidget* divisor(QWidget* padre) {
    auto* linea = new QFrame(padre);
    linea->setFixedHeight(1);
    // A plain QFrame without a shape paints nothing here; the line is visible because the widget
    // fills its single pixel row with the palette's Window colour, replaced just below.
    linea->setAutoFillBackground(true);
    QPalette p = linea->palette();
    p.setColor(QPalette::Window, TolvanColorsX::colors(padre).divisor);
    linea->setPalette(p);
    return linea;
}

// Empties a layout, nested ones included, so that it can be filled again at once. takeAt(0) hands
// over ownership of each item and returns null when none is left, which ends the loop. Spacers are
// neither layout nor widget and are just deleted.
void vaciar(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QLayout* l = item->layout()) {
            vaciar(l);
            // A nested layout is its own QLayoutItem, so `l` and `item` are the same object; the
            // `continue` keeps it from being deleted a second time below.
            delete l;
            continue;
        }
        if (QWidget* w = item->widget()) {
            // Hidden now because deleteLater() waits for the event loop; otherwise the old widget
            // would stay on screen beside its replacement. The delay also lets a widget be removed
            // from within its own signal handler.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

// Shows a toast over `vista`, and does nothing if the view is null, not visible or has no toaster,
// so callers need not check first.
void avisar(QWidget* vista, const QString& t) {
    if (!vista || !vista->isVisible()) return;
    auto toaster = Toaster::maybeOf(vista);
    if (!toaster) return;
    OpcionesDeToast o;
    // The wording decides the kind of toast: a text that starts with «No se pudo» is an error and
    // gets the duration 6000, while «X» desconectado is an ordinary one. Rewording a failure
    // message changes how it is shown.
    o.error = t.startsWith(QStringLiteral("No se pudo"));
    if (o.error) o.duracion = 6000;
    toaster->mostrar(t, o);
}

// An ApiException yields its own message; any other exception, and a null pointer, falls through
// to textoDeError. The rethrow is how the type behind an exception_ptr is recovered.
QString mensajeDe(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.message;
    } catch (...) {}
    return textoDeError(error);
}

// Turns a request without a result into an `Intento`: `valor` becomes true only after the await
// returns, and an exception is stored in `error` instead of reaching the caller. The task is taken
// by value so that it lives in this coroutine's frame during the await.
QCoro::Task<Intento<bool>> intentarSinRespuesta(QCoro::Task<void> pedido) {
    Intento<bool> r;
    try {
        co_await pedido;
        r.valor = true;
    } catch (...) {
        r.error = std::current_exception();
    }
    co_return r;
}

// Takes the system's local settings but replaces the current moment with the one from `reloj`, so
// a caller with its own clock controls what counts as now.
RelojLocal relojLocal(const Clock& reloj) {
    RelojLocal r = RelojLocal::delSistema();
    r.ahora = reloj.now();
    return r;
}

// Asks for confirmation, revokes the access and reports the outcome in a toast. The result has
// three states: true when revoked, false when the request failed, and nullopt when the user
// declined or the view disappeared. The last case can also follow a request that was already sent,
// so nullopt does not prove that the access still exists.
QCoro::Task<std::optional<bool>> desconectarAcceso(QWidget* vista, std::shared_ptr<AgentesRepository> repositorio,
                                                   AccesoDelegado acceso, QString texto) {
    // The view can be destroyed during either await. The QPointer turns null then, and it is
    // checked after each one before the view is used again.
    QPointer<QWidget> viva(vista);
    OpcionesDeConfirmacion o;
    o.destructiva = true;
    o.claveConfirmar = QStringLiteral("confirmar-desconectar");
    auto pregunta = confirmarAdaptativo(vista, QStringLiteral("Desconectar"), texto,
                                        QStringLiteral("¿Desconectar «") + acceso.etiqueta + QStringLiteral("»?"), o);
    const bool si = co_await pregunta;
    if (!si || !viva) co_return std::nullopt;
    auto revocacion = intentar(repositorio->revocar(acceso.id));
    const Intento<AccesoDelegado> r = co_await revocacion;
    if (!viva) co_return std::nullopt;
    avisar(viva, r.error ? QString(QStringLiteral("No se pudo desconectar: ") + mensajeDe(r.error))
                         : QString(QStringLiteral("«") + acceso.etiqueta + QStringLiteral("» desconectado")));
    co_return !r.error;
}

void copiarAlPortapapeles(const QString& t) {
    if (QClipboard* portapapeles = QGuiApplication::clipboard()) portapapeles->setText(t);
}

QString direccionMcp() { return ApiConfig::apiBase() + QStringLiteral("/mcp"); }

QString direccionDeLaGuia() { return QString::fromUtf8(build::kSitioDeAyuda) + QStringLiteral("/agentes.html"); }

void abrirGuia() { abrirUrl(direccionDeLaGuia()); }

namespace {

// Keeps a sheet's height limits proportional to its window by filtering the window's resize
// events. It is a child of the sheet and is destroyed with it, which is why alturaSegunVentana can
// create it without keeping the pointer.
class AlturaSegunVentana : public QObject {
public:
    AlturaSegunVentana(QWidget* hoja, double minimo, double maximo)
        : QObject(hoja), hoja_(hoja), minimo_(minimo), maximo_(maximo) {
        // The window is looked up once, here, so the sheet must already be placed inside it. A
        // sheet that is its own window gets no limits, since it would be resizing itself in
        // response to its own size.
        if (QWidget* ventana = hoja->window(); ventana != hoja) {
            ventana->installEventFilter(this);
            aplicar(ventana->height());
        }
    }

protected:
    bool eventFilter(QObject* visto, QEvent* e) override {
        // The cast holds because the filter is installed only on a QWidget. Returning false lets
        // the window still process its own resize.
        if (e->type() == QEvent::Resize) aplicar(static_cast<QWidget*>(visto)->height());
        return false;
    }

private:
    void aplicar(int alto) {
        // With a window 800 high, a minimum of 0.5 and a maximum of 0.9, the sheet stays between
        // 400 and 720. Fractions of a pixel are cut off, and a maximum of 1 or more means no upper
        // limit.
        hoja_->setMinimumHeight(static_cast<int>(alto * minimo_));
        hoja_->setMaximumHeight(maximo_ >= 1 ? QWIDGETSIZE_MAX : static_cast<int>(alto * maximo_));
    }

    QWidget* hoja_;
    double minimo_;
    double maximo_;
};

}  // namespace

void alturaSegunVentana(QWidget* hoja, double minimo, double maximo) { new AlturaSegunVentana(hoja, minimo, maximo); }

}  // namespace agentes

// ---- TarjetaConBorde ----

void TarjetaConBorde::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(c.superficieAlta);
    p.setPen(QPen(c.divisor, 1));
    // A one pixel pen is centred on its path, so the half pixel inset puts the stroke wholly on
    // the outermost pixels; without it half the border would be clipped and the rest blurred.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radio_, radio_);
}

// ---- DesplazableAjustado ----

DesplazableAjustado::DesplazableAjustado(QWidget* contenido, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    setWidget(contenido);
    // Over the sheet's own surface: setWidget() makes the content paint the window's colour.
    contenido->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
}

// Asks for the full height of the content so that scrolling starts only when the surroundings
// grant less. Before the area is visible its viewport width means little, so 600 is assumed for
// measuring.
QSize DesplazableAjustado::sizeHint() const {
    QWidget* w = widget();
    if (!w) return QScrollArea::sizeHint();
    const int ancho = viewport()->width() > 0 && isVisible() ? viewport()->width() : 600;
    const int alto = w->hasHeightForWidth() ? w->heightForWidth(ancho) : w->sizeHint().height();
    return {ancho, alto};
}

void DesplazableAjustado::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // A new width can rewrap the content and change its height, so the layout must ask for the
    // size hint again. Reacting to width alone keeps a height change, often the result of that
    // same request, from starting another round.
    if (viewport()->width() != ultimoAncho_) {
        ultimoAncho_ = viewport()->width();
        updateGeometry();
    }
}

// ---- FilaQueEnvuelve ----

FilaQueEnvuelve::FilaQueEnvuelve(int separacion, QWidget* parent) : QWidget(parent), separacion_(separacion) {
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag the parent layout would not call heightForWidth, and the row would not get
    // more height when its children wrap.
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

void FilaQueEnvuelve::agregar(QWidget* w) {
    w->setParent(this);
    hijos_.push_back(w);
    w->show();
    updateGeometry();
}

// Does both the measuring and the placing, so the two cannot disagree; `mover` selects whether
// geometry is applied. With width 200, separation 8 and children of 90x44, 90x44 and 60x30, the
// first two end at 188, the third would reach 256 and drops to y = 52, and the height returned is
// 82.
int FilaQueEnvuelve::colocar(int ancho, bool mover) const {
    int x = 0, y = 0, altoDeLinea = 0;
    for (QWidget* w : hijos_) {
        const QSize s = w->sizeHint();
        // The `x > 0` test keeps a child wider than the row on the line it starts, instead of
        // leaving an empty line above it. Its width is then cut to the row when placed.
        if (x > 0 && x + s.width() > ancho) {
            x = 0;
            y += altoDeLinea + separacion_;
            altoDeLinea = 0;
        }
        if (mover) w->setGeometry(x, y, std::min(s.width(), ancho), s.height());
        x += s.width() + separacion_;
        altoDeLinea = std::max(altoDeLinea, s.height());
    }
    return y + altoDeLinea;
}

int FilaQueEnvuelve::heightForWidth(int ancho) const { return colocar(ancho, false); }

QSize FilaQueEnvuelve::sizeHint() const {
    int ancho = 0;
    for (QWidget* w : hijos_) ancho += w->sizeHint().width() + separacion_;
    // The sum still carries one trailing separation, removed from the reported width but left in
    // the measuring width, so the children fit on one line. With no children both sides come out
    // as 0.
    return {std::max(0, ancho - separacion_), heightForWidth(std::max(1, ancho))};
}

// The narrowest useful row is as wide as its widest child, and the height is measured at that
// width, where the children wrap the most.
QSize FilaQueEnvuelve::minimumSizeHint() const {
    int ancho = 0;
    for (QWidget* w : hijos_) ancho = std::max(ancho, w->sizeHint().width());
    return {ancho, heightForWidth(std::max(1, ancho))};
}

void FilaQueEnvuelve::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    colocar(width(), true);
}

// ---- BotonOcupado ----

BotonOcupado::BotonOcupado(const QString& texto, const QString& clave, const QString& estilo, QWidget* parent)
    : QPushButton(texto, parent), texto_(texto) {
    setObjectName(clave);
    // Set once from the text and left alone by setOcupado, so the button keeps its name while the
    // ring replaces the visible label.
    setAccessibleName(texto);
    setProperty("estilo", estilo);
    setMinimumHeight(44);
    setCursor(Qt::PointingHandCursor);
    anillo_ = new IndicadorDeCarga(this, Clock::system(), 16);
    if (estilo == QLatin1String("relleno")) anillo_->setColor(TolvanColorsX::colors(parent).sobreAcento);
    anillo_->hide();
}

void BotonOcupado::setOcupado(bool ocupado) {
    // More than a shortcut: a second call with true would measure the button with its text already
    // removed and overwrite the saved size.
    if (ocupado == ocupado_) return;
    // The same size with the ring as with the text, so that the row does not jump.
    if (ocupado) tamanoConTexto_ = QPushButton::sizeHint();
    ocupado_ = ocupado;
    setText(ocupado ? QString() : texto_);
    anillo_->setVisible(ocupado);
    // Centres the 16 pixel ring: in a button of 120x44 it lands at (52, 14). resizeEvent repeats
    // this because the layout may change the size later.
    anillo_->move((width() - 16) / 2, (height() - 16) / 2);
    updateGeometry();
}

QSize BotonOcupado::sizeHint() const {
    return (ocupado_ ? tamanoConTexto_ : QPushButton::sizeHint()).expandedTo(QSize(44, 44));
}

void BotonOcupado::resizeEvent(QResizeEvent* event) {
    QPushButton::resizeEvent(event);
    anillo_->move((width() - 16) / 2, (height() - 16) / 2);
}

// ---- CabeceraDeHoja ----

CabeceraDeHoja::CabeceraDeHoja(const QString& titulo, const QString& claveActualizar, QWidget* parent)
    : QWidget(parent) {
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    auto* t = agentes::texto(titulo, 18, this, 800);
    t->setObjectName(QStringLiteral("titulo-de-hoja"));
    // The stretch gives the title all the spare width, which keeps the refresh button at the right
    // edge and lets a long title wrap.
    fila->addWidget(t, 1);
    auto* refrescar = agentes::botonDeIcono(NombreDeIcono("refresh"), claveActualizar, QStringLiteral("Actualizar"),
                                            this, agentes::colorDe(agentes::Tinta::secundario, parent));
    connect(refrescar, &QToolButton::clicked, this, &CabeceraDeHoja::actualizar);
    fila->addWidget(refrescar);
}

// ---- Chip ----

Chip::Chip(const QString& texto, bool fuerte, QWidget* parent) : QWidget(parent), texto_(texto), fuerte_(fuerte) {
    QFont f = font();
    f.setPointSizeF(9);  // 12 px
    f.setWeight(fuerte ? QFont::DemiBold : QFont::Medium);
    setFont(f);
    setAccessibleName(texto);
    // Fixed in both directions makes sizeHint the exact size, so a layout neither stretches the
    // chip nor squeezes its text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Chip::sizeHint() const {
    const QFontMetrics m(font());
    return {m.horizontalAdvance(texto_) + 20, m.height() + 10};
}

void Chip::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF caja = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fondo = fuerte_ ? c.acento : c.superficieAlta;
    // Only the fill is made translucent; the border below takes the accent afresh from the theme
    // at full strength.
    if (fuerte_) fondo.setAlphaF(0.14f);
    p.setBrush(fondo);
    p.setPen(QPen(fuerte_ ? c.acento : c.divisor, 1));
    // A radius of half the height turns both ends into semicircles, whatever the font size.
    p.drawRoundedRect(caja, caja.height() / 2, caja.height() / 2);
    p.setPen(fuerte_ ? c.legible(c.acento, c.superficieAlta, 4.5) : c.texto);
    p.drawText(rect(), Qt::AlignCenter, texto_);
}

// ---- SeccionPlegable ----

namespace {

// The clickable header of a foldable section. It keeps no open or closed state; it only reports
// activation by mouse or keyboard through `alTocar_`, which must be callable because it is invoked
// without a check.
class CabeceraPlegable : public QWidget {
public:
    CabeceraPlegable(std::function<void()> alTocar, QWidget* padre) : QWidget(padre), alTocar_(std::move(alTocar)) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setMinimumHeight(48);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Acts on release and only inside the header, so the user can cancel a click by dragging
        // the pointer away before letting go.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) alTocar_();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
            alTocar_();
            return;
        }
        // Other keys go to the base class, which ignores them so that they can travel on to the
        // parent, for example Escape to a dialog.
        QWidget::keyPressEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        // The outline shows keyboard users where the focus is; the header paints nothing else
        // itself, as the texts and the arrow are child widgets.
        if (!hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(TolvanColorsX::colors(this).acento, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }

private:
    std::function<void()> alTocar_;
};

}  // namespace

SeccionPlegable::SeccionPlegable(const QString& titulo, const QString& subtitulo, const QString& clave, bool expandida,
                                 QWidget* parent)
    : QWidget(parent), expandida_(expandida) {
    setObjectName(clave);
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);
    auto* cabecera = new CabeceraPlegable([this] { setExpandida(!expandida_); }, this);
    cabecera->setObjectName(clave + QStringLiteral("-cabecera"));
    cabecera->setAccessibleName(titulo);
    auto* fila = new QHBoxLayout(cabecera);
    fila->setContentsMargins(4, 4, 4, 4);
    auto* textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(agentes::texto(titulo, 14, cabecera, 600));
    if (!subtitulo.isEmpty())
        textos->addWidget(agentes::texto(subtitulo, 12, cabecera, 400, agentes::Tinta::secundario));
    fila->addLayout(textos, 1);
    flecha_ = agentes::icono(NombreDeIcono("expand_more"), agentes::colorDe(agentes::Tinta::secundario, parent), 20,
                             cabecera);
    fila->addWidget(flecha_);
    columna->addWidget(cabecera);
    contenido_ = new QWidget(this);
    cuerpo_ = new QVBoxLayout(contenido_);
    cuerpo_->setContentsMargins(4, 0, 4, 4);
    cuerpo_->setSpacing(8);
    columna->addWidget(contenido_);
    // Must come last, since it uses `contenido_` and `flecha_`, both created above.
    setExpandida(expandida);
}

// There is no early return for an unchanged value: the constructor calls this with `expandida_`
// already set and relies on it to apply the initial visibility and arrow.
void SeccionPlegable::setExpandida(bool expandida) {
    expandida_ = expandida;
    contenido_->setVisible(expandida);
    const QColor color = agentes::colorDe(agentes::Tinta::secundario, this);
    QPixmap flecha = tolvan::icono(NombreDeIcono("expand_more"), color).pixmap(20, 20);
    // The pixmap is rendered anew on each call and turned from its downward position, so rotations
    // never add up and the current theme colour is picked up.
    if (expandida) flecha = flecha.transformed(QTransform().rotate(180));
    flecha_->setPixmap(flecha);
}

// ---- CampoParaCopiar ----

CampoParaCopiar::CampoParaCopiar(const QString& rotulo, const QString& valor, const QString& aviso,
                                 const QString& claveBoton, QWidget* parent)
    : QWidget(parent), valor_(valor) {
    auto* columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(4);
    auto* fila = new QHBoxLayout;
    fila->addWidget(agentes::texto(rotulo, 12, this, 600, agentes::Tinta::secundario), 1);
    auto* copiar =
        agentes::botonConIcono(QStringLiteral("Copiar"), claveBoton, QStringLiteral("texto"),
                               NombreDeIcono("content_copy"), agentes::colorDe(agentes::Tinta::acento, parent), this);
    // Copies the stored value rather than the editor's text or selection. `aviso` is captured by
    // value because the click comes long after the constructor's arguments are gone.
    connect(copiar, &QPushButton::clicked, this, [this, aviso] {
        agentes::copiarAlPortapapeles(valor_);
        agentes::avisar(this, aviso);
    });
    fila->addWidget(copiar);
    columna->addLayout(fila);
    // The object names grow from the button's key: with "copiar-url" the box is "copiar-url-valor"
    // and its inner editor "copiar-url-valor-texto".
    columna->addWidget(new CajaMonoespaciada(valor, claveBoton + QStringLiteral("-valor"), this));
}

// ---- CajaMonoespaciada ----

CajaMonoespaciada::CajaMonoespaciada(const QString& valor, const QString& clave, QWidget* parent) : QWidget(parent) {
    setObjectName(clave);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    editor_ = new QTextEdit(this);
    // The box decides the size (as high as its text at its width); the editor fills it.
    editor_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    capa->addWidget(editor_);
    editor_->setObjectName(clave + QStringLiteral("-texto"));
    editor_->setReadOnly(true);
    editor_->setAcceptRichText(false);
    editor_->setPlainText(valor);
    // Set after setReadOnly(), which rewrites these flags itself; in the other order keyboard
    // selection could be lost.
    editor_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Keys and addresses may have no spaces, so a break is allowed anywhere. Both scroll bars are
    // off, and text that did not wrap would be cut.
    editor_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    editor_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    editor_->setAccessibleName(valor);
    QFont mono(QStringLiteral("DejaVu Sans Mono"));
    mono.setStyleHint(QFont::Monospace);
    mono.setPixelSize(12);
    editor_->setFont(mono);
    editor_->document()->setDocumentMargin(8);
    const TolvanColors c = TolvanColorsX::colors(parent);
    editor_->setStyleSheet(QStringLiteral("QTextEdit { background: %1; color: %2; border: 1px solid %3;"
                                          " border-radius: 10px; padding: 0px; font-size: 12px; }"
                                          "QTextEdit:focus { border: 2px solid %4; padding: 0px; }")
                               .arg(c.superficieAlta.name(), c.texto.name(), c.divisor.name(), c.acento.name()));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A first guess at width 320, corrected in resizeEvent. It has to follow the font and the
    // document margin, because both enter the measured height.
    setFixedHeight(heightForWidth(320));
}

QString CajaMonoespaciada::texto() const { return editor_->toPlainText(); }

// Measures on a clone so that trying out a width does not reflow the visible text. The 4 pixels
// leave room for the 2 pixel focus border on both sides: at width 320 the text gets 316, and a
// text height of 46.3 gives 47 + 4 = 51. The clone has no parent, so it must be deleted here.
int CajaMonoespaciada::heightForWidth(int ancho) const {
    QTextDocument* d = editor_->document()->clone();
    d->setTextWidth(std::max(10, ancho - 4));
    const int alto = static_cast<int>(std::ceil(d->size().height())) + 4;
    delete d;
    return alto;
}

QSize CajaMonoespaciada::sizeHint() const {
    const int ancho = width() > 0 ? width() : 280;
    return {ancho, heightForWidth(ancho)};
}

void CajaMonoespaciada::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int alto = heightForWidth(width());
    // setFixedHeight() triggers another resize event. That one has the same width, finds the
    // height already right and stops here, so the box settles after one correction.
    if (alto != height()) {
        setFixedHeight(alto);
        updateGeometry();
    }
}

}  // namespace tolvan
