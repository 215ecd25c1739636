// Linked text: the spans of a text, which addresses may leave the program, and the label
// that opens its links on a click or leaves the click to the control beneath.

#include "features/workspace/presentation/widgets/composer/texto_con_links.h"

#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

using Tramos = std::vector<TramoDeTexto>;

TEST(TramosDeTexto, LasDireccionesLleganHastaElProximoBlanco) {
    const struct {
        const char* texto;
        Tramos esperados;
    } casos[] = {
        {"", {}},
        {"https://a.com", {{"https://a.com", true}}},
        {"ver https://a.com, y más", {{"ver ", false}, {"https://a.com,", true}, {" y más", false}}},
        {"HTTPS://A.COM/x", {{"HTTPS://A.COM/x", true}}},
        {"Http://b.org fin", {{"Http://b.org", true}, {" fin", false}}},
        {"www.a.com sin esquema", {{"www.a.com sin esquema", false}}},
        {"ftp://a.com", {{"ftp://a.com", false}}},
        {"file:///etc/passwd", {{"file:///etc/passwd", false}}},
        {"http://a\nhttp://b", {{"http://a", true}, {"\n", false}, {"http://b", true}}},
    };
    for (const auto& c : casos) EXPECT_EQ(tramosDeTexto(QString::fromUtf8(c.texto)), c.esperados) << c.texto;
}

TEST(AbrirUrl, SoloWebYCorreo) {
    std::vector<QUrl> abiertas;
    // A copy of the current opener, put back at the end. The replacement below refers to a local
    // vector, so it must not stay installed after the test returns.
    auto anterior = abridorDeLinks();
    abridorDeLinks() = [&](const QUrl& url) {
        abiertas.push_back(url);
        return true;
    };
    const struct {
        const char* texto;
        bool abre;
    } casos[] = {
        {"https://ejemplo.com/a?b=1", true},
        {"HTTP://EJEMPLO.COM", true},
        {"mailto:ana@ejemplo.com", true},
        {"file:///etc/passwd", false},
        {"smb://servidor/carpeta", false},
        {"javascript:alert(1)", false},
        {"tolvan://chat/1", false},
        {"ejemplo.com", false},
        {"https://", false},
        {"", false},
    };
    for (const auto& c : casos) {
        // Emptied for each case, so the count below tells whether this address alone reached the
        // opener. A refused one must return false and also leave the opener uncalled.
        abiertas.clear();
        EXPECT_EQ(abrirUrl(QString::fromUtf8(c.texto)), c.abre) << c.texto;
        EXPECT_EQ(abiertas.size(), c.abre ? 1u : 0u) << c.texto;
    }
    // An opener that fails says nothing.
    abridorDeLinks() = [](const QUrl&) -> bool { throw std::runtime_error("sin navegador"); };
    EXPECT_NO_THROW(abrirUrl(QStringLiteral("https://ejemplo.com")));
    abridorDeLinks() = anterior;
}

TEST(TextoConLinksVista, UnClicEnElLinkLoAbreSoloSiSonTocables) {
    std::vector<QUrl> abiertas;
    auto anterior = abridorDeLinks();
    abridorDeLinks() = [&](const QUrl& url) {
        abiertas.push_back(url);
        return true;
    };
    TextoConLinks vista;
    vista.setTexto(QStringLiteral("https://ejemplo.com/una/ruta/larga"));
    vista.resize(400, 60);
    vista.show();
    // The label must be on screen and laid out before the click, which is aimed at a point: 20 px
    // from the left at half height, where the single link is expected.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&vista));
    EXPECT_TRUE(vista.text().contains(QLatin1String("<a href")));
    const QPoint sobreElLink(20, vista.height() / 2);
    QTest::mouseClick(&vista, Qt::LeftButton, {}, sobreElLink);
    // Stops here if nothing was opened, since the next line reads the first element.
    ASSERT_EQ(abiertas.size(), 1u);
    EXPECT_EQ(abiertas[0], QUrl(QStringLiteral("https://ejemplo.com/una/ruta/larga")));

    // Not tappable: the link looks the same and the click goes beneath.
    vista.setTocables(false);
    EXPECT_TRUE(vista.text().contains(QLatin1String("<a href")));
    // With this attribute Qt hands mouse events to the widget beneath, as if the label were not
    // there.
    EXPECT_TRUE(vista.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(vista.textInteractionFlags(), Qt::NoTextInteraction);
    abridorDeLinks() = anterior;
}

TEST(TextoConLinksVista, ElTextoSeMuestraEscapado) {
    TextoConLinks vista;
    // Holds two traps: a tag in the plain part and a quote inside the address. Put unescaped into
    // a quoted attribute, that address would end in /"x", the sequence the last check looks for.
    vista.setTexto(QStringLiteral("<b>no</b> https://a.com/\"x"));
    EXPECT_FALSE(vista.text().contains(QLatin1String("<b>")));
    EXPECT_TRUE(vista.text().contains(QLatin1String("&lt;b&gt;")));
    // The quote in the address cannot close the link's attribute.
    EXPECT_FALSE(vista.text().contains(QLatin1String("/\"x\"")));
}

}  // namespace
}  // namespace tolvan::test
