// The chat chooser against tolvan-devserver: the chats the server offers for a grant, the
// search typed with accents or without them, a filter chip, a choice made and undone that
// changes nothing, the bulk choice of what is visible, and the cap: 300 chosen can be saved,
// 301 cannot.

#include "con_agentes.h"

#include "features/workspace/presentation/widgets/agentes/elegir_chats_page.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Drives the chat chooser as a person would and checks both what it shows and what the server
// receives. Each test starts signed in with a fresh link grant that has no chats chosen, opens the
// page for that grant, then types, presses buttons or toggles rows on the page's model. The task
// that the page answers through stays in the fixture, so a test can close the loop by awaiting its
// result. Groups have to be created before the page is opened, since its list is loaded on
// opening.
class ElegirChats : public ConAgentes {
protected:
    void SetUp() override {
        ConAgentes::SetUp();
        repo = fuente->repositorioDeAgentes();
        acceso = runTask(repo->crearConLink(QStringLiteral("Claude"), false)).acceso;
    }
    // A refused post fails the test and stops the loop here, but ASSERT_EQ only leaves this helper
    // and the caller carries on.
    void crearGrupos(const QStringList& nombres) {
        for (const QString& n : nombres)
            ASSERT_EQ(server
                          .post(QStringLiteral("/api/chats"),
                                Json{{"name", n.toStdString()}, {"isGroup", true}, {"memberIds", Json::array()}},
                                session.token)
                          .status,
                      200);
    }
    // Starts the page without awaiting its answer, then waits for the widget and its first load.
    // The result is null when the page never shows, so callers assert on it before using the
    // model.
    ElegirChatsPage* abrir() {
        pagina = std::make_unique<QCoro::Task<std::optional<int64_t>>>(
            ElegirChatsPage::abrir(ventana.get(), acceso, repo, Clock::system()));
        auto* p = esperar<ElegirChatsPage>(QStringLiteral("elegir-chats"));
        if (p) waitUntil([&] { return p->cargada(); });
        return p;
    }
    static QPushButton* guardar() { return esperar<QPushButton>(QStringLiteral("guardar-chats")); }
    // Reads the names from the model in row order, after search and filter, not from the painted
    // rows.
    static std::vector<QString> nombresVisibles(ElegirChatsPage* p) {
        std::vector<QString> r;
        for (int i = 0; i < static_cast<int>(p->modelo()->visibles()); ++i) r.push_back(p->modelo()->chatEn(i).nombre);
        return r;
    }

    std::shared_ptr<AgentesRepository> repo;
    AccesoDelegado acceso;
    std::unique_ptr<QCoro::Task<std::optional<int64_t>>> pagina;
};

TEST_F(ElegirChats, LaBusquedaLosFiltrosYUnaEleccionSinCambios) {
    // One name tests a search without its tilde, one tests letter case, and the third matches
    // neither search, so a filter that lets everything through is caught.
    crearGrupos({QStringLiteral("Años de Diseño"), QStringLiteral("NIÑOS"), QStringLiteral("Compras")});
    ElegirChatsPage* p = abrir();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(
        esperar<QLabel>(QStringLiteral("cuenta-de-chats"))->text().startsWith(QStringLiteral("Todos tus chats  ")));
    // Real key presses here, setText further down: both ways of changing the text have to filter.
    // The names are read with no wait, so the filtering must be done by the time the text has
    // changed.
    QTest::keyClicks(p->busqueda(), QStringLiteral("anos"));
    EXPECT_EQ(nombresVisibles(p), std::vector<QString>{QStringLiteral("Años de Diseño")});
    EXPECT_EQ(esperar<QLabel>(QStringLiteral("cuenta-de-chats"))->text(), QStringLiteral("1 chat"));
    p->busqueda()->setText(QStringLiteral("niño"));
    EXPECT_EQ(nombresVisibles(p), std::vector<QString>{QStringLiteral("NIÑOS")});
    p->busqueda()->setText(QStringLiteral("zzz"));
    EXPECT_NE(esperar(QStringLiteral("sin-chats-visibles")), nullptr);
    // With no rows left there is nothing to choose in bulk, so its button is hidden along with
    // them.
    EXPECT_EQ(visible(QStringLiteral("elegir-visibles")), nullptr);
    p->busqueda()->clear();

    // "Directos": only the one-to-one chats of the demo; a second tap clears the filter.
    const size_t todos = p->modelo()->visibles();
    ASSERT_TRUE(pulsar(QStringLiteral("filtro-directos")));
    EXPECT_EQ(p->filtro(), FiltroDeChats::directos);
    for (int i = 0; i < static_cast<int>(p->modelo()->visibles()); ++i) EXPECT_TRUE(p->modelo()->chatEn(i).esDirecto());
    // Strictly fewer, because the three groups created above cannot pass the filter.
    EXPECT_LT(p->modelo()->visibles(), todos);
    ASSERT_TRUE(pulsar(QStringLiteral("filtro-directos")));
    EXPECT_EQ(p->filtro(), std::nullopt);
    EXPECT_EQ(p->modelo()->visibles(), todos);

    // Choosing a chat and undoing it is no change.
    EXPECT_FALSE(guardar()->isEnabled());
    // Saving depends on the choice differing from the one loaded, not on a row having been
    // touched: one toggle enables it and the second brings back the empty set.
    p->modelo()->alternar(0);
    EXPECT_TRUE(guardar()->isEnabled());
    p->modelo()->alternar(0);
    EXPECT_FALSE(guardar()->isEnabled());
    EXPECT_EQ(p->contador().cuenta, QStringLiteral("0 elegidos"));
}

TEST_F(ElegirChats, TrescientosSePuedenGuardarYTrescientosUnoNo) {
    QStringList nombres;
    // Tops the server up to exactly 301 chats whatever it already offers: with 4 there, i runs
    // from 4 to 300 and adds 297 groups, "Grupo 004" to "Grupo 300".
    const int yaHay = static_cast<int>(runTask(repo->chatsDelAgente(acceso.id)).size());
    for (int i = yaHay; i < 301; ++i) nombres << QStringLiteral("Grupo %1").arg(i, 3, 10, QLatin1Char('0'));
    crearGrupos(nombres);
    ElegirChatsPage* p = abrir();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->modelo()->visibles(), 301u);
    // The bulk choice is not cut at the cap: all 301 are taken, the counter changes to its
    // over-the-limit form and saving is what gets blocked.
    ASSERT_TRUE(pulsar(QStringLiteral("elegir-visibles")));
    EXPECT_EQ(p->contador(),
              (ContadorDeElegidos{QStringLiteral("301 elegidos"), QStringLiteral(" · hasta 300"), true}));
    EXPECT_FALSE(guardar()->isEnabled());
    EXPECT_EQ(esperar<QPushButton>(QStringLiteral("elegir-visibles"))->text(), QStringLiteral("Quitar los 301"));
    // Dropping one row brings the choice to 300, which is exactly the limit and still allowed.
    p->modelo()->alternar(5);
    EXPECT_EQ(p->contador(), (ContadorDeElegidos{QStringLiteral("300 elegidos"), QStringLiteral(" de 301"), false}));
    ASSERT_TRUE(guardar()->isEnabled());
    // Row 5 must still be the chat just dropped, so toggling may not reorder the rows; the last
    // check relies on this id.
    const QString fuera = p->modelo()->chatEn(5).id;
    guardar()->click();
    // Awaiting the page's own task gives the number of chats saved. The task is moved out, so it
    // cannot be awaited a second time.
    EXPECT_EQ(runTask(std::move(*pagina)), std::optional<int64_t>(300));
    const auto guardados = pedidos("PUT", "/api/me/agentes/" + acceso.id.toStdString() + "/chats");
    ASSERT_EQ(guardados.size(), 1u);
    const Json ids = guardados[0]["body"]["chatIds"];
    EXPECT_EQ(ids.size(), 300u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), Json(fuera.toStdString())), 0);
}

TEST_F(ElegirChats, UnGuardadoRechazadoDejaLaEleccion) {
    ElegirChatsPage* p = abrir();
    ASSERT_NE(p, nullptr);
    p->modelo()->alternar(0);
    // Set after the page has loaded and only for PUT, so it is the save that fails.
    server.failNext(QStringLiteral("/api/me/agentes/") + acceso.id + QStringLiteral("/chats"), 500, 1, nullptr,
                    QStringLiteral("PUT"));
    guardar()->click();
    ASSERT_TRUE(waitUntil([&] { return toast().startsWith(QStringLiteral("No se pudo guardar: ")); }));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    // The toast can show before the save has wound down, so the button is only read once saving is
    // over. The page stays open with its one chosen chat, ready for another try.
    ASSERT_TRUE(waitUntil([&] { return !p->guardando(); }));
    EXPECT_EQ(p->modelo()->eleccion().size(), 1u);
    EXPECT_TRUE(guardar()->isEnabled());
    EXPECT_NE(visible(QStringLiteral("elegir-chats")), nullptr);
}

}  // namespace
}  // namespace tolvan::test
