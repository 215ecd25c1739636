// My own availability option against tolvan-devserver on loopback: created in the editor,
// changed from the "Mi estado" picker and deleted there, through the real REST client.

#include "core/net/api_client.h"
#include "core/net/api_config.h"
#include "core/session/session_store.h"
#include "devserver/devserver_process.h"
#include "features/workspace/data/workspace_repository.h"
#include "features/workspace/presentation/views/editor_de_estado.h"
#include "features/workspace/presentation/views/selector_de_disponibilidad.h"
#include "net/support/memory_token_storage.h"
#include "support/run_task.h"
#include "secciones_fakes.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace tolvan::test {
namespace {

// The test runs against a real server process that is started in SetUp, with the demo session
// saved in the store that the REST client reads. The editor and the picker open inside one shown
// window, so their widgets can be found by object name from there.
class EstadosConServidor : public ::testing::Test {
protected:
    void SetUp() override {
        // The server has to be up before its base URL is handed to ApiConfig, and both come before
        // the sign-in and the first refresh.
        ASSERT_TRUE(server.start()) << server.lastError().toStdString();
        ApiConfig::setApiBaseForTesting(server.baseUrl());
        const auto session = server.signInDemo();
        ASSERT_FALSE(session.token.isEmpty());
        // The client is built over this store, so the session must be saved before the
        // controller's refresh sends requests.
        runTask(store.save(session.token, session.userId));
        controller = std::make_unique<MobileWorkspaceController>(&secciones, enlace, nullptr, clock);
        runTask(controller->refresh());
        ventana.resize(1000, 800);
        ventana.show();
    }
    // The API base is set through a static call and would outlive the fixture, so it is replaced
    // here for whatever test runs next.
    void TearDown() override {
        controller->dispose();
        ApiConfig::setApiBaseForTesting(QString());
    }
    template <typename T = QWidget>
    T* hijo(const QString& clave) const {
        return ventana.findChild<T*>(clave);
    }
    // A closed editor may be deleted already or just hidden; both count as closed.
    bool editorAbierto() const {
        auto* e = hijo<_CreateStatus>(QStringLiteral("estado-editor"));
        return e && e->isVisible();
    }
    // Clears and fills the field with key events, so the field's own input limits and its
    // reactions to typing take part, which setText would partly bypass.
    void escribir(const char* clave, const QString& texto) {
        auto* campo = hijo<QLineEdit>(QString::fromLatin1(clave));
        ASSERT_TRUE(campo);
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Backspace);
        QTest::keyClicks(campo, texto);
    }
    // The editor closing is the sign that the write succeeded; if it stays open, the wait runs out
    // after 5000 ms and the test fails.
    void guardarYEsperar() {
        hijo<QPushButton>(QStringLiteral("estado-guardar"))->click();
        ASSERT_TRUE(waitUntil([&] { return !editorAbierto(); }, 5000));
    }
    // Returns the first option marked custom, which is enough while the test keeps at most one.
    std::optional<AvailabilityOption> propia() const {
        for (const AvailabilityOption& o : controller->options())
            if (o.custom) return o;
        return std::nullopt;
    }

    // Declaration order matters: the store is built on the storage, the client on the store, the
    // repository on the client and the sections on the repository.
    DevServer server;
    MemoryTokenStorage storage;
    SessionStore store{storage};
    ApiClient client{store};
    WorkspaceRepository repo{client};
    SeccionesPorRest secciones{repo.mobile()};
    EnlaceFalso enlace;
    ManualClock clock;
    std::unique_ptr<MobileWorkspaceController> controller;
    QWidget ventana;
};

TEST_F(EstadosConServidor, UnEstadoPropioSeCreaSeEditaYSeBorra) {
    // The later checks take the first custom option as the new one, so the demo account must start
    // with none.
    ASSERT_FALSE(propia().has_value());
    auto editor = abrirEditorDeEstado(&ventana, *controller, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return editorAbierto(); }, 2000));
    // The outer spaces and the lower-case digits are there to be normalised: the option must come
    // back as "En foco" and "#53F745".
    escribir("estado-nombre", QStringLiteral("  En foco "));
    escribir("estado-codigo", QStringLiteral("#53f745"));
    guardarYEsperar();
    std::optional<AvailabilityOption> creada = propia();
    ASSERT_TRUE(creada.has_value());
    EXPECT_EQ(creada->name, QStringLiteral("En foco"));
    EXPECT_EQ(creada->color, QStringLiteral("#53F745"));

    auto selector = _chooseStatus(&ventana, *controller);
    // The id is copied before the edit, so the check after it shows that the same option was
    // renamed and not replaced by a new one.
    const QString id = creada->id;
    ASSERT_TRUE(
        waitUntil([&] { return hijo<QAbstractButton>(QStringLiteral("estado-editar-") + id) != nullptr; }, 2000));
    hijo<QAbstractButton>(QStringLiteral("estado-editar-") + id)->click();
    ASSERT_TRUE(waitUntil([&] { return editorAbierto(); }, 2000));
    escribir("estado-nombre", QStringLiteral("Foco total"));
    guardarYEsperar();
    ASSERT_TRUE(propia().has_value());
    EXPECT_EQ(propia()->id, id);
    EXPECT_EQ(propia()->name, QStringLiteral("Foco total"));

    // The picker stayed open under the editor, with the changed name.
    ASSERT_TRUE(
        waitUntil([&] { return hijo<QAbstractButton>(QStringLiteral("estado-borrar-") + id) != nullptr; }, 2000));
    EXPECT_EQ(hijo<QAbstractButton>(QStringLiteral("estado-") + id)->accessibleName(), QStringLiteral("Foco total"));
    hijo<QAbstractButton>(QStringLiteral("estado-borrar-") + id)->click();
    ASSERT_TRUE(
        waitUntil([&] { return hijo<QAbstractButton>(QStringLiteral("estado-borrar-confirmar")) != nullptr; }, 2000));
    hijo<QAbstractButton>(QStringLiteral("estado-borrar-confirmar"))->click();
    // The option has to leave the controller's own list, which takes a round trip to the server,
    // hence the longer wait.
    ASSERT_TRUE(waitUntil([&] { return !propia().has_value(); }, 5000));
    EXPECT_FALSE(controller->error().has_value());
}

}  // namespace
}  // namespace tolvan::test
