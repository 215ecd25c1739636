// The connect sheet against tolvan-devserver: a link created with write access, listed and
// disconnected; a code counted down and struck through when it expires; a code exchanged
// for a key with its command, then two chats picked on the chooser; the pending request of
// the dev server approved with write access and the question of which chats it reads; a
// rejection the server refuses.

#include "con_agentes.h"

#include "features/workspace/presentation/widgets/agentes/aprobar_conexion_dialog.h"
#include "features/workspace/presentation/widgets/agentes/conectar_agente_sheet.h"
#include "features/workspace/presentation/widgets/agentes/elegir_chats_page.h"
#include "features/workspace/presentation/widgets/agentes/piezas_de_agentes.h"
#include "features/workspace/presentation/widgets/agentes/tarjetas_de_conexion.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class ConectarAgente : public ConAgentes {
protected:
    void SetUp() override {
        ConAgentes::SetUp();
        reloj.setNow(QDateTime::currentMSecsSinceEpoch());
    }
    // Opens the sheet and waits for its first list.
    ConectarAgenteSheet* abrir() {
        hoja = std::make_unique<QCoro::Task<void>>(ConectarAgenteSheet::mostrar(ventana.get(), fuente, reloj));
        auto* s = esperar<ConectarAgenteSheet>(QStringLiteral("conectar-agente"));
        if (s) waitUntil([&] { return !s->cargando(); });
        return s;
    }
    // The question asked after a grant: its title, once it shows.
    QString pregunta() {
        auto* t = esperar<QLabel>(QStringLiteral("acciones-titulo"));
        return t ? t->text() : QString();
    }

    ManualClock reloj;
    std::unique_ptr<QCoro::Task<void>> hoja;
};

TEST_F(ConectarAgente, UnLinkSeCreaSeListaYSeDesconecta) {
    ConectarAgenteSheet* s = abrir();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(esperar(QStringLiteral("agentes-vacio")), nullptr);
    // Blanks only keep both buttons off.
    auto* nombre = esperar<QLineEdit>(QStringLiteral("etiqueta-agente"));
    nombre->setText(QStringLiteral("   "));
    EXPECT_FALSE(esperar<QPushButton>(QStringLiteral("crear-link"))->isEnabled());
    nombre->setText(QStringLiteral("  Mi Claude  "));
    ASSERT_TRUE(pulsar(QStringLiteral("permiso-modifica")));
    ASSERT_TRUE(pulsar(QStringLiteral("crear-link")));
    ASSERT_NE(esperar(QStringLiteral("tarjeta-link")), nullptr);
    // The new grant is active and reads chats: which ones is asked at once.
    EXPECT_EQ(pregunta(), QStringLiteral("¿Qué chats puede leer «Mi Claude»?"));
    ASSERT_TRUE(pulsar(QStringLiteral("accion-0")));  // "Ninguno"
    const auto creados = pedidos("POST", "/api/me/agentes");
    ASSERT_EQ(creados.size(), 1u);
    EXPECT_EQ(creados[0]["body"],
              (Json{{"etiqueta", "Mi Claude"}, {"alcance", Json::array({"tablero", "escritura"})}, {"modo", "link"}}));
    EXPECT_TRUE(nombre->text().isEmpty());
    EXPECT_FALSE(s->escritura());
    // The link shown is the server's, and copying it puts it on the clipboard.
    ASSERT_TRUE(s->linkCreado());
    ASSERT_TRUE(pulsar(QStringLiteral("copiar-link")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s->linkCreado()->link);
    EXPECT_TRUE(toastDice(QStringLiteral("Link copiado")));

    const QString id = s->linkCreado()->acceso.id;
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("agente-") + id) != nullptr; }));
    ASSERT_TRUE(pulsar(QStringLiteral("desconectar-") + id));
    ASSERT_TRUE(pulsar(QStringLiteral("confirmar-desconectar")));
    EXPECT_TRUE(toastDice(QStringLiteral("«Mi Claude» desconectado")));
    EXPECT_EQ(pedidos("DELETE", "/api/me/agentes/" + id.toStdString()).size(), 1u);
    // Disconnected, it moves to the history and nothing can be disconnected now.
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("historial-agentes")) != nullptr; }));
    EXPECT_NE(visible(QStringLiteral("agentes-ninguno-conectado")), nullptr);
    ASSERT_EQ(s->accesos().size(), 1u);
    EXPECT_EQ(s->accesos()[0].estado, QStringLiteral("revocado"));
}

TEST_F(ConectarAgente, UnCodigoCuentaHastaVencerYSeTacha) {
    ConectarAgenteSheet* s = abrir();
    ASSERT_NE(s, nullptr);
    esperar<QLineEdit>(QStringLiteral("etiqueta-agente"))->setText(QStringLiteral("Claude Code"));
    // The other ways start folded; a click on their header opens them.
    auto* otras = esperar<SeccionPlegable>(QStringLiteral("otras-formas"));
    ASSERT_NE(otras, nullptr);
    EXPECT_FALSE(otras->expandida());
    EXPECT_EQ(visible(QStringLiteral("generar-codigo")), nullptr);
    QTest::mouseClick(esperar(QStringLiteral("otras-formas-cabecera")), Qt::LeftButton);
    EXPECT_TRUE(otras->expandida());
    ASSERT_TRUE(pulsar(QStringLiteral("generar-codigo")));
    auto* tarjeta = esperar<TarjetaDeCodigo>(QStringLiteral("tarjeta-codigo"));
    ASSERT_NE(tarjeta, nullptr);
    const auto pedido = pedidos("POST", "/api/me/agentes");
    ASSERT_EQ(pedido.size(), 1u);
    EXPECT_EQ(pedido[0]["body"], (Json{{"etiqueta", "Claude Code"}}));
    ASSERT_TRUE(s->codigo());
    const int64_t vence = s->codigo()->venceEn;
    // Ticks every second: the last one before each time shows what is left then.
    reloj.advanceTo(vence - 540'001);
    EXPECT_EQ(tarjeta->cuentaRegresivaMostrada(), QStringLiteral("Vence en 9:01"));
    EXPECT_TRUE(s->cuentaActiva());
    EXPECT_NE(visible(QStringLiteral("usar-sin-instalar")), nullptr);
    reloj.advanceTo(vence - 1);
    EXPECT_EQ(tarjeta->cuentaRegresivaMostrada(), QStringLiteral("Vence en 0:01"));
    EXPECT_FALSE(tarjeta->vencido());
    reloj.advance(1000);
    EXPECT_EQ(tarjeta->cuentaRegresivaMostrada(), QStringLiteral("Venció"));
    EXPECT_TRUE(tarjeta->vencido());
    EXPECT_FALSE(s->cuentaActiva());
    EXPECT_TRUE(esperar<QLabel>(QStringLiteral("codigo-agente"))->font().strikeOut());
    EXPECT_FALSE(esperar<QPushButton>(QStringLiteral("copiar-codigo"))->isEnabled());
    EXPECT_EQ(visible(QStringLiteral("usar-sin-instalar")), nullptr);
}

TEST_F(ConectarAgente, UnCodigoSeCanjeaPorUnaLlaveYSeElijenDosChats) {
    ConectarAgenteSheet* s = abrir();
    ASSERT_NE(s, nullptr);
    esperar<QLineEdit>(QStringLiteral("etiqueta-agente"))->setText(QStringLiteral("Cursor"));
    esperar<SeccionPlegable>(QStringLiteral("otras-formas"))->setExpandida(true);
    ASSERT_TRUE(pulsar(QStringLiteral("generar-codigo")));
    ASSERT_TRUE(pulsar(QStringLiteral("usar-sin-instalar")));
    auto* llave = esperar<TarjetaDeLlave>(QStringLiteral("tarjeta-llave"));
    ASSERT_NE(llave, nullptr);
    ASSERT_TRUE(s->llave());
    EXPECT_FALSE(s->cuentaActiva());
    EXPECT_EQ(visible(QStringLiteral("tarjeta-codigo")), nullptr);
    // The dev server's keys are letters, digits and hyphens: the command is there.
    ASSERT_TRUE(llave->comando());
    EXPECT_EQ(*llave->comando(), *ConectarAgenteSheet::comandoClaudeCode(*s->llave()));
    EXPECT_TRUE(llave->comando()->contains(server.baseUrl() + QStringLiteral("/mcp")));
    ASSERT_TRUE(pulsar(QStringLiteral("copiar-llave")));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *s->llave());

    // The exchanged grant is active: which chats it reads is asked; two are chosen.
    EXPECT_EQ(pregunta(), QStringLiteral("¿Qué chats puede leer «Cursor»?"));
    ASSERT_TRUE(pulsar(QStringLiteral("accion-1")));  // "Elegir…"
    auto* pagina = esperar<ElegirChatsPage>(QStringLiteral("elegir-chats"));
    ASSERT_NE(pagina, nullptr);
    ASSERT_TRUE(waitUntil([&] { return pagina->cargada(); }));
    ASSERT_GE(pagina->modelo()->visibles(), 2u);
    EXPECT_FALSE(esperar<QPushButton>(QStringLiteral("guardar-chats"))->isEnabled());
    const QString primero = pagina->modelo()->chatEn(0).id;
    const QString segundo = pagina->modelo()->chatEn(1).id;
    pagina->modelo()->alternar(0);
    pagina->modelo()->alternar(1);
    EXPECT_EQ(pagina->contador().cuenta, QStringLiteral("2 elegidos"));
    ASSERT_TRUE(pulsar(QStringLiteral("guardar-chats")));
    ASSERT_TRUE(waitUntil([&] { return visible(QStringLiteral("elegir-chats")) == nullptr; }));
    const std::string id = s->codigo()->acceso.id.toStdString();
    const auto guardados = pedidos("PUT", "/api/me/agentes/" + id + "/chats");
    ASSERT_EQ(guardados.size(), 1u);
    EXPECT_EQ(guardados[0]["body"], (Json{{"chatIds", {primero.toStdString(), segundo.toStdString()}}}));
    ASSERT_TRUE(waitUntil([&] {
        for (const auto& a : s->accesos())
            if (a.id.toStdString() == id) return a.chats == 2 && a.activo();
        return false;
    }));
}

TEST_F(ConectarAgente, LaSolicitudDelServidorSeApruebaConEscritura) {
    ConectarAgenteSheet* s = abrir();
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(waitUntil([&] { return s->aprobacionOfrecida(); }));
    esperar<SeccionPlegable>(QStringLiteral("otras-formas"))->setExpandida(true);
    ASSERT_TRUE(pulsar(QStringLiteral("abrir-aprobar-conexion")));
    auto* campo = esperar<QLineEdit>(QStringLiteral("codigo-conexion"));
    ASSERT_NE(campo, nullptr);
    campo->setText(QStringLiteral("QWER-778"));
    EXPECT_FALSE(esperar<QPushButton>(QStringLiteral("ver-conexion"))->isEnabled());
    campo->setText(QStringLiteral(" QWER-7788 "));
    ASSERT_TRUE(pulsar(QStringLiteral("ver-conexion")));
    auto* cliente = esperar<QLabel>(QStringLiteral("cliente-conexion-texto"));
    ASSERT_NE(cliente, nullptr);
    EXPECT_EQ(cliente->accessibleName(), QStringLiteral("Asistente de prueba · asistente.test"));
    // The program asked to write; the box still starts unticked.
    auto* escritura = esperar<QCheckBox>(QStringLiteral("conexion-escritura"));
    EXPECT_FALSE(escritura->isChecked());
    escritura->setChecked(true);
    ASSERT_TRUE(pulsar(QStringLiteral("aprobar-conexion")));
    EXPECT_EQ(pregunta(), QStringLiteral("¿Qué chats puede leer «Asistente de prueba»?"));
    const auto aprobados = pedidos("POST", "/api/me/agentes/aprobar");
    ASSERT_EQ(aprobados.size(), 1u);
    EXPECT_EQ(aprobados[0]["body"], (Json{{"codigo", "QWER-7788"}, {"escritura", true}}));
    ASSERT_TRUE(waitUntil([&] { return !s->accesos().empty(); }));
    EXPECT_TRUE(s->accesos()[0].alcance.contains(QStringLiteral("escritura")));
    EXPECT_EQ(s->accesos()[0].clienteHost, QStringLiteral("asistente.test"));
    ASSERT_TRUE(pulsar(QStringLiteral("accion-2")));  // "Todos"
    EXPECT_TRUE(toastDice(QStringLiteral("Lee todos tus grupos, también los nuevos")));
    const std::string id = s->accesos()[0].id.toStdString();
    const auto cambios = pedidos("PATCH", "/api/me/agentes/" + id);
    ASSERT_EQ(cambios.size(), 1u);
    EXPECT_EQ(cambios[0]["body"], (Json{{"chatsTodos", true}}));
}

TEST_F(ConectarAgente, RechazarCierraElDialogoYUnFalloLoDice) {
    struct Caso {
        int falla;            // the server's answer to the rejection (0: accepted)
        bool sigueEsperando;  // the request is still pending on the server afterwards
        const char* aviso;    // the toast, none: no toast
    };
    const Caso casos[] = {
        {500, true, "No se pudo rechazar la conexión"},
        {0, false, nullptr},
    };
    std::shared_ptr<AgentesRepository> repo = fuente->repositorioDeAgentes();
    for (const auto& k : casos) {
        SCOPED_TRACE(k.falla);
        Toaster::ocultar();
        if (k.falla) server.failNext(QStringLiteral("/api/me/agentes/rechazar"), k.falla);
        auto dialogo = AprobarConexionDialog::mostrar(ventana.get(), repo);
        esperar<QLineEdit>(QStringLiteral("codigo-conexion"))->setText(QStringLiteral("QWER-7788"));
        ASSERT_TRUE(pulsar(QStringLiteral("ver-conexion")));
        ASSERT_TRUE(pulsar(QStringLiteral("rechazar-conexion")));
        EXPECT_FALSE(runTask(std::move(dialogo)));
        EXPECT_EQ(visible(QStringLiteral("aprobar-una-conexion")), nullptr);
        if (k.aviso) {
            ASSERT_TRUE(toastDice(QString::fromUtf8(k.aviso)));
            EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
            EXPECT_FALSE(Toaster::enPantalla()->opciones().descripcion.isEmpty());
        } else {
            EXPECT_EQ(toast(), QString());
        }
        bool esperando = true;
        try {
            runTask(repo->verSolicitud(QStringLiteral("QWER-7788")));
        } catch (const std::exception&) {
            esperando = false;
        }
        EXPECT_EQ(esperando, k.sigueEsperando);
    }
}

}  // namespace
}  // namespace tolvan::test
