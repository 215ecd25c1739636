/*
 * Pads its content so that it stays clear of the window's caption buttons. A paint that finds the
 * position changed queues a measurement, _medido stores it, and aplicar turns it and the frame's
 * data into layout margins. The frame's datosCambiados signal also leads to aplicar, using the
 * last measurement.
 */
#include "features/escritorio/hueco_de_ventana.h"

#include "features/escritorio/geometria_del_marco.h"
#include "features/escritorio/marco_de_ventana.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace tolvan {

namespace {

MarcoDeVentana* marcoDe(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (auto* marco = qobject_cast<MarcoDeVentana*>(w)) return marco;
    }
    return nullptr;
}

}  // namespace

HuecoDeVentana::HuecoDeVentana(QWidget* contenido, QWidget* parent) : QWidget(parent), capa_(new QVBoxLayout(this)) {
    capa_->setContentsMargins(0, 0, 0, 0);
    capa_->setSpacing(0);
    capa_->addWidget(contenido);
}

QRect HuecoDeVentana::rectEnLaVentana() const { return QRect(mapTo(window(), QPoint(0, 0)), size()); }

void HuecoDeVentana::paintEvent(QPaintEvent*) {
    // One comparison per paint; at most one measurement waits for the next turn.
    if (informePendiente_ || (medido_ && *medido_ == rectEnLaVentana())) return;
    informePendiente_ = true;
    // Deferred to the event loop so that the layout margins do not change in the middle of a
    // paint.
    QTimer::singleShot(0, this, [yo = QPointer<HuecoDeVentana>(this)] {
        if (!yo) return;
        yo->informePendiente_ = false;
        yo->_medido(yo->rectEnLaVentana());
    });
}

void HuecoDeVentana::showEvent(QShowEvent*) { seguirMarco(); }

void HuecoDeVentana::seguirMarco() {
    // Looked up at each show, so a frame that became an ancestor after construction is found; the
    // unique connection keeps repeated shows from connecting twice.
    MarcoDeVentana* marco = marcoDe(parentWidget());
    if (!marco) return;
    // Full screen in or out: the caption rectangle changed under the same measurement.
    connect(marco, &MarcoDeVentana::datosCambiados, this, &HuecoDeVentana::aplicar, Qt::UniqueConnection);
}

void HuecoDeVentana::_medido(const QRect& rect) {
    if (medido_ && *medido_ == rect) return;
    medido_ = rect;
    aplicar();
}

void HuecoDeVentana::aplicar() {
    const auto datos = _DatosDelMarco::of(parentWidget());
    // Without a frame or a measurement the padding returns to zero.
    const QMarginsF hueco = datos && medido_ ? huecoParaControles(QRectF(*medido_), datos->controles) : QMarginsF();
    if (hueco == hueco_) return;
    hueco_ = hueco;
    // Rounded up, since layout margins are whole pixels: 12.2 becomes 13, and the content does not
    // reach under the buttons by a fraction.
    capa_->setContentsMargins(int(std::ceil(hueco.left())), 0, int(std::ceil(hueco.right())), 0);
}

}  // namespace tolvan
