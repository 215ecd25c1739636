/*
 * Builds a board's header row and moves its padding between a compact and a roomy form. Title and
 * subtitle stack in a column, the buttons follow in the same row, and the outer layout's margins
 * give the padding. A change of form sets `compacta_` first and then runs an animation whose steps
 * blend the margins through `aplicarRelleno`, which also keeps a pixel free for the painted
 * divider. The panoramic button writes a shared observable on click and takes its look back from
 * it, while the new-column button sets up just its appearance.
 */
#include "features/workspace/presentation/widgets/tableros/cabecera_de_tablero.h"

#include "core/ui/theme/tolvan_colors.h"
#include "features/escritorio/hueco_de_ventana.h"
#include "core/ui/animaciones.h"
#include "features/workspace/presentation/widgets/tableros/glifos_de_tableros.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace tolvan {

QMargins CabeceraDeTablero::relleno(bool compacta) {
    return compacta ? QMargins(12, 4, 12, 4) : QMargins(24, 12, 16, 12);
}

CabeceraDeTablero::CabeceraDeTablero(Datos datos, QWidget* parent) : QWidget(parent), compacta_(datos.compacta) {
    setObjectName(QStringLiteral("cabecera-de-tablero"));
    setMinimumHeight(52);
    fila_ = new QWidget;
    capas_ = new QHBoxLayout(fila_);
    capas_->setContentsMargins(0, 0, 0, 0);
    capas_->setSpacing(6);
    auto* columna = new QVBoxLayout;
    columna_ = columna;
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    titulo_ = datos.titulo;
    if (titulo_) columna->addWidget(titulo_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    if (datos.bajada) {
        bajada_ = new QLabel(*datos.bajada, fila_);
        bajada_->setObjectName(QStringLiteral("cabecera-de-tablero-bajada"));
        bajada_->setProperty("estilo", QStringLiteral("secundario"));
        QFont f = bajada_->font();
        f.setPixelSize(12);
        bajada_->setFont(f);
        bajada_->setContentsMargins(2, 0, 0, 0);
        // Built even when hidden, so that `setCompacta` can show it later.
        bajada_->setVisible(!compacta_);
        columna->addWidget(bajada_);
    }
    // The title was added while the column had no widget above it; joining the row is what makes
    // it a child of `fila_`. The stretch of 1 gives the column the spare width and pushes the
    // buttons to the right.
    capas_->addLayout(columna, 1);
    for (QWidget* b : datos.botones) capas_->addWidget(b, 0, Qt::AlignVCenter);
    auto* hueco = new HuecoDeVentana(fila_, this);
    auto* exterior = new QVBoxLayout(this);
    exterior->addWidget(hueco);
    animacion_ = new QVariantAnimation(this);
    animacion_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animacion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        const double t = v.toDouble();
        // Goes from the other form to the current one, so `compacta_` must change before the
        // start. Halfway to compact, left is 24 + (12 - 24) * 0.5 = 18 and top is 12 + (4 - 12) *
        // 0.5 = 8.
        const QMargins a = relleno(!compacta_), b = relleno(compacta_);
        aplicarRelleno(QMargins(int(a.left() + (b.left() - a.left()) * t), int(a.top() + (b.top() - a.top()) * t),
                                int(a.right() + (b.right() - a.right()) * t),
                                int(a.bottom() + (b.bottom() - a.bottom()) * t)));
    });
    // Needs the outer layout in place, as `aplicarRelleno` writes to layout().
    aplicarRelleno(relleno(compacta_));
}

void CabeceraDeTablero::setTitulo(QWidget* titulo) {
    // Without this, passing the current title would schedule its deletion and then put it back in
    // the column.
    if (titulo == titulo_) return;
    if (titulo_) {
        columna_->removeWidget(titulo_);
        // Deleted later, so the old title may itself be the sender of the signal that led here.
        titulo_->deleteLater();
    }
    titulo_ = titulo;
    if (titulo_) columna_->insertWidget(0, titulo_, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

void CabeceraDeTablero::aplicarRelleno(const QMargins& m) {
    // A one-pixel divider at the bottom stays clear of the content.
    layout()->setContentsMargins(m.left(), m.top(), m.right(), m.bottom() + 1);
}

void CabeceraDeTablero::setCompacta(bool compacta) {
    if (compacta == compacta_) return;
    compacta_ = compacta;
    if (bajada_) bajada_->setVisible(!compacta_);
    // A run still going would overwrite the padding set directly below.
    animacion_->stop();
    // `duracionPanoramica`: 240 ms, none with the animations off.
    const int ms = animacionesActivas() ? 240 : 0;
    if (ms <= 0) {
        aplicarRelleno(relleno(compacta_));
        return;
    }
    animacion_->setDuration(ms);
    animacion_->setStartValue(0.0);
    animacion_->setEndValue(1.0);
    animacion_->start();
}

void CabeceraDeTablero::paintEvent(QPaintEvent*) {
    const TolvanColors c = TolvanColorsX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), c.superficie);
    p.fillRect(QRect(0, height() - 1, width(), 1), c.divisor);
}

// ---- BotonPanoramico ----

BotonPanoramico::BotonPanoramico(ValorObservable<bool>& panoramico, QWidget* parent)
    : QToolButton(parent), panoramico_(panoramico) {
    setObjectName(QStringLiteral("boton-panoramico"));
    setProperty("estilo", QStringLiteral("icono"));
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setMinimumSize(44, 44);
    setIconSize(QSize(20, 20));
    // A checkable button has already toggled itself by now; `mostrar` sets the check from the
    // observable, so the value decides. The observable is held by reference and must outlive the
    // button.
    connect(this, &QToolButton::clicked, this, [this] { panoramico_.fijar(!panoramico_.valor()); });
    panoramico_.alCambiar(this, [this](const bool& v) { mostrar(v); });
    mostrar(panoramico_.valor());
}

void BotonPanoramico::mostrar(bool encendido) {
    const TolvanColors c = TolvanColorsX::colors(this);
    // setChecked emits no clicked(), so showing a value cannot write it back.
    setChecked(encendido);
    setIcon(glifoDeTablero(encendido ? GlifoDeTablero::salirPanoramico : GlifoDeTablero::panoramico,
                           encendido ? c.acento : c.textoSecundario));
    const QString ayuda = encendido ? QStringLiteral("Salir del modo panorámico (Esc)")
                                    : QStringLiteral("Modo panorámico: el tablero ocupa toda la ventana");
    setToolTip(ayuda);
    setAccessibleName(ayuda);
}

// ---- BotonNuevaColumnaDeCabecera ----

BotonNuevaColumnaDeCabecera::BotonNuevaColumnaDeCabecera(const QString& clave, QWidget* parent)
    : QPushButton(QStringLiteral("Columna"), parent) {
    setObjectName(clave);
    setProperty("estilo", QStringLiteral("contorno"));
    setToolTip(QStringLiteral("Nueva columna"));
    setAccessibleName(QStringLiteral("Nueva columna"));
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(40);
    setIconSize(QSize(18, 18));
    setIcon(glifoDeTablero(GlifoDeTablero::mas, TolvanColorsX::colors(this).texto));
}

}  // namespace tolvan
