#pragma once

#include <QPixmap>
#include <QWidget>

class QVariantAnimation;

namespace tolvan {

// The opening and closing of an anchored menu: for 160 ms a picture of the card fades in
// along an ease-out cubic curve while growing from 0.96 to 1.0 about its centre (the same
// curve backwards when closing). The live card stays hidden meanwhile and shows at the end
// of an opening: a widget tree cannot be scaled, its picture can.
class TransicionDeMenu : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDuracionMs = 160;
    static constexpr double kEscalaInicial = 0.96;
    // Room around the card for its shadow.
    static constexpr int kMargen = 24;

    // Covers `tarjeta` and its shadow (a sibling in the same parent); starts hidden.
    explicit TransicionDeMenu(QWidget* tarjeta);

    // Takes a picture of the card, hides it and runs forwards; shows the card at the end.
    void abrir();
    // Takes a picture of the card (unless still opening), hides it and runs backwards from
    // where the animation stands; emits `cerrada` at the end.
    void cerrar();

    double opacidad() const { return avance_; }
    double escala() const { return kEscalaInicial + (1 - kEscalaInicial) * avance_; }

Q_SIGNALS:
    // Each step: the eased progress gives both values.
    void avanzo(double opacidad, double escala);
    void abierta();
    void cerrada();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void fotografiar();

    QWidget* tarjeta_;
    QPixmap foto_;
    QPointF centro_;  // the card's centre in the picture
    QVariantAnimation* animacion_;
    double avance_ = 0;  // eased progress, 0 … 1
};

}  // namespace tolvan
