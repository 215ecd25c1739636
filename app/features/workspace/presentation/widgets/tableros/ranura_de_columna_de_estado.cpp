// The column slot of the board of states: its header over its body, the body made when the
// column first comes near the view, the slide to a new place and the hole of a lifted column.

#include "core/ui/animaciones.h"
#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QEasingCurve>
#include <QFocusEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace tolvan {

namespace {

// The corner radius of a column box.
constexpr double kRadioDeRanura = 14;

QColor tintaDelEstado(const QWidget* w, TaskWorkflow estado) { return workflowColor(w, estado.name()); }

}  // namespace

RanuraDeColumnaDeEstado::RanuraDeColumnaDeEstado(AnfitrionDeColumnas& anfitrion, const QString& prefijo,
                                                 const ColumnaDeEstado& columna, QWidget* parent)
    : QWidget(parent), anfitrion_(anfitrion), prefijo_(prefijo), columna_(columna) {
    setObjectName(prefijo + QStringLiteral("-columna-") + columna.id);
    // Until its header and body are made, the slot stands in the Tab order where they go.
    setFocusPolicy(Qt::TabFocus);
    animacion_.setStartValue(0.0);
    animacion_.setEndValue(1.0);
    animacion_.setEasingCurve(QEasingCurve::Linear);
    connect(&animacion_, &QVariantAnimation::valueChanged, this, [this] { Q_EMIT corrida(); });
}

void RanuraDeColumnaDeEstado::mostrar(const ColumnaDeEstadoDelTablero& columna, bool solo, bool conEntrada,
                                      bool puedeArmar, const QSet<QString>& cambiadas) {
    columna_ = columna.columna;
    solo_ = solo;
    conEntrada_ = conEntrada;
    puedeArmar_ = puedeArmar;
    tarjetas_ = columna.tarjetas;
    if (!hecha()) {
        // What assistive tools read of its header, until the header is made.
        setAccessibleName(etiquetaDeCabeceraDeColumna(columna_, int(tarjetas_.size()), conEntrada));
        return;
    }
    mostrarCabecera();
    cuerpo_->mostrar(tarjetas_, false, cambiadas);
    colocarPartes();
}

void RanuraDeColumnaDeEstado::mostrarCabecera() {
    cabecera_->setVisible(!solo_ && !levantada_);
    cabecera_->mostrar(columna_, int(tarjetas_.size()), conEntrada_, puedeArmar_);
    // A state alone carries its column's menu on its bracket, under the same key.
    cabecera_->botonDeMenu()->setObjectName(solo_ ? QString()
                                                  : prefijo_ + QStringLiteral("-menu-columna-") + columna_.id);
}

void RanuraDeColumnaDeEstado::hacer() {
    if (hecha()) return;
    cabecera_ = new CabeceraDeColumnaDeEstado(prefijo_, columna_.id, this);
    QToolButton* menu = cabecera_->botonDeMenu();
    connect(menu, &QToolButton::clicked, this, [this, menu] { Q_EMIT menuPedido(columna_.id, menu); });
    connect(cabecera_, &CabeceraDeColumnaDeEstado::arrastreEmpezado, this,
            [this](QPoint global) { Q_EMIT arrastreEmpezado(columna_.id, global); });
    cuerpo_ = new CuerpoDeColumna(anfitrion_, columna_.id, this);
    cuerpo_->setAyudaVacia(QStringLiteral("Sin tareas"));
    cuerpo_->botonNuevaTarea()->setObjectName(prefijo_ + QStringLiteral("-nueva-tarea-") + columna_.id);
    // Widgets made late join the end of the window's Tab order: they move to the slot's place.
    QWidget::setTabOrder(this, menu);
    QWidget::setTabOrder(menu, cuerpo_);
    QWidget::setTabOrder(cuerpo_, cuerpo_->botonNuevaTarea());
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QString());
    mostrarCabecera();
    cuerpo_->mostrar(tarjetas_, false);
    colocarPartes();
    cuerpo_->setVisible(!levantada_);
}

CabeceraDeColumnaDeEstado* RanuraDeColumnaDeEstado::cabecera() {
    hacer();
    return cabecera_;
}

CuerpoDeColumna* RanuraDeColumnaDeEstado::cuerpo() {
    hacer();
    return cuerpo_;
}

void RanuraDeColumnaDeEstado::repintarTarjetas() {
    if (cuerpo_) cuerpo_->viewport()->update();
}

void RanuraDeColumnaDeEstado::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Tab reached a column not yet made: it is made and its first stop takes the focus (its
    // last, "Nueva tarea", when coming back with Shift+Tab).
    hacer();
    if (event->reason() == Qt::BacktabFocusReason)
        cuerpo_->botonNuevaTarea()->setFocus(Qt::BacktabFocusReason);
    else if (cabecera_->botonDeMenu()->isVisibleTo(this))
        cabecera_->botonDeMenu()->setFocus(event->reason());
    else
        cuerpo_->setFocus(event->reason());
}

double RanuraDeColumnaDeEstado::corrimiento() const {
    if (animacion_.state() != QAbstractAnimation::Running) return 0;
    const double t = animacion_.currentValue().toDouble();
    return inicio_ * (1 - QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t));
}

void RanuraDeColumnaDeEstado::ubicar(int indice, double paso) {
    const bool mismoPaso = std::abs(paso - paso_) < 0.5;
    if (indice_ >= 0 && mismoPaso && indice != indice_ && animacionesActivas()) {
        inicio_ = corrimiento() + (indice_ - indice) * paso;
        animacion_.stop();
        animacion_.setDuration(kCorrimientoMs);
        animacion_.start();
    } else if (!mismoPaso || indice != indice_) {
        animacion_.stop();
        inicio_ = 0;
    }
    indice_ = indice;
    paso_ = paso;
}

void RanuraDeColumnaDeEstado::setLevantada(bool levantada) {
    if (levantada == levantada_) return;
    levantada_ = levantada;
    // The box keeps its place and shows nothing of itself: the hole is drawn instead.
    if (hecha()) {
        cabecera_->setVisible(!levantada && !solo_);
        cuerpo_->setVisible(!levantada);
    }
    // The hole is made the first time the column is lifted: most columns never are.
    if (levantada && !hueco_) {
        hueco_ = new QWidget(this);
        hueco_->setObjectName(prefijo_ + QStringLiteral("-hueco-") + columna_.id);
        hueco_->setAttribute(Qt::WA_TransparentForMouseEvents);
        hueco_->setGeometry(rect());
    }
    if (hueco_) hueco_->setVisible(levantada);
    update();
}

void RanuraDeColumnaDeEstado::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!levantada_) {
        pintarMarcoRedondeado(p, rect(), kRadioDeRanura, c.superficie, c.divisor);
        return;
    }
    QColor relleno = tintaDelEstado(this, columna_.estado);
    relleno.setAlphaF(0.07);
    QColor borde = tintaDelEstado(this, columna_.estado);
    borde.setAlphaF(0.55);
    p.setPen(QPen(borde, 1.5));
    p.setBrush(relleno);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), kRadioDeRanura, kRadioDeRanura);
}

void RanuraDeColumnaDeEstado::resizeEvent(QResizeEvent*) {
    colocarPartes();
    if (hueco_) hueco_->setGeometry(rect());
}

void RanuraDeColumnaDeEstado::colocarPartes() {
    // Without a header the body keeps clear of the box's rounded top corners too; its square
    // viewport always stays inside the rounded bottom ones.
    if (!hecha()) return;
    const int alto = solo_ ? 9 : std::max(40, cabecera_->sizeHint().height());
    if (!solo_) cabecera_->setGeometry(1, 1, width() - 2, alto);
    cuerpo_->setGeometry(1, 1 + alto, width() - 2, std::max(0, height() - alto - 1 - 10));
}

}  // namespace tolvan
