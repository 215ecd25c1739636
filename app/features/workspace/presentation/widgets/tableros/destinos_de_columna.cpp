/*
 * Builds the two pieces a column-picking sheet is made of: a state's heading and a selectable row
 * per column. Both take their state colour from `workflowColor`; the heading's text and icons and
 * the row's entry icon go through `legibleDelEstado`, while the row's dot keeps the raw colour.
 * The row is a checkable button that paints itself completely, so its base class supplies
 * behaviour and focus but no visuals.
 */
#include "features/workspace/presentation/widgets/tableros/destinos_de_columna.h"

#include "core/ui/colores/colores_de_autor.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/piezas_de_hoja.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

namespace tolvan {
namespace {

QColor legibleDelEstado(const TolvanColors& c, TaskWorkflow estado) {
    return c.legible(workflowColor(c, estado.name()), c.superficie, 4.5);
}

}  // namespace

QWidget* encabezadoDeEstadoDestino(QWidget* parent, TaskWorkflow estado, const QString& clave) {
    const TolvanColors c = TolvanColorsX::colors(parent);
    const QColor color = legibleDelEstado(c, estado);
    auto* caja = new QWidget(parent);
    caja->setObjectName(clave);
    auto* h = new QHBoxLayout(caja);
    h->setContentsMargins(20, 12, 20, 4);
    h->setSpacing(6);
    auto* icono = new QLabel(caja);
    // A state may have no icon; the label then stays empty but still goes into the row.
    if (const auto glifo = MilestoneState::base(c, estado).icon)
        icono->setPixmap(glifoDeTablero(*glifo, color).pixmap(14, 14));
    auto* texto = rotuloDeSeccion(caja, estado.etiqueta().toUpper());
    texto->setContentsMargins(0, 0, 0, 0);
    QPalette pal = texto->palette();
    pal.setColor(QPalette::WindowText, color);
    texto->setPalette(pal);
    // Setting an invalid QVariant removes the dynamic property, so nothing that looks up `estilo`
    // finds a value on this label.
    texto->setProperty("estilo", QVariant());
    h->addWidget(icono);
    h->addWidget(texto, 1);
    return caja;
}

FilaDeDestinoDeColumna::FilaDeDestinoDeColumna(const ColumnaDeEstado& columna, Datos datos, QWidget* parent)
    : QPushButton(columna.nombre, parent), estado_(columna.estado), datos_(std::move(datos)) {
    // Read from `datos_` from here on: the parameter was moved from in the initialiser list.
    setObjectName(datos_.clave);
    setAccessibleName(datos_.bajada ? columna.nombre + QStringLiteral(", ") + *datos_.bajada : columna.nombre);
    setCheckable(true);
    setChecked(datos_.actual);
    // Disabling the task's own column blocks both clicks and keys, while `setChecked` still
    // exposes it as the selected one.
    setEnabled(!datos_.actual);
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(48);
}

void FilaDeDestinoDeColumna::keyPressEvent(QKeyEvent* event) {
    if (!elegirConEnter(*this, *event)) QPushButton::keyPressEvent(event);
}

void FilaDeDestinoDeColumna::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if ((underMouse() && isEnabled()) || hasFocus() || datos_.actual) p.fillRect(rect(), c.superficieAlta);
    const double cy = height() / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(workflowColor(c, estado_.name()));
    p.drawEllipse(QPointF(30, cy), 6, 6);
    QFont f = font();
    f.setPixelSize(15);
    const double x = 56;
    // 56 is the text's left edge and 52 is kept free at the right: a 360 wide row gives 252 for
    // text, ending at 308, 12 short of the mark at 320.
    const double ancho = width() - x - 52;
    p.setFont(f);
    p.setPen(c.texto);
    const QString nombre = QFontMetricsF(f).elidedText(text(), Qt::ElideRight, ancho);
    if (datos_.bajada) {
        p.drawText(QRectF(x, cy - 20, ancho, 22), Qt::AlignLeft | Qt::AlignVCenter, nombre);
        QFont chica = font();
        chica.setPixelSize(12);
        p.setFont(chica);
        p.setPen(c.textoSecundario);
        p.drawText(QRectF(x, cy + 1, ancho, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(chica).elidedText(*datos_.bajada, Qt::ElideRight, ancho));
    } else {
        p.drawText(QRectF(x, 0, ancho, height()), Qt::AlignLeft | Qt::AlignVCenter, nombre);
    }
    const QRectF marca(width() - 40, cy - 10, 20, 20);
    if (datos_.actual)
        pintarGlifoDeTablero(p, GlifoDeTablero::marca, marca, c.acento);
    else if (datos_.iconoDeEntrada)
        pintarGlifoDeTablero(p, GlifoDeTablero::entrada, marca, legibleDelEstado(c, estado_));
}

}  // namespace tolvan
