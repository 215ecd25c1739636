// The visitor bar on its own: when it shows for a chat map, the sentence it says, and the
// team colour it is drawn in (legible on the surface in every theme). Leaving the visit runs
// against tolvan-devserver on the main screen (tests/views/visita_con_devserver_test.cpp).

#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/viewmodels/visita_del_chat.h"
#include "features/workspace/presentation/widgets/panel_del_chat/barra_de_visita.h"

#include <QLabel>
#include <QTest>
#include <QVariant>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Leaving is not part of these cases.
class SinSalida final : public SalidaDeVisita {
public:
    // ADD_FAILURE records a failure without stopping the test, so a case that triggers leaving
    // still fails while the coroutine finishes normally with false.
    QCoro::Task<bool> salirDeVisita(QString) override {
        ADD_FAILURE() << "the bar asked to leave";
        co_return false;
    }
};

TEST(BarraDeVisita, SeMuestraSoloEnUnaVisitaConSuEquipoYDiceDesdeDonde) {
    // The origin's name is the part that reaches the sentence. The same origin is reused in a case
    // without equipoId, where having it is not enough to show the bar.
    const Json desde = {{"id", "eq-producto"}, {"nombre", "Producto"}, {"color", "#3F51B5"}};
    struct Caso {
        const char* nombre;
        Json chat;
        bool muestra;
        const char* texto;  // when it shows
    } casos[] = {
        {"visita con equipo y origen",
         {{"id", "g"}, {"visita", true}, {"equipoId", "eq-infra"}, {"visitaDesde", desde}},
         true,
         "Estás de visita desde Producto. El equipo ve que entraste."},
        {"visita sin origen",
         {{"visita", true}, {"equipoId", "eq-infra"}},
         true,
         "Estás de visita. El equipo ve que entraste."},
        {"origen sin nombre",
         {{"visita", true}, {"equipoId", "eq-infra"}, {"visitaDesde", {{"id", "eq-producto"}}}},
         true,
         "Estás de visita. El equipo ve que entraste."},
        {"origen con nombre en blanco",
         {{"visita", true}, {"equipoId", "eq-infra"}, {"visitaDesde", {{"nombre", "   "}}}},
         true,
         "Estás de visita. El equipo ve que entraste."},
        {"visita sin equipoId", {{"visita", true}, {"visitaDesde", desde}}, false, ""},
        {"equipoId que no es texto", {{"visita", true}, {"equipoId", 7}}, false, ""},
        {"no es visita", {{"visita", false}, {"equipoId", "eq-infra"}}, false, ""},
        {"visita como texto", {{"visita", "true"}, {"equipoId", "eq-infra"}}, false, ""},
        {"grupo del equipo propio", {{"equipoId", "eq-producto"}, {"equipoColor", "#3F51B5"}}, false, ""},
        {"sin chat", Json(), false, ""},
    };
    // Declared before the bar, so it is destroyed after it and the reference handed to the bar
    // stays valid.
    SinSalida salida;
    // One bar serves all the cases, so each setVisita must fully replace what the last one left.
    // The first hidden case follows shown ones and so checks that the bar goes away again, not
    // just that it starts hidden.
    BarraDeVisita barra(salida);
    barra.resize(600, 60);
    for (const Caso& c : casos) {
        // The map goes in as it is, even when it is null or its values have the wrong type:
        // "visita" as the string "true" or equipoId as the number 7 gives no visit instead of
        // being converted.
        const VisitaDelChat visita = VisitaDelChat::de(c.chat);
        barra.setVisita(visita);
        // isHidden() reads the bar's own show or hide state, which does not depend on a parent
        // being visible.
        EXPECT_EQ(!barra.isHidden(), c.muestra) << c.nombre;
        if (c.muestra) {
            // The sentence is compared only when the bar shows; the empty texto of the hidden
            // cases is not an expectation.
            EXPECT_EQ(barra.textoMostrado(), QString::fromUtf8(c.texto)) << c.nombre;
        }
    }
}

// The team name is typed by people, so markup in it must appear as plain characters. The label
// holds rich text, and the bar's own bold tags must be the only ones that take effect around the
// name.
TEST(BarraDeVisita, ElEquipoDeOrigenVaEnNegritaYSinMarcasAjenas) {
    SinSalida salida;
    BarraDeVisita barra(salida);
    barra.setVisita(VisitaDelChat::de(
        Json{{"visita", true}, {"equipoId", "e"}, {"visitaDesde", {{"nombre", "<i>Ventas</i> & Co"}}}}));
    const auto* etiqueta = barra.findChild<QLabel*>(QStringLiteral("barra-de-visita-texto"));
    ASSERT_NE(etiqueta, nullptr);
    // Only a fragment is matched, because the label's text also carries other markup, such as the
    // ink colour. Escaping comes before the bold tags are added; the other way round, the bar's
    // own tags would show as text.
    EXPECT_TRUE(etiqueta->text().contains(QStringLiteral("<b>&lt;i&gt;Ventas&lt;/i&gt; &amp; Co</b>")))
        << etiqueta->text().toStdString();
    // textoMostrado() gives the sentence as it is read: no bold tags, and the name back in its
    // original characters.
    EXPECT_EQ(barra.textoMostrado(),
              QStringLiteral("Estás de visita desde <i>Ventas</i> & Co. El equipo ve que entraste."));
    auto* salir = barra.botonSalir();
    EXPECT_EQ(salir->objectName(), QStringLiteral("barra-de-visita-salir"));
    EXPECT_EQ(salir->accessibleName(), QStringLiteral("Salir"));
    // The size hint is what the button asks for by itself, so the check holds without laying out
    // or showing the bar.
    EXPECT_GE(salir->sizeHint().width(), 44);
    EXPECT_GE(salir->sizeHint().height(), 44);
    EXPECT_TRUE(salir->isEnabled());
    EXPECT_FALSE(barra.saliendo());
}

// The text is trimmed and its case ignored, then it must be "#" and exactly six hexadecimal
// digits. "  #45acf7 " gives 69, 172, 247, while five or eight digits, a missing "#" or a missing
// value fall back to the theme's secondary text colour. "#+5ACF7" has the right length, but would
// slip through a number parser that accepts a sign.
TEST(ColorDeEquipo, SoloSeisDigitosHexadecimalesDanElColor) {
    const TolvanColors& c = TolvanColors::light();
    struct Caso {
        std::optional<QString> texto;
        QColor esperado;
    } casos[] = {
        {QStringLiteral("#45ACF7"), QColor(0x45, 0xAC, 0xF7)},
        {QStringLiteral("  #45acf7 "), QColor(0x45, 0xAC, 0xF7)},
        {QStringLiteral("azul"), c.textoSecundario},
        {QStringLiteral("#45ACF"), c.textoSecundario},
        {QStringLiteral("#45ACF7FF"), c.textoSecundario},
        {QStringLiteral("45ACF7"), c.textoSecundario},
        {QStringLiteral("#45ACG7"), c.textoSecundario},
        {QStringLiteral("#+5ACF7"), c.textoSecundario},
        {QString(), c.textoSecundario},
        {std::nullopt, c.textoSecundario},
    };
    for (const Caso& caso : casos) {
        const QColor color = colorDeEquipo(c, caso.texto);
        EXPECT_EQ(color, caso.esperado) << caso.texto.value_or(QStringLiteral("(ninguno)")).toStdString();
        // The fallback must be opaque too, not just the parsed colours.
        EXPECT_EQ(color.alpha(), 255);
    }
}

TEST(BarraDeVisita, LaTintaSeLeeSobreLaSuperficieEnLosTresTemas) {
    // A pale and a dark team colour, and none (the secondary text colour).
    const std::optional<QString> equipos[] = {QStringLiteral("#FFEB3B"), QStringLiteral("#1A237E"), std::nullopt};
    // Three themes by three team colours give nine pairs, so the ink has to adapt to both the
    // surface and the team colour.
    for (const TolvanColors* tema : {&TolvanColors::light(), &TolvanColors::dark(), &TolvanColors::highContrast()}) {
        for (const auto& equipo : equipos) {
            const auto colores = BarraDeVisita::coloresDe(*tema, equipo);
            // 4.5 is the WCAG AA minimum for normal text. The small margin absorbs floating-point
            // rounding when an ink lands right on the limit.
            EXPECT_GE(TolvanColors::contrast(colores.tinta, tema->superficie), 4.5 - 1e-6)
                << equipo.value_or(QStringLiteral("(ninguno)")).toStdString();
            // The ground is the team colour at a tenth over the surface.
            const QColor c = colorDeEquipo(*tema, equipo);
            // A channel may be off by one for rounding. For example, 26 over a surface of 255
            // gives 2.6 + 229.5 = 232.1, so 232 and 233 both pass.
            EXPECT_NEAR(colores.fondo.red(), c.red() * 0.1 + tema->superficie.red() * 0.9, 1);
            EXPECT_NEAR(colores.fondo.green(), c.green() * 0.1 + tema->superficie.green() * 0.9, 1);
            EXPECT_NEAR(colores.fondo.blue(), c.blue() * 0.1 + tema->superficie.blue() * 0.9, 1);
        }
    }
    // The bar draws in its theme: its sentence carries the ink.
    SinSalida salida;
    QWidget oscuro;
    // The theme is set on the parent before the bar exists, so the bar has to find it through its
    // ancestor.
    oscuro.setProperty(TolvanColorsX::kPropiedad, QVariant::fromValue(TolvanColors::dark()));
    // The parent owns the bar and deletes it; salida is declared earlier and outlives both.
    auto* barra = new BarraDeVisita(salida, &oscuro);
    barra->setVisita(VisitaDelChat::de(Json{{"visita", true}, {"equipoId", "e"}, {"equipoColor", "#1A237E"}}));
    // The expected ink comes from the same function with the dark theme, so this checks that theme
    // and team colour reach the bar, not the ink's value.
    const QColor tinta = BarraDeVisita::coloresDe(TolvanColors::dark(), QStringLiteral("#1A237E")).tinta;
    EXPECT_EQ(barra->colores().tinta, tinta);
    EXPECT_TRUE(barra->findChild<QLabel*>(QStringLiteral("barra-de-visita-texto"))
                    ->text()
                    .contains(tinta.name(QColor::HexRgb)));
}

}  // namespace
}  // namespace tolvan::test
