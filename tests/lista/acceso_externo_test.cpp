// The one-person access link over a fake server: the name asked for is trimmed and sent as
// both label and chat name, a blank or cancelled name creates nothing, the generated-link
// sheet shows the claim URL and its QR code, and a failure says "No se pudo generar el link".

#include "controller_fixture.h"

#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/auth/signin/codigo_qr.h"
#include "features/workspace/presentation/widgets/lista/acceso_externo.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tolvan::test {
namespace {

// Tests the generated-link sheet on its own and the whole flow that leads to it. The flow test
// starts a task over a window, plays the user by finding visible widgets by object name, and runs
// the task to its end before it reads the server's record and the toast. Its cases share one
// window, one controller and one server, so each compares request counts with those at its own
// start and clears the injected failure and the toast for the next.
TEST(HojaDeLinkGenerado, LaExplicacionNombraElChatCuandoLoHay) {
    struct Caso {
        std::optional<QString> chat;
        const char* texto;
    };
    // Without a chat name the sentence that names the chat drops out and the advice after it
    // stays.
    const Caso casos[] = {
        {QStringLiteral("Mi Claude"),
         "Al usarlo, se abrirá el chat «Mi Claude». Dáselo al agente/extremo que quieras conectar."},
        {std::nullopt, "Dáselo al agente/extremo que quieras conectar."},
    };
    for (const auto& k : casos) EXPECT_EQ(HojaDeLinkGenerado::explicacion(k.chat), QString::fromUtf8(k.texto));
}

class AccesoExterno : public ControladorTest {
protected:
    void SetUp() override {
        conChats({Json{{"id", "a"}, {"name", "Ana"}}});
        ventana.resize(1000, 800);
        // The window has to be on screen: a child of a hidden window reports isVisible() as false,
        // and visible() would then find nothing.
        ventana.show();
        QCoreApplication::processEvents();
        Toaster::ocultar();
    }
    void TearDown() override { Toaster::ocultar(); }
    template <class T>
    T* visible(const char* clave) {
        // Hidden matches are skipped, so a closed widget of an earlier case with the same name is
        // not taken for the current one.
        for (auto* w : ventana.findChildren<T*>(QString::fromLatin1(clave)))
            if (w->isVisible()) return w;
        return nullptr;
    }

    QWidget ventana;
};

TEST_F(AccesoExterno, ElNombreVaComoEtiquetaYNombreDelChat) {
    struct Caso {
        const char* escrito;
        const char* boton;
        int fallar;           // the server's answer (0: the link is made)
        const char* enviado;  // the name sent, none: nothing is asked of the server
        bool hoja;            // the generated-link sheet opens
        const char* toast;    // the toast shown, none: no toast
    };
    const Caso casos[] = {
        {"  Mi Claude  ", "acceso-generar", 0, "Mi Claude", true, nullptr},
        {"   ", "acceso-generar", 0, nullptr, false, nullptr},
        {"Bot", "acceso-cancelar", 0, nullptr, false, nullptr},
        {"Bot", "acceso-generar", 500, "Bot", false, "No se pudo generar el link"},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.escrito + std::string(" ") + k.boton);
        // The first case raises this count by one, the next two must leave it there, and the
        // failing one raises it again because its request is sent and then refused.
        const int antes = servidor->cuantas("createSoloLink");
        if (k.fallar) servidor->fallar["createSoloLink"] = k.fallar;
        // The task is kept and not run to its end yet: the prompt has to be answered while the
        // flow is pending.
        auto flujo = _startExternalAccessFlow(&ventana, *c);
        ASSERT_TRUE(waitUntil([&] { return visible<QLineEdit>("acceso-nombre") != nullptr; }));
        visible<QLineEdit>("acceso-nombre")->setText(QString::fromUtf8(k.escrito));
        visible<QPushButton>(k.boton)->click();
        if (k.hoja) {
            ASSERT_TRUE(waitUntil([&] { return visible<HojaDeLinkGenerado>("link-generado") != nullptr; }));
            auto* hoja = visible<HojaDeLinkGenerado>("link-generado");
            EXPECT_FALSE(hoja->mostrandoQr());
            hoja->alternarQr();
            EXPECT_TRUE(hoja->mostrandoQr());
            EXPECT_TRUE(hoja->findChild<CodigoQr*>()->isVisible());
            // Closed before the task is run to its end, so no sheet stays open over the next case.
            CapaModal::de(hoja)->cerrar();
        }
        runTask(std::move(flujo));
        servidor->fallar.erase("createSoloLink");
        if (k.enviado) {
            // The count is asserted first, so that back() below reads this case's own request.
            ASSERT_EQ(servidor->cuantas("createSoloLink"), antes + 1);
            EXPECT_EQ(servidor->pedidosDeLista.back()["body"], (Json{{"label", k.enviado}, {"chatName", k.enviado}}));
        } else {
            EXPECT_EQ(servidor->cuantas("createSoloLink"), antes);
        }
        ToastView* toast = Toaster::enPantalla();
        if (k.toast) {
            ASSERT_NE(toast, nullptr);
            EXPECT_EQ(toast->texto(), QString::fromUtf8(k.toast));
        } else {
            EXPECT_EQ(toast, nullptr);
        }
        Toaster::ocultar();
    }
}

TEST_F(AccesoExterno, CopiarPoneElLinkEnElPortapapeles) {
    HojaDeLinkGenerado hoja(
        EnlaceDeAcceso::fromMap(Json{{"claimUrl", "https://tolvan.test/l/abc"}, {"chatName", "Mi Claude"}}));
    hoja.copiar();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://tolvan.test/l/abc"));
    // The QR code already holds the URL although the sheet was not shown and the code not switched
    // on.
    EXPECT_EQ(hoja.findChild<CodigoQr*>()->texto(), QStringLiteral("https://tolvan.test/l/abc"));
}

}  // namespace
}  // namespace tolvan::test
