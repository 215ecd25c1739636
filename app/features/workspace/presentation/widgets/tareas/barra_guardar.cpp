/*
 * A bar with a status text and three buttons, driven from outside. A click only passes on to
 * alDescartar, alListo or alGuardar and changes nothing here; the look changes when ponerEstado is
 * called with the two flags. Those flags are kept so that pintarIconos can rebuild the icons
 * later, when the palette changes.
 */
#include "features/workspace/presentation/widgets/tareas/barra_guardar.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace tolvan {

namespace {

// The 16 × 16 ring "Guardar" shows while a save runs.
QPixmap anillo(const QColor& color) {
    // 32 device pixels at a ratio of 2, so the painter below works in 16 × 16 units. The arc's box
    // is inset by 2 to leave room for the pen's width.
    QPixmap pix(32, 32);
    pix.setDevicePixelRatio(2);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock: this starts at
    // the top and runs clockwise for three quarters of a turn.
    p.drawArc(QRectF(2, 2, 12, 12), 90 * 16, -270 * 16);
    return pix;
}

QPushButton* boton(const QString& texto, const char* clave, QWidget* padre) {
    auto* b = new QPushButton(texto, padre);
    b->setObjectName(QString::fromLatin1(clave));
    b->setAccessibleName(texto);
    b->setMinimumHeight(44);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

}  // namespace

QString BarraGuardar::textoDeEstado(bool hayCambios, bool guardando) {
    // Saving wins over pending changes, so the text is the same whether or not there are any.
    if (guardando) return QStringLiteral("Guardando…");
    return hayCambios ? QStringLiteral("Cambios sin guardar") : QStringLiteral("Modo edición");
}

BarraGuardar::BarraGuardar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tarea-barra-guardar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* fuera = new QHBoxLayout(this);
    fuera->setContentsMargins(16, 8, 16, 8);
    auto* dentro = new QWidget(this);
    dentro->setMaximumWidth(1120);
    auto* fila = new QHBoxLayout(dentro);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(8);
    icono_ = new QLabel(dentro);
    icono_->setFixedSize(20, 20);
    fila->addWidget(icono_);
    estado_ = piezas::etiqueta(QString(), 13, dentro, 600);
    estado_->setObjectName(QStringLiteral("tarea-estado-guardado"));
    estado_->setWordWrap(false);
    fila->addWidget(estado_, 1);
    descartar_ = boton(QStringLiteral("Descartar"), "tarea-descartar", dentro);
    descartar_->setProperty("estilo", QStringLiteral("texto"));
    listo_ = boton(QStringLiteral("Listo"), "tarea-listo", dentro);
    listo_->setProperty("estilo", QStringLiteral("texto"));
    guardar_ = boton(QStringLiteral("Guardar"), "tarea-guardar", dentro);
    guardar_->setProperty("estilo", QStringLiteral("relleno"));
    guardar_->setIconSize(QSize(16, 16));
    fila->addWidget(descartar_);
    fila->addWidget(listo_);
    fila->addWidget(guardar_);
    fuera->addWidget(dentro, 1, Qt::AlignHCenter);
    connect(descartar_, &QPushButton::clicked, this, &BarraGuardar::alDescartar);
    connect(listo_, &QPushButton::clicked, this, &BarraGuardar::alListo);
    connect(guardar_, &QPushButton::clicked, this, &BarraGuardar::alGuardar);
    // Gives the text, buttons and icons their first state; until here the status label is empty
    // and the icons are unset.
    ponerEstado(false, false);
}

// With changes, \"Descartar\" shows and \"Guardar\" is enabled; without them, \"Listo\" shows and
// \"Guardar\" is disabled. During a save both text buttons hide and \"Guardar\" stays visible but
// disabled, which prevents a second click. The flags are stored first because pintarIconos reads
// them.
void BarraGuardar::ponerEstado(bool hayCambios, bool guardando) {
    hayCambios_ = hayCambios;
    guardando_ = guardando;
    estado_->setText(textoDeEstado(hayCambios, guardando));
    descartar_->setVisible(hayCambios && !guardando);
    listo_->setVisible(!hayCambios && !guardando);
    guardar_->setEnabled(hayCambios && !guardando);
    pintarIconos();
}

// The status pixmap and the ring have their colours baked in, so they must be made again whenever
// the state or the theme changes.
void BarraGuardar::pintarIconos() {
    const TolvanColors c = TolvanColorsX::colors(this);
    icono_->setPixmap(hayCambios_ ? icono("edit_note", c.naranja).pixmap(20, 20)
                                  : icono("edit", c.textoSecundario).pixmap(20, 20));
    guardar_->setIcon(guardando_ ? QIcon(anillo(c.sobreAcento)) : icono("check", RanuraDeColor::sobreAcento, guardar_));
}

void BarraGuardar::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.superficie);
    p.setPen(QPen(c.divisor, 1));
    // Half a pixel down, the one-pixel pen covers exactly the top row instead of straddling its
    // edge.
    p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
}

void BarraGuardar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) pintarIconos();
}

}  // namespace tolvan
