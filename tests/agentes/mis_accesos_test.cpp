// My accesses against tolvan-devserver: a pending claim and a redeemed link with their
// lines, cancelling the claim, re-minting the link with its credential shown once, revoking
// it (and a refusal of the server), and a load that fails with its way to try again.

#include "con_agentes.h"

#include "features/workspace/presentation/widgets/agentes/mis_accesos_sheet.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "support/menu_del_programa.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Exercises the sheet that lists a person's own accesses, from its lines to the requests its
// actions send. Setup leaves one claim nobody has redeemed and one active link on the server, and
// keeps the token of the first and the id of the second, because the sheet's widget keys are built
// from them. Tests then open the sheet, act through its buttons or the link's menu, and compare
// toasts, lines and received requests. The server's state carries over between steps of a test, so
// their order matters.
class MisAccesos : public ConAgentes {
protected:
    void SetUp() override {
        ConAgentes::SetUp();
        ASSERT_TRUE(runTask(c->createSoloAccessLink(QStringLiteral("Mi Claude"), QStringLiteral("Mi Claude"))));
        // The chat link call takes no chat, so one has to be open before it.
        c->openChat(QStringLiteral("1"));
        const std::optional<Json> link = runTask(c->createChatAccessLink(QStringLiteral("n8n")));
        ASSERT_TRUE(link);
        enlaceId = QString::fromStdString(link->value("id", std::string()));
        // The claim's token is read back from the server's list, which relies on the claim made
        // above being the first one pending.
        const Json mios = server.get(QStringLiteral("/api/links/mine"), session.token).json();
        token = QString::fromStdString(mios["pendientes"][0].value("token", std::string()));
    }
    // Returns once loading has ended, whether it worked or failed, so a test can read fallo()
    // straight away.
    MisAccesosSheet* abrir() {
        hoja = std::make_unique<QCoro::Task<void>>(MisAccesosSheet::mostrar(ventana.get(), fuente));
        auto* s = esperar<MisAccesosSheet>(QStringLiteral("mis-accesos"));
        if (s) waitUntil([&] { return !s->cargando(); });
        return s;
    }
    // Gives a readable marker instead of crashing when the label never shows, so a comparison
    // fails with a clear message. Each call may wait for the label.
    static QString texto(const QString& clave) {
        auto* l = esperar<QLabel>(clave);
        return l ? l->text() : QStringLiteral("(no está)");
    }
    // Chooses an entry of the link's menu as a click on it does.
    bool elegirDelMenu(const QString& valor) {
        // The menu only exists after this press, and it is looked up by a key that carries the
        // link's id. False covers three cases: no enabled options button, no menu, or no such
        // entry in it.
        if (!pulsar(QStringLiteral("opciones-enlace-") + enlaceId)) return false;
        QMenu* menu = nullptr;
        waitUntil([&] { return (menu = qobject_cast<QMenu*>(visible(QStringLiteral("menu-enlace-") + enlaceId))); });
        if (!menu) return false;
        EXPECT_TRUE(esMenuDelPrograma(menu));
        QAction* accion = menu->findChild<QAction*>(QStringLiteral("enlace-") + valor);
        if (!accion) {
            menu->close();
            return false;
        }
        // Triggering an action from code runs it but does not dismiss the menu, hence the explicit
        // close.
        accion->trigger();
        menu->close();
        return true;
    }

    QString enlaceId;
    QString token;
    std::unique_ptr<QCoro::Task<void>> hoja;
};

TEST_F(MisAccesos, LasLineasYCancelarUnReclamo) {
    MisAccesosSheet* s = abrir();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(texto(QStringLiteral("titulo-pendientes")), QStringLiteral("ESPERANDO QUE LOS CANJEEN"));
    EXPECT_EQ(texto(QStringLiteral("titulo-enlaces")), QStringLiteral("ENLACES"));
    // The row is found by its token, so this also shows that the sheet and the server agree on
    // which claim is pending.
    EXPECT_EQ(texto(QStringLiteral("linea-pendiente-") + token), QStringLiteral("Sin canjear · Mi Claude"));
    EXPECT_EQ(texto(QStringLiteral("linea-enlace-") + enlaceId), QStringLiteral("Workspace Alpha · Activo"));
    ASSERT_TRUE(pulsar(QStringLiteral("cancelar-pendiente-") + token));
    EXPECT_TRUE(toastDice(QStringLiteral("Acceso cancelado")));
    EXPECT_EQ(pedidos("DELETE", "/api/links/claims/" + token.toStdString()).size(), 1u);
    // The reload shows its progress first; the list it ends with keeps only the link. A layout
    // shows the rows it is given on the next turn of the loop, so the end state is awaited whole.
    EXPECT_TRUE(waitUntil([&] {
        return !s->cargando() && visible(QStringLiteral("titulo-pendientes")) == nullptr &&
               visible(QStringLiteral("titulo-enlaces")) != nullptr;
    }));
    EXPECT_EQ(visible(QStringLiteral("titulo-pendientes")), nullptr);
}

TEST_F(MisAccesos, ReAcunarMuestraLaCredencialUnaSolaVez) {
    ASSERT_NE(abrir(), nullptr);
    ASSERT_TRUE(elegirDelMenu(QStringLiteral("rotar")));
    auto* credencial = esperar<CajaMonoespaciada>(QStringLiteral("credencial-nueva"));
    ASSERT_NE(credencial, nullptr);
    // Read before copying, because the copy button also takes the box away and the value could not
    // be compared with the clipboard afterwards.
    const QString valor = credencial->texto();
    EXPECT_TRUE(valor.startsWith(QStringLiteral("cred-"))) << valor.toStdString();
    ASSERT_TRUE(pulsar(QStringLiteral("copiar-credencial")));
    EXPECT_TRUE(toastDice(QStringLiteral("Credencial copiada")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), valor);
    EXPECT_EQ(visible(QStringLiteral("credencial-nueva")), nullptr);
    EXPECT_EQ(pedidos("POST", "/api/links/" + enlaceId.toStdString() + "/rotate").size(), 1u);
}

TEST_F(MisAccesos, RevocarPreguntaYUnRechazoLoDice) {
    struct Caso {
        int falla;
        const char* linea;  // the link's line after the reload
    };
    // The refusal has to come first: it leaves the link active, so the second round can revoke it
    // for real. Both rounds use the same open sheet.
    const Caso casos[] = {
        {500, "Workspace Alpha · Activo"},
        {0, "Workspace Alpha · Revocado por vos"},
    };
    ASSERT_NE(abrir(), nullptr);
    for (const auto& k : casos) {
        SCOPED_TRACE(k.falla);
        // Clears the toast of the round before, so that it cannot satisfy this round's wait.
        Toaster::ocultar();
        // Limited to DELETE, so the sheet's reads are still answered normally.
        if (k.falla)
            server.failNext(QStringLiteral("/api/links/") + enlaceId, k.falla, 1, nullptr, QStringLiteral("DELETE"));
        ASSERT_TRUE(elegirDelMenu(QStringLiteral("revocar")));
        ASSERT_TRUE(pulsar(QStringLiteral("confirmar-revocar-enlace")));
        if (k.falla) {
            // Only the start is compared, since the rest of the text carries the reason.
            ASSERT_TRUE(waitUntil([&] { return toast().startsWith(QStringLiteral("No se pudo: ")); }));
            EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
        } else {
            EXPECT_TRUE(toastDice(QStringLiteral("Enlace revocado")));
            EXPECT_FALSE(Toaster::enPantalla()->opciones().error);
        }
        // The line is looked up again on each try because the reload may replace the row. After
        // the refusal it must still say active, so the sheet shows the server's state and not the
        // one that was asked for.
        EXPECT_TRUE(waitUntil([&] {
            return texto(QStringLiteral("linea-enlace-") + enlaceId) == QString::fromUtf8(k.linea);
        })) << texto(QStringLiteral("linea-enlace-") + enlaceId).toStdString();
    }
    // A closed link cannot be revoked again.
    EXPECT_FALSE(elegirDelMenu(QStringLiteral("revocar")));
}

TEST_F(MisAccesos, UnaCargaFallidaSeReintenta) {
    // Set after setup, which reads this same path itself, and before opening, so the failure falls
    // on the sheet's first load. It is used up there, which lets the retry below succeed.
    server.failNext(QStringLiteral("/api/links/mine"), 500);
    MisAccesosSheet* s = abrir();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->fallo());
    EXPECT_NE(esperar(QStringLiteral("accesos-fallo")), nullptr);
    ASSERT_TRUE(pulsar(QStringLiteral("reintentar-accesos")));
    // The links' title only shows with a loaded list, so once it is visible the failure flag must
    // already be cleared.
    EXPECT_TRUE(waitUntil([&] { return visible(QStringLiteral("titulo-enlaces")) != nullptr; }));
    EXPECT_FALSE(s->fallo());
}

}  // namespace
}  // namespace tolvan::test
