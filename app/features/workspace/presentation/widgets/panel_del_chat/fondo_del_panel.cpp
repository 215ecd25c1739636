/*
 * Turns a chat's wallpaper setting and the theme's colours into a decoration, then paints it
 * behind the chat. A paint goes through compuesto(), which asks decoracionVigente() for the
 * current decoration and redraws the cached pixmap only if its key has changed. A picture from an
 * address is fetched in the background: the base colour shows first, and the arrival asks for
 * another paint. Children that paint their own background copy from the same pixmap through
 * pintarDetras(), so both match.
 */
#include "features/workspace/presentation/widgets/panel_del_chat/fondo_del_panel.h"

#include "core/media/almacen_de_imagenes.h"
#include "core/ui/colores/fondo_de_chat.h"

#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>

namespace tolvan {

QColor colorDeFondoPorClave(const QString& clave, const TolvanColors& colores) {
    if (clave == QLatin1String("verde")) return QColor::fromRgba(0xFF0F2615);
    if (clave == QLatin1String("azul")) return QColor::fromRgba(0xFF0F1E26);
    if (clave == QLatin1String("violeta")) return QColor::fromRgba(0xFF1A0F26);
    if (clave == QLatin1String("oscuro")) return QColor::fromRgba(0xFF090B09);
    return colores.fondo;
}

DecoracionDelFondo decoracionDelFondo(const std::optional<FondoElegido>& fondo, const TolvanColors& colores) {
    DecoracionDelFondo d;
    // The chat's own choice comes first, then the theme's plain background, then the tiled
    // default. An "image" setting with an empty address falls through to the theme's choices.
    if (fondo && fondo->tipo == QLatin1String("image") && !fondo->valor.isEmpty()) {
        d.forma = DecoracionDelFondo::Forma::imagen;
        d.imagen = fondo->valor;
        // This colour fills the pane until the picture is loaded, and stays if it cannot be.
        d.color = colores.fondo;
        return d;
    }
    if (fondo && fondo->tipo == QLatin1String("color")) {
        d.forma = DecoracionDelFondo::Forma::color;
        d.color = colorDeFondoPorClave(fondo->valor, colores);
        return d;
    }
    if (colores.fondoDeChatLiso) {
        d.forma = DecoracionDelFondo::Forma::color;
        d.color = *colores.fondoDeChatLiso;
        return d;
    }
    // Background luminance picks the default: 0.2 passes true, 0.8 passes false. `forma` keeps its
    // initial value, predeterminado.
    const FondoDeChat predeterminado = FondoDeChat::predeterminado(TolvanColors::luminance(colores.fondo) < 0.5);
    d.color = predeterminado.base;
    d.imagen = QStringLiteral(":/") + predeterminado.imagen;
    d.escala = predeterminado.escala;
    d.opacidad = predeterminado.opacidad;
    return d;
}

// Qt does not clear the widget before an opaque paint, so componer() must begin by filling the
// whole rectangle.
FondoDelPanel::FondoDelPanel(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void FondoDelPanel::setFondo(std::optional<FondoElegido> fondo) {
    if (fondo == fondo_) return;
    fondo_ = std::move(fondo);
    // The cached decoration is compared by theme colours alone, so a new wallpaper has to drop it
    // by hand.
    decoracionDe_.reset();
    update();
}

DecoracionDelFondo FondoDelPanel::decoracion() const { return decoracionDelFondo(fondo_, TolvanColorsX::colors(this)); }

QCoro::Task<void> FondoDelPanel::traerImagen(QString url) {
    QPointer<FondoDelPanel> yo(this);
    auto pedido = MediaCache::iconos().obtener(url);
    const std::optional<QByteArray> bytes = co_await pedido;
    // The pane may have been destroyed or given another picture during the wait; a late answer
    // must not touch it.
    if (!yo || urlCargada_ != url) co_return;
    QPixmap foto;
    // A picture that cannot be had leaves the pane without one.
    if (bytes && foto.loadFromData(*bytes)) imagen_ = foto;
    update();
}

const DecoracionDelFondo& FondoDelPanel::decoracionVigente() {
    const TolvanColors colores = TolvanColorsX::colors(this);
    const ColoresDeLaDecoracion de{colores.fondo, colores.fondoDeChatLiso};
    if (decoracionDe_ == de) return decoracion_;
    decoracion_ = decoracionDelFondo(fondo_, colores);
    decoracionDe_ = de;
    // A new version makes the key in compuesto() differ, which forces the pane to be composed
    // again.
    ++versionDeDecoracion_;
    const DecoracionDelFondo& d = decoracion_;
    if (d.forma == DecoracionDelFondo::Forma::imagen && urlCargada_ != d.imagen) {
        // Set before the fetch starts, because traerImagen() compares against it, and later calls
        // then don't request the same address again.
        urlCargada_ = d.imagen;
        imagen_ = QPixmap();
        traerImagen(d.imagen);
    }
    if (d.forma == DecoracionDelFondo::Forma::predeterminado && teselaDe_ != d.imagen) {
        teselaDe_ = d.imagen;
        tesela_ = QPixmap(d.imagen);
        // A 600 px wide tile with a scale of 3 covers 200 logical pixels.
        if (!tesela_.isNull()) tesela_.setDevicePixelRatio(d.escala);
    }
    return decoracion_;
}

const QPixmap* FondoDelPanel::compuesto() {
    const DecoracionDelFondo& d = decoracionVigente();
    // The pane is composed once for its size and decoration; a repaint of part of it (a frame
    // of something moving in the feed above it) copies that part.
    if (size().isEmpty()) return nullptr;
    // The cache keys change when a pixmap is replaced, so a picture that arrives later is composed
    // without a new decoration version.
    const Compuesto clave{versionDeDecoracion_, size(), devicePixelRatioF(), imagen_.cacheKey(), tesela_.cacheKey()};
    if (!compuestoDe_ || *compuestoDe_ != clave) {
        compuesto_ = QPixmap(size() * devicePixelRatioF());
        // Must precede the painter, so that componer() can draw in logical coordinates: an 800x600
        // pane at 1.5 has 1200x900 real pixels.
        compuesto_.setDevicePixelRatio(devicePixelRatioF());
        QPainter enCompuesto(&compuesto_);
        componer(enCompuesto, d);
        compuestoDe_ = clave;
    }
    return &compuesto_;
}

void FondoDelPanel::paintEvent(QPaintEvent*) {
    const QPixmap* todo = compuesto();
    if (!todo) return;
    QPainter p(this);
    p.drawPixmap(0, 0, *todo);
}

void FondoDelPanel::pintarDetras(QPainter& p, const QWidget& hijo, const QRect& zona) {
    const QPixmap* todo = compuesto();
    if (!todo) return;
    // `hijo` must be a descendant of this pane, as mapTo() requires.
    const QPoint origen = hijo.mapTo(this, QPoint(0, 0));
    const QRect enPanel = zona.translated(origen) & rect();
    if (enPanel.isEmpty()) return;
    const double escala = todo->devicePixelRatio();
    // The target is in the child's coordinates, the source in real pixels. For a child at (0,
    // 100), a zone at (10, 20) is read from (10, 120), which at a ratio of 2 is pixel (20, 240).
    p.drawPixmap(QRectF(enPanel.translated(-origen)), *todo,
                 QRectF(QPointF(enPanel.topLeft()) * escala, QSizeF(enPanel.size()) * escala));
}

void FondoDelPanel::componer(QPainter& p, const DecoracionDelFondo& d) const {
    p.fillRect(rect(), d.color);
    if (d.forma == DecoracionDelFondo::Forma::imagen) {
        if (imagen_.isNull()) return;
        // Scaled to cover the whole pane, centred.
        const QSizeF tam = QSizeF(imagen_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        // The overflow is cut equally on both sides: a square picture in a 400x800 pane becomes
        // 800x800 and starts at x = -200.
        const QRectF destino(QPointF((width() - tam.width()) / 2, (height() - tam.height()) / 2), tam);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(destino, imagen_, QRectF(imagen_.rect()));
        return;
    }
    if (d.forma != DecoracionDelFondo::Forma::predeterminado || tesela_.isNull()) return;
    // Set after the fill, so only the tiles are translucent and the base colour stays solid.
    p.setOpacity(d.opacidad);
    p.drawTiledPixmap(rect(), tesela_);
}

}  // namespace tolvan
