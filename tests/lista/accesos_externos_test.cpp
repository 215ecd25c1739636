// The external-access sheet of a chat against tolvan-devserver: each link's state line, a
// blank name creates nothing, a named one is created on the server and shown with its claim
// URL, and revoking asks first and then closes the link on the server; a revocation the
// server refuses says so and keeps the row.

#include "con_servidor.h"

#include "core/ui/theme/tolvan_colors.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/widgets/lista/hoja_de_accesos_externos.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Exercises the external-access sheet through a WorkspaceController that talks to a test server,
// and judges clicks by the requests that server recorded. The fixture opens a chat, loads its
// links and then builds the sheet over the controller. Requests, reloads and new rows arrive after
// the click that causes them, so the tests poll for them with a time limit. A row's widgets carry
// the link's id in their object names, which lets a test find the same link again after the list
// changes.
TEST(ExternalAccessSheet, LaLineaDeEstadoDeCadaLink) {
    // Built in local time, so the expected 9:05 is a local hour and not a UTC one.
    const int64_t nueveYCinco = QDateTime(QDate(2026, 3, 5), QTime(9, 5)).toMSecsSinceEpoch();
    const struct {
        Json link;
        const char* linea;
    } casos[] = {
        {Json{{"status", "closed"}, {"online", true}}, "Cerrado"},
        {Json{{"status", "open"}, {"online", true}}, "En línea"},
        {Json{{"online", "true"}}, "No está del otro lado"},  // only the boolean true counts
        {Json::object(), "No está del otro lado"},
        {Json{{"online", false}, {"lastSeenAt", nueveYCinco}}, "No está del otro lado · últ. vez 9:05"},
    };
    // Closed wins over online, as the first case sets both; a link with no fields at all reads as
    // not being there.
    for (const auto& k : casos) {
        SCOPED_TRACE(k.link.dump());
        EXPECT_EQ(ExternalAccessSheet::subtituloDe(EnlaceDeAcceso::fromMap(k.link)), QString::fromUtf8(k.linea));
    }
}

class AccesosConServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
        c->openChat(QStringLiteral("1"));
        // loadChatLinks takes no chat id, so the chat has to be opened first.
        runTask(c->loadChatLinks());
        ventana.resize(900, 800);
        hoja = new ExternalAccessSheet(*c, &ventana);
        hoja->resize(420, 600);
        ventana.show();
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        // The window owns the sheet but lives until the fixture is destroyed, which is after
        // TearDown. Deleting the sheet here removes it before the base class tears down its own
        // part.
        delete hoja;
        ConServidorDePrueba::TearDown();
    }
    // Counts the requests recorded so far in the test, not since the last call. rfind with
    // position 0 matches only at the start of the path, so "/api/chats/1/links/" with its final
    // slash counts requests below the collection, such as the one that deletes a link.
    int pedidos(const std::string& metodo, const std::string& prefijo) {
        int n = 0;
        const Json recibido = server.received();  // held: a range-for over a temporary's member dangles
        for (const auto& r : recibido["requests"])
            if (r.value("method", std::string()) == metodo && r.value("path", std::string()).rfind(prefijo, 0) == 0)
                ++n;
        return n;
    }
    // Polls for up to three seconds and returns null if the widget never appears, so callers check
    // the result before using it. It searches the sheet unless another widget is given, as with
    // the window for the confirmation.
    template <typename T>
    T* en(const char* clave, QWidget* dentro = nullptr) {
        T* w = nullptr;
        waitUntil([&] { return (w = (dentro ? dentro : hoja)->findChild<T*>(QString::fromLatin1(clave))) != nullptr; },
                  3000);
        return w;
    }

    QWidget ventana;
    ExternalAccessSheet* hoja = nullptr;
};

TEST_F(AccesosConServidor, GenerarMuestraElLinkYRevocarPreguntaAntes) {
    auto* generar = en<QPushButton>("accesos-generar");
    ASSERT_NE(generar, nullptr);
    generar->click();
    ASSERT_TRUE(hoja->generando());
    auto* nombre = en<QLineEdit>("accesos-nombre");
    ASSERT_NE(nombre, nullptr);
    // "Cancelar" is written in the secondary text colour: the ink of its letters, the pixel
    // furthest from the button's ground.
    {
        auto* cancelar = en<QPushButton>("accesos-cancelar");
        ASSERT_NE(cancelar, nullptr);
        const QImage imagen = cancelar->grab().toImage();
        // Two pixels in from the left edge at mid-height, taken as the button's ground.
        const QColor fondo = imagen.pixelColor(2, imagen.height() / 2);
        auto distancia = [](QColor a, QColor b) {
            return qAbs(a.red() - b.red()) + qAbs(a.green() - b.green()) + qAbs(a.blue() - b.blue());
        };
        // Starting from the ground gives a distance of 0, so the first pixel that differs at all
        // replaces it.
        QColor tinta = fondo;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x)
                if (distancia(imagen.pixelColor(x, y), fondo) > distancia(tinta, fondo))
                    tinta = imagen.pixelColor(x, y);
        // Smoothed letter edges mix with the ground, so an exact match is not required: a
        // difference of 20 in each channel adds up to 60 and still passes.
        EXPECT_LE(distancia(tinta, TolvanColorsX::colors(hoja).textoSecundario), 60) << tinta.name().toStdString();
    }

    // A blank name creates nothing.
    nombre->setText(QStringLiteral("   "));
    // Run to its end, so a count of zero means that nothing was sent and not that it is still on
    // its way.
    runTask(hoja->_generate());
    EXPECT_EQ(pedidos("POST", "/api/chats/1/links"), 0);
    EXPECT_NE(en<QLineEdit>("accesos-nombre"), nullptr);

    nombre->setText(QStringLiteral("Bot de reportes"));
    runTask(hoja->_generate());
    EXPECT_EQ(pedidos("POST", "/api/chats/1/links"), 1);
    ASSERT_NE(en<QWidget>("link-generado"), nullptr);
    // Looked up directly because en() would wait out its whole time limit for a field that should
    // be gone.
    EXPECT_EQ(hoja->findChild<QLineEdit*>(QStringLiteral("accesos-nombre")), nullptr);

    // "Listo" goes back to the list, which holds the new link.
    en<QPushButton>("accesos-listo")->click();
    QToolButton* revocar = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (auto* b : hoja->findChildren<QToolButton*>())
                if (b->objectName().startsWith(QStringLiteral("acceso-revocar-"))) revocar = b;
            return revocar != nullptr;
        },
        3000));
    // The id is read from the button's name: "acceso-revocar-x7" would give "x7". It is copied
    // before the click, since the button may not outlive a rebuilt list.
    const QString linkId = revocar->objectName().mid(QStringLiteral("acceso-revocar-").size());

    // Revoking asks first; "Cancelar" sends nothing.
    revocar->click();
    QPushButton* cancelar = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            // The name step has a "Cancelar" of its own, so the button must also be visible to
            // count as the dialog's.
            for (auto* b : ventana.findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("Cancelar") && b->isVisible()) cancelar = b;
            return cancelar != nullptr;
        },
        3000));
    cancelar->click();
    QCoreApplication::processEvents();
    // processEvents alone may leave deleteLater requests pending. Sending them here destroys such
    // widgets before the next search for a confirmation.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(pedidos("DELETE", "/api/chats/1/links/"), 0);

    // Found again by id, as the earlier pointer may belong to a replaced row.
    revocar = hoja->findChild<QToolButton*>(QStringLiteral("acceso-revocar-") + linkId);
    ASSERT_NE(revocar, nullptr);
    revocar->click();
    auto* confirmar = en<QPushButton>("confirmar-revocar", &ventana);
    ASSERT_NE(confirmar, nullptr);
    confirmar->click();
    EXPECT_TRUE(waitUntil([&] { return pedidos("DELETE", "/api/chats/1/links/") == 1; }, 3000));
    // The controller reloads the links and the sheet follows: the link is closed or gone.
    EXPECT_TRUE(waitUntil(
        [&] { return hoja->findChild<QToolButton*>(QStringLiteral("acceso-revocar-") + linkId) == nullptr; }, 3000));
}

TEST_F(AccesosConServidor, UnaRevocacionRechazadaLoDiceYDejaLaFila) {
    // Created through the controller and not the sheet, so the row appears only if the sheet
    // follows the controller's links.
    const std::optional<Json> link = runTask(c->createChatAccessLink(QStringLiteral("Bot de reportes")));
    ASSERT_TRUE(link);
    const QString id = QString::fromStdString(link->value("id", std::string()));
    auto* revocar = en<QToolButton>(("acceso-revocar-" + id.toStdString()).c_str());
    ASSERT_NE(revocar, nullptr);
    // Set once the link exists, so the failure is aimed at the revocation and not at the creation.
    server.failNext(QStringLiteral("/api/chats/1/links/") + id, 500);
    // Cleared so that the wait below cannot be met by an earlier toast.
    Toaster::ocultar();
    revocar->click();
    auto* confirmar = en<QPushButton>("confirmar-revocar", &ventana);
    ASSERT_NE(confirmar, nullptr);
    confirmar->click();
    ASSERT_TRUE(waitUntil([] { return Toaster::enPantalla() != nullptr; }, 3000));
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("No se pudo revocar el acceso"));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    QCoreApplication::processEvents();
    EXPECT_NE(hoja->findChild<QToolButton*>(QStringLiteral("acceso-revocar-") + id), nullptr);
    // The state line must still be that of an open link, not "Cerrado".
    EXPECT_EQ(hoja->findChild<QLabel*>(QStringLiteral("acceso-estado-") + id)->text(),
              QStringLiteral("No está del otro lado"));
    Toaster::ocultar();
}

}  // namespace
}  // namespace tolvan::test
