/*
 * Swaps one child widget between placeholder, content and retry button as the load of a deferred
 * part proceeds. The first show calls cargar(), which hands the shared future to esperar; its
 * callback ends in poner, the single place that replaces the child and emits estadoCambiado. The
 * retry button goes through the same path again. The library handle is kept by reference, so it
 * must outlive the view.
 */
#include "core/ui/deferred/carga_diferida.h"

#include "core/log.h"
#include "core/ui/deferred/indicador_de_carga.h"

#include "core/ui/theme/tolvan_colors.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorofuture.h>

#include <exception>

namespace tolvan {
namespace {

// Parameters are taken by value because the coroutine frame outlives the call that started it. Any
// error ends here as a log line and ok = false, and the callback is skipped when the view died
// during the wait.
QCoro::Task<void> esperar(QPointer<CargaDiferida> vista, QFuture<void> carga, std::function<void(bool)> alTerminar) {
    bool ok = true;
    try {
        co_await carga;
    } catch (const std::exception& e) {
        ok = false;
        logLine("carga", std::string("no se pudo bajar una parte de la app: ") + e.what());
    } catch (...) {
        ok = false;
        logLine("carga", "no se pudo bajar una parte de la app: error desconocido");
    }
    if (vista) alTerminar(ok);
}

// A round arrow in the text colour of the palette.
QIcon iconoReintentar(const QColor& color) {
    const qreal dpr = 2;
    QPixmap pix(QSize(24, 24) * dpr);
    pix.setDevicePixelRatio(dpr);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF box(5, 5, 14, 14);
    // Qt counts angles in sixteenths of a degree, counterclockwise from three o'clock: the arc
    // runs from 60° through 290° to 350°, leaving a 70° gap on the right.
    p.drawArc(box, 60 * 16, 290 * 16);
    // Arrow head at the start of the arc (top right), pointing along it.
    QPainterPath head;
    head.moveTo(19.6, 4.4);
    head.lineTo(19.2, 9.6);
    head.lineTo(14.2, 8.6);
    p.drawPath(head);
    return QIcon(pix);
}

}  // namespace

CargaDiferida::CargaDiferida(BibliotecaDiferida& biblioteca, Constructor contenido, Constructor marcador,
                             QWidget* parent)
    : QWidget(parent),
      biblioteca_(biblioteca),
      constructor_(std::move(contenido)),
      marcador_(std::move(marcador)),
      layout_(new QVBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    poner(biblioteca_.loaded() ? Estado::contenido : Estado::cargando);
}

void CargaDiferida::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown many times; only the first show starts a load, and later attempts come
    // from the retry button.
    if (iniciado_) return;
    iniciado_ = true;
    if (biblioteca_.loaded()) {
        poner(Estado::contenido);  // loaded by someone else since this view was made
    } else {
        cargar();
    }
}

void CargaDiferida::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // The icon is a pixmap painted in a fixed colour, so it has to be redrawn for a new
        // palette. The button is found only if the failure view has been built.
        if (auto* boton = findChild<QToolButton*>(QStringLiteral("carga.reintentar"))) {
            boton->setIcon(iconoReintentar(TolvanColorsX::colors(this).texto));
        }
    }
    QWidget::changeEvent(event);
}

void CargaDiferida::cargar() {
    QPointer<CargaDiferida> self(this);
    esperar(self, biblioteca_.cargar(), [self](bool ok) {
        if (self) self->poner(ok ? Estado::contenido : Estado::fallo);
    });
}

void CargaDiferida::poner(Estado estado) {
    // Repeating the current state is a no-op. vista_ is a QPointer, so a child deleted elsewhere
    // reads as null and gets rebuilt.
    if (vista_ && estado == estado_ && (estado != Estado::contenido || contenido_)) return;
    estado_ = estado;
    if (vista_) {
        layout_->removeWidget(vista_);
        vista_->hide();
        // Deletion is deferred because a click on the retry button arrives here while that button
        // is still emitting its signal.
        vista_->deleteLater();
    }
    QWidget* nueva = nullptr;
    switch (estado) {
        case Estado::contenido:
            nueva = constructor_ ? constructor_(this) : nullptr;
            if (!nueva) nueva = new QWidget(this);
            contenido_ = nueva;
            break;
        case Estado::cargando:
            nueva = marcador_ ? marcador_(this) : nullptr;
            if (!nueva) nueva = new IndicadorDeCarga(this);
            break;
        case Estado::fallo: {
            auto* marco = new QWidget(this);
            auto* centro = new QVBoxLayout(marco);
            auto* boton = new QToolButton(marco);
            boton->setObjectName(QStringLiteral("carga.reintentar"));
            boton->setAccessibleName(QStringLiteral("Reintentar"));
            boton->setToolTip(QStringLiteral("Reintentar"));
            boton->setProperty("estilo", QStringLiteral("icono"));
            boton->setIcon(iconoReintentar(TolvanColorsX::colors(this).texto));
            boton->setIconSize(QSize(24, 24));
            boton->setMinimumSize(44, 44);
            boton->setCursor(Qt::PointingHandCursor);
            centro->addWidget(boton, 0, Qt::AlignCenter);
            connect(boton, &QToolButton::clicked, this, [this] {
                // The placeholder goes up first: if the load ends immediately, cargar() may
                // already set the final state, which a later placeholder would cover.
                poner(Estado::cargando);
                cargar();
            });
            nueva = marco;
            break;
        }
    }
    // A factory may ignore the parent it was given. setParent hides the widget, which is one
    // reason for the explicit show() below.
    if (nueva->parentWidget() != this) nueva->setParent(this);
    vista_ = nueva;
    layout_->addWidget(nueva);
    nueva->show();
    Q_EMIT estadoCambiado(estado);
}

}  // namespace tolvan
