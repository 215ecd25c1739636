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
