// The ticket page of the main screen signed in to tolvan-devserver, with a second person's
// client on the same group: the title and a subtask edited with the keyboard and saved with
// Ctrl+S reach the other client; completing from the page closes it and the task leaves the
// other's board. The page's work log: work logged with an image reaches the other's history,
// an edit and a deletion hold against an older copy of the task, a closed task refuses new
// work, what is typed during a stalled upload stays, and a photo saved on one task lands on
// it after the page moved to another.

#include "core/ui/navigation/navigator.h"
#include "core/ui/dialogos/preguntar_si_descartar.h"
#include "features/workspace/presentation/controllers/send/registro_de_trabajo.h"
#include "features/workspace/presentation/viewmodels/datos_de_tarjeta.h"
#include "features/workspace/presentation/viewmodels/tarea/seguimiento_del_controlador.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/seguimiento/historial_de_trabajo.h"
#include "features/workspace/presentation/widgets/seguimiento/registrar_trabajo.h"
#include "features/workspace/presentation/widgets/seguimiento/seguimiento_de_ticket.h"
#include "features/workspace/presentation/widgets/seguimiento/tarjeta_de_trabajo.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"
#include "support/pantalla_con_servidor.h"
#include "support/por_dentro.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QTest>
#include <nlohmann/json.hpp>

namespace tolvan::test {
namespace {

class TicketConServidor : public PantallaConServidorDePrueba {
protected:
    void SetUp() override {
        PantallaConServidorDePrueba::SetUp();
        if (HasFatalFailure()) return;
        const auto grupo = server.post(
            "/api/chats", Json{{"name", "Obra"}, {"isGroup", true}, {"memberIds", {DevServer::kPeerUserId}}},
            session.token);
        ASSERT_EQ(grupo.status, 200);
        chatId = QString::fromStdString(grupo.json()["id"].get<std::string>());
        const auto creada = server.post(QStringLiteral("/api/chats/") + chatId + QStringLiteral("/milestones"),
                                        Json{{"title", "Cargar"}, {"subtasks", {"uno", "dos"}}}, session.token);
        ASSERT_EQ(creada.status, 200);
        tareaId = QString::fromStdString(creada.json()["id"].get<std::string>());
        crearEnNavegador();
        ASSERT_NE(vista, nullptr);
        navegador->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(navegador.get()));
        otro = std::make_unique<OtroCliente>(server.signIn(DevServer::kPeerInvitation));
        cargar(*otro->c);
        vista->navegacion()._handleChatSelected(chatId);
        QApplication::processEvents();
        ASSERT_NE(showGroupTaskDetail(vista, *c, tareaId), nullptr);
        ASSERT_TRUE(waitUntil([&] { return pagina() && pagina()->panel(); }, 3000));
    }
    PaginaDeTicket* pagina() const {
        QWidget* p = navegador && navegador->actual() ? navegador->actual()->pagina() : nullptr;
        return p ? p->findChild<PaginaDeTicket*>() : nullptr;
    }
    template <typename T = QWidget>
    T* en(const char* clave) const {
        return pagina() ? pagina()->findChild<T*>(QString::fromLatin1(clave)) : nullptr;
    }
    Json tareaEn(WorkspaceController& controlador) const { return tareaEn(controlador, tareaId); }
    Json tareaEn(WorkspaceController& controlador, const QString& id) const {
        const Json* chat = dentro(controlador)._chatPorId(chatId);
        if (!chat) return Json();
        for (const auto& t : chat->value("milestones", Json::array()))
            if (t.value("id", std::string()) == id.toStdString()) return t;
        return Json();
    }
    // The other person's program started again on the same cache: their controller made
    // anew and loaded.
    void reiniciarAlOtro() {
        otro->c->dispose();
        otro->c.reset();
        runTask(otro->almacen->loadChats());  // the last writes of dispose() land first
        WorkspaceController::Opciones o;
        o.repository = &otro->repo;
        o.deviceToken = otro->token;
        o.localStore = otro->almacen;
        otro->c = std::make_unique<WorkspaceController>(std::move(o));
        cargar(*otro->c);
    }

    // The page's work log: its form and its history.
    RegistrarTrabajo* formulario() const { return en<RegistrarTrabajo>("registrar-trabajo"); }
    HistorialDeTrabajo* historial() const { return en<HistorialDeTrabajo>("historial-de-trabajo"); }
    static const EntradaDeHistorial* conTexto(const HistorialDeTrabajo* h, const QString& texto) {
        if (!h) return nullptr;
        for (const EntradaDeHistorial& e : h->entradas())
            if (e.text == texto) return &e;
        return nullptr;
    }
    // Types the text into the form and sends it with Ctrl+Enter.
    void registrar(const QString& texto) {
        auto* campo =
            formulario() ? formulario()->findChild<QPlainTextEdit*>(QStringLiteral("registrar-texto")) : nullptr;
        ASSERT_NE(campo, nullptr);
        campo->setFocus();
        escribir(campo, texto);
        QTest::keyClick(campo, Qt::Key_Return, Qt::ControlModifier);
    }
    TarjetaDeTrabajo* tarjetaDe(const QString& entryId) const {
        QWidget* fila = en<QWidget>(("entrada-" + entryId.toStdString()).c_str());
        return fila ? fila->findChild<TarjetaDeTrabajo*>() : nullptr;
    }
    static std::shared_ptr<AdjuntoParaSubir> foto() {
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor(0x2E, 0x7D, 0x9A));
        auto a = std::make_shared<AdjuntoParaSubir>();
        QBuffer b(&a->bytes);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
        a->nombre = QStringLiteral("balanceador.png");
        a->tipo = QStringLiteral("foto");
        return a;
    }

    QString chatId;
    QString tareaId;
};

// The other person's own work log of the same task, as their ticket page would hold it.
struct LogDelOtro {
    explicit LogDelOtro(WorkspaceController& c, const QString& id)
        : seguimiento(c, id), vista(seguimiento.estado(), seguimiento.puedeRegistrar(), nullptr) {}
    SeguimientoDelControlador seguimiento;
    SeguimientoDeTicket vista;
};

TEST_F(TicketConServidor, WorkLoggedWithAnImageReachesTheOthersHistory) {
    LogDelOtro delOtro(*otro->c, tareaId);
    ASSERT_NE(formulario(), nullptr);
    formulario()->sumar({foto()});
    registrar(QStringLiteral("Renové los certificados"));
    ASSERT_TRUE(waitUntil([&] { return conTexto(historial(), QStringLiteral("Renové los certificados")); }, 5000));
    EXPECT_TRUE(formulario()->texto().isEmpty());
    EXPECT_TRUE(formulario()->adjuntos().empty());

    ASSERT_TRUE(
        waitUntil([&] { return conTexto(delOtro.vista.historial(), QStringLiteral("Renové los certificados")); }, 5000))
        << "the task update carries the entry to the other member";
    const EntradaDeHistorial* e = conTexto(delOtro.vista.historial(), QStringLiteral("Renové los certificados"));
    ASSERT_EQ(e->adjuntos.size(), 1u);
    EXPECT_EQ(e->adjuntos[0].type, QStringLiteral("foto"));
    EXPECT_FALSE(e->adjuntos[0].mediaUrl.isEmpty());
    EXPECT_TRUE(delOtro.vista.historial()->findChild<QWidget*>(QStringLiteral("entrada-imagen-") + e->adjuntos[0].id));
    // Another member's entry offers them no menu.
    EXPECT_FALSE(delOtro.vista.historial()->findChild<QWidget*>(QStringLiteral("entrada-menu")));
}

TEST_F(TicketConServidor, AnEditAndADeletionHoldAgainstAnOlderCopyOfTheTask) {
    LogDelOtro delOtro(*otro->c, tareaId);
    registrar(QStringLiteral("primera"));
    ASSERT_TRUE(waitUntil([&] { return conTexto(historial(), QStringLiteral("primera")); }, 5000));
    const QString primera = conTexto(historial(), QStringLiteral("primera"))->id;
    registrar(QStringLiteral("segunda"));
    ASSERT_TRUE(waitUntil([&] { return conTexto(historial(), QStringLiteral("segunda")); }, 5000));
    const QString segunda = conTexto(historial(), QStringLiteral("segunda"))->id;
    // The task as the server has it now: both entries, neither edited.
    ASSERT_TRUE(waitUntil([&] { return conTexto(delOtro.vista.historial(), QStringLiteral("segunda")); }, 5000));
    const Json vieja = tareaEn(*otro->c);

    TarjetaDeTrabajo* t = tarjetaDe(primera);
    ASSERT_NE(t, nullptr);
    t->empezarEdicion();
    t->findChild<QPlainTextEdit*>(QStringLiteral("entrada-edicion"))
        ->setPlainText(QStringLiteral("primera, corregida"));
    ASSERT_TRUE(clic(t->findChild<QAbstractButton*>(QStringLiteral("entrada-guardar"))));
    ASSERT_TRUE(waitUntil([&] { return conTexto(historial(), QStringLiteral("primera, corregida")); }, 5000));

    ASSERT_NE(tarjetaDe(segunda), nullptr);
    tarjetaDe(segunda)->borrar();
    ASSERT_TRUE(clic(esperarVisible<QAbstractButton>(QStringLiteral("confirmar-accion"))));
    ASSERT_TRUE(waitUntil([&] { return !conTexto(historial(), QStringLiteral("segunda")); }, 5000));

    // An older copy of the task arrives after both: the edit and the deletion stay.
    server.push(Json{{"type", "milestone.updated"}, {"chatId", chatId.toStdString()}, {"payload", vieja}},
                session.userId);
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*c)["activityLog"].size() == vieja["activityLog"].size(); }, 5000));
    QTest::qWait(100);
    EXPECT_TRUE(conTexto(historial(), QStringLiteral("primera, corregida")));
    EXPECT_FALSE(conTexto(historial(), QStringLiteral("primera")));
    EXPECT_FALSE(conTexto(historial(), QStringLiteral("segunda")));
    // The other member sees both changes from the server.
    EXPECT_TRUE(
        waitUntil([&] { return conTexto(delOtro.vista.historial(), QStringLiteral("primera, corregida")); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return !conTexto(delOtro.vista.historial(), QStringLiteral("segunda")); }, 5000));
}

TEST_F(TicketConServidor, AClosedTaskRefusesNewWorkWithItsReason) {
    // Closed on the server while this client has not heard of it yet.
    server.muteSockets();
    const auto cerrada = server.request("PATCH", QStringLiteral("/api/milestones/") + tareaId,
                                        QByteArray(R"({"closed": true})"), session.token);
    ASSERT_EQ(cerrada.status, 200);
    registrar(QStringLiteral("llegué tarde"));
    ASSERT_TRUE(waitUntil([&] { return formulario() && formulario()->error().has_value(); }, 5000));
    EXPECT_EQ(*formulario()->error(), QStringLiteral("La tarea está cerrada: ya no se puede registrar trabajo."));
    EXPECT_EQ(formulario()->texto(), QStringLiteral("llegué tarde"));
    server.releaseSockets();
}

TEST_F(TicketConServidor, TextTypedDuringAStalledUploadStaysAfterItSucceeds) {
    server.delayNext(QStringLiteral("/api/upload"), 1500);
    formulario()->sumar({foto()});
    registrar(QStringLiteral("con foto"));
    ASSERT_TRUE(waitUntil([&] { return formulario()->enviando(); }, 2000));
    auto* campo = formulario()->findChild<QPlainTextEdit*>(QStringLiteral("registrar-texto"));
    campo->moveCursor(QTextCursor::End);
    escribir(campo, QStringLiteral(" y después"));
    ASSERT_TRUE(waitUntil([&] { return conTexto(historial(), QStringLiteral("con foto")); }, 8000));
    ASSERT_TRUE(waitUntil([&] { return !formulario()->enviando(); }, 2000));
    EXPECT_EQ(formulario()->texto(), QStringLiteral("y después"));
    EXPECT_TRUE(formulario()->adjuntos().empty());
}

// A save with a new photo begun on one task and still uploading when the page moves to another:
// the photo lands on the task the save began on.
TEST_F(TicketConServidor, APhotoSavedOnOneTaskLandsOnItAfterThePageMoved) {
    const auto otra = server.post(QStringLiteral("/api/chats/") + chatId + QStringLiteral("/milestones"),
                                  Json{{"title", "Otra"}}, session.token);
    ASSERT_EQ(otra.status, 200);
    const QString otraId = QString::fromStdString(otra.json()["id"].get<std::string>());
    ASSERT_TRUE(waitUntil([&] { return c->tareaPorId(otraId).has_value(); }, 5000));

    MilestoneDetailsWidget* panel = pagina()->panel();
    const std::shared_ptr<SesionDeTarea> sesion = panel->sesionCompartida();
    ASSERT_TRUE(clic(en<QAbstractButton>("ticket-lapiz")));
    ASSERT_TRUE(waitUntil([&] { return sesion->editando(); }, 2000));
    QByteArray png;
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        QImage(32, 32, QImage::Format_RGB32).save(&b, "PNG");
    }
    ASSERT_TRUE(runTask(panel->agregarFoto(png, QStringLiteral("foto_1.png"), QStringLiteral("foto"))));
    server.delayNext(QStringLiteral("/api/upload"), 1500);
    sesion->_guardarYSalir();
    ASSERT_TRUE(waitUntil([&] { return sesion->guardando(); }, 2000));
    ASSERT_TRUE(c->selectMilestoneForBoard(otraId));
    ASSERT_TRUE(waitUntil([&] { return pagina()->panel() && pagina()->panel()->sesionCompartida() != sesion; }, 3000));

    const auto adjuntosDe = [&](const QString& id) {
        const std::optional<Json> t = c->tareaPorId(id);
        return t ? t->value("attachments", Json::array()).size() : 0u;
    };
    ASSERT_TRUE(waitUntil([&] { return adjuntosDe(tareaId) == 1; }, 8000)) << "the photo reaches its own task";
    EXPECT_EQ(adjuntosDe(otraId), 0u);
    EXPECT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("attachments", Json::array()).size() == 1; }, 5000));
}

TEST_F(TicketConServidor, ElTituloYUnaSubtareaConElTecladoLleganAlOtro) {
    ASSERT_TRUE(clic(en<QAbstractButton>("ticket-lapiz")));
    ASSERT_TRUE(waitUntil([&] { return en("tarea-titulo-campo") != nullptr; }, 2000));
    auto* titulo = en<QPlainTextEdit>("tarea-titulo-campo");
    titulo->setFocus();
    QTest::keyClick(titulo, Qt::Key_A, Qt::ControlModifier);
    escribir(titulo, QStringLiteral("Descargar el camión"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return en("tarea-titulo") != nullptr; }, 5000)) << "Ctrl+S leaves edit mode";
    ASSERT_TRUE(
        waitUntil([&] { return tareaEn(*otro->c).value("title", std::string()) == "Descargar el camión"; }, 5000));

    auto* campo = en<QLineEdit>("subtarea-campo");
    ASSERT_NE(campo, nullptr);
    campo->setFocus();
    escribir(campo, QStringLiteral("tres"));
    QTest::keyClick(campo, Qt::Key_Return);
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json t = tareaEn(*otro->c);
            return t.contains("checklist") && t["checklist"].size() == 3 &&
                   t["checklist"][2].value("title", std::string()) == "tres";
        },
        5000))
        << tareaEn(*otro->c).dump();
    EXPECT_EQ(tareaEn(*otro->c).value("title", std::string()), "Descargar el camión");
}

// The selected task goes away for a moment and comes back in the same turn, before the
// emptied page's panel is deleted: the page shows a panel of its own again, not none.
TEST_F(TicketConServidor, UnaTareaQueVuelveEnseguidaTieneSuPanel) {
    ASSERT_NE(pagina(), nullptr);
    c->closeMilestoneDetails();
    ASSERT_EQ(pagina()->panel(), nullptr) << "an empty page shows no panel";
    ASSERT_TRUE(c->selectMilestoneForBoard(tareaId));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(waitUntil([&] { return pagina() && pagina()->panel() && pagina()->panel()->isVisible(); }, 3000));
    EXPECT_NE(en("tarea-titulo"), nullptr);
}

TEST_F(TicketConServidor, CompletarDesdeLaPaginaLaCierraYSaleDelTableroDelOtro) {
    ASSERT_TRUE(clic(en<QAbstractButton>("hito-completar")));
    ASSERT_TRUE(waitUntil([&] { return navegador->profundidad() == 1; }, 3000)) << "the page closes at once";
    EXPECT_FALSE(c->selectedMilestone().has_value());
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("closed", false); }, 5000));
    EXPECT_EQ(tareaEn(*otro->c)["status"], "completed");
}

// A due date chosen on the page and saved reads the same on the other's card, and again once
// the other's program started anew on its cache.
TEST_F(TicketConServidor, UnaFechaElegidaSeLeeIgualEnLaTarjetaDelOtroYTrasReiniciar) {
    ASSERT_TRUE(clic(en<QAbstractButton>("ticket-lapiz")));
    ASSERT_TRUE(waitUntil([&] { return en("hito-manana") != nullptr; }, 2000));
    ASSERT_TRUE(clic(en<QAbstractButton>("hito-manana")));
    ASSERT_TRUE(waitUntil([&] { return en("hito-alternar-hora") != nullptr; }, 2000));
    ASSERT_TRUE(clic(en<QAbstractButton>("hito-alternar-hora")));
    ASSERT_TRUE(waitUntil([&] { return en("hito-hora") != nullptr; }, 2000)) << "the time row shows";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return en("tarea-titulo") != nullptr; }, 5000)) << "Ctrl+S leaves edit mode";

    const Json mia = tareaEn(*c);
    ASSERT_TRUE(mia.value("dueAt", Json()).is_number()) << mia.dump();
    ASSERT_TRUE(waitUntil([&] { return tareaEn(*otro->c).value("dueAt", Json()) == mia["dueAt"]; }, 5000))
        << tareaEn(*otro->c).dump();
    const TaskCardData propia = milestoneCardData(*c, mia);
    ASSERT_FALSE(propia.dueLabel.isEmpty());
    EXPECT_EQ(milestoneCardData(*otro->c, tareaEn(*otro->c)).dueLabel, propia.dueLabel);
    EXPECT_EQ(tareaEn(*otro->c)["dueHasTime"], true);

    reiniciarAlOtro();
    if (HasFatalFailure()) return;
    const Json trasReiniciar = tareaEn(*otro->c);
    EXPECT_EQ(trasReiniciar.value("dueAt", Json()), mia["dueAt"]) << trasReiniciar.dump();
    EXPECT_EQ(milestoneCardData(*otro->c, trasReiniciar).dueLabel, propia.dueLabel);
}

// The answer given on the page reaches the other person's copy of the question.
TEST_F(TicketConServidor, LaRespuestaALaPreguntaLlegaAlOtro) {
    const auto creada = server.post(QStringLiteral("/api/chats/") + chatId + QStringLiteral("/milestones"),
                                    Json{{"title", "¿Quién trae la llave?"}, {"kind", "question"}}, session.token);
    ASSERT_EQ(creada.status, 200) << creada.body.toStdString();
    const QString pregunta = QString::fromStdString(creada.json()["id"].get<std::string>());
    ASSERT_TRUE(
        waitUntil([&] { return tareaEn(*c, pregunta).is_object() && tareaEn(*otro->c, pregunta).is_object(); }, 5000));
    ASSERT_NE(showGroupTaskDetail(vista, *c, pregunta), nullptr);
    ASSERT_TRUE(waitUntil([&] { return en("pregunta-campo-respuesta") != nullptr; }, 3000));
    auto* campo = en<QPlainTextEdit>("pregunta-campo-respuesta");
    campo->setFocus();
    escribir(campo, QStringLiteral("La trae Beto"));
    ASSERT_TRUE(clic(en<QPushButton>("pregunta-responder")));
    ASSERT_TRUE(waitUntil(
        [&] {
            const Json t = tareaEn(*otro->c, pregunta);
            return t.contains("answer") && t["answer"].value("text", std::string()) == "La trae Beto";
        },
        5000))
        << tareaEn(*otro->c, pregunta).dump();
    EXPECT_EQ(tareaEn(*otro->c, pregunta)["closed"], true);
    // The answering client's own copy comes with the server's answer, which under load can
    // come after the other client's live event.
    EXPECT_TRUE(waitUntil(
        [&] {
            const Json t = tareaEn(*c, pregunta);
            return t.contains("answer") && t["answer"].value("text", std::string()) == "La trae Beto";
        },
        5000))
        << tareaEn(*c, pregunta).dump();
}

}  // namespace
}  // namespace tolvan::test
