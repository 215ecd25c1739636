// The find-people screen and the add-member dialog against tolvan-devserver: the pause
// before a search, the error line of a failed one, an older answer that arrives last, and
// what a tap does. The pause runs on a manual clock; the answers come from the server.

#include "features/workspace/presentation/widgets/info/add_member_dialog.h"
#include "features/workspace/presentation/widgets/info/find_people_screen.h"

#include "controllers/con_servidor.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Counts searches since the server's log began, so tests compare with a value taken earlier. The
// path is matched by its beginning, because a query string may follow it. The log is held in a
// local so that the loop's reference stays valid.
int pedidosDeBusqueda(DevServer& server) {
    int n = 0;
    const Json recibido = server.received();
    for (const auto& r : recibido["requests"])
        if (r.value("path", std::string()).rfind("/api/contacts/search", 0) == 0) ++n;
    return n;
}

class BuscarPersonasTest : public ConServidorDePrueba {
protected:
    // Loads the chats first, then puts the screen over a blank page, so a depth of 1 later means
    // the screen has closed.
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        c = std::make_unique<WorkspaceController>(opciones());
        cargar(*c);
        ventana.resize(480, 720);
        navegador = new Navigator(&ventana);
        navegador->resize(ventana.size());
        navegador->push(std::make_unique<Ruta>([](QWidget* padre) { return new QWidget(padre); }));
        navegador->push(std::make_unique<Ruta>([this](QWidget* padre) {
            pantalla = new FindPeopleScreen(*c, clock, padre);
            return pantalla;
        }));
        ventana.show();
    }

    void escribir(const QString& texto) { pantalla->campo()->setText(texto); }
    // Lets the pause run out and waits for the answer.
    bool buscarYEsperar() {
        // Moving the clock by exactly the pause is enough to start the search; the answer then
        // takes real time, hence the wait. Set a searchable text first: with no search under way
        // the wait ends at once and proves nothing.
        clock.advance(BuscadorConPausa::kPausaMs);
        return waitUntil([&] { return !pantalla->buscador().buscando(); }, 5000);
    }
    // Null when the label is absent, which the tests use to check that a message is not shown.
    QLabel* etiqueta(const char* clave) const { return pantalla->findChild<QLabel*>(QString::fromLatin1(clave)); }

    // Declared before the window, so it is destroyed after it and outlives the screen that
    // measures its pause with it.
    ManualClock clock;
    QWidget ventana;
    Navigator* navegador = nullptr;
    FindPeopleScreen* pantalla = nullptr;
};

TEST_F(BuscarPersonasTest, UnaLetraMuestraLaAyudaYDosBuscanUnaVezTrasLaPausa) {
    const int antes = pedidosDeBusqueda(server);
    escribir(QStringLiteral("c"));
    clock.advance(1000);
    QTest::qWait(50);
    ASSERT_TRUE(etiqueta("buscar-personas-ayuda"));
    EXPECT_EQ(etiqueta("buscar-personas-ayuda")->text(), FindPeopleScreen::textoDeAyuda());

    escribir(QStringLiteral("co"));
    // Each change restarts the pause. Two steps of the pause minus 1 ms add up to nearly two
    // pauses, yet no request leaves, because neither text stayed unchanged for a whole one.
    clock.advance(BuscadorConPausa::kPausaMs - 1);
    escribir(QStringLiteral("con"));
    clock.advance(BuscadorConPausa::kPausaMs - 1);
    EXPECT_EQ(pedidosDeBusqueda(server), antes);
    ASSERT_TRUE(buscarYEsperar());
    // One request for three texts: "c" is too short and "co" was replaced before its pause ended,
    // so only "con" is sent.
    EXPECT_EQ(pedidosDeBusqueda(server), antes + 1);
    // The demo workspace's eight contacts, each a row; no hint, no empty line.
    EXPECT_EQ(pantalla->findChildren<FilaDePersona*>().size(), 8);
    EXPECT_FALSE(etiqueta("buscar-personas-vacio"));
    auto* h = pantalla->findChild<FilaDePersona*>(QStringLiteral("persona-u-contacto-h"));
    ASSERT_TRUE(h);
    EXPECT_EQ(h->datos().subtitulo, QStringLiteral("@contacto_h"));
}

TEST_F(BuscarPersonasTest, UnaBusquedaFallidaDaUnaLineaDeErrorYNoSinResultados) {
    server.failNext(QStringLiteral("/api/contacts/search"), 500);
    escribir(QStringLiteral("contacto"));
    ASSERT_TRUE(buscarYEsperar());
    ASSERT_TRUE(etiqueta("buscar-personas-error"));
    // Only the presence of a text is required here, not its wording.
    EXPECT_FALSE(etiqueta("buscar-personas-error")->text().isEmpty());
    EXPECT_FALSE(etiqueta("buscar-personas-vacio"));

    // A search that finds nobody says so.
    escribir(QStringLiteral("zzzz"));
    // The forced failure was used up by the first search, so this one gets a real, empty answer,
    // and the error line must give way to the other message.
    ASSERT_TRUE(buscarYEsperar());
    EXPECT_FALSE(etiqueta("buscar-personas-error"));
    ASSERT_TRUE(etiqueta("buscar-personas-vacio"));
    EXPECT_EQ(etiqueta("buscar-personas-vacio")->text(), QStringLiteral("Sin resultados."));
}

TEST_F(BuscarPersonasTest, UnaRespuestaViejaQueLlegaUltimaNoReemplazaLaNueva) {
    // The delay is real time on the server, unlike the pause, which runs on the manual clock. It
    // holds back the first search long enough for the second to overtake it.
    server.delayNext(QStringLiteral("/api/contacts/search"), 1500);
    escribir(QStringLiteral("contacto"));
    clock.advance(BuscadorConPausa::kPausaMs);  // the slow request leaves
    escribir(QStringLiteral("contacto_h"));
    ASSERT_TRUE(buscarYEsperar());
    ASSERT_EQ(pantalla->findChildren<FilaDePersona*>().size(), 1);
    // The older answer (eight people) arrives now and is dropped.
    const int pedidos = pedidosDeBusqueda(server);
    // Makes sure both searches reached the server; with a single request there would be no older
    // answer to drop.
    EXPECT_GE(pedidos, 2);
    // Longer than the 1500 ms delay, so the late answer has had time to arrive before the rows are
    // counted again.
    QTest::qWait(1800);
    EXPECT_EQ(pantalla->findChildren<FilaDePersona*>().size(), 1);
    EXPECT_TRUE(pantalla->findChild<FilaDePersona*>(QStringLiteral("persona-u-contacto-h")));
}

TEST_F(BuscarPersonasTest, TocarDosFilasAbreSoloElPrimerChatYCierraLaPagina) {
    escribir(QStringLiteral("contacto"));
    ASSERT_TRUE(buscarYEsperar());
    auto* b = pantalla->findChild<FilaDePersona*>(QStringLiteral("persona-u-contacto-b"));
    auto* g = pantalla->findChild<FilaDePersona*>(QStringLiteral("persona-u-contacto-g"));
    ASSERT_TRUE(b && g);
    // Both clicks come without a turn of the event loop between them, so the second lands while
    // the first chat is still being opened and must be ignored.
    b->click();
    g->click();
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 1; }, 5000));
    EXPECT_EQ(QString::fromStdString(c->activeChat().value("peerUserId", std::string())),
              QStringLiteral("u-contacto-b"));
    // The active chat alone would not show a second chat created in the background, so the whole
    // list is searched for one.
    int conG = 0;
    for (const auto& chat : c->chats())
        if (chat.value("peerUserId", std::string()) == "u-contacto-g") ++conG;
    EXPECT_EQ(conG, 0);
}

class AgregarMiembroTest : public ConServidorDePrueba {};

TEST_F(AgregarMiembroTest, LosMiembrosDicenYaEstaYElElegidoVuelve) {
    c = std::make_unique<WorkspaceController>(opciones());
    cargar(*c);
    c->openChat(QStringLiteral("1"));
    ASSERT_TRUE(c->activeChat().value("isGroup", false));
    // Taken from the active group before the dialog opens, as the independent list against which
    // each row is checked.
    const QSet<QString> miembros = [&] {
        QSet<QString> r;
        for (const auto& m : c->activeMembers()) r.insert(QString::fromStdString(m.value("id", std::string())));
        return r;
    }();
    QWidget ventana;
    ventana.resize(800, 700);
    ventana.show();
    ManualClock clock;
    // The returned task stays pending until the dialog closes, while the dialog itself is already
    // a child of the window and can be found on the next line.
    auto eleccion = mostrarAgregarMiembro(&ventana, *c, clock);
    auto* dialogo = ventana.findChild<AddMemberDialog*>();
    ASSERT_TRUE(dialogo);
    dialogo->campo()->setText(QStringLiteral("contacto"));
    clock.advance(BuscadorConPausa::kPausaMs);
    ASSERT_TRUE(waitUntil([&] { return !dialogo->buscador().resultados().empty(); }, 5000));
    FilaDePersona* ajena = nullptr;
    int marcadas = 0;
    for (auto* fila : dialogo->findChildren<FilaDePersona*>()) {
        // The row's name is a prefix plus the user id, so "agregar-miembro-u-contacto-b" gives
        // "u-contacto-b".
        const QString id = fila->objectName().mid(QStringLiteral("agregar-miembro-").size());
        const bool miembro = miembros.contains(id);
        EXPECT_EQ(fila->isEnabled(), !miembro) << id.toStdString();
        EXPECT_EQ(fila->datos().final == QStringLiteral("Ya está"), miembro) << id.toStdString();
        if (miembro) {
            ++marcadas;
            fila->click();  // nothing: the dialog stays open
        } else if (!ajena) {
            // Keeps the first person outside the group, and clicks it only after the loop, because
            // that click ends the dialog whose rows are being visited.
            ajena = fila;
        }
    }
    // Without both a member and an outsider in the results, the loop would have checked only one
    // of the two cases.
    ASSERT_GT(marcadas, 0);
    ASSERT_TRUE(ajena);
    ASSERT_TRUE(ventana.findChild<AddMemberDialog*>());
    const QString id = ajena->objectName().mid(QStringLiteral("agregar-miembro-").size());
    ajena->click();
    // Runs the task to its end; it yields an optional, which must hold the person before the id is
    // read.
    const auto elegida = runTask(std::move(eleccion));
    ASSERT_TRUE(elegida);
    EXPECT_EQ(elegida->id, id);
}

TEST_F(AgregarMiembroTest, CadaCambioConDosLetrasBuscaEnseguida) {
    c = std::make_unique<WorkspaceController>(opciones());
    cargar(*c);
    c->openChat(QStringLiteral("1"));
    QWidget ventana;
    ventana.resize(800, 700);
    ventana.show();
    ManualClock clock;  // never advanced: nothing waits for it
    auto eleccion = mostrarAgregarMiembro(&ventana, *c, clock);
    auto* dialogo = ventana.findChild<AddMemberDialog*>();
    ASSERT_TRUE(dialogo);
    const int antes = pedidosDeBusqueda(server);
    dialogo->campo()->setText(QStringLiteral("c"));
    EXPECT_EQ(dialogo->buscador().pedidos(), 0) << "one letter asks nothing";
    dialogo->campo()->setText(QStringLiteral("co"));
    dialogo->campo()->setText(QStringLiteral("con"));
    // Read with no wait in between, so both requests must be counted inside setText itself, "co"
    // not being cancelled or merged into "con".
    EXPECT_EQ(dialogo->buscador().pedidos(), 2);
    ASSERT_TRUE(waitUntil([&] { return pedidosDeBusqueda(server) == antes + 2; }, 5000));
    // The answer of the newest text is the one shown.
    ASSERT_TRUE(waitUntil([&] { return !dialogo->buscador().buscando(); }, 5000));
    EXPECT_FALSE(dialogo->buscador().resultados().empty());
    EXPECT_EQ(dialogo->buscador().texto(), QStringLiteral("con"));
    // Nobody is chosen here, so the layer is closed by hand; otherwise the pending task would have
    // nothing to finish it and the next line would keep waiting.
    if (CapaModal* capa = CapaModal::de(dialogo)) capa->cerrar();
    runTask(std::move(eleccion));
}

}  // namespace
}  // namespace tolvan::test
