/*
 * Shows an SVG drawing once two independent loads are done: the bytes from the picture source, and
 * the deferred part that supplies the view. The first show starts the fetch. Whichever load ends
 * last hands the bytes to the view as a property, so neither order loses the drawing.
 */
#include "core/ui/controles/avatar_svg.h"

#include "core/ui/controles/fuente_de_imagenes.h"
#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/partes_diferidas.h"

#include <QVBoxLayout>

#include <functional>

namespace tolvan {

const char* const AvatarSvg::kVista = "avatar.svg";
const char* const AvatarSvg::kPropiedadSvg = "svg";

namespace {

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// `self` is tested after the wait since the widget may be gone by then.
QCoro::Task<void> esperarSvg(QPointer<AvatarSvg> self, FuenteDeImagenes* fuente, QString url,
                             std::function<void(QByteArray)> alLlegar) {
    auto pedido = fuente->bytes(url);
    QByteArray bytes = co_await pedido;
    if (!self) co_return;
    alLlegar(std::move(bytes));
}

}  // namespace

AvatarSvg::AvatarSvg(const QString& url, FuenteDeImagenes* fuente, QWidget* parent)
    : QWidget(parent), url_(url), fuente_(fuente) {
    setObjectName(QStringLiteral("avatar-svg"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<AvatarSvg> self(this);
    auto contenido = [self](QWidget* parent) -> QWidget* {
        QWidget* vista = registroDeVistas().crear(QString::fromLatin1(kVista), parent);
        // Covers bytes that came before the view was built; later ones go through entregar().
        if (vista && self && !self->svg_.isEmpty()) vista->setProperty(kPropiedadSvg, self->svg_);
        return vista;
    };
    auto vacio = [](QWidget* parent) -> QWidget* { return new QWidget(parent); };
    carga_ = new CargaDiferida(bibAvatarSvg(), std::move(contenido), std::move(vacio), this);
    layout->addWidget(carga_);
    connect(carga_, &CargaDiferida::estadoCambiado, this, [this](CargaDiferida::Estado) { entregar(); });
}

void AvatarSvg::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    pedir();
}

void AvatarSvg::pedir() {
    // The flag is never reset, so hiding and showing again sends no second request, even after a
    // failed one.
    if (pedido_ || !fuente_ || url_.isEmpty()) return;
    pedido_ = true;
    QPointer<AvatarSvg> self(this);
    auto alLlegar = [self](QByteArray bytes) {
        if (!self) return;
        self->svg_ = std::move(bytes);
        self->entregar();
        Q_EMIT self->svgCambio();
    };
    esperarSvg(self, fuente_, url_, std::move(alLlegar));
}

void AvatarSvg::entregar() {
    // Runs on each state change and on arrival, so either half may still be missing; empty bytes
    // leave the view untouched.
    if (QWidget* vista = carga_->contenido(); vista && !svg_.isEmpty()) vista->setProperty(kPropiedadSvg, svg_);
}

}  // namespace tolvan
