// Contrast across the three palettes: text reads on every surface it is drawn on, the
// high-contrast palette's edges (fields, cards, dividers, bubbles, focus) stand 3:1 against
// what is behind them, and the selection band never swallows a bubble.

#include "core/ui/colores/contraste_de_formas.h"
#include "core/ui/theme/app_theme.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tolvan::test {
namespace {

// Pairs a palette with the label that names it in failure messages. The palette is borrowed, not
// owned.
struct Tema {
    const char* nombre;
    const TolvanColors* colores;
};

// Taking these addresses relies on the three accessors returning references to objects that live
// as long as the program. A palette added here is picked up by both tests that loop over kTemas.
const Tema kTemas[] = {{"claro", &TolvanColors::light()},
                       {"oscuro", &TolvanColors::dark()},
                       {"alto contraste", &TolvanColors::highContrast()}};

// Every fill text and outlines are drawn on.
std::vector<std::pair<const char*, QColor>> superficies(const TolvanColors& c) {
    // A fill left out of this list is covered by neither the text test nor the edge test, since
    // both take their backgrounds from here.
    return {{"fondo", c.fondo},
            {"superficie", c.superficie},
            {"superficieAlta", c.superficieAlta},
            {"superficieMasAlta", c.superficieMasAlta},
            {"burbuja", c.burbuja},
            {"burbujaPropia", c.burbujaPropia}};
}

// The alpha is printed too, as #AARRGGBB, so a half-transparent red reads #80ff0000 and can't be
// mistaken for the solid one.
std::string nombre(const QColor& c) { return c.name(QColor::HexArgb).toStdString(); }

TEST(Contraste, TextSlotsReadOnEverySurfaceOfEveryTheme) {
    for (const Tema& t : kTemas) {
        const TolvanColors& c = *t.colores;
        // The accent is held to the text threshold here, not just to the lower one for edges.
        const std::pair<const char*, QColor> textos[] = {
            {"texto", c.texto}, {"textoSecundario", c.textoSecundario}, {"acento", c.acento}};
        for (const auto& [ranura, tinta] : textos) {
            for (const auto& [superficie, fondo] : superficies(c)) {
                // 4.5:1 is the WCAG AA minimum for normal-size text. EXPECT rather than ASSERT
                // lets one run report every failing pair.
                EXPECT_GE(TolvanColors::contrast(tinta, fondo), 4.5)
                    << t.nombre << ": " << ranura << " " << nombre(tinta) << " on " << superficie << " "
                    << nombre(fondo);
            }
        }
        // This ink is paired with the accent alone, so it isn't run against the list of surfaces.
        EXPECT_GE(TolvanColors::contrast(c.sobreAcento, c.acento), 4.5) << t.nombre << ": ink on the accent";
    }
}

TEST(Contraste, HighContrastEdgesStandThreeToOneAgainstEverySurface) {
    const TolvanColors& c = TolvanColors::highContrast();
    // Dividers and the outlines of fields, cards and menus are the divider; focus rings are
    // the accent.
    const std::pair<const char*, QColor> bordes[] = {{"divisor", c.divisor}, {"acento", c.acento}};
    for (const auto& [borde, color] : bordes) {
        for (const auto& [superficie, fondo] : superficies(c)) {
            EXPECT_GE(TolvanColors::contrast(color, fondo), kContrasteDeContorno)
                << borde << " " << nombre(color) << " on " << superficie << " " << nombre(fondo);
        }
    }
    // Both bubbles carry an outline that stands out on the chat's wallpaper.
    const QColor muro = fondoBajoElFeed(c);
    // rgb() leaves the alpha out of the comparison. The high-contrast palette has to set
    // fondoDeChatLiso, because it is dereferenced here.
    EXPECT_EQ(muro.rgb(), c.fondoDeChatLiso->rgb());
    const auto ajena = bordeDeBurbujaAjena(c);
    // ASSERT stops the test before the next line would dereference an empty optional.
    ASSERT_TRUE(ajena.has_value());
    // The outline may be translucent, so it is first mixed over the bubble's own fill. Contrast is
    // then measured on the colour actually seen.
    EXPECT_GE(TolvanColors::contrast(mezclaSobre(*ajena, c.burbuja), muro), kContrasteDeContorno);
    const auto propia = bordeDeBurbujaPropia(c, muro);
    ASSERT_TRUE(propia.has_value());
    EXPECT_GE(TolvanColors::contrast(mezclaSobre(*propia, c.burbujaPropia), muro), kContrasteDeContorno)
        << nombre(*propia);
    // Only the opacity may differ from the palette's border, and the next check lets it rise but
    // not fall.
    EXPECT_EQ(propia->rgb(), c.bordePropio->rgb()) << "the own border keeps its hue";
    EXPECT_GE(propia->alpha(), c.bordePropio->alpha());
}

TEST(Contraste, OnlyTheHighContrastPaletteOutlinesBubbles) {
    for (const TolvanColors* c : {&TolvanColors::light(), &TolvanColors::dark()}) {
        EXPECT_FALSE(bordeDeBurbujaAjena(*c).has_value());
        EXPECT_FALSE(bordeDeBurbujaPropia(*c, fondoBajoElFeed(*c)).has_value());
    }
}

TEST(Contraste, TheSelectionBandStaysApartFromBothBubblesInEveryTheme) {
    for (const Tema& t : kTemas) {
        const TolvanColors& c = *t.colores;
        const QColor muro = fondoBajoElFeed(c);
        const QColor banda = bandaDeSeleccion(c, muro);
        // The band is translucent as well: what must differ from the bubbles is its mix with the
        // wallpaper, not the plain accent.
        const QColor vista = mezclaSobre(banda, muro);
        EXPECT_EQ(banda.rgb(), c.acento.rgb()) << t.nombre << ": the band is the accent";
        // The opacity has to stay between 0.18 and 0.5, with a tiny slack at both ends.
        EXPECT_GE(banda.alphaF(), 0.18 - 1e-6) << t.nombre;
        EXPECT_LE(banda.alphaF(), 0.5 + 1e-6) << t.nombre;
        EXPECT_GE(TolvanColors::contrast(vista, c.burbujaPropia), kContrasteDeBanda)
            << t.nombre << ": band " << nombre(vista) << " against the own bubble";
        EXPECT_GE(TolvanColors::contrast(vista, c.burbuja), kContrasteDeBanda)
            << t.nombre << ": band " << nombre(vista) << " against the other bubble";
    }
}

TEST(Contraste, MixingOverABackgroundWeighsByAlpha) {
    EXPECT_EQ(mezclaSobre(QColor(255, 0, 0, 255), Qt::black).rgb(), QColor(255, 0, 0).rgb());
    EXPECT_EQ(mezclaSobre(QColor(255, 0, 0, 0), QColor(0, 0, 255)).rgb(), QColor(0, 0, 255).rgb());
    // 128/255 is about 0.502: red 200 gives 100.4, green 100 gives 50.2, and the blue behind keeps
    // 100 × 0.498 = 49.8. Rounding to nearest yields (100, 50, 50), while truncating would give
    // blue 49.
    EXPECT_EQ(mezclaSobre(QColor(200, 100, 0, 128), QColor(0, 0, 100)).rgb(), QColor(100, 50, 50).rgb());
}

// A field drawn by the high-contrast theme shows an edge of 3:1 against the page.
TEST(Contraste, AHighContrastFieldShowsItsEdge) {
    // The theme is set on the application every test in this program shares, so the last line puts
    // the light one back.
    AppTheme::altoContraste().aplicar(*qApp);
    const TolvanColors& c = TolvanColors::highContrast();
    QWidget pagina;
    pagina.resize(240, 80);
    pagina.setAutoFillBackground(true);
    auto* campo = new QLineEdit(&pagina);
    // The field starts at x = 20 and its middle height is 18 + 44 / 2 = 40, the row sampled below.
    campo->setGeometry(20, 18, 200, 44);
    pagina.show();
    const QImage foto = pagina.grab().toImage();
    // The image is indexed in device pixels: at a ratio of 2, the logical point (20, 40) is pixel
    // (40, 80).
    const qreal dpr = foto.devicePixelRatio();
    // 1 is the contrast of a colour with itself, the lowest there is.
    double mejor = 1;
    // Across the left edge at the field's middle height.
    for (int x = 16; x <= 26; ++x)
        mejor = std::max(mejor, TolvanColors::contrast(foto.pixelColor(int(x * dpr), int(40 * dpr)), c.fondo));
    EXPECT_GE(mejor, kContrasteDeContorno);
    AppTheme::light().aplicar(*qApp);
}

}  // namespace
}  // namespace tolvan::test
