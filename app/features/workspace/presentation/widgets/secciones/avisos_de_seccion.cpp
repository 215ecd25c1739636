/*
 * Neither widget keeps loading or error state of its own: the caller pushes it in through
 * `setCarga` and `setTexto`, and the getters read it back from the child widgets. A press on the
 * retry button leaves as the signal `alReintentar`, so the screen decides what to load again. The
 * pull to refresh goes to the controller through a guarded pointer.
 */
#include "features/workspace/presentation/widgets/secciones/avisos_de_seccion.h"

#include "core/ui/controles/tirar_para_actualizar.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace tolvan {

_InitialLoadBar::_InitialLoadBar(QWidget* parent) : QWidget(parent), barra_(new QProgressBar(this)) {
    setObjectName(QStringLiteral("barra-de-carga-inicial"));
    setFixedHeight(kAlto);
    auto* capas = new QHBoxLayout(this);
    capas->setContentsMargins(0, 0, 0, 0);
    barra_->setObjectName(QStringLiteral("barra-de-carga-inicial.progreso"));
    // A minimum and maximum of 0 put QProgressBar in its busy mode, which moves without a
    // percentage.
    barra_->setRange(0, 0);
    barra_->setTextVisible(false);
    barra_->setFixedHeight(kAlto);
    barra_->setAccessibleName(QStringLiteral("Cargando"));
    // The bar's chunk is the palette's highlight: the theme's accent.
    capas->addWidget(barra_);
    // Hiding the child and not the strip keeps the fixed height in the parent's layout.
    barra_->hide();
}

void _InitialLoadBar::setCarga(bool loading, bool loaded) { barra_->setVisible(loading && !loaded); }

// `isHidden()` reads the bar's own flag, so the answer holds even while the screen around it is
// not shown; `isVisible()` would be false then.
bool _InitialLoadBar::muestraProgreso() const { return !barra_->isHidden(); }

_ErrorNotice::_ErrorNotice(QWidget* parent)
    : QWidget(parent), texto_(new QLabel(this)), reintentar_(new QPushButton(QStringLiteral("Reintentar"), this)) {
    setObjectName(QStringLiteral("aviso-de-error"));
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 8, 16, 8);
    fila->setSpacing(8);
    texto_->setObjectName(QStringLiteral("aviso-de-error.texto"));
    texto_->setProperty("estilo", QStringLiteral("secundario"));
    texto_->setWordWrap(true);
    texto_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    fila->addWidget(texto_, 1);
    reintentar_->setObjectName(QStringLiteral("aviso-de-error.reintentar"));
    reintentar_->setProperty("estilo", QStringLiteral("texto"));
    reintentar_->setCursor(Qt::PointingHandCursor);
    fila->addWidget(reintentar_, 0, Qt::AlignVCenter);
    connect(reintentar_, &QPushButton::clicked, this, &_ErrorNotice::alReintentar);
}

void _ErrorNotice::setTexto(const QString& texto) { texto_->setText(texto); }

QString _ErrorNotice::texto() const { return texto_->text(); }

namespace {
// Gives the pull a task to await that ends without work when the controller is gone.
QCoro::Task<void> sinNada() { co_return; }
}  // namespace

TirarParaActualizar* tirarParaActualizarSecciones(QWidget& zona, MobileWorkspaceController& controller) {
    // Turns null when the controller is destroyed, which a captured reference could not.
    QPointer<MobileWorkspaceController> c(&controller);
    // Not a coroutine: it hands out the controller's own load, so nothing of this lambda is
    // needed once it returned.
    return new TirarParaActualizar(zona, [c]() -> QCoro::Task<void> { return c ? c->refresh() : sinNada(); });
}

}  // namespace tolvan
