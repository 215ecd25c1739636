/*
 * Checks how a group's avatar is chosen and drawn: a square in the team's colour with the group's
 * initial, or the shared avatar with a photo or the group icon. The first two tests call
 * cuadradoDe, which makes that choice from the data alone and returns nothing when no square
 * applies. The last one drives the widget through successive setDatos calls and checks that its
 * name, size and inner shared avatar follow the same choice.
 */
#include "core/ui/controles/avatar_de_grupo.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/theme/tolvan_colors.h"

#include <QImage>
#include <gtest/gtest.h>

#include <vector>

namespace tolvan {
namespace {

// A null pointer becomes an absent value, while "" becomes a present but empty string; the table
// needs both, as an empty photo address must count as no photo.
std::optional<QString> texto(const char* t) { return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt; }

// Which of the two drawings a group gets, its colour and its letter.
TEST(AvatarDeGrupo, ColorYLetra) {
    // The colour is 0xAARRGGBB, so an opaque one starts with FF. Rows with cuadrado false carry 0
    // and "" as fillers that are not compared.
    struct Caso {
        const char* nombreDelCaso;
        const char* avatarUrl;
        const char* equipoColor;
        const char* nombre;
        bool cuadrado;
        QRgb color;
        const char* letra;
    };
    // QColor's own parser would accept "#fff" and "#FF45ACF7", so a valid colour here is narrower
    // than what QColor reads: exactly six digits after the #, once the blanks around it are
    // trimmed.
    const std::vector<Caso> casos = {
        {"la foto manda sobre el color", "http://s/g.png", "#45ACF7", "ventas", false, 0, ""},
        {"sin foto, color válido y nombre con blancos", nullptr, "#45ACF7", "  ventas", true, 0xFF45ACF7, "V"},
        {"una foto vacía cuenta como ninguna", "", "#45ACF7", "ventas", true, 0xFF45ACF7, "V"},
        {"minúsculas y blancos alrededor del color", nullptr, " #1a237e ", "equipo", true, 0xFF1A237E, "E"},
        {"un nombre de color no es #RRGGBB", nullptr, "azul", "ventas", false, 0, ""},
        {"tres cifras no bastan", nullptr, "#fff", "ventas", false, 0, ""},
        {"con canal alfa tampoco", nullptr, "#FF45ACF7", "ventas", false, 0, ""},
        {"sin color", nullptr, nullptr, "ventas", false, 0, ""},
        {"sólo la primera letra, en mayúscula", nullptr, "#000000", "mesa de ayuda", true, 0xFF000000, "M"},
        {"una letra con acento", nullptr, "#00897B", "ñandú", true, 0xFF00897B, "Ñ"},
        {"la letra es un grafema entero", nullptr, "#00897B", "e\u0301quipo", true, 0xFF00897B, "E\u0301"},
        {"un emoji con su tono es un grafema", nullptr, "#00897B", "👍🏽 equipo", true, 0xFF00897B, "👍🏽"},
        {"nombre en blanco: el icono del grupo", nullptr, "#00897B", "   ", true, 0xFF00897B, ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombreDelCaso);
        const AvatarDeGrupo::Datos datos{23, texto(c.avatarUrl), texto(c.equipoColor), QString::fromUtf8(c.nombre)};
        const auto cuadrado = AvatarDeGrupo::cuadradoDe(datos);
        // Stops the test on a mismatch, so the lines below dereference the square only when one is
        // expected and present.
        ASSERT_EQ(cuadrado.has_value(), c.cuadrado);
        if (!cuadrado) continue;
        EXPECT_EQ(cuadrado->color.rgba(), c.color);
        EXPECT_EQ(cuadrado->letra, QString::fromUtf8(c.letra));
        EXPECT_EQ(cuadrado->tinta, TolvanColors::inkOn(cuadrado->color));
        // All measures derive from the radius, 23 here: side 2 × 23 = 46, corner 13.8, letter
        // 19.55, icon 23.
        EXPECT_DOUBLE_EQ(cuadrado->lado, 46);
        EXPECT_DOUBLE_EQ(cuadrado->radioDeEsquina, 0.6 * 23);
        EXPECT_DOUBLE_EQ(cuadrado->tamanoDeLetra, 0.85 * 23);
        EXPECT_DOUBLE_EQ(cuadrado->tamanoDeIcono, 23);
    }
}

TEST(AvatarDeGrupo, LaTintaSeLeeSobreColoresClarosYOscuros) {
    // A dark blue and a pale yellow must get different inks, so one fixed ink would fail the last
    // check whatever its contrast.
    const auto oscuro = AvatarDeGrupo::cuadradoDe({20, std::nullopt, QStringLiteral("#1A237E"), QStringLiteral("a")});
    const auto claro = AvatarDeGrupo::cuadradoDe({20, std::nullopt, QStringLiteral("#FFF59D"), QStringLiteral("a")});
    ASSERT_TRUE(oscuro && claro);
    EXPECT_GE(TolvanColors::contrast(oscuro->tinta, oscuro->color), 4.5);
    EXPECT_GE(TolvanColors::contrast(claro->tinta, claro->color), 4.5);
    EXPECT_NE(oscuro->tinta, claro->tinta);
}

// The widget paints the square itself, and hands any other group to the shared avatar with
// the group icon; it follows the data when they change.
TEST(AvatarDeGrupo, ElWidgetPintaElCuadradoOUsaElAvatarCompartido) {
    AvatarDeGrupo avatar({20, std::nullopt, QStringLiteral("#45ACF7"), QStringLiteral("ventas")});
    EXPECT_EQ(avatar.objectName(), QStringLiteral("avatar-grupo-equipo"));
    EXPECT_EQ(avatar.size(), QSize(40, 40));
    // No shared avatar exists while the widget paints the square, so callers must test for null,
    // and ask again after each setDatos.
    EXPECT_EQ(avatar.compartido(), nullptr);
    const QImage imagen = avatar.grab().toImage();
    // Inside the square but clear of the letter; the rounded corner stays clear.
    const int r = static_cast<int>(imagen.devicePixelRatio());
    EXPECT_EQ(imagen.pixelColor(20 * r, 2 * r).rgb(), QColor(0x45, 0xAC, 0xF7).rgb());
    // With radius 20 the corner radius is 12, and (0, 0) lies about 17 from the arc's centre at
    // (12, 12), outside the fill.
    EXPECT_NE(imagen.pixelColor(0, 0).rgba(), QColor(0x45, 0xAC, 0xF7).rgba());

    // The colour is still valid here, so it is the photo alone that turns the square into the
    // shared avatar.
    avatar.setDatos({20, QStringLiteral("http://s/g.png"), QStringLiteral("#45ACF7"), QStringLiteral("ventas")});
    EXPECT_EQ(avatar.objectName(), QStringLiteral("avatar-grupo"));
    ASSERT_NE(avatar.compartido(), nullptr);
    EXPECT_EQ(avatar.compartido()->datos().imageUrl, QStringLiteral("http://s/g.png"));
    EXPECT_DOUBLE_EQ(avatar.compartido()->datos().radius, 20);

    // Shared avatar to shared avatar: the photo from the previous data must be cleared, not kept.
    avatar.setDatos({20, std::nullopt, QStringLiteral("azul"), QStringLiteral("ventas")});
    ASSERT_NE(avatar.compartido(), nullptr);
    EXPECT_FALSE(avatar.compartido()->datos().imageUrl);
    EXPECT_FALSE(avatar.compartido()->datos().inicial);  // the group icon, not a letter
    ASSERT_TRUE(avatar.compartido()->datos().icono);
    EXPECT_FALSE(avatar.compartido()->datos().icono->isNull());

    // Back to the square, with a new radius: the shared avatar goes and the widget resizes to 2 ×
    // 23 = 46.
    avatar.setDatos({23, std::nullopt, QStringLiteral("#00897B"), QStringLiteral("ventas")});
    EXPECT_EQ(avatar.compartido(), nullptr);
    EXPECT_EQ(avatar.size(), QSize(46, 46));
}

}  // namespace
}  // namespace tolvan
