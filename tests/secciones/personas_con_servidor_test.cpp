// The people and teams views with two people signed in to tolvan-devserver on loopback: one's
// status chosen on the wide panel shows on the other's panel and grid after their sections
// reload; a visit entered from a team's page opens its group with the visitor bar, and a
// refused visit says why; a task asked of a team from its page shows among the tasks the
// asking team asked of others.

#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/fuentes_de_secciones.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/secciones/equipo_views.h"
#include "features/workspace/presentation/widgets/secciones/grilla_de_personas.h"
#include "features/workspace/presentation/widgets/secciones/panel_de_personas.h"
#include "support/pantalla_con_servidor.h"
#include "secciones_fakes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QSignalSpy>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Two signed-in clients share one server, each with its own sections source, link and controller.
// What one changes can reach the other only through the server, so tests refresh the receiving
// controller before looking.
class PersonasConServidor : public ConServidorDePrueba {
protected:
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it is checked
        // here before the server is used.
        if (HasFatalFailure()) return;
        otro = std::make_unique<OtroCliente>(server.signIn(DevServer::kPeerInvitation));
        // The second source reads through otro's repository, so otro has to exist first and
        // outlive it.
        seccionesDelOtro = std::make_unique<SeccionesPorRest>(otro->repo.mobile());
        mio = std::make_unique<MobileWorkspaceController>(&secciones, enlace, nullptr, clock);
        suyo = std::make_unique<MobileWorkspaceController>(seccionesDelOtro.get(), enlaceDelOtro, nullptr, clock);
        // Both controllers load once here, so the views built by the tests start with people to
        // show.
        runTask(mio->refresh());
        runTask(suyo->refresh());
        ventana.resize(1200, 800);
        ventana.show();
    }
    void TearDown() override {
        // The controllers are null when SetUp stopped early. They are disposed before the base
        // teardown, while the server side they talk to is still up.
        if (mio) mio->dispose();
        if (suyo) suyo->dispose();
        ConServidorDePrueba::TearDown();
    }
    template <typename T = QAbstractButton>
    static T* en(QWidget* raiz, const QString& clave) {
        // Hidden matches are skipped, so null means that nothing with that key is on screen.
        for (T* w : raiz->findChildren<T*>(clave))
            if (w->isVisible()) return w;
        return nullptr;
    }

    SeccionesPorRest secciones{repo.mobile()};
    std::unique_ptr<SeccionesPorRest> seccionesDelOtro;
    EnlaceFalso enlace;
    EnlaceFalso enlaceDelOtro;
    ManualClock clock;
    std::unique_ptr<MobileWorkspaceController> mio;
    std::unique_ptr<MobileWorkspaceController> suyo;
    // Declared last and so destroyed first, together with the panels it owns, before the
    // controllers those panels refer to.
    QWidget ventana;
};

TEST_F(PersonasConServidor, MiEstadoElegidoEnElPanelLlegaALasVistasDelOtroAlRecargar) {
    auto* panel = new _DesktopPeoplePanel(*mio, &ventana);
    panel->resize(1200, 800);
    auto* suPanel = new _DesktopPeoplePanel(*suyo, &ventana);
    suPanel->resize(1200, 800);
    auto* suGrilla = new _PeopleGrid(*suyo, &ventana);
    suGrilla->resize(420, 800);
    // The casts give the list a single element type, which the loop needs to deduce it from three
    // different widget classes.
    for (QWidget* w : {static_cast<QWidget*>(panel), static_cast<QWidget*>(suPanel), static_cast<QWidget*>(suGrilla)})
        w->show();
    QApplication::processEvents();
    const QString tarjeta = QStringLiteral("persona-tarjeta-") + QString::fromLatin1(DevServer::kDemoUserId);
    const QString tesela = QStringLiteral("persona-tesela-") + QString::fromLatin1(DevServer::kDemoUserId);
    ASSERT_TRUE(en(suPanel, tarjeta));
    EXPECT_EQ(en(suPanel, tarjeta)->accessibleName(), QStringLiteral("Usuario Demo, Desconectado"));

    QAbstractButton* ocupado = en(panel, QStringLiteral("estado-elegir-busy"));
    ASSERT_TRUE(ocupado);
    ocupado->click();
    // The click only starts the save; its outcome can be read once saving() turns false.
    ASSERT_TRUE(waitUntil([&] { return !mio->saving(); }, 5000));
    EXPECT_FALSE(mio->error().has_value()) << mio->error().value_or(QString()).toStdString();
    // Nothing changes on the other side before its sections load again.
    EXPECT_EQ(en(suPanel, tarjeta)->accessibleName(), QStringLiteral("Usuario Demo, Desconectado"));

    runTask(suyo->refresh());
    QApplication::processEvents();
    EXPECT_EQ(en(suPanel, tarjeta)->accessibleName(), QStringLiteral("Usuario Demo, Ocupado"));
    // Starts false so that a missing tile fails the test just as a tile with the wrong status
    // does.
    bool enLaGrilla = false;
    for (const _PersonTile* t : suGrilla->tiles())
        if (t->objectName() == tesela) enLaGrilla = t->accessibleName() == QStringLiteral("Usuario Demo, Ocupado");
    EXPECT_TRUE(enLaGrilla);
    // Looked up again by key, so the check holds even if the panel rebuilt its buttons after the
    // save.
    EXPECT_EQ(en<QWidget>(panel, QStringLiteral("estado-elegir-busy"))->toolTip(), QStringLiteral("Tu estado actual"));
}

TEST_F(PersonasConServidor, UnaVisitaRechazadaDiceElMotivoDelServidor) {
    struct Caso {
        int estado;
        const char* texto;
    } const casos[] = {{403, "Este equipo no recibe visitas."}, {409, "Ya sos parte de este equipo."}};
    // The teams are loaded before the page for eq-infra is built on the same controller.
    runTask(mio->_cargarEquipos());
    // A stack object with a parent: it is destroyed at the end of the test and leaves the window's
    // children then, so the window does not delete it a second time.
    EquipoPagina pagina(QStringLiteral("eq-infra"), *mio, &ventana);
    pagina.resize(420, 800);
    pagina.show();
    QApplication::processEvents();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.estado);
        // Clears the toast of the previous case, which would otherwise satisfy the wait below
        // before the new reply arrives.
        Toaster::ocultar();
        server.failNext(QStringLiteral("/api/equipos/eq-infra/visita"), c.estado, 1, nullptr, QStringLiteral("POST"));
        // A new spy for each case, so the count covers this click alone: a refused visit must not
        // open a chat.
        QSignalSpy abiertos(&pagina, &VistaDeEquipos::onOpenChat);
        QAbstractButton* entrar = en(&pagina, QStringLiteral("equipo-entrar-de-visita"));
        ASSERT_TRUE(entrar);
        entrar->click();
        ASSERT_TRUE(waitUntil([&] { return Toaster::enPantalla() != nullptr; }, 5000));
        EXPECT_EQ(Toaster::enPantalla()->texto(), QString::fromUtf8(c.texto));
        EXPECT_EQ(abiertos.size(), 0);
        // The button takes clicks again.
        ASSERT_TRUE(waitUntil(
            [&] {
                // Searched again on each poll, since the button may be disabled, hidden or
                // replaced while the request ends.
                QAbstractButton* b = en(&pagina, QStringLiteral("equipo-entrar-de-visita"));
                return b && b->isEnabled();
            },
            3000));
    }
    // The toast does not belong to this page, so it is hidden here and not left for the next test.
    Toaster::ocultar();
}

class EquiposConServidor : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        // Set before a test calls crearPantalla(), so the screen is built on sections that come
        // from the server.
        fuenteDeSecciones = &secciones;
    }
    void TearDown() override {
        Toaster::ocultar();
        PantallaConServidorDePrueba::TearDown();
    }
    SeccionesPorRest secciones{repo.mobile()};
};

TEST_F(EquiposConServidor, EntrarDeVisitaDesdeLaPaginaDelEquipoAbreSuGrupoConLaBarraDeVisita) {
    crearPantalla(420);
    // A fatal failure inside crearPantalla() does not end the test by itself.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("inferior.equipo"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("equipo-tarjeta-eq-infra"), 8000)));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("equipo-entrar-de-visita"))));
    ASSERT_TRUE(esperarVisible(QStringLiteral("barra-de-visita"), 8000));
    // The group id is read from the screen's own team data; a team without a chat gives an empty
    // string, which the next line rejects.
    const QString grupo = vista->mobile().equipos().porId(QStringLiteral("eq-infra"))->chatId.value_or(QString());
    ASSERT_FALSE(grupo.isEmpty());
    // The visitor bar alone would not show which chat opened, so the active one is compared with
    // the team's group.
    EXPECT_EQ(vista->controller().activeChatId(), grupo);
}

TEST_F(EquiposConServidor, PedirTareaDesdeLaPaginaDeUnEquipoApareceEnLasPedidasDelMio) {
    crearPantalla(420);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("inferior.equipo"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("equipo-tarjeta-eq-infra"), 8000)));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("equipo-pedir-tarea"))));
    QWidget* titulo = esperarVisible(QStringLiteral("hito-titulo"));
    ASSERT_TRUE(titulo);
    titulo->setFocus();
    escribir(titulo, QStringLiteral("Renovar el certificado del sitio"));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("hito-crear"))));
    // The toast marks the end of the creation, so the server is queried only after it appears.
    ASSERT_TRUE(waitUntil([&] { return toast() == QStringLiteral("Tarea creada"); }, 8000)) << toast().toStdString();
    QString id;
    // The form does not give the new task's id, so it is found by title in the list of tasks
    // eq-producto asked of others. That id then builds the key of the row expected on screen.
    for (const Json& t :
         server.get(QStringLiteral("/api/equipos/eq-producto/tareas?vista=pedidas"), session.token).json())
        if (t.value("title", "") == "Renovar el certificado del sitio") id = QString::fromStdString(t.value("id", ""));
    ASSERT_FALSE(id.isEmpty());

    // The page still open is that of eq-infra, which received the task. The row belongs on the
    // asking team's page, so the path goes back to the cards, into eq-producto and to its tab of
    // requested tasks.
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("equipo-pagina-volver"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("equipo-tarjeta-eq-producto"))));
    ASSERT_TRUE(clic(esperarVisible(QStringLiteral("equipo-pestana-pedidas"))));
    EXPECT_TRUE(esperarVisible(QStringLiteral("equipo-pedida-") + id, 8000));
}

}  // namespace
}  // namespace tolvan::test
