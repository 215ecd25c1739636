#pragma once

// The open chat's pane on its wallpaper: a picture from an address scaled to cover the pane,
// one of the preset colours, or the theme's default (a tiled picture over a plain colour;
// plain black in high contrast).

#include "core/ui/theme/tolvan_colors.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <cstdint>
#include <optional>

class QPainter;

namespace tolvan {

// A chat's wallpaper setting as the pane takes it: `tipo` "image" (the picture's address in
// `valor`) or "color" (a preset key in `valor`); anything else means the default.
struct FondoElegido {
    QString tipo;
    QString valor;
    friend bool operator==(const FondoElegido&, const FondoElegido&) = default;
};

// What the pane paints.
struct DecoracionDelFondo {
    enum class Forma { color, imagen, predeterminado };
    Forma forma = Forma::predeterminado;
    QColor color;         // the plain colour (and the base under the default's picture)
    QString imagen;       // the picture's address (Forma::imagen) or resource (predeterminado)
    double escala = 1;    // the default picture is drawn this many times smaller
    double opacidad = 1;  // of the default picture
    friend bool operator==(const DecoracionDelFondo&, const DecoracionDelFondo&) = default;
};

// The preset's colour ("verde", "azul", "violeta", "oscuro"); the page background for any
// other key.
QColor colorDeFondoPorClave(const QString& clave, const TolvanColors& colores);
DecoracionDelFondo decoracionDelFondo(const std::optional<FondoElegido>& fondo, const TolvanColors& colores);

class FondoDelPanel : public QWidget {
    Q_OBJECT
public:
    explicit FondoDelPanel(QWidget* parent = nullptr);

    void setFondo(std::optional<FondoElegido> fondo);
    // What the pane paints with the theme it is shown with.
    DecoracionDelFondo decoracion() const;
    // Paints the pane's wallpaper under `zona` of a widget inside the pane (in that widget's
    // coordinates), for a child that paints its own background.
    void pintarDetras(QPainter& p, const QWidget& hijo, const QRect& zona);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> traerImagen(QString url);
    // The whole pane painted for its size and decoration (null while it has no size).
    const QPixmap* compuesto();
    // Paints the whole pane with that decoration.
    void componer(QPainter& p, const DecoracionDelFondo& d) const;

    // The decoration for the theme's colours now: worked out again only when the colours it
    // is made from (or the wallpaper) change, as it is asked at every paint of the feed above.
    const DecoracionDelFondo& decoracionVigente();

    // What the composed pane was painted from.
    struct Compuesto {
        uint64_t decoracion = 0;  // the decoration's version
        QSize tamano;
        double escala = 1;
        qint64 imagen = 0;
        qint64 tesela = 0;
        friend bool operator==(const Compuesto&, const Compuesto&) = default;
    };

    std::optional<FondoElegido> fondo_;
    QString urlCargada_;
    QPixmap imagen_;
    QPixmap tesela_;
    QString teselaDe_;
    QPixmap compuesto_;
    std::optional<Compuesto> compuestoDe_;
    // The colours the decoration was made from (decoracionDelFondo reads only these two).
    struct ColoresDeLaDecoracion {
        QColor fondo;
        std::optional<QColor> liso;
        friend bool operator==(const ColoresDeLaDecoracion&, const ColoresDeLaDecoracion&) = default;
    };
    DecoracionDelFondo decoracion_;
    std::optional<ColoresDeLaDecoracion> decoracionDe_;
    uint64_t versionDeDecoracion_ = 0;
};

}  // namespace tolvan
