/*
 * Chooses by window width between a modal dialog and a full page, then opens the caller's view in
 * that layer. A page takes the view as it is; a dialog wraps it in a box whose height follows the
 * covered area. The form is chosen once, at opening: a later resize of that area changes the box's
 * height only.
 */
#include "features/workspace/presentation/widgets/secciones/detalle_adaptativo.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

namespace tolvan {

namespace {

constexpr double kAltoDelDialogo = 0.86;

// The dialog's box: the given width and 0.86 of the height of the area the layer covers,
// fixed, and set again whenever that area changes size.
class CajaDeDetalle final : public QWidget {
public:
    CajaDeDetalle(QWidget* parent, double ancho)
        : QWidget(parent), ancho_(ancho), anfitrion_(CapaModal::anfitrion(parent)) {
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        ajustar();
        // Without this filter the height would stay as first set, since the box hears of the
        // covered area's resizes in no other way.
        anfitrion_->installEventFilter(this);
    }
    QSize sizeHint() const override { return {static_cast<int>(ancho_), height()}; }

protected:
    bool eventFilter(QObject* observado, QEvent* evento) override {
        if (observado == anfitrion_ && evento->type() == QEvent::Resize) ajustar();
        return QWidget::eventFilter(observado, evento);
    }

private:
    // An area 1000 px high gives a box of 860; fractions are cut.
    void ajustar() { setFixedHeight(static_cast<int>(anfitrion_->height() * kAltoDelDialogo)); }
    double ancho_;
    // The area the layer covers.
    QPointer<QWidget> anfitrion_;
};

}  // namespace

CapaModal::Forma formaDeDetalle(double anchoDeVentana) {
    return AppBreakpoints::isDesktop(anchoDeVentana) ? CapaModal::Forma::dialogo : CapaModal::Forma::pagina;
}

CapaModal* abrirDetalleAdaptativo(QWidget* contexto, const CapaModal::Constructor& vista, double ancho, QString clave) {
    if (!contexto || !contexto->window()) return nullptr;
    CapaModal::Opciones o;
    o.forma = formaDeDetalle(contexto->window()->width());
    o.ancho = ancho;
    o.clave = std::move(clave);
    if (o.forma == CapaModal::Forma::pagina) o.fondo = TolvanColorsX::colors(contexto).fondo;
    // The lambda borrows `o`, `vista` and `ancho` by reference, so it has to run before `abrir`
    // returns.
    return CapaModal::abrir(contexto, o, [&](QWidget* tarjeta) -> QWidget* {
        if (o.forma == CapaModal::Forma::pagina) return vista(tarjeta);
        auto* caja = new CajaDeDetalle(tarjeta, ancho);
        // A null view leaves the box empty but still sized.
        if (QWidget* hijo = vista(caja)) caja->layout()->addWidget(hijo);
        return caja;
    });
}

}  // namespace tolvan
