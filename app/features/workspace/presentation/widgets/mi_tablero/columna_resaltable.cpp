/*
 * Shows a board column whose content scrolls, and lights up a border around it while a task that
 * it accepts is dragged over it. The column registers with the board's drag handling, which calls
 * its arrastre methods; these switch the highlight, and a drop is passed on to the board. The
 * border is a separate widget on top that reads the column's opacity by reference, so the fade
 * only changes that number and asks for a repaint. ScrollDeSeccion moves the content by hand,
 * following its scroll bar.
 */
#include "features/workspace/presentation/widgets/mi_tablero/columna_resaltable.h"

#include "core/ui/animaciones.h"
#include "features/workspace/presentation/widgets/mi_tablero/tablero_de_escritorio.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>

namespace tolvan {
namespace {

constexpr int kFundidoMs = 120;

// The border drawn over the column's content; it lets the pointer through.
class BordeDeColumna final : public QWidget {
public:
    // opacidad is kept as a reference, not a copy: each paint reads the owner's current value, so
    // the owner must pass a member that lives as long as the painting does.
    BordeDeColumna(const QColor& color, const double& opacidad, QWidget* parent)
        : QWidget(parent), color_(color), opacidad_(opacidad) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Paints again only the ring the border covers: the widget lies over the whole column,
    // and an update of all of it would paint every card under it on each frame of the fade.
    void actualizarElAnillo() {
        // In a column of 300 by 600 the first cut removes 294 by 564 and the second 264 by 594.
        // What is left is a strip 3 px wide along the sides and a square of 18 px in each corner.
        const QRect r = rect();
        QRegion anillo(r);
        anillo -= QRegion(r.adjusted(kAncho, kEsquina, -kAncho, -kEsquina));
        anillo -= QRegion(r.adjusted(kEsquina, kAncho, -kEsquina, -kAncho));
        update(anillo);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (opacidad_ <= 0) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = color_;
        c.setAlphaF(std::clamp(opacidad_, 0.0, 1.0));
        p.setPen(QPen(c, 2));
        p.setBrush(Qt::NoBrush);
        // The pen is 2 px wide and centred on its path, so the inset of 1 keeps the whole line
        // inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
    }

private:
    // The 2-px line inset by 1 (and its antialiasing), and the corners of radius 16 with it.
    static constexpr int kAncho = 3;
    static constexpr int kEsquina = 18;
    QColor color_;
    const double& opacidad_;
};

}  // namespace

// ---- ScrollDeSeccion ----

ScrollDeSeccion::ScrollDeSeccion(QWidget* contenido, QWidget* parent) : ScrollDeColumna(parent), contenido_(contenido) {
    // The content becomes a child of the viewport, which clips it and is the origin of its
    // position. The event filter is how this class learns that the content wants another size.
    viewport()->setAutoFillBackground(false);
    contenido_->setParent(viewport());
    contenido_->installEventFilter(this);
    verticalScrollBar()->setSingleStep(24);
}

void ScrollDeSeccion::colocar() {
    const int ancho = viewport()->width();
    const int alto =
        contenido_->hasHeightForWidth() ? contenido_->heightForWidth(ancho) : contenido_->sizeHint().height();
    // The range is set before the value is read, as the bar then pulls the value back within it.
    // Content of 900 px in a viewport of 600 gives a range of 0 to 300, and a value of 120 puts
    // the content at -120.
    verticalScrollBar()->setRange(0, std::max(0, alto - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    contenido_->setGeometry(0, -verticalScrollBar()->value(), ancho, alto);
}

void ScrollDeSeccion::resizeEvent(QResizeEvent* event) {
    ScrollDeColumna::resizeEvent(event);
    colocar();
}

void ScrollDeSeccion::scrollContentsBy(int dx, int dy) {
    // Placed from the bar's value instead of adding dy, so the position can't drift away from the
    // bar.
    contenido_->move(0, -verticalScrollBar()->value());
    ScrollDeColumna::scrollContentsBy(dx, dy);
}

bool ScrollDeSeccion::eventFilter(QObject* objeto, QEvent* evento) {
    // The content asked for another size (its rows changed).
    if (objeto == contenido_ && evento->type() == QEvent::LayoutRequest) colocar();
    return ScrollDeColumna::eventFilter(objeto, evento);
}

// ---- ColumnaResaltable ----

ColumnaResaltable::ColumnaResaltable(TableroDeEscritorio& tablero, ColumnaDeMiTablero columna, QColor color,
                                     QWidget* contenido, QWidget* parent)
    : QWidget(parent), tablero_(tablero), columna_(std::move(columna)), color_(color) {
    // Reads columna_, because the parameter has already been moved from. A column that is not an
    // own one must carry its state, which is dereferenced here.
    setObjectName(columna_.propia ? QStringLiteral("task-column-propia-") + columna_.propia->id
                                  : QStringLiteral("task-column-") + columna_.estado->name());
    scroll_ = new ScrollDeSeccion(contenido, this);
    borde_ = new BordeDeColumna(color_, opacidad_, this);
    fundido_ = new QVariantAnimation(this);
    fundido_->setDuration(kFundidoMs);
    connect(fundido_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        opacidad_ = v.toDouble();
        static_cast<BordeDeColumna*>(borde_)->actualizarElAnillo();
    });
    // Undone in the destructor, since the drag handling would otherwise keep a pointer to a
    // destroyed column. For that the board must outlive its columns.
    tablero_.arrastre().registrar(this);
}

ColumnaResaltable::~ColumnaResaltable() { tablero_.arrastre().quitar(this); }

void ColumnaResaltable::resizeEvent(QResizeEvent*) {
    scroll_->setGeometry(rect());
    borde_->setGeometry(rect());
    // Keeps the border above the scrolling content, which covers the same rectangle.
    borde_->raise();
}

bool ColumnaResaltable::aceptaArrastre(const CargaDeArrastre& carga) const {
    return carga.tipo == QLatin1String("tarea") && tablero_.aceptaTarea(columna_, carga.id);
}

void ColumnaResaltable::arrastreSobre(const CargaDeArrastre&, QPoint) { resaltar(true); }

void ColumnaResaltable::arrastreFuera(const CargaDeArrastre&) { resaltar(false); }

void ColumnaResaltable::soltarArrastre(const CargaDeArrastre& carga, QPoint) {
    // The highlight is turned off here as well, without counting on arrastreFuera. Telling the
    // board comes last, so nothing of the column is used after it has acted.
    resaltar(false);
    tablero_.soltarEn(columna_, carga.id);
}

void ColumnaResaltable::resaltar(bool si) {
    // arrastreSobre may come many times during one drag; without this check each call would
    // restart the fade.
    if (si == resaltada_) return;
    resaltada_ = si;
    fundido_->stop();
    const double destino = si ? 1.0 : 0.0;
    if (!animacionesActivas()) {
        opacidad_ = destino;
        static_cast<BordeDeColumna*>(borde_)->actualizarElAnillo();
        return;
    }
    // Starts from the opacity reached so far: a drag that leaves at 0.4 fades from 0.4 to 0, with
    // no jump to full first.
    fundido_->setStartValue(opacidad_);
    fundido_->setEndValue(destino);
    fundido_->start();
}

}  // namespace tolvan
