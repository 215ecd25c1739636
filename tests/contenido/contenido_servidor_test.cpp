// Two people on tolvan-devserver: what one does to a poll or an event shows at once in the
// sheet the other has open.

#include "features/workspace/presentation/widgets/contenido/asistencia_sheet.h"
#include "features/workspace/presentation/widgets/contenido/panel_de_reacciones.h"
#include "features/workspace/presentation/widgets/contenido/ver_votos_sheet.h"

#include "con_servidor.h"

#include <QAbstractButton>
#include <QLabel>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Drives two controllers, c and otro->c, against one test server. SetUp loads both and opens chat
// "1" in each, because the tests look up that chat's poll, event and messages. Each test builds a
// view over a live source bound to c, acts through otro->c, and waits until the view's child
// widgets, found by object name, show the change. Nothing refreshes the view by hand, so a passing
// wait means the change travelled from one client to the other.
class ContenidoEntreDos : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        cargarAmbos();
        for (WorkspaceController* x : {c.get(), otro->c.get()}) {
            x->openChat(QStringLiteral("1"));
            // Messages arrive asynchronously, so the wait covers each controller in turn. A failed
            // assertion in SetUp keeps the test body from running against a chat that is not
            // loaded.
            ASSERT_TRUE(waitUntil([&] { return x->mensajesCargados().count(QStringLiteral("1")) > 0; }, 5000));
        }
    }
    QString idDelOtro() const { return otroId_; }
    void TearDown() override { ConServidorDePrueba::TearDown(); }

    // Appended to prefixes such as "votos-persona-" to find the other person's row, so it must
    // match the id the server gives that account.
    QString otroId_ = QStringLiteral("u-contacto-h");
};

TEST_F(ContenidoEntreDos, UnVotoDelOtroApareceEnLosVotosAbiertos) {
    VerVotosSheet hoja(
        new EncuestaEnVivo(*c, buscarEncuesta(*c, QStringLiteral("1"), QStringLiteral("encuesta-demo"))));
    auto* lunes = hoja.findChild<QLabel*>(QStringLiteral("votos-resumen-demo-lunes"));
    ASSERT_NE(lunes, nullptr);
    EXPECT_EQ(lunes->text(), QStringLiteral("0 votos · 0 %"));

    // Contacto H. moves the vote from Thursday to Monday.
    auto voto = otro->c->votarEncuesta(QStringLiteral("encuesta-demo"), QStringLiteral("demo-lunes"));
    EXPECT_TRUE(runTask(std::move(voto)));
    // The label is looked up again on every try, so the wait does not depend on the earlier
    // pointer surviving an update of the sheet. One vote out of three is shown as 33 %.
    ASSERT_TRUE(waitUntil([&] {
        auto* l = hoja.findChild<QLabel*>(QStringLiteral("votos-resumen-demo-lunes"));
        return l && l->text() == QStringLiteral("1 voto · 33 %");
    }));
    auto* jueves = hoja.findChild<QLabel*>(QStringLiteral("votos-resumen-demo-jueves"));
    ASSERT_NE(jueves, nullptr);
    EXPECT_EQ(jueves->text(), QStringLiteral("1 voto · 33 %"));
    auto* card = hoja.findChild<QWidget*>(QStringLiteral("votos-opcion-demo-lunes"));
    ASSERT_NE(card, nullptr);
    EXPECT_NE(card->findChild<QWidget*>(QStringLiteral("votos-persona-") + idDelOtro()), nullptr);
}

TEST_F(ContenidoEntreDos, UnaRespuestaDelOtroApareceEnLaAsistenciaAbierta) {
    AsistenciaSheet hoja(new EventoEnVivo(*c, buscarEvento(*c, QStringLiteral("1"), QStringLiteral("evento-1"))), false,
                         true, c->clock());
    ASSERT_NE(hoja.findChild<QWidget*>(QStringLiteral("detalle-responder-yes")), nullptr)
        << "the demo server takes answers";
    // No section for "yes" exists before the answer, so the row found later must come from it.
    EXPECT_EQ(hoja.findChild<QWidget*>(QStringLiteral("asistencia-seccion-yes")), nullptr);

    auto respuesta = otro->c->responderEvento(QStringLiteral("evento-1"), RespuestaDeAsistencia::voy);
    // An empty result is what the test expects of an accepted answer; the sheet's change is waited
    // for separately.
    EXPECT_EQ(runTask(std::move(respuesta)), std::nullopt);
    ASSERT_TRUE(waitUntil(
        [&] { return hoja.findChild<QWidget*>(QStringLiteral("asistencia-persona-") + idDelOtro()) != nullptr; }));
    auto* resumen = hoja.findChild<QLabel*>(QStringLiteral("asistencia-resumen"));
    ASSERT_NE(resumen, nullptr);
    EXPECT_EQ(resumen->text(), QStringLiteral("1 va"));
}

TEST_F(ContenidoEntreDos, UnaReaccionDelOtroApareceEnElPanelAbierto) {
    c->reactToMessage(QStringLiteral("2"), QStringLiteral("👍"));
    // The other client has heard it: the server holds it before the other one reacts.
    auto delOtro = buscarReacciones(*otro->c, QStringLiteral("1"), QStringLiteral("2"));
    // delOtro reads the other client's state anew at each call, which is why it can be polled.
    ASSERT_TRUE(waitUntil([&] { return delOtro().has_value(); }));
    ReaccionesEnVivo* enVivo = new ReaccionesEnVivo(*c, buscarReacciones(*c, QStringLiteral("1"), QStringLiteral("2")));
    PanelDeReacciones panel(enVivo, true);
    ASSERT_NE(panel.findChild<QAbstractButton*>(QStringLiteral("reaccion-persona-yo")), nullptr);
    // The panel starts with the local reaction alone, so the title's "2 reacciones" below depends
    // on the remote one being added.
    EXPECT_EQ(panel.findChild<QWidget*>(QStringLiteral("reaccion-persona-") + idDelOtro()), nullptr);

    otro->c->reactToMessage(QStringLiteral("2"), QStringLiteral("🔥"));
    ASSERT_TRUE(waitUntil(
        [&] { return panel.findChild<QWidget*>(QStringLiteral("reaccion-persona-") + idDelOtro()) != nullptr; }));
    auto* titulo = panel.findChild<QLabel*>(QStringLiteral("reacciones-titulo"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->text(), QStringLiteral("2 reacciones"));
    EXPECT_NE(panel.findChild<QAbstractButton*>(QStringLiteral("filtro-reaccion-🔥")), nullptr);
    // The update must reach the panel in place, without making it start to close.
    EXPECT_FALSE(panel.cerrando());
}

}  // namespace
}  // namespace tolvan::test
