/*
 * Builds a horizontal strip of hand-painted buttons from a list of states and the current page.
 * mostrar throws the old widgets away and makes new ones, so the buttons copy their texts and
 * counts once and are not updated in place. Clicks and long presses leave the strip as signals
 * carrying a page, a column or a state; nothing here changes the current page, which takes another
 * call to mostrar. The open state's tabs sit in a scrolling row whose hidden scroll bar holds the
 * position, and that position drives both the centring animation and the fade at the right end.
 */
#include "features/workspace/presentation/widgets/navegador/cabecera_por_estado.h"

#include "core/ui/animaciones.h"
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/curvas.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/tactil/pulsacion_larga.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolButton>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// c: the state's colour made legible on the theme.
QColor colorDe(const QWidget* w, TaskWorkflow estado) {
    const TolvanColors c = TolvanColorsX::colors(w);
    return c.legible(workflowColor(c, estado.name()));
}

// Shared by the code that measures and the code that paints: a width computed with one size or
// weight and drawn with another would cut the text or leave it off centre.
QFont fuenteDe(const QWidget* w, int px, int peso) {
    QFont f = w->font();
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(peso));
    return f;
}

// A button painted by a function of its own; the parts inside are not announced apart.
class BotonPintado : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;
    QSize sizeHint() const override { return tamano_; }
    // Equal to sizeHint, so a layout does not squeeze a painted button below the width its text
    // was measured for.
    QSize minimumSizeHint() const override { return tamano_; }
    void setTamano(QSize t) {
        tamano_ = t;
        updateGeometry();
    }

private:
    QSize tamano_{44, CabeceraPorEstado::kAlto};
};

// A closed state: a dot, its count and a faint bar along its bottom.
class EstadoCerrado final : public BotonPintado {
public:
    EstadoCerrado(const EstadoPorClaves& e, QWidget* parent) : BotonPintado(parent), estado_(e.estado) {
        cantidad_ = e.cantidad();
        setTamano({CabeceraPorEstado::kAnchoCerrado, CabeceraPorEstado::kAlto});
        setAccessibleName(e.estado.etiqueta() + QStringLiteral(", ") + textoDeTareas(cantidad_));
        setAccessibleDescription(QStringLiteral("Abre ") + e.estado.etiqueta());
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors t = TolvanColorsX::colors(this);
        const QColor c = colorDe(this, estado_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Focus wins over hover: with both, the accent tint is the one painted.
        if (underMouse() || hasFocus()) {
            QPainterPath caja;
            caja.addRoundedRect(QRectF(rect()), 12, 12);
            p.fillPath(caja, hasFocus() ? t.acento.lighter(170) : t.superficieAlta);
        }
        const QFont f = fuenteDe(this, 12, 700);
        const double altoTexto = QFontMetricsF(f).height() * 1.1;
        // Dot 8, gap 3 and the text line are centred as one block. With a font height of 15 the
        // line is 16.5 and the block 27.5, so in 48 px it starts at y0 = 10.25 and the count at
        // 21.25.
        const double alto = 8 + 3 + altoTexto;
        const double y0 = (height() - alto) / 2;
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(QRectF(width() / 2.0 - 4, y0, 8, 8));
        p.setFont(f);
        p.setPen(t.textoSecundario);
        p.drawText(QRectF(0, y0 + 11, width(), altoTexto), Qt::AlignHCenter | Qt::AlignVCenter,
                   QString::number(cantidad_));
        QColor barra = c;
        barra.setAlphaF(0.5);
        p.setBrush(barra);
        p.setPen(Qt::NoPen);
        // Ends 6 px above the bottom edge, level with the middle of the open state's bracket line:
        // in 48 px it covers y 40 to 42.
        p.drawRoundedRect(QRectF(8, height() - 6 - 2, width() - 16, 2), 1, 1);
    }

private:
    TaskWorkflow estado_;
    int cantidad_ = 0;
};

// The open state's name and count.
class RotuloDeEstado final : public BotonPintado {
public:
    RotuloDeEstado(const EstadoPorClaves& e, QWidget* parent) : BotonPintado(parent), estado_(e.estado) {
        cantidad_ = e.cantidad();
        // Adds up what paintEvent lays out, left to right: 8 px margin, name, 4 px gap, count, 4
        // px margin. Fonts and gaps must stay the same in both places, and the sum is rounded up
        // so that a fraction of a pixel is not lost.
        const double w = 8 + QFontMetricsF(fuenteDe(this, 13, 800)).horizontalAdvance(e.estado.etiqueta()) + 4 +
                         QFontMetricsF(fuenteDe(this, 12, 700)).horizontalAdvance(QString::number(cantidad_)) + 4;
        setTamano({int(std::ceil(w)), CabeceraPorEstado::kAlto});
        setAccessibleName(e.estado.etiqueta() + QStringLiteral(", ") + textoDeTareas(cantidad_));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TolvanColors t = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            QPainterPath caja;
            caja.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
            p.setPen(QPen(t.acento, 2));
            p.drawPath(caja);
        }
        const QFont nombre = fuenteDe(this, 13, 800);
        p.setFont(nombre);
        p.setPen(colorDe(this, estado_));
        const double wNombre = QFontMetricsF(nombre).horizontalAdvance(estado_.etiqueta());
        // The extra pixel is slack for a text width that is not a whole number.
        p.drawText(QRectF(8, 0, wNombre + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, estado_.etiqueta());
        p.setFont(fuenteDe(this, 12, 700));
        p.setPen(t.textoSecundario);
        // The rectangle runs past the button's right edge; being left-aligned, the count is not
        // moved by that.
        p.drawText(QRectF(8 + wNombre + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(cantidad_));
    }

private:
    TaskWorkflow estado_;
    int cantidad_ = 0;
};

// The open state's block, with the bracket (`_Corchete`) painted under its content.
class BloqueAbierto final : public QWidget {
public:
    BloqueAbierto(QColor color, QWidget* parent) : QWidget(parent), color_(color) {}

protected:
    void paintEvent(QPaintEvent*) override {
        const double w = width();
        const double h = height();
        QPainterPath corchete;
        // At a height of 48 the line starts at (2, 36), goes down to y 39, rounds the corner to
        // (5, 42), crosses to w - 5 and climbs back to y 36 on the right. The 2 px inset leaves
        // room for the pen, which spreads 1 px to each side.
        corchete.moveTo(2, h - 12);
        corchete.lineTo(2, h - 9);
        corchete.quadTo(2, h - 6, 5, h - 6);
        corchete.lineTo(w - 5, h - 6);
        corchete.quadTo(w - 2, h - 6, w - 2, h - 9);
        corchete.lineTo(w - 2, h - 12);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(corchete);
    }

private:
    QColor color_;
};

// The underline of the chosen tab.
class Subrayado final : public QWidget {
public:
    Subrayado(QColor color, QWidget* parent) : QWidget(parent), color_(color) {
        // It is a child lying over the tab, so without this a press on the underline would not
        // reach the button directly.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color_);
        p.drawRoundedRect(QRectF(rect()), 2, 2);
    }

private:
    QColor color_;
};

// A tab: "Todas" or a column (its entry mark, its name cut at 140 px, its count).
class Pestana final : public BotonPintado {
public:
    // columna is read only while constructing and not kept, so it need not outlive the call. Null
    // means the "Todas" tab, which then has neither entry mark nor count.
    Pestana(QString etiqueta, const ColumnaNav<QString>* columna, QColor color, bool elegida, Clock& reloj,
            QWidget* parent)
        : BotonPintado(parent),
          etiqueta_(std::move(etiqueta)),
          entrada_(columna && columna->entrada),
          cantidad_(columna ? std::optional<int>(int(columna->tareas.size())) : std::nullopt),
          color_(color),
          elegida_(elegida),
          pulsacion_(new PulsacionLarga(reloj, this)) {
        setCheckable(true);
        // Painting follows elegida_, not the button's checked state, so a new choice becomes
        // visible once mostrar builds the tabs again.
        setChecked(elegida);
        setCursor(Qt::PointingHandCursor);
        // Content plus 8 px on each side, but at least 44 px: content of 80.3 gives 81 + 16 = 97,
        // and content of 20 gives 36, raised to 44.
        setTamano({std::max(44, int(std::ceil(anchoDeContenido())) + 16), CabeceraPorEstado::kAlto});
        if (elegida_) {
            auto* s = new Subrayado(color_, this);
            s->setObjectName(QStringLiteral("nav-subrayado"));
        }
        // The flag and the raised button come before the callback, so the tab is already in its
        // final state whatever the callback opens. largo_ then makes the coming release count as
        // part of the long press.
        connect(pulsacion_, &PulsacionLarga::cumplida, this, [this] {
            largo_ = true;
            setDown(false);
            if (alMantener) alMantener();
        });
    }

    std::function<void()> alMantener;  // only on column tabs with a menu

protected:
    void resizeEvent(QResizeEvent*) override {
        // Only a chosen tab has this child. In 48 px it lies at y 40 with a height of 3, inset 6
        // px on both sides.
        if (auto* s = findChild<QWidget*>(QStringLiteral("nav-subrayado"), Qt::FindDirectChildrenOnly))
            s->setGeometry(6, height() - 5 - 3, width() - 12, 3);
    }
    void mousePressEvent(QMouseEvent* e) override {
        // Drops a flag left from an earlier long press whose release did not arrive here;
        // otherwise the next short tap would be swallowed.
        largo_ = false;
        // A tab without a menu does not start the timing, so holding it and letting go is still a
        // plain click.
        if (alMantener && e->button() == Qt::LeftButton)
            pulsacion_->empezar(e->position(), e->globalPosition().toPoint());
        BotonPintado::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        pulsacion_->mover(e->position());
        BotonPintado::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // soltar stands first because || stops at the first true value: the other way round, it
        // would be skipped when largo_ is set and the gesture would not be told of the release.
        const bool fueLarga = pulsacion_->soltar() || largo_;
        largo_ = false;
        // The base handler is the one that emits clicked, so it is left out here and the button is
        // raised by hand.
        if (fueLarga) {
            setDown(false);
            e->accept();
            return;  // a long press is not a tap
        }
        BotonPintado::mouseReleaseEvent(e);
    }
    void paintEvent(QPaintEvent*) override {
        const TolvanColors t = TolvanColorsX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hasFocus()) {
            p.setPen(QPen(t.acento, 2));
            p.drawRoundedRect(QRectF(rect()).adjusted(1, 4, -1, -4), 10, 10);
        }
        // Centres the same sum that set the tab's width: 80.3 px of content in a 97 px tab starts
        // at 8.35. Each advance of x below has to match a term of anchoDeContenido.
        double x = (width() - anchoDeContenido()) / 2;
        const double cy = height() / 2.0;
        if (entrada_) {
            pintarGlifoDeTablero(p, GlifoDeTablero::entrada, QRectF(x, cy - 6.5, 13, 13), color_);
            x += 13 + 3;
        }
        const QFont f = fuenteEtiqueta();
        const QFontMetricsF m(f);
        const double wEtiqueta = anchoDeEtiqueta();
        p.setFont(f);
        p.setPen(elegida_ ? t.texto : t.textoSecundario);
        // The text is cut at the same 140 px that limits wEtiqueta, so a long name ends before the
        // count begins.
        p.drawText(QRectF(x, 0, wEtiqueta + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   m.elidedText(etiqueta_, Qt::ElideRight, CabeceraPorEstado::kAnchoMaximoDeRotulo));
        x += wEtiqueta;
        if (cantidad_) {
            p.setFont(fuenteDe(this, 12, 700));
            p.setPen(t.textoSecundario);
            p.drawText(QRectF(x + 4, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(*cantidad_));
        }
    }

private:
    // The chosen tab is bolder, hence usually a little wider than the same tab unchosen.
    QFont fuenteEtiqueta() const { return fuenteDe(this, 13, elegida_ ? 700 : 500); }
    // A name measuring 200 px counts as 140, one of 60 px as 60.
    double anchoDeEtiqueta() const {
        return std::min<double>(CabeceraPorEstado::kAnchoMaximoDeRotulo,
                                QFontMetricsF(fuenteEtiqueta()).horizontalAdvance(etiqueta_));
    }
    // With a 60 px name, an entry mark and an 8 px count: 60 + 16 + 12 = 88.
    double anchoDeContenido() const {
        double w = anchoDeEtiqueta();
        if (entrada_) w += 13 + 3;
        if (cantidad_) w += 4 + QFontMetricsF(fuenteDe(this, 12, 700)).horizontalAdvance(QString::number(*cantidad_));
        return w;
    }

    QString etiqueta_;
    bool entrada_;
    std::optional<int> cantidad_;
    QColor color_;
    bool elegida_;
    PulsacionLarga* pulsacion_;
    bool largo_ = false;
};

// The fade over the row's right end: the header's ground, from clear to full over 15 %.
class Velo final : public QWidget {
public:
    explicit Velo(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        const QColor fondo = TolvanColorsX::colors(this).fondo;
        QColor claro = fondo;
        // The same colour at zero opacity, so that along the gradient only the opacity changes and
        // no other tint shows.
        claro.setAlphaF(0);
        QLinearGradient g(0, 0, width(), 0);
        g.setColorAt(0, claro);
        g.setColorAt(1, fondo);
        QPainter(this).fillRect(rect(), g);
    }
};

}  // namespace

// ---- FilaDePestanas ----

FilaDePestanas::FilaDePestanas(QWidget* parent) : QScrollArea(parent), velo_(new Velo(this)) {
    setObjectName(QStringLiteral("nav-columnas"));
    setFrameShape(QFrame::NoFrame);
    // Hidden, yet still in use: the horizontal bar keeps the range and value that centrar, mostrar
    // and the fade work with.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is stretched to fill the viewport when the tabs are few, and keeps its minimum
    // width, and so scrolls, when they are many.
    setWidgetResizable(true);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
    velo_->hide();
    // The fade depends on both the position and the length of the row, so either change recomputes
    // it.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { actualizarDesvanecido(); });
    connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { actualizarDesvanecido(); });
}

void FilaDePestanas::actualizarDesvanecido() {
    const QScrollBar* b = horizontalScrollBar();
    // With a maximum of 300 and a value of 120, 180 px are still hidden and the fade shows; at 299
    // or more it goes away.
    const int resto = std::max(0, b->maximum() - b->value());
    hayMas_ = resto > 1;
    const int ancho = int(std::ceil(viewport()->width() * 0.15));
    // The veil is a child of the scroll area, not of the content, so it stays at the right end
    // while the tabs move beneath. A viewport 400 px wide gets a 60 px veil at x 340.
    velo_->setGeometry(viewport()->width() - ancho, 0, ancho, viewport()->height());
    velo_->setVisible(hayMas_);
    velo_->raise();
}

// The tab must lie inside the current content widget, since its centre is mapped into that
// widget's coordinates. A null tab or an empty area does nothing.
void FilaDePestanas::centrar(QWidget* pestana) {
    if (!pestana || !widget()) return;
    QScrollBar* b = horizontalScrollBar();
    const QPoint centro = pestana->mapTo(widget(), pestana->rect().center());
    // Tabs near the ends cannot be centred and stop at the limit: a centre at 500 in a 400 px
    // viewport asks for 300, but with a maximum of 250 it gets 250.
    const int destino = std::clamp(centro.x() - viewport()->width() / 2, b->minimum(), b->maximum());
    // Stopped before anything else is set, or a scroll still running would overwrite the new
    // position with its next step.
    if (animacion_) animacion_->stop();
    if (!animacionesActivas() || destino == b->value()) {
        b->setValue(destino);
        return;
    }
    // Made on first use and kept, so valueChanged is connected once rather than again for each
    // scroll.
    if (!animacion_) {
        animacion_ = new QVariantAnimation(this);
        QEasingCurve curva(QEasingCurve::BezierSpline);
        curva.addCubicBezierSegment(QPointF(kCurvaEstandar.x1, kCurvaEstandar.y1),
                                    QPointF(kCurvaEstandar.x2, kCurvaEstandar.y2), QPointF(1, 1));
        animacion_->setEasingCurve(curva);
        animacion_->setDuration(NavegadorPorEstado<QString>::kMsDeAnimacion);
        connect(animacion_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { horizontalScrollBar()->setValue(v.toInt()); });
    }
    // Starts from where the row stands now, so a scroll that interrupts another goes on without a
    // jump. Both ends are ints, which makes the steps whole pixels.
    animacion_->setStartValue(b->value());
    animacion_->setEndValue(destino);
    animacion_->start();
}

// Ignoring the event hands it to the parent, so the wheel does not move the tabs.
void FilaDePestanas::wheelEvent(QWheelEvent* event) { event->ignore(); }

void FilaDePestanas::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    actualizarDesvanecido();
}

bool FilaDePestanas::eventFilter(QObject* objeto, QEvent* evento) {
    // The veil is placed from the viewport's size, so it is also redone when the viewport itself
    // is resized; the event still goes on to the base class.
    if (objeto == viewport() && evento->type() == QEvent::Resize) actualizarDesvanecido();
    return QScrollArea::eventFilter(objeto, evento);
}

// ---- CabeceraPorEstado ----

QString CabeceraPorEstado::_tareas(int n) { return textoDeTareas(n); }

CabeceraPorEstado::CabeceraPorEstado(Opciones opciones, Clock& reloj, QWidget* parent)
    : QWidget(parent), opciones_(std::move(opciones)), reloj_(reloj), fila0_(new QHBoxLayout(this)) {
    // The prefix comes from opciones_, which the initializer list has already filled. The strip
    // has no buttons until mostrar is called.
    setObjectName(clave(QStringLiteral("cabecera-por-estado")));
    setFixedHeight(kAlto);
    fila0_->setContentsMargins(8, 0, 8, 0);
    fila0_->setSpacing(0);
}

void CabeceraPorEstado::mostrar(const std::vector<EstadoPorClaves>& estados, const PaginaNav& pagina) {
    // Read first, while the old row and the old abierto_ are still there; both are replaced below.
    // A different open state starts again at 0.
    if (fila_ && abierto_ == pagina.estado)
        desplazamientoDeFila_ = fila_->horizontalScrollBar()->value();
    else
        desplazamientoDeFila_ = 0;
    // takeAt hands over the layout item, which is deleted here, but not its widget. The widget
    // goes through deleteLater because mostrar may be running inside a click signal of that very
    // button; until then it is hidden so that old and new do not show together.
    while (QLayoutItem* item = fila0_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    pestanas_.clear();
    // Cleared by hand: the old row lives on until its deferred deletion, so the QPointer would not
    // be null yet, and a state without columns would seem to have a tab row.
    fila_ = nullptr;
    abierto_ = pagina.estado;
    for (const auto& e : estados) {
        // The open state takes all the spare width and the closed ones keep their 44 px. If no
        // state matches the page, the whole strip is closed and fila_ stays null.
        if (e.estado == pagina.estado)
            fila0_->addWidget(_abierto(e, pagina), 1);
        else
            fila0_->addWidget(_cerrado(e));
    }
    if (fila_) {
        // The content is sized before the scroll is put back, because a scroll bar clamps a value
        // to the range it has at that moment.
        fila_->widget()->adjustSize();
        fila_->horizontalScrollBar()->setValue(desplazamientoDeFila_);
    }
}

QWidget* CabeceraPorEstado::_cerrado(const EstadoPorClaves& e) {
    auto* b = new EstadoCerrado(e, this);
    b->setObjectName(clave(QStringLiteral("nav-estado-") + e.estado.name()));
    // Asking for the pages of this state alone makes front() its first page. It relies on at least
    // one page coming back, also for a state with no tasks.
    const std::vector<EstadoPorClaves> solo{e};
    const PaginaNav primera = paginasPorEstado(solo).front();
    // The page is captured by value, since e belongs to the caller's list and may be gone by the
    // time of the click.
    connect(b, &QAbstractButton::clicked, this, [this, primera] { Q_EMIT alElegir(primera); });
    return b;
}

// Makes one of two forms: name and add button alone, or name plus a scrolling tab row. Only the
// second sets fila_ and fills pestanas_, which is why the lookups elsewhere check for null.
QWidget* CabeceraPorEstado::_abierto(const EstadoPorClaves& e, const PaginaNav& pagina) {
    const QColor c = colorDe(this, e.estado);
    auto* bloque = new BloqueAbierto(c, this);
    // The same object name as the closed button of this state, so a search by name finds the state
    // in either form.
    bloque->setObjectName(clave(QStringLiteral("nav-estado-") + e.estado.name()));
    auto* fila = new QHBoxLayout(bloque);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    auto* rotulo = new RotuloDeEstado(e, bloque);
    rotulo->setObjectName(clave(QStringLiteral("nav-rotulo-") + e.estado.name()));
    const std::vector<EstadoPorClaves> solo{e};
    const PaginaNav primera = paginasPorEstado(solo).front();
    connect(rotulo, &QAbstractButton::clicked, this, [this, primera] { Q_EMIT alElegir(primera); });
    fila->addWidget(rotulo);
    if (!e.porColumnas) {
        fila->addStretch(1);
        fila->addWidget(_botonNueva(e.estado, bloque));
        return bloque;
    }
    fila_ = new FilaDePestanas(bloque);
    fila_->setObjectName(clave(QStringLiteral("nav-columnas")));
    // Made without a parent because setWidget below takes ownership of it.
    auto* contenido = new QWidget;
    auto* pestanas = new QHBoxLayout(contenido);
    pestanas->setContentsMargins(0, 0, 0, 0);
    pestanas->setSpacing(0);
    // Makes the tabs' combined width the content's minimum, so the row scrolls instead of
    // squeezing them.
    pestanas->setSizeConstraint(QLayout::SetMinimumSize);
    const int n = e.cantidad();
    const int m = int(e.columnas.size());
    const QString base = e.estado.etiqueta() + QStringLiteral(", ") + textoDeTareas(n);
    // With a single column, "Todas" would show the same tasks as that column's tab, so it appears
    // from two columns on.
    if (m > 1) {
        const PaginaNav todas{e.estado, std::nullopt};
        pestanas->addWidget(_pestana(todas, QStringLiteral("Todas"), nullptr, c, todas == pagina,
                                     base + QStringLiteral(", todas las columnas"), contenido));
    }
    for (int i = 0; i < m; ++i) {
        const auto& col = e.columnas[std::size_t(i)];
        const PaginaNav p{e.estado, col.id};
        // Spoken positions count from 1: i = 1 of three columns reads "columna 2 de 3". arg works
        // on the literal alone, before the name is joined, so a "%1" inside a column name is left
        // as it is.
        const QString accesible = base + QStringLiteral(", columna %1 de %2: ").arg(i + 1).arg(m) + col.nombre +
                                  QStringLiteral(", ") + textoDeTareas(int(col.tareas.size()));
        pestanas->addWidget(_pestana(p, col.nombre, &col, c, p == pagina, accesible, contenido));
    }
    // Here the add button lies inside the scrolling content, right after the last tab, and moves
    // with it; the stretch then keeps everything to the left in a wide strip.
    pestanas->addWidget(_botonNueva(e.estado, contenido));
    pestanas->addStretch(1);
    fila_->setWidget(contenido);
    // A scroll area fills its content with the window's colour: the tabs lie on the strip's.
    contenido->setAutoFillBackground(false);
    fila->addWidget(fila_, 1);
    return bloque;
}

QAbstractButton* CabeceraPorEstado::_pestana(const PaginaNav& p, const QString& etiqueta,
                                             const ColumnaNav<QString>* columna, const QColor& color, bool elegida,
                                             const QString& accesible, QWidget* padre) {
    auto* t = new Pestana(etiqueta, columna, color, elegida, reloj_, padre);
    t->setObjectName(clave(QStringLiteral("nav-columna-") + (columna ? columna->id : QStringLiteral("todas"))));
    t->setAccessibleName(accesible);
    // Without this option alMantener stays empty, and the tab then never starts timing a long
    // press.
    if (columna && opciones_.conMenuDeColumna) {
        t->setAccessibleDescription(QStringLiteral("Mantener apretado para las opciones de la columna"));
        QPointer<QAbstractButton> yo(t);
        // Copied because columna points into the caller's data, while the callback lives as long
        // as the tab.
        const QString id = columna->id;
        t->alMantener = [this, yo, id] {
            if (yo) Q_EMIT alMenuDeColumna(yo, id);
        };
    }
    connect(t, &QAbstractButton::clicked, this, [this, p] { Q_EMIT alElegir(p); });
    // Kept by page so that pestana and mostrarPestana can find the tab later; mostrar empties the
    // table before building again.
    pestanas_.insert(p, t);
    return t;
}

QWidget* CabeceraPorEstado::_botonNueva(TaskWorkflow estado, QWidget* padre) {
    // An empty widget of zero size instead of null, so that both callers can add the result to
    // their layout without a check.
    if (!opciones_.conNuevaColumna) {
        auto* nada = new QWidget(padre);
        nada->setFixedSize(0, 0);
        return nada;
    }
    auto* b = new QToolButton(padre);
    b->setObjectName(clave(QStringLiteral("nav-nueva-columna")));
    b->setAutoRaise(true);
    b->setIcon(icono("add", RanuraDeColor::acento, b));
    b->setIconSize(QSize(20, 20));
    b->setFixedSize(44, 44);
    const QString texto = QStringLiteral("Nueva columna en ") + estado.etiqueta();
    b->setToolTip(texto);
    b->setAccessibleName(texto);
    connect(b, &QToolButton::clicked, this, [this, estado] { Q_EMIT alNuevaColumna(estado); });
    return b;
}

// A page with no tab yields an empty pointer, and so does one whose tab has been destroyed,
// because the table holds QPointers.
QAbstractButton* CabeceraPorEstado::pestana(const PaginaNav& pagina) const { return pestanas_.value(pagina); }

void CabeceraPorEstado::mostrarPestana(const PaginaNav& pagina) {
    QAbstractButton* t = pestana(pagina);
    if (!t || !fila_) return;
    fila_->centrar(t);
}

// ---- SubrotuloDeColumna ----

SubrotuloDeColumna::SubrotuloDeColumna(QString nombre, int cantidad, QColor color, QWidget* parent)
    : QWidget(parent), nombre_(std::move(nombre)), cantidad_(cantidad), color_(color) {
    setAccessibleName(nombre_ + QStringLiteral(", ") + textoDeTareas(cantidad_));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize SubrotuloDeColumna::sizeHint() const {
    // The text line plus 8 px above and below: a font height of 14.2 gives 15 + 16 = 31.
    const int alto = int(std::ceil(QFontMetricsF(fuenteDe(this, 12, 600)).height())) + 16;
    return {200, alto};
}

// Only the width may shrink; the name is then cut with an ellipsis while the height stays.
QSize SubrotuloDeColumna::minimumSizeHint() const { return {40, sizeHint().height()}; }

void SubrotuloDeColumna::paintEvent(QPaintEvent*) {
    const TolvanColors t = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double cy = height() / 2.0;
    p.setPen(Qt::NoPen);
    // Adjusted to the theme on each paint, so the colour is kept as it was given and follows a
    // change of theme.
    p.setBrush(t.legible(color_));
    p.drawRoundedRect(QRectF(2, cy - 1, 10, 2), 1, 1);
    const QFont fn = fuenteDe(this, 12, 600);
    const QFont fc = fuenteDe(this, 12, 700);
    const QString cuenta = QString::number(cantidad_);
    const double wCuenta = QFontMetricsF(fc).horizontalAdvance(cuenta);
    // What is left for the name after margin 2, bar 10, gap 6, gap 6 before the count, the count
    // and margin 2. At 200 px with an 8 px count that is 166; in a very narrow widget it stops at
    // 0 instead of going negative.
    const double libre = std::max(0.0, width() - 2 - 10 - 6 - 6 - wCuenta - 2);
    const QFontMetricsF mn(fn);
    const QString nombre = mn.elidedText(nombre_, Qt::ElideRight, libre);
    // The count follows the name as drawn, not the right edge: a 70 px name puts it at 18 + 70 + 6
    // = 94.
    const double wNombre = std::min(libre, mn.horizontalAdvance(nombre));
    p.setPen(t.textoSecundario);
    p.setFont(fn);
    p.drawText(QRectF(18, 0, wNombre + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, nombre);
    p.setFont(fc);
    p.drawText(QRectF(18 + wNombre + 6, 0, wCuenta + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, cuenta);
}

}  // namespace tolvan
