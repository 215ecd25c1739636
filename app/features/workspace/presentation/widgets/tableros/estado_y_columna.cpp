/*
 * Builds two widgets that show a task's place from labels and fixed-size icons laid out once in
 * the constructors. Neither offers a setter, so showing another place means building another
 * widget. Both choose icon and colour through glifoDeUbicacion and colorDeUbicacion.
 * EstadoYColumna only displays, while LineaDeEstados built with conToque behaves as a button:
 * mouse and keyboard both end in alTocar, and paintEvent adds a background under hover or focus.
 */
#include "features/workspace/presentation/widgets/tableros/estado_y_columna.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tolvan {

GlifoDeTablero glifoDeUbicacion(const UbicacionDeTarea& u) {
    // Tested before the state because a deleted task still carries one: deleted and completed
    // gives the bin, not the check.
    if (u.eliminada) return GlifoDeTablero::papelera;
    switch (u.estado) {
        case TaskWorkflow::completed:
            return GlifoDeTablero::marcaCirculo;
        case TaskWorkflow::active:
            return GlifoDeTablero::playCirculo;
        // Pending leaves the switch for the final return, so the clock is also the fallback.
        case TaskWorkflow::pending:
            break;
    }
    return GlifoDeTablero::reloj;
}

namespace {

// One line of text that takes its text's width when there is room and, squeezed, shrinks
// to nothing with an ellipsis, so a long name never pushes its row wider.
class LineaConPuntos : public QLabel {
public:
    using QLabel::QLabel;
    // Only the width drops to zero. The height stays the label's own, so a squeezed row keeps its
    // line.
    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    // The ellipsis is worked out at each paint from the current width, so text() keeps the full
    // string and widening the row brings it back. contentsRect() honours the margins that callers
    // set as indentation.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        const QRect r = contentsRect();
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

QLabel* texto(QWidget* parent, const QString& t, const QString& clave, double px, int peso, const QColor& color) {
    auto* l = new LineaConPuntos(parent);
    l->setObjectName(clave);
    l->setTextFormat(Qt::PlainText);
    QFont f = l->font();
    // QFont takes whole pixels, so 11.5 rounds to 12.
    f.setPixelSize(int(std::round(px)));
    f.setWeight(QFont::Weight(peso));
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    l->setText(t);
    l->setMinimumWidth(0);
    l->setToolTip(t);
    return l;
}

QLabel* icono(QWidget* parent, GlifoDeTablero glifo, const QColor& color, int lado) {
    auto* l = new QLabel(parent);
    l->setPixmap(glifoDeTablero(glifo, color).pixmap(lado, lado));
    l->setFixedSize(lado, lado);
    return l;
}

}  // namespace

QColor colorDeUbicacion(const TolvanColors& c, const UbicacionDeTarea& u, const QColor& fondo) {
    // The danger colour is returned as it is; only a state's colour is adjusted against `fondo`.
    return u.eliminada ? c.peligro : c.legible(workflowColor(c, u.estado.name()), fondo, 4.5);
}

EstadoYColumna::EstadoYColumna(Datos datos, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("estado-y-columna"));
    const TolvanColors c = TolvanColorsX::colors(this);
    const UbicacionDeTarea& u = datos.ubicacion;
    const QColor fondo = datos.fondo.value_or(c.superficie);
    color_ = colorDeUbicacion(c, u, fondo);
    const QString nombre = u.eliminada ? QStringLiteral("Eliminada") : u.estado.etiqueta();
    estado_ = texto(this, nombre, QStringLiteral("ubicacion-estado"), 12, 700, color_);
    const std::optional<QString> linea = u.linea(datos.conTablero);
    // Without a line columna_ stays nullptr, and both layouts below test it.
    if (linea) columna_ = texto(this, *linea, QStringLiteral("ubicacion-columna"), 11.5, 400, c.textoSecundario);
    // One element for assistive tools, read as the place's description.
    setAccessibleName(u.descripcion());
    setFocusPolicy(Qt::NoFocus);
    if (datos.compacta) {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(4);
        h->addWidget(icono(this, glifoDeUbicacion(u), color_, 12));
        h->addWidget(estado_, 0);
        if (columna_) {
            // The separator text brings its own spaces, so the general spacing goes to zero and
            // the 4 pixels are put back only at index 1, between the icon and the state.
            h->setSpacing(0);
            h->insertSpacing(1, 4);
            h->addWidget(texto(this, QStringLiteral(" · "), QString(), 11.5, 400, c.textoSecundario));
            h->addWidget(columna_, 1);
        } else {
            h->addStretch(1);
        }
        // A widget holds a single layout, so the compact form must leave before the vertical one
        // is made.
        return;
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    auto* fila = new QHBoxLayout;
    fila->setSpacing(4);
    fila->addWidget(icono(this, glifoDeUbicacion(u), color_, 13));
    fila->addWidget(estado_, 1);
    v->addLayout(fila);
    if (columna_) {
        // 13 of icon plus 4 of spacing: the column starts under the state's text.
        columna_->setContentsMargins(17, 0, 0, 0);
        v->addWidget(columna_);
    }
}

LineaDeEstados::LineaDeEstados(UbicacionDeTarea ubicacion, bool conToque, QWidget* parent)
    : QWidget(parent), ubicacion_(std::move(ubicacion)), conToque_(conToque) {
    setObjectName(QStringLiteral("linea-de-estados"));
    const TolvanColors c = TolvanColorsX::colors(this);
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(conToque ? 8 : 0, 0, conToque ? 8 : 0, 0);
    h->setSpacing(0);
    for (TaskWorkflow estado : TaskWorkflow::values()) {
        // An arrow goes before every state but pending, which relies on values() giving pending
        // first.
        if (estado != TaskWorkflow::pending) {
            h->addSpacing(6);
            h->addWidget(icono(this, GlifoDeTablero::derecha, c.textoSecundario, 13), 0, Qt::AlignTop);
            h->addSpacing(6);
        }
        // For an active task, pending gets the check, active its own icon and colour in bold, and
        // completed the empty circle. For a deleted task actual() and pasado() are both false, so
        // all the nodes show the empty circle in the secondary colour and no column appears.
        const bool esActual = actual(estado);
        const QColor color = esActual ? colorDeUbicacion(c, ubicacion_, c.superficie) : c.textoSecundario;
        auto* nodo = new QWidget(this);
        nodo->setObjectName(QStringLiteral("linea-estado-") + estado.name());
        auto* v = new QVBoxLayout(nodo);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        auto* fila = new QHBoxLayout;
        fila->setSpacing(4);
        const GlifoDeTablero glifo = esActual         ? glifoDeUbicacion(ubicacion_)
                                     : pasado(estado) ? GlifoDeTablero::marcaCirculo
                                                      : GlifoDeTablero::circulo;
        fila->addWidget(icono(nodo, glifo, color, 14));
        fila->addWidget(texto(nodo, estado.etiqueta(), QString(), 13, esActual ? 700 : 500, color));
        v->addLayout(fila);
        if (esActual && ubicacion_.columna)
            if (const auto visible = ubicacion_.columna->nombreVisible()) {
                QLabel* col = texto(nodo, *visible, QStringLiteral("linea-columna"), 12, 400, c.texto);
                // 14 of icon plus 4 of spacing, to line up with the state's name above.
                col->setContentsMargins(18, 0, 0, 0);
                v->addWidget(col);
            }
        // nodo() reads with this same index, which must stay within 0 to 2, the size of the array.
        nodos_[std::size_t(estado.index())] = nodo;
        h->addWidget(nodo, 0, Qt::AlignTop);
    }
    if (conToque) {
        h->addSpacing(4);
        h->addWidget(icono(this, GlifoDeTablero::flechaAbajo, c.textoSecundario, 16), 0, Qt::AlignTop);
        setMinimumHeight(44);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        // Makes Qt repaint when the pointer enters or leaves; paintEvent depends on that to show
        // and clear its background.
        setAttribute(Qt::WA_Hover);
    }
    h->addStretch(1);
    QString etiqueta = QStringLiteral("Estado: ") + ubicacion_.descripcion();
    if (conToque) etiqueta += QStringLiteral(". Cambiar");
    setAccessibleName(etiqueta);
}

bool LineaDeEstados::actual(TaskWorkflow estado) const { return !ubicacion_.eliminada && ubicacion_.estado == estado; }

bool LineaDeEstados::pasado(TaskWorkflow estado) const {
    return !ubicacion_.eliminada && estado.index() < ubicacion_.estado.index();
}

void LineaDeEstados::mouseReleaseEvent(QMouseEvent* event) {
    // The release must fall inside the widget, so pressing and then dragging off cancels the tap.
    // Other cases go to the base class.
    if (conToque_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Q_EMIT alTocar();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void LineaDeEstados::keyPressEvent(QKeyEvent* event) {
    if (conToque_ &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        Q_EMIT alTocar();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LineaDeEstados::paintEvent(QPaintEvent*) {
    // Without conToque nothing is painted here. The child labels are drawn after their parent, so
    // the background stays beneath them.
    if (!conToque_ || !(underMouse() || hasFocus())) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(TolvanColorsX::colors(this).superficieAlta);
    p.drawRoundedRect(QRectF(rect()), 8, 8);
}

}  // namespace tolvan
