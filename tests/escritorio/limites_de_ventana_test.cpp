// The window-bounds text and the restore rule, as tables.

#include "features/escritorio/limites_de_ventana.h"

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// The text is x, y, width, height and a 0 or 1 for maximised, each number rounded with halves away
// from zero: 10.5 gives 11 and -10.5 gives -11. Width is rounded from the real size and not from
// the rounded edges: 410.4 - 10.5 = 399.9 gives 400, where 410 - 11 would give 399.
TEST(CodificarVentana, Tabla) {
    struct Caso {
        QRectF rect;
        bool max;
        const char* texto;
    } casos[] = {
        {QRectF(100, 80, 1200, 760), true, "100,80,1200,760,1"},
        {QRectF(QPointF(10.5, -10.5), QPointF(410.4, 549.6)), false, "11,-11,400,560,0"},
        {QRectF(QPointF(-0.5, 2.49), QPointF(99.5, 102.51)), false, "-1,2,100,100,0"},
    };
    for (const auto& c : casos) EXPECT_EQ(codificarVentana(c.rect, c.max), QString::fromLatin1(c.texto)) << c.texto;
}

TEST(DecodificarVentana, Tabla) {
    struct Caso {
        // std::nullopt stands for nothing having been stored; like any malformed text, it must
        // decode to no value.
        std::optional<QString> texto;
        std::optional<QRectF> rect;
        bool max = false;
    } casos[] = {
        {QString("100,80,1200,760,1"), QRectF(100, 80, 1200, 760), true},
        {QString(" 10 , 20,300,200 ,0"), QRectF(10, 20, 300, 200), false},
        {QString("1,2,3,4,1.0"), QRectF(1, 2, 3, 4), true},
        {QString("1,2,3,4,2"), QRectF(1, 2, 3, 4), false},
        {QString("1,2,3,4,true"), std::nullopt},
        {QString("1,2,3,4"), std::nullopt},
        {QString("1,2,3,4,0,0"), std::nullopt},
        {QString("1,x,3,4,0"), std::nullopt},
        {QString("1,inf,3,4,0"), std::nullopt},
        {QString(""), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    // Exactly five finite numbers are required, with spaces around them allowed. The last is read
    // as a number and compared with 1, so "1.0" is maximised, "2" is not, and "true" spoils the
    // whole text. Small sizes such as 3 × 4 pass, as the minimum is applied later by
    // limitesARestaurar().
    for (const auto& c : casos) {
        const auto v = decodificarVentana(c.texto);
        // Must stop the test on a mismatch, because the lines below dereference both optionals.
        ASSERT_EQ(v.has_value(), c.rect.has_value()) << c.texto.value_or("(nada)").toStdString();
        if (!v) continue;
        EXPECT_EQ(v->rect, *c.rect);
        EXPECT_EQ(v->maximizada, c.max);
    }
}

TEST(LimitesARestaurar, Tabla) {
    const QList<QRectF> unaPantalla{QRectF(0, 0, 1920, 1040)};
    const QList<QRectF> dosPantallas{QRectF(0, 0, 1920, 1040), QRectF(1920, 0, 1280, 1024)};
    struct Caso {
        const char* nombre;
        QRectF guardado;
        QList<QRectF> areas;
        std::optional<QRectF> esperado;
    } casos[] = {
        {"chica se agranda al mínimo", QRectF(10, 20, 300, 200), unaPantalla, QRectF(10, 20, 400, 560)},
        {"grande queda igual", QRectF(100, 80, 1200, 760), unaPantalla, QRectF(100, 80, 1200, 760)},
        {"solapa 120 de ancho", QRectF(1800, 100, 800, 600), unaPantalla, QRectF(1800, 100, 800, 600)},
        {"solapa 119 de ancho", QRectF(1801, 100, 800, 600), unaPantalla, std::nullopt},
        {"solapa 80 de alto", QRectF(100, 960, 800, 600), unaPantalla, QRectF(100, 960, 800, 600)},
        {"solapa 79 de alto", QRectF(100, 961, 800, 600), unaPantalla, std::nullopt},
        {"en la segunda pantalla", QRectF(2000, 100, 800, 600), dosPantallas, QRectF(2000, 100, 800, 600)},
        {"fuera de toda pantalla", QRectF(5000, 100, 800, 600), dosPantallas, std::nullopt},
        {"sin pantallas", QRectF(10, 20, 800, 600), {}, std::nullopt},
        {"ancho nulo", QRectF(10, 20, 0, 600), unaPantalla, std::nullopt},
        {"alto negativo", QRectF(QPointF(10, 20), QPointF(500, 10)), unaPantalla, std::nullopt},
    };
    // A saved window needs at least 120 × 80 px on some screen. On a 1920 × 1040 area, x 1800
    // leaves 1920 - 1800 = 120 and is kept where it was, while 1801 leaves 119 and is dropped, not
    // moved. Likewise y 960 leaves 80 and passes, and 961 fails. Sizes under 400 × 560 grow to
    // that minimum, but a zero or negative size is rejected.
    for (const auto& c : casos) EXPECT_EQ(limitesARestaurar(c.guardado, c.areas), c.esperado) << c.nombre;
}

}  // namespace
}  // namespace tolvan
