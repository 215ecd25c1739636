// The starred-messages flower: its box, its shape (filled, with the notch between the stems)
// and its accessible label.

#include "core/ui/vistas/flor_destacado.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

TEST(FlorDestacado, ScalesToTheShorterSideAndCentres) {
    const QTransform t = transformacionDeFlor(QSizeF(30, 20));
    EXPECT_EQ(t.map(QPointF(0, 0)), QPointF(5, 0));
    EXPECT_EQ(t.map(QPointF(24, 24)), QPointF(25, 20));
    EXPECT_EQ(transformacionDeFlor(QSizeF(48, 48)).map(QPointF(12, 12)), QPointF(24, 24));
}

TEST(FlorDestacado, AFilledFlowerLeavesTheNotchBetweenTheStemsEmpty) {
    // Drawn at 240 px: ten image pixels per unit of the 24-unit box.
    QImage imagen(240, 240, QImage::Format_ARGB32);
    imagen.fill(Qt::transparent);
    {
        QPainter pintor(&imagen);
        pintarFlor(pintor, QRectF(0, 0, 240, 240), Qt::red, true);
    }
    const auto pintado = [&](double x, double y) { return qAlpha(imagen.pixel(int(x * 10), int(y * 10))) > 200; };
    EXPECT_TRUE(pintado(12, 9));      // the body
    EXPECT_TRUE(pintado(5, 10));      // the left petal's side
    EXPECT_FALSE(pintado(12, 14.5));  // the notch over the stems' gap
    EXPECT_FALSE(pintado(12, 1));     // above the petals
    EXPECT_TRUE(pintado(9.1, 20.5));  // a stem
    EXPECT_FALSE(pintado(12, 20.5));  // between the stems

    QImage hueca(240, 240, QImage::Format_ARGB32);
    hueca.fill(Qt::transparent);
    {
        QPainter pintor(&hueca);
        pintarFlor(pintor, QRectF(0, 0, 240, 240), Qt::red, false);
    }
    EXPECT_EQ(qAlpha(hueca.pixel(120, 90)), 0);  // only the outline
}

TEST(FlorDestacado, TheLabelNamesItAndTheDefaultSizeIs24) {
    FlorDestacado sinEtiqueta;
    EXPECT_EQ(sinEtiqueta.size(), QSize(24, 24));
    EXPECT_TRUE(sinEtiqueta.accessibleName().isEmpty());
    FlorDestacado conEtiqueta(nullptr, 18, QColor(Qt::blue), true, QStringLiteral("Destacado"));
    EXPECT_EQ(conEtiqueta.size(), QSize(18, 18));
    EXPECT_EQ(conEtiqueta.accessibleName(), QStringLiteral("Destacado"));
    EXPECT_EQ(conEtiqueta.colorEfectivo(), QColor(Qt::blue));
}

}  // namespace
}  // namespace tolvan::test
