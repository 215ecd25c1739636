// The sections' task page and `_openTask`: what the page reads of a task, and, offscreen over
// the sections controller with fakes of its sources inside a navigator, the page opened when
// the task cannot open as in its group, its ways out, and its changes through the controller.

#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"
#include "features/workspace/presentation/viewmodels/mi_tablero/detalle_de_tarea_de_seccion.h"
#include "features/workspace/presentation/widgets/tareas_de_seccion/abrir_tarea.h"
#include "features/workspace/presentation/widgets/tareas_de_seccion/detalle_de_tarea.h"
#include "secciones_fakes.h"
#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {
namespace {

MobileTask conCampos(Json campos) {
    Json base{{"id", "t9"}, {"title", "Revisar"}, {"chatId", "g1"}, {"chatName", "Obra"}};
    base.update(campos);
    return MobileTask::fromJson(base);
}

TEST(PaginaDeTarea, TextosDeProgresoYDeFotos) {
    struct Caso {
        double avance;
        int hechas, total;
        const char* esperado;  // "" for none
    };
    const Caso casos[] = {
        {0.5, 1, 2, "50% · 1 de 2 subtareas hechas"},
        {0, 0, 3, "0% · 0 de 3 subtareas hechas"},
        {0.25, 0, 0, "25% completado"},
        {0.125, 0, 0, "13% completado"},  // halves away from zero
        {0, 0, 0, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(textoDeProgreso(c.avance, c.hechas, c.total).value_or(QString()), QString::fromUtf8(c.esperado))
            << c.avance << ' ' << c.total;
    EXPECT_EQ(encabezadoDeFotos(1), QStringLiteral("Foto"));
    EXPECT_EQ(encabezadoDeFotos(3), QStringLiteral("Fotos (3)"));
    EXPECT_EQ(encabezadoDeFotos(0), QString());
}

TEST(PaginaDeTarea, LoQueMuestraUnaTareaPersonalVencidaConPreguntaFotosYActividad) {
    const MobileTask t =
        conCampos({{"personal", true},
                   {"kind", "question"},
                   {"closed", true},
                   {"dueAt", int64_t(1577880000000)},
                   {"notes", "  "},
                   {"messageId", "m7"},
                   {"attachments", {{{"type", "foto"}, {"id", "f1"}, {"mediaUrl", "/u/1.png"}}, {{"type", "doc"}}}},
                   {"activityLog", {{{"user", "Ana"}, {"details", "creó la tarea"}}, "no es un mapa"}}});
    const DetalleDeTareaDeSeccion d = detalleDeTarea(t, nullptr, false);
    EXPECT_TRUE(d.personal);
    EXPECT_TRUE(d.pregunta);
    EXPECT_FALSE(d.respondida);
    ASSERT_TRUE(d.bloqueDePregunta.has_value());
    EXPECT_FALSE(d.puedeResponder);  // closed
    EXPECT_TRUE(d.vence.vencida);
    ASSERT_EQ(d.fotos.size(), 1u);
    EXPECT_EQ(d.fotos[0].id, QStringLiteral("f1"));
    ASSERT_EQ(d.actividad.size(), 1u);
    EXPECT_TRUE(d.actividad[0].startsWith(QStringLiteral("Ana creó la tarea")));
    EXPECT_EQ(d.progreso, std::nullopt);
    EXPECT_EQ(d.messageId, std::optional<QString>(QStringLiteral("m7")));
    EXPECT_EQ(d.tituloParaCopiar, QStringLiteral("Revisar"));
}

// `_openTask` from a page of a navigator, with the group's opener answering as told.
class AbrirTarea : public SeccionesTest {
protected:
    struct Salidas final : SalidasDeTarea {
        void abrirChat(const QString& id) override { chats << id; }
        void abrirTableroDeGrupo(const QString& id) override { tableros << id; }
        QStringList chats;
        QStringList tableros;
    };
    void SetUp() override {
        SeccionesTest::SetUp();
        runTask(controller->refresh());
        navegador = std::make_unique<Navigator>(nullptr, reloj);
        navegador->resize(420, 700);
        navegador->push(std::make_unique<RutaRaiz>([](QWidget* p) { return new QWidget(p); }));
        navegador->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(navegador.get()));
        raiz = navegador->actual()->pagina();
    }
    void TearDown() override {
        navegador.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    _TaskDetail* detalle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return navegador->findChild<_TaskDetail*>();
    }
    // The control of the page in view (bodies already replaced are gone first).
    template <typename T = QPushButton>
    T* boton(const char* clave) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return navegador->findChild<T*>(QString::fromLatin1(clave));
    }
    // Waits for `condicion` while both clocks move on (the page's fade, the controller's timers).
    template <typename F>
    bool esperar(F condicion) {
        return waitUntil(
            [&] {
                reloj.advance(50);
                clock.advance(50);
                return condicion();
            },
            2000);
    }
    bool enLaRaiz() {
        return esperar([&] { return navegador->actual() && navegador->actual()->pagina() == raiz.data(); });
    }
    // The pushed page, once its fade-in is over.
    _TaskDetail* abierto() {
        esperar([&] { return navegador->actual() && navegador->actual()->pagina() != raiz.data(); });
        reloj.advance(500);
        QApplication::processEvents();
        return detalle();
    }

    ManualClock reloj;
    std::unique_ptr<Navigator> navegador;
    QPointer<QWidget> raiz;
    std::shared_ptr<Salidas> salidas = std::make_shared<Salidas>();
};

TEST_F(AbrirTarea, ComoEnElGrupoNoMuestraLaPaginaYSinEsoLaMuestraConSusSalidas) {
    enlace.abreComoEnElGrupo = true;
    runTask(_openTask(raiz, controller.get(), mia("t2"), salidas));
    EXPECT_EQ(detalle(), nullptr);
    EXPECT_EQ(navegador->actual()->pagina(), raiz.data());

    enlace.abreComoEnElGrupo = false;
    runTask(_openTask(raiz, controller.get(), mia("t2"), salidas));
    _TaskDetail* d = abierto();
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(d->actual().has_value());
    EXPECT_EQ(d->actual()->titulo, QStringLiteral("Tarea t2"));
    ASSERT_NE(boton("tarea-ir-al-tablero"), nullptr);
    EXPECT_FALSE(boton("tarea-ir-al-tablero")->isHidden());
    boton("tarea-ir-al-chat")->click();
    EXPECT_EQ(salidas->chats, QStringList{"g1"});
    // The page went first.
    ASSERT_TRUE(enLaRaiz());
    EXPECT_TRUE(salidas->tableros.isEmpty());

    // The board's way out, and a view gone before the answer shows nothing.
    runTask(_openTask(raiz, controller.get(), mia("t2"), salidas));
    ASSERT_NE(abierto(), nullptr);
    ASSERT_NE(boton("tarea-ir-al-tablero"), nullptr);
    boton("tarea-ir-al-tablero")->click();
    EXPECT_EQ(salidas->tableros, QStringList{"g1"});
    ASSERT_TRUE(enLaRaiz());
    runTask(_openTask(QPointer<QWidget>(), controller.get(), mia("t2"), salidas));
    EXPECT_EQ(navegador->actual()->pagina(), raiz.data());
}

TEST_F(AbrirTarea, LaPaginaSigueAlControladorYUnFalloDejaSuTextoBajoElEstado) {
    runTask(_openTask(raiz, controller.get(), mia("t1"), salidas, false));
    _TaskDetail* d = abierto();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(boton("tarea-ir-al-tablero")->isHidden());
    // t1 is mine: the selector; the server's 409 comes back under it.
    secciones.guion.siguiente("moveTask", false, 409);
    ASSERT_NE(boton("tarea-estado-active"), nullptr);
    boton("tarea-estado-active")->click();
    ASSERT_TRUE(esperar([&] { return d->error().has_value(); }));
    EXPECT_EQ(*d->error(), QStringLiteral("Esa tarea ya fue cerrada en su grupo: no se puede cambiar."));
    EXPECT_EQ(d->actual()->estado, TaskWorkflow::pending);
    ASSERT_NE(boton<QLabel>("tarea-error"), nullptr);
    // A subtask ticked goes to the controller with its new value and clears the error (the
    // fake's next list still has it open, so the page shows it open again after the reload).
    auto* sub = boton<QAbstractButton>("subtask-s1");
    ASSERT_NE(sub, nullptr);
    sub->click();
    ASSERT_TRUE(esperar([&] { return secciones.guion.veces("setSubtaskDone") == 1; }));
    EXPECT_TRUE(secciones.guion.log.contains(QStringLiteral("setSubtaskDone s1 true")));
    EXPECT_FALSE(d->error().has_value());
    // A state change that goes through.
    boton("tarea-estado-completed")->click();
    ASSERT_TRUE(esperar([&] { return d->actual() && d->actual()->estado == TaskWorkflow::completed; }));
    EXPECT_EQ(secciones.guion.veces("moveTask"), 2);
    // Gone from the lists: the page says so.
    secciones.misTareas.clear();
    runTask(controller->refresh());
    EXPECT_FALSE(d->actual().has_value());
    EXPECT_NE(boton<QLabel>("tarea-no-disponible"), nullptr);
    // Escape closes it.
    QTest::keyClick(d, Qt::Key_Escape);
    ASSERT_TRUE(enLaRaiz());
}

TEST_F(AbrirTarea, UnaPreguntaAbiertaSeRespondeDesdeLaPaginaYUnFalloLoDiceAbajo) {
    const auto pregunta = [](const char* id, bool cerrada) {
        Json t = tarea(id).raw();
        t["kind"] = "question";
        t["closed"] = cerrada;
        t["assigneeIds"] = Json::array({"yo"});
        return MobileTask::fromJson(t);
    };
    secciones.misTareas = {pregunta("q1", false), pregunta("q2", true)};
    runTask(controller->refresh());
    // A closed question takes no answer.
    runTask(_openTask(raiz, controller.get(), mia("q2"), salidas));
    ASSERT_NE(abierto(), nullptr);
    EXPECT_NE(boton<QWidget>("pregunta-de-q2"), nullptr);
    EXPECT_EQ(boton<QPlainTextEdit>("pregunta-campo-respuesta"), nullptr);
    EXPECT_NE(boton<QLabel>("pregunta-sin-respuesta"), nullptr);
    QTest::keyClick(detalle(), Qt::Key_Escape);
    ASSERT_TRUE(enLaRaiz());

    runTask(_openTask(raiz, controller.get(), mia("q1"), salidas));
    ASSERT_NE(abierto(), nullptr);
    auto* campo = boton<QPlainTextEdit>("pregunta-campo-respuesta");
    ASSERT_NE(campo, nullptr);
    campo->setPlainText(QStringLiteral("El martes"));
    // Refused: nothing is reloaded, and the section says so under the kept draft.
    secciones.guion.siguiente("answerQuestion", false, 500);
    const int cargas = secciones.guion.veces("tasks");
    boton("pregunta-responder")->click();
    ASSERT_TRUE(esperar([&] { return boton<QLabel>("pregunta-error") != nullptr; }));
    EXPECT_EQ(secciones.guion.log.filter("answerQuestion"), QStringList{"answerQuestion q1 El martes"});
    EXPECT_EQ(secciones.guion.veces("tasks"), cargas);
    ASSERT_NE(boton<QPlainTextEdit>("pregunta-campo-respuesta"), nullptr);
    EXPECT_EQ(boton<QPlainTextEdit>("pregunta-campo-respuesta")->toPlainText(), QStringLiteral("El martes"));
    // Sent with a task made of it: the sections reload.
    boton("pregunta-responder-y-crear")->click();
    ASSERT_TRUE(esperar([&] { return secciones.guion.veces("tasks") > cargas; }));
    EXPECT_EQ(secciones.guion.log.filter("answerQuestion").last(), QStringLiteral("answerQuestion q1 El martes tarea"));

    // Without a server (demo mode) the page offers no answer field either.
    QTest::keyClick(detalle(), Qt::Key_Escape);
    ASSERT_TRUE(enLaRaiz());
    enlace.deMuestra = {pregunta("q3", false)};
    crear(true);
    runTask(controller->refresh());
    ASSERT_TRUE(controller->currentTask(QStringLiteral("q3")).has_value());
    _TaskDetail sinServidor(*controller, pregunta("q3", false), false);
    EXPECT_NE(sinServidor.findChild<QWidget*>(QStringLiteral("pregunta-de-q3")), nullptr);
    EXPECT_EQ(sinServidor.findChild<QPlainTextEdit*>(QStringLiteral("pregunta-campo-respuesta")), nullptr);
}

}  // namespace
}  // namespace tolvan::test
