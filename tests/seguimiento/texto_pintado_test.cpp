// The painted text of descriptions and work entries: its lines are broken once per width, a
// narrower width gives more lines, and a click opens the address under it (and nothing
// elsewhere).

#include "features/workspace/presentation/widgets/composer/texto_con_links.h"
#include "features/workspace/presentation/widgets/seguimiento/texto_pintado.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUrl>

namespace tolvan::test {
namespace {

TEST(TextoPintado, CadaAnchoSeDisponeUnaSolaVez) {
    TextoPintado t;
    t.setTexto(QString(QStringLiteral("palabra ")).repeated(200));
    const int ancho = t.heightForWidth(600);
    const int angosto = t.heightForWidth(200);
    EXPECT_GT(angosto, ancho * 2) << "a third of the width needs about three times the lines";
    const int antes = t.disposiciones();
    EXPECT_EQ(t.heightForWidth(600), ancho);
    EXPECT_EQ(t.heightForWidth(200), angosto);
    EXPECT_EQ(t.disposiciones(), antes) << "a width asked again is not laid out again";
    t.setAlturaDeLinea(1.45);
    EXPECT_NEAR(t.heightForWidth(600), ancho * 1.45, ancho * 0.02 + 2) << "the taller lines are measured anew";
    // Explicit line breaks are kept.
    TextoPintado dos;
    dos.setTexto(QStringLiteral("a\nb"));
    TextoPintado una;
    una.setTexto(QStringLiteral("a b"));
    EXPECT_EQ(dos.heightForWidth(300), 2 * una.heightForWidth(300));
}

// The estimate of a text's height breaks lines where the layout does: spaces, hyphens,
// slashes, explicit breaks and words longer than the line, at widths from narrow to wide.
TEST(TextoPintado, ElAltoEstimadoEsElDeLasLineasDispuestas) {
    const std::vector<QString> textos = {
        QStringLiteral("Listo."),
        QStringLiteral("Revisé con el equipo de soporte los tres casos que quedaban abiertos: dos eran el mismo error "
                       "de sincronización y el tercero una configuración vieja del cliente."),
        QStringLiteral("Pasos:\n- migré la tabla\n\n- corrí las pruebas de carga de staging"),
        QStringLiteral("Ver https://ejemplo.org/proyectos/tolvan/actas/2026/reunion-de-planificacion?version=3 hoy"),
        QStringLiteral("Código ") + QString(QStringLiteral("XYZ0123456")).repeated(12) + QStringLiteral(" fin"),
        QStringLiteral("co-autoría de la puesta-a-punto del sistema de pagos y de la guía/manual"),
    };
    for (const int ancho : {140, 230, 310, 480, 700}) {
        for (const QString& texto : textos) {
            SCOPED_TRACE(texto.left(24).toStdString() + " at " + std::to_string(ancho) + " px");
            TextoPintado t;
            t.setAlturaDeLinea(1.45);
            t.setTexto(texto);
            EXPECT_EQ(altoEstimadoDeTexto(texto, t.font(), ancho, 1.45), t.heightForWidth(ancho));
        }
    }
}

TEST(TextoPintado, UnClicSobreUnaDireccionLaAbre) {
    std::vector<QUrl> abiertas;
    auto previo = abridorDeLinks();
    abridorDeLinks() = [&](const QUrl& u) {
        abiertas.push_back(u);
        return true;
    };
    TextoPintado t;
    const QString antes = QStringLiteral("Ver ");
    t.setTexto(antes + QStringLiteral("https://ejemplo.org/plano y seguir"));
    t.resize(600, t.heightForWidth(600));
    t.show();
    const QFontMetrics fm(t.font());
    const int y = fm.height() / 2;
    QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(fm.horizontalAdvance(antes) / 2, y));
    EXPECT_TRUE(abiertas.empty()) << "plain text opens nothing";
    QTest::mouseClick(&t, Qt::LeftButton, {}, QPoint(fm.horizontalAdvance(antes + QStringLiteral("https://ej")), y));
    ASSERT_EQ(abiertas.size(), 1u);
    EXPECT_EQ(abiertas[0], QUrl(QStringLiteral("https://ejemplo.org/plano")));
    abridorDeLinks() = previo;
}

}  // namespace
}  // namespace tolvan::test
