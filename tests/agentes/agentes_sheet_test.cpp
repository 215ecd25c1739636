// The agents sheet and an assistant's detail against tolvan-devserver: each section loads
// and fails on its own, the approval button follows the server's metadata, an assistant's
// card and a bot's row show what the server holds, and the detail changes a grant only once
// the server confirms it: write access asked for first, the chat switches, a new link, and
// what a pending or revoked grant offers.

#include "con_agentes.h"

#include "features/workspace/presentation/widgets/agentes/agentes_sheet.h"
#include "features/workspace/presentation/widgets/agentes/detalle_de_agente.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "features/workspace/presentation/widgets/info/piezas_de_info.h"
#include "core/ui/menus/capa_modal.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

// Runs the agents sheet, and through a derived fixture an assistant's detail, in the base
// fixture's window with grants made through a real repository. Opening a screen starts its
// coroutine, stores the task in the fixture and waits for the widget by object name. A test then
// acts through named buttons and compares what is visible with the toasts and the requests
// recorded for the server. Set-up order matters: grants are created, and failures armed, before
// the request they are meant for. A test that opens several screens closes one and waits for its
// task before opening the next.
class HojaDeAgentes : public ConAgentes {
protected:
    void SetUp() override {
        ConAgentes::SetUp();
        repo = fuente->repositorioDeAgentes();
    }
    AgentesSheet* abrir() {
        hoja = std::make_unique<QCoro::Task<void>>(AgentesSheet::mostrar(ventana.get(), fuente));
        return esperar<AgentesSheet>(QStringLiteral("agentes"));
    }
    // Gives an empty list when the row isn't visible, so a missing card fails the comparison in
    // the test with a readable difference instead of ending in a null pointer.
    static QStringList chipsDe(const QString& id) {
        QStringList r;
        if (QWidget* fila = visible(QStringLiteral("chips-") + id))
            for (auto* chip : fila->findChildren<Chip*>()) r << chip->texto();
        return r;
    }

    std::shared_ptr<AgentesRepository> repo;
    std::unique_ptr<QCoro::Task<void>> hoja;
};

// The assistant and the bot are created once, above the loop, and every case looks for the same
// two ids. A round must therefore leave both in place for the next one. Apart from the first case,
// each makes one path fail and expects just the part fed by that path to change.
TEST_F(HojaDeAgentes, CadaSeccionCargaYFallaPorSuCuenta) {
    const LinkDeAgente link = runTask(repo->crearConLink(QStringLiteral("Claude"), false));
    c->openChat(QStringLiteral("1"));
    const std::optional<Json> bot = runTask(c->createChatAccessLink(QStringLiteral("n8n")));
    ASSERT_TRUE(bot);
    const QString botId = QString::fromStdString(bot->value("id", std::string()));
    struct Caso {
        const char* falla;  // the path that fails, none: nothing
        bool asistentes;    // the assistant's card shows
        bool bots;          // the bot's row shows
        bool aprobar;       // "Tengo un código para aprobar" shows
    };
    const Caso casos[] = {
        {nullptr, true, true, true},
        {"/api/me/agentes", false, true, true},
        {"/api/links/mine", true, false, true},
        {"/.well-known/oauth-authorization-server", true, true, false},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.falla ? k.falla : "nada");
        // Armed before the sheet opens, because opening it is what sends the requests.
        if (k.falla) server.failNext(QString::fromLatin1(k.falla), 500);
        AgentesSheet* s = abrir();
        ASSERT_NE(s, nullptr);
        // A section has settled when it has either loaded or failed, so this wait ends in the
        // failing cases too. For the metadata it asks merely that the request was made; its answer
        // may still be on the way, which is why the approval button gets a wait of its own below.
        ASSERT_TRUE(waitUntil([&] {
            return (s->asistentes() || s->asistentesFallaron()) && (s->bots() || s->botsFallaron()) &&
                   pedidos("GET", "/.well-known").size() >= 1;
        }));
        QCoreApplication::processEvents();
        EXPECT_EQ(visible(QStringLiteral("asistente-") + link.acceso.id) != nullptr, k.asistentes);
        EXPECT_EQ(visible(QStringLiteral("asistentes-fallo")) != nullptr, !k.asistentes);
        EXPECT_EQ(visible(QStringLiteral("bot-") + botId) != nullptr, k.bots);
        EXPECT_EQ(visible(QStringLiteral("bots-fallo")) != nullptr, !k.bots);
        // Where the button is expected, the wait ends as soon as it shows, within 3000 ms. Where
        // it isn't, absence can be seen only by letting time pass, so 300 ms go by, waitUntil
        // gives false and that equals k.aprobar.
        EXPECT_EQ(
            waitUntil([&] { return visible(QStringLiteral("tengo-un-codigo")) != nullptr; }, k.aprobar ? 3000 : 300),
            k.aprobar);
        // A failed section leaves its count blank instead of showing 0, so that a failure doesn't
        // read as having no assistants.
        EXPECT_EQ(esperar<QLabel>(QStringLiteral("cuenta-asistentes"))->text(),
                  k.asistentes ? QStringLiteral("1") : QString());
        if (k.asistentes) {
            EXPECT_EQ(chipsDe(link.acceso.id), (QStringList{"Tablero", "Solo lee", "Sin chats · Elegir"}));
        }
        if (k.bots) {
            QStringList textos;
            for (auto* l : visible(QStringLiteral("bot-") + botId)->findChildren<QLabel*>()) textos << l->text();
            EXPECT_TRUE(textos.contains(QStringLiteral("en «Workspace Alpha»"))) << textos.join('|').toStdString();
            EXPECT_TRUE(textos.contains(QStringLiteral("Activo")));
        }
        // The sheet has to close before its task is waited for, as the task lasts as long as the
        // sheet is open. Finishing it here also keeps the next round from finding this round's
        // widgets by the same names.
        if (CapaModal* capa = CapaModal::de(s)) capa->cerrar();
        runTask(std::move(*hoja));
        server.reset();
    }
}

// The server holds two grants here, one waiting for its code and one revoked. Neither is active,
// so the sheet must show the text for an empty list and a blank count, not two cards.
TEST_F(HojaDeAgentes, SoloSeListanLosAsistentesActivos) {
    runTask(repo->crear(QStringLiteral("Pendiente"), false));  // waits for its code
    const LinkDeAgente revocado = runTask(repo->crearConLink(QStringLiteral("Revocado"), false));
    runTask(repo->revocar(revocado.acceso.id));
    AgentesSheet* s = abrir();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(esperar(QStringLiteral("asistentes-vacio")), nullptr);
    EXPECT_EQ(esperar<QLabel>(QStringLiteral("asistentes-vacio"))->text(),
              QStringLiteral("Todavía no conectaste ninguno."));
    EXPECT_EQ(esperar<QLabel>(QStringLiteral("cuenta-asistentes"))->text(), QString());
}

TEST_F(HojaDeAgentes, DesdeElDetalleSeDesconecta) {
    const LinkDeAgente link = runTask(repo->crearConLink(QStringLiteral("Claude"), true));
    AgentesSheet* s = abrir();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(pulsar(QStringLiteral("asistente-") + link.acceso.id));
    ASSERT_NE(esperar<DetalleDeAgente>(QStringLiteral("detalle-de-agente")), nullptr);
    ASSERT_TRUE(pulsar(QStringLiteral("desconectar-detalle")));
    ASSERT_TRUE(pulsar(QStringLiteral("confirmar-desconectar")));
    EXPECT_TRUE(toastDice(QStringLiteral("«Claude» desconectado")));
    // Checked without a wait: by the time the toast is up the detail must already be gone. The
    // sheet under it may take longer to reload, so the empty list below is waited for.
    EXPECT_EQ(visible(QStringLiteral("detalle-de-agente")), nullptr);
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("asistentes-vacio")) != nullptr; }));
    EXPECT_EQ(pedidos("DELETE", "/api/me/agentes/").size(), 1u);
}

class DetalleConServidor : public HojaDeAgentes {
protected:
    // Shows the grant exactly as the caller passes it, which lets a test open a pending or revoked
    // one without going through the sheet's list. The task's bool is what the detail reports on
    // closing; the last test expects false when nothing was done in it.
    DetalleDeAgente* abrirDetalle(const AccesoDelegado& a) {
        detalle =
            std::make_unique<QCoro::Task<bool>>(DetalleDeAgente::mostrar(ventana.get(), a, repo, Clock::system()));
        return esperar<DetalleDeAgente>(QStringLiteral("detalle-de-agente"));
    }
    std::unique_ptr<QCoro::Task<bool>> detalle;
};

TEST_F(DetalleConServidor, LaEscrituraSePideAntesYSeMuestraCuandoElServidorConfirma) {
    const LinkDeAgente link = runTask(repo->crearConLink(QStringLiteral("Claude"), false));
    DetalleDeAgente* d = abrirDetalle(link.acceso);
    ASSERT_NE(d, nullptr);
    // Looks the switch up anew at every use, so the test holds no pointer across a change, after
    // which the detail may have built its rows again.
    auto interruptor = [] { return esperar<Interruptor>(QStringLiteral("switch-escritura")); };
    ASSERT_NE(interruptor(), nullptr);
    EXPECT_FALSE(interruptor()->isChecked());
    // Granting asks; "Cancelar" sends nothing and leaves the switch off.
    interruptor()->click();
    // A plain checkable button would turn on with the click. This one must stay off while the
    // question is open, since it shows what the server has confirmed and not what was asked for.
    EXPECT_FALSE(interruptor()->isChecked());
    ASSERT_TRUE(pulsar(QStringLiteral("confirmar-cancelar")));
    // Lets queued work run first, so that a request sent by mistake after "Cancelar" would have
    // its chance to appear.
    QCoreApplication::processEvents();
    EXPECT_TRUE(pedidos("PATCH", "/api/me/agentes/").empty());
    interruptor()->click();
    ASSERT_TRUE(pulsar(QStringLiteral("confirmar-permitir")));
    EXPECT_TRUE(toastDice(QStringLiteral("Ahora puede modificar tareas")));
    EXPECT_TRUE(d->acceso().puedeEscribir());
    // The next click must find the switch on: from off it would ask for write access again instead
    // of taking it away.
    ASSERT_TRUE(waitUntil([&] { return interruptor() && interruptor()->isChecked(); }));
    // Taking it away asks nothing.
    interruptor()->click();
    EXPECT_TRUE(toastDice(QStringLiteral("Ahora solo lee tu tablero")));
    const auto cambios = pedidos("PATCH", "/api/me/agentes/");
    ASSERT_EQ(cambios.size(), 2u);
    // Whole bodies are compared, so a change that also sent some other field would fail here. The
    // cancelled attempt adds no entry, which leaves exactly two.
    EXPECT_EQ(cambios[0]["body"], (Json{{"escritura", true}}));
    EXPECT_EQ(cambios[1]["body"], (Json{{"escritura", false}}));
    // A refused change leaves the switch as the server last confirmed it.
    server.failNext(QStringLiteral("/api/me/agentes/") + link.acceso.id, 500);
    // Waits for the withdrawal to settle, with the switch off and enabled again, so that the next
    // click starts a new grant. The failure armed above is then met by that grant's PATCH.
    ASSERT_TRUE(waitUntil([&] { return interruptor() && !interruptor()->isChecked() && interruptor()->isEnabled(); }));
    interruptor()->click();
    ASSERT_TRUE(pulsar(QStringLiteral("confirmar-permitir")));
    // Only the beginning is compared, because the reason for the failure follows it.
    ASSERT_TRUE(waitUntil([&] { return toast().startsWith(QStringLiteral("No se pudo cambiar el permiso: ")); }));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    EXPECT_FALSE(d->acceso().puedeEscribir());
    ASSERT_TRUE(waitUntil([&] { return interruptor() && interruptor()->isEnabled(); }));
    EXPECT_FALSE(interruptor()->isChecked());
}

TEST_F(DetalleConServidor, LosInterruptoresDeChatsYElLinkNuevo) {
    const LinkDeAgente link = runTask(repo->crearConLink(QStringLiteral("Claude"), true));
    DetalleDeAgente* d = abrirDetalle(link.acceso);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(esperar<QLabel>(QStringLiteral("permiso-chats-texto"))->text(),
              QStringLiteral("Leer chats: ninguno elegido"));
    EXPECT_TRUE(esperar<QPushButton>(QStringLiteral("elegir-chats"))->isEnabled());
    EXPECT_EQ(visible(QStringLiteral("switch-directos")), nullptr);
    esperar<Interruptor>(QStringLiteral("switch-todos"))->click();
    EXPECT_TRUE(toastDice(QStringLiteral("Lee todos tus grupos, también los nuevos")));
    ASSERT_NE(esperar(QStringLiteral("switch-directos")), nullptr);
    EXPECT_NE(visible(QStringLiteral("explicacion-todos")), nullptr);
    EXPECT_EQ(visible(QStringLiteral("elegir-chats")), nullptr);
    EXPECT_EQ(esperar<QLabel>(QStringLiteral("permiso-chats-texto"))->text(),
              QStringLiteral("Leer todos tus grupos, también los nuevos, y escribir ahí"));
    esperar<Interruptor>(QStringLiteral("switch-directos"))->click();
    EXPECT_TRUE(toastDice(QStringLiteral("También lee tus chats de a dos")));
    const auto cambios = pedidos("PATCH", "/api/me/agentes/");
    ASSERT_EQ(cambios.size(), 2u);
    EXPECT_EQ(cambios[0]["body"], (Json{{"chatsTodos", true}}));
    EXPECT_EQ(cambios[1]["body"], (Json{{"chatsDirectos", true}}));

    // A new link: asked first, on the clipboard at once, then shown in place of the button.
    ASSERT_TRUE(pulsar(QStringLiteral("rotar-link")));
    ASSERT_TRUE(pulsar(QStringLiteral("confirmar-rotar-link")));
    EXPECT_TRUE(toastDice(QStringLiteral("Link nuevo copiado")));
    // Stops the test when there is no new link, since the lines below dereference the optional.
    ASSERT_TRUE(d->linkNuevo());
    EXPECT_NE(*d->linkNuevo(), link.link);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *d->linkNuevo());
    EXPECT_NE(esperar(QStringLiteral("tarjeta-del-link")), nullptr);
    EXPECT_EQ(visible(QStringLiteral("rotar-link")), nullptr);
}

TEST_F(DetalleConServidor, LoQueOfreceUnAccesoPendienteORevocado) {
    const CodigoDeAgente pendiente = runTask(repo->crear(QStringLiteral("Pendiente"), false));
    const LinkDeAgente link = runTask(repo->crearConLink(QStringLiteral("Revocado"), false));
    const AccesoDelegado revocado = runTask(repo->revocar(link.acceso.id));
    struct Caso {
        AccesoDelegado acceso;
        bool interruptor;
        bool elegirHabilitado;
        bool notaPendiente;
        bool desconectar;
        bool fechaDesconectado;
    };
    // The pending grant keeps its write switch and can be disconnected, but its chats can't be
    // chosen yet and a note says so. The revoked one offers no change at all and shows the date it
    // ended.
    const Caso casos[] = {
        {pendiente.acceso, true, false, true, true, false},
        {revocado, false, false, false, false, true},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.acceso.estado.toStdString());
        ASSERT_NE(abrirDetalle(k.acceso), nullptr);
        EXPECT_EQ(visible(QStringLiteral("switch-escritura")) != nullptr, k.interruptor);
        // The cast of a null widget gives null, so a missing button and a disabled one both count
        // as not offered. That is why one false covers either grant.
        auto* elegir = qobject_cast<QPushButton*>(visible(QStringLiteral("elegir-chats")));
        EXPECT_EQ(elegir && elegir->isEnabled(), k.elegirHabilitado);
        EXPECT_EQ(visible(QStringLiteral("chats-pendiente")) != nullptr, k.notaPendiente);
        EXPECT_EQ(visible(QStringLiteral("switch-todos")), nullptr);
        EXPECT_EQ(visible(QStringLiteral("rotar-link")), nullptr);
        EXPECT_EQ(visible(QStringLiteral("desconectar-detalle")) != nullptr, k.desconectar);
        EXPECT_EQ(visible(QStringLiteral("fecha-desconectado")) != nullptr, k.fechaDesconectado);
        EXPECT_EQ(esperar<QLabel>(QStringLiteral("fecha-ultimo-uso"))->text(), QStringLiteral("Nunca"));
        if (CapaModal* capa = CapaModal::de(visible(QStringLiteral("detalle-de-agente")))) capa->cerrar();
        // Waiting for the closed detail also frees the fixture's task for the next case.
        EXPECT_FALSE(runTask(std::move(*detalle)));
    }
}

}  // namespace
}  // namespace tolvan::test
