// The task panel drawn as a ticket, over an edit session whose host the test plays: one or
// two columns at 760 px, the header's badge at 480 px and its crumb, read and edit modes,
// typing that rebuilds nothing, Ctrl+S, a refused save, the empty title, Esc through the
// leave prompt, subtasks from the keyboard, the complete button and the actions menu.

#include "core/clock.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/tarea/anfitrion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"
#include "features/workspace/presentation/widgets/tareas/barra_guardar.h"
#include "features/workspace/presentation/widgets/tareas/cabecera_de_ticket.h"
#include "features/workspace/presentation/widgets/tareas/milestone_actions_menu.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/transicion_de_pagina.h"
#include "core/ui/toast/toast_view.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/ruta_de_ticket.h"
#include "features/workspace/presentation/widgets/tareas/seccion_de_pregunta.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/tarea_fotos.h"
#include "support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tolvan::test {
namespace {

class AnfitrionDePrueba : public AnfitrionDeTarea {
public:
    // Read when onUpdate runs, after the task has been recorded, so a refused save still shows up
    // in updates. It governs task updates alone: photos are accepted whatever its value. A new
    // host starts accepting again.
    bool respuesta = true;
    std::vector<Json> updates;
    QCoro::Task<bool> onUpdate(Json tarea) override {
        updates.push_back(std::move(tarea));
        co_return respuesta;
    }
    // Only the names are kept, in order of upload; the bytes and the type are dropped, because the
    // tests check how many photos arrived and what they were called.
    std::vector<QString> fotos;
    QCoro::Task<bool> onAddPhoto(QByteArray, QString nombre, QString) override {
        fotos.push_back(nombre);
        co_return true;
    }
    QCoro::Task<bool> onRemovePhoto(Json) override { co_return true; }
    // Carries no value back. The tests follow a change of status through the panel's
    // onStatusChange signal instead of through the host.
    QCoro::Task<std::optional<QString>> onStatusChange(std::optional<QString>) override { co_return std::nullopt; }
    QCoro::Task<std::optional<Json>> responderPregunta(QString, bool) override { co_return std::nullopt; }
    bool puedeIrAlChat() const override { return false; }
    void onIrAlChat() override {}
};

// The task that most tests open: one open subtask, no attachments and no due date. Several
// expectations count from here, such as "0 de 2" after one subtask is added. It is built anew at
// each call, so a test may alter its copy freely.
Json tarea() {
    return Json{{"id", "t1"},
                {"title", "Arreglar la puerta"},
                {"notes", "Chirría"},
                {"assignees", {"Ana"}},
                {"checklist", {{{"title", "Comprar aceite"}, {"isDone", false}}}}};
}

// Fixture that keeps one panel, its session and the fake host alive together. Tests act on the
// panel as a user would, let the queued work run with girar() or waitUntil, and then look at the
// widgets, the session or what the host recorded.
class Ticket : public ::testing::Test {
protected:
    // Every test starts with the plain task already open. Since abrir() asserts, a window that
    // never becomes active is a fatal failure here, and gtest then skips the test body.
    void SetUp() override { abrir(tarea()); }
    // The toast is reached through static calls, so one left on screen would be seen by the next
    // test. The panel is dropped by hand because avisos is declared after it and would otherwise
    // be destroyed first, while the connection that writes to it still stands.
    void TearDown() override {
        Toaster::ocultar();
        panel.reset();
    }
    // Replaces the panel, the host and the session, so a test can call it again for another task
    // or card. Pointers to widgets taken earlier are dead afterwards, and settings made on the
    // previous host are lost. The old panel goes first, before the session it was built on is
    // replaced.
    void abrir(Json t, FichaDeTicket ficha = {}) {
        panel.reset();
        anfitrion = std::make_shared<AnfitrionDePrueba>();
        sesion = SesionDeTarea::crear(std::move(t), QStringLiteral("Bea"), anfitrion, clock);
        // Set for every caller: whatever team a test puts in its own card is overwritten here,
        // while the card's other fields pass through untouched.
        ficha.teamMembers = {QStringLiteral("Ana"), QStringLiteral("Beto")};
        panel = std::make_unique<MilestoneDetailsWidget>(sesion, ficha, MilestoneDetailsWidget::Opciones{});
        // Well over the 760 px limit, so tests see the two-column layout unless they resize the
        // panel.
        panel->resize(1200, 800);
        panel->show();
        // Ctrl+S and Esc reach a panel of the active window.
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        QApplication::processEvents();
        // Starts the list empty for each opened panel, which lets a test compare the whole list
        // and so prove that exactly one notice was given.
        avisos.clear();
        // The panel is the context object, so the connection ends with it and a replaced panel
        // stops adding notices. Only the titles are kept, in the order they were emitted.
        QObject::connect(sesion.get(), &SesionDeTarea::aviso, panel.get(),
                         [this](const AvisoDeTarea& a) { avisos.push_back(a.titulo); });
    }
    // Looks the widget up afresh on every call. A rebuild replaces widgets, so a pointer held
    // across one may dangle; tests ask again by object name after girar(). Null means that no such
    // child exists, which is how they check that a part is not built. A hidden child is still
    // found.
    template <typename T = QWidget>
    T* w(const QString& clave) const {
        return panel->findChild<T*>(clave);
    }
    // Lets the deferred rebuild run.
    static void girar() {
        // Several rounds, because handling one event can queue another: a click may schedule a
        // rebuild, and the rebuild may queue layout work of its own.
        for (int i = 0; i < 3; ++i) QApplication::processEvents();
    }
    // Enters edit mode through the header's pencil, as a user would. Fields of the read view found
    // before this call should be looked up again, since the change of mode rebuilds the body.
    void editar() {
        ASSERT_NE(panel->cabecera(), nullptr);
        panel->cabecera()->lapiz()->click();
        girar();
        ASSERT_TRUE(sesion->editando());
    }

    // Time moves only when a test calls advance(), so names built from the clock can be compared
    // exactly with clock.now().
    ManualClock clock;
    std::shared_ptr<AnfitrionDePrueba> anfitrion;
    std::shared_ptr<SesionDeTarea> sesion;
    std::unique_ptr<MilestoneDetailsWidget> panel;
    std::vector<QString> avisos;
};

// The body is laid out in two columns when the width available to it reaches 760.
TEST_F(Ticket, DosColumnasDesde760DeAnchoDelCuerpo) {
    // The same pointer serves both widths, so the test also relies on the scroll area surviving
    // the switch from one column to two.
    auto* scroll = w<QScrollArea>(QStringLiteral("ticket-scroll"));
    ASSERT_NE(scroll, nullptr);
    // The two sides of the limit: at 759 the side column must be missing and the data card
    // present, at 760 the reverse.
    for (const int cuerpo : {759, 760}) {
        SCOPED_TRACE(cuerpo);
        // The body is the scrolling list: the panel is as wide as it.
        panel->resize(cuerpo, 800);
        girar();
        // Makes sure the number under test is really the body's width. If the panel added a margin
        // or a frame, the limit would be checked at the wrong value.
        ASSERT_EQ(scroll->width(), cuerpo);
        const bool dos = cuerpo >= 760;
        EXPECT_EQ(panel->dosColumnas(), dos);
        EXPECT_EQ(w(QStringLiteral("ticket-lateral")) != nullptr, dos);
        // One column: the compact data card under the head.
        EXPECT_EQ(w(QStringLiteral("ticket-datos")) != nullptr, !dos);
    }
}

// On a phone-wide page, people who do not fit the data card's row go on to the next line:
// no card of the body is pushed wider than the page.
TEST_F(Ticket, LosResponsablesNoEnsanchanUnaPaginaAngosta) {
    // Two long names and a short one, which cannot share one row at 420 px. That width is also far
    // below 760, so the people are shown in the compact data card.
    Json t = tarea();
    t["assignees"] = {"Lucía Fernández Etchegaray", "Mateo Gómez Villanueva", "Ana"};
    abrir(t);
    auto* scroll = w<QScrollArea>(QStringLiteral("ticket-scroll"));
    ASSERT_NE(scroll, nullptr);
    panel->resize(420, 800);
    girar();
    QWidget* datos = w(QStringLiteral("ticket-datos"));
    ASSERT_NE(datos, nullptr);
    // The viewport is what can really be seen of the body; a vertical scroll bar that takes up
    // room is already left out of it.
    const int visible = scroll->viewport()->width();
    EXPECT_LE(scroll->widget()->width(), visible) << "the body is no wider than the page";
    // Maps the card's right edge into the body's coordinates. Comparing widths alone would miss a
    // card of acceptable width that starts too far to the right.
    EXPECT_LE(datos->mapTo(scroll->widget(), QPoint(datos->width(), 0)).x(), visible);
    const auto personas = panel->findChildren<QWidget*>(QStringLiteral("ticket-dato-responsable"));
    ASSERT_EQ(personas.size(), 3);
    // y() is relative to the parent, which is enough here because only the order of the rows
    // matters, not their exact height.
    EXPECT_GT(personas[1]->y(), personas[0]->y()) << "the second person goes on to the next line";
}

// The crumb stays on one line: a board name too long for the header is cut with an ellipsis
// after "Tablero de ", and only a header too narrow for that cuts the start itself.
TEST_F(Ticket, LaMigaSeCortaConPuntosSuspensivos) {
    // The expected widths are measured with the same font that is handed to the function, the
    // board name in bold and the start in regular. Measuring both in one weight would shift the
    // points where the cut begins.
    QFont fuente;
    fuente.setPixelSize(13);
    const QFontMetrics fm(fuente);
    QFont negrita = fuente;
    negrita.setBold(true);
    const QString largo = QStringLiteral("Workspace Alpha de Operaciones y Soporte");
    const int inicio = fm.horizontalAdvance(QStringLiteral("Tablero de "));
    const int nombreEntero = QFontMetrics(negrita).horizontalAdvance(largo);
    const QChar puntos(0x2026);
    // The widths come from the font's own metrics, so the cases hold with whatever font is
    // installed: room for everything plus 4 px, room for the start and half the name, and room for
    // only half the start. A null inicio marks the case where the start itself is cut.
    const struct {
        std::optional<QString> tablero;
        int ancho;
        const char* inicio;
        bool nombreEntero;
        bool nombreCortado;
    } casos[] = {
        {largo, inicio + nombreEntero + 4, "Tablero de ", true, false},
        {largo, inicio + nombreEntero / 2, "Tablero de ", false, true},
        {largo, inicio / 2, nullptr, false, false},
        {std::nullopt, 400, "Detalle de la tarea", false, false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.ancho);
        const auto m = CabeceraDeTicket::migaRecortada(caso.tablero, fuente, caso.ancho);
        if (caso.inicio) {
            EXPECT_EQ(m.inicio, QString::fromUtf8(caso.inicio));
        } else {
            EXPECT_TRUE(m.inicio.endsWith(puntos)) << m.inicio.toStdString();
            // Once the start has been cut nothing of the name may follow it, or the crumb would
            // show an ellipsis in the middle.
            EXPECT_TRUE(m.nombre.isEmpty());
        }
        // Holds in every case, cut or whole: the two parts, each measured in its own weight, must
        // fit the width that was given.
        EXPECT_LE(fm.horizontalAdvance(m.inicio) + QFontMetrics(negrita).horizontalAdvance(m.nombre), caso.ancho);
        if (caso.nombreEntero) {
            EXPECT_EQ(m.nombre, largo);
        }
        if (caso.nombreCortado) {
            EXPECT_TRUE(m.nombre.endsWith(puntos)) << m.nombre.toStdString();
            // The ellipsis is a single character, so chopped(1) leaves just the part that was
            // kept. It must be a true beginning of the board name, not a cut from its middle or
            // end.
            EXPECT_TRUE(largo.startsWith(m.nombre.chopped(1)));
        }
    }
}

TEST_F(Ticket, LaCabeceraMuestraElTableroYLaInsigniaDesde480) {
    // A name made only of spaces counts as no board at all: the crumb, the tooltip of the back
    // button and the missing initial are the same as for nullopt.
    const struct {
        std::optional<QString> tablero;
        const char* miga;
        const char* volver;
        bool inicial;
    } casos[] = {
        {QStringLiteral("Ventas"), "Tablero de Ventas", "Volver al tablero", true},
        {QStringLiteral("   "), "Detalle de la tarea", "Volver", false},
        {std::nullopt, "Detalle de la tarea", "Volver", false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.miga);
        CabeceraDeTicket cabecera(false, caso.tablero, nullptr);
        // The accessible name carries the full crumb. The header has not been shown or sized here,
        // so the visible text might already be cut.
        EXPECT_EQ(cabecera.findChild<QLabel*>(QStringLiteral("ticket-miga"))->accessibleName(),
                  QString::fromUtf8(caso.miga));
        EXPECT_EQ(cabecera.volver()->toolTip(), QString::fromUtf8(caso.volver));
        EXPECT_EQ(cabecera.findChild<QWidget*>(QStringLiteral("ticket-inicial")) != nullptr, caso.inicial);
    }
    // Of the four combinations only editing at 480 shows the badge: 479 is too narrow, and read
    // mode never shows it. The header has to be shown first, because isVisible() is false for any
    // child of a hidden window.
    for (const bool editando : {false, true})
        for (const int ancho : {479, 480}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(editando).arg(ancho).toStdString());
            CabeceraDeTicket cabecera(editando, QStringLiteral("Ventas"), nullptr);
            cabecera.resize(ancho, 56);
            cabecera.show();
            QApplication::processEvents();
            EXPECT_EQ(cabecera.insignia()->isVisible(), editando && ancho >= 480);
            EXPECT_EQ(cabecera.lapiz()->toolTip(),
                      editando ? QStringLiteral("Salir de edición") : QStringLiteral("Editar tarea"));
        }
}

TEST_F(Ticket, LecturaYEdicionMuestranSusFormas) {
    EXPECT_EQ(w<QLabel>(QStringLiteral("tarea-titulo"))->text(), QStringLiteral("Arreglar la puerta"));
    EXPECT_NE(w(QStringLiteral("tarea-descripcion-lectura")), nullptr);
    EXPECT_EQ(w(QStringLiteral("tarea-titulo-campo")), nullptr);
    // isVisibleTo asks whether the bar would show along with the panel, so the answer does not
    // depend on whether the panel itself is on screen at that moment.
    EXPECT_FALSE(panel->barra()->isVisibleTo(panel.get())) << "no save bar in read mode";
    editar();
    // The read label and the edit field have different object names, so finding one and not the
    // other tells which mode the body was built for.
    auto* titulo = w<QPlainTextEdit>(QStringLiteral("tarea-titulo-campo"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->toPlainText(), QStringLiteral("Arreglar la puerta"));
    EXPECT_EQ(w<QPlainTextEdit>(QStringLiteral("tarea-descripcion"))->toPlainText(), QStringLiteral("Chirría"));
    EXPECT_TRUE(panel->barra()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->barra()->estado()->text(), QStringLiteral("Modo edición"));
    EXPECT_TRUE(panel->cabecera()->lapiz()->isChecked());
    EXPECT_NE(w(QStringLiteral("ticket-editar-responsables")), nullptr);
    EXPECT_NE(w(QStringLiteral("ticket-editar-fecha")), nullptr);
    // "Listo" without changes leaves edit mode without asking.
    panel->barra()->listo()->click();
    girar();
    EXPECT_FALSE(sesion->editando());
    EXPECT_NE(w(QStringLiteral("tarea-titulo")), nullptr);
}

// Typing builds nothing: the save bar follows the unsaved flag alone; Ctrl+S stores the new
// title, leaves edit mode and says so.
TEST_F(Ticket, TeclearNoReconstruyeYCtrlSGuarda) {
    editar();
    auto* titulo = w<QPlainTextEdit>(QStringLiteral("tarea-titulo-campo"));
    ASSERT_NE(titulo, nullptr);
    titulo->setFocus();
    // The panel counts its builds. Comparing the count before and after typing catches a rebuild
    // that would leave the same text on screen but cost the user the cursor and focus.
    const int antes = panel->construcciones();
    // The characters go in where the cursor stands. The title expected below, "Arreglar la puerta
    // ya", therefore also needs the field to open with its cursor at the end.
    QTest::keyClicks(titulo, QStringLiteral(" ya"));
    girar();
    EXPECT_EQ(panel->construcciones(), antes);
    EXPECT_EQ(panel->barra()->estado()->text(), QStringLiteral("Cambios sin guardar"));
    EXPECT_TRUE(panel->barra()->guardar()->isEnabled());
    // "Listo" gives way to the save button while there are unsaved changes, so leaving without
    // saving is not offered as if nothing were pending.
    EXPECT_FALSE(panel->barra()->listo()->isVisibleTo(panel.get()));

    // Sent to whatever holds the focus rather than to the title pointer, so the shortcut is tested
    // from where the user's keyboard really is.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return !sesion->editando(); }, 2000));
    ASSERT_EQ(anfitrion->updates.size(), 1u);
    EXPECT_EQ(anfitrion->updates[0].value("title", ""), "Arreglar la puerta ya");
    // Compares the whole list, so a second notice for the same save would fail as well.
    EXPECT_EQ(avisos, std::vector<QString>{QStringLiteral("Cambios guardados")});
    girar();
    EXPECT_EQ(w<QLabel>(QStringLiteral("tarea-titulo"))->text(), QStringLiteral("Arreglar la puerta ya"));
}

TEST_F(Ticket, UnGuardadoRechazadoDejaLosCambiosYUnTituloVacioNoSeGuarda) {
    editar();
    // Set after entering edit mode and before the save. The host records the attempt and then
    // answers false, which the session has to turn into a failure notice while keeping the edits.
    anfitrion->respuesta = false;
    auto* titulo = w<QPlainTextEdit>(QStringLiteral("tarea-titulo-campo"));
    titulo->setPlainText(QStringLiteral("Cambiar la puerta"));
    panel->barra()->guardar()->click();
    // A refused save does not leave edit mode, so the notice is the sign that the attempt has
    // finished.
    ASSERT_TRUE(waitUntil([&] { return !avisos.empty(); }, 2000));
    girar();
    EXPECT_EQ(avisos.back(), QStringLiteral("No se pudieron guardar los cambios"));
    EXPECT_TRUE(sesion->editando());
    ASSERT_NE(w<QPlainTextEdit>(QStringLiteral("tarea-titulo-campo")), nullptr);
    // The field is looked up again because the save may have rebuilt the body. What was typed has
    // to come back from the session, not from the old widget.
    EXPECT_EQ(w<QPlainTextEdit>(QStringLiteral("tarea-titulo-campo"))->toPlainText(),
              QStringLiteral("Cambiar la puerta"));
    EXPECT_EQ(panel->barra()->estado()->text(), QStringLiteral("Cambios sin guardar"));

    // An empty title is no change: nothing to save, and "Listo" is offered.
    anfitrion->respuesta = true;
    // The refused attempt is in the list too. Without clearing it, the check below that nothing
    // was sent would fail.
    anfitrion->updates.clear();
    // Although the field now differs from the stored title, a blank title does not count as a
    // change. The bar returns to "Modo edición", saving is disabled, and even Ctrl+S sends no
    // update.
    w<QPlainTextEdit>(QStringLiteral("tarea-titulo-campo"))->setPlainText(QStringLiteral("   "));
    girar();
    EXPECT_EQ(panel->barra()->estado()->text(), QStringLiteral("Modo edición"));
    EXPECT_FALSE(panel->barra()->guardar()->isEnabled());
    QTest::keyClick(w(QStringLiteral("tarea-titulo-campo")), Qt::Key_S, Qt::ControlModifier);
    girar();
    EXPECT_TRUE(anfitrion->updates.empty());
}

// Esc with unsaved changes asks first: "Seguir editando" keeps the panel, "Descartar" puts
// the task back and lets it close.
TEST_F(Ticket, EscapePasaPorLaPreguntaDeSalida) {
    // Set up before any key is pressed, so a close that comes too early, while the prompt is still
    // open, is counted too.
    QSignalSpy cerrar(panel.get(), &MilestoneDetailsWidget::onClose);
    editar();
    auto* notas = w<QPlainTextEdit>(QStringLiteral("tarea-descripcion"));
    ASSERT_NE(notas, nullptr);
    notas->setFocus();
    QTest::keyClicks(notas, QStringLiteral(" mucho"));
    // The prompt is not assumed to be a child of the panel, so every top-level window is searched.
    const auto boton = [](const char* clave) {
        for (QWidget* t : QApplication::topLevelWidgets())
            for (auto* b : t->findChildren<QAbstractButton*>(QString::fromLatin1(clave)))
                if (b->isVisible()) return b;  // a prompt that closed may linger hidden a moment
        // The cast gives this return the same type as the one above; a bare nullptr would make the
        // lambda's deduced return types disagree.
        return static_cast<QAbstractButton*>(nullptr);
    };
    QTest::keyClick(notas, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return boton("salir-seguir") != nullptr; }, 2000));
    EXPECT_NE(boton("salir-guardar"), nullptr);
    boton("salir-seguir")->click();
    ASSERT_TRUE(waitUntil([&] { return boton("salir-seguir") == nullptr; }, 2000)) << "the prompt goes";
    girar();
    EXPECT_EQ(cerrar.count(), 0);
    // Going back to editing must neither save nor discard: the typed text is still pending in the
    // session.
    EXPECT_TRUE(sesion->_hayCambios());

    // The keyboard is back in the description, where it was.
    ASSERT_EQ(QApplication::focusWidget(), w(QStringLiteral("tarea-descripcion")));
    // A second Esc must ask again. It goes to the focused widget, which the check above has shown
    // to be the description, so it also proves that Esc works after the prompt has given the
    // keyboard back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return boton("salir-descartar") != nullptr; }, 2000));
    boton("salir-descartar")->click();
    ASSERT_TRUE(waitUntil([&] { return cerrar.count() == 1; }, 2000));
    EXPECT_FALSE(sesion->editando());
    // Discarding restores the notes in the session and sends nothing to the host: the old text was
    // never replaced there, so there is nothing to undo.
    EXPECT_EQ(sesion->notas(), QStringLiteral("Chirría"));
    EXPECT_TRUE(anfitrion->updates.empty());
}

// A subtask typed in read mode is stored at once; a blank one adds nothing; the field keeps
// the keyboard for the next one.
TEST_F(Ticket, UnaSubtareaSeAgregaDesdeElTeclado) {
    auto* campo = w<QLineEdit>(QStringLiteral("subtarea-campo"));
    ASSERT_NE(campo, nullptr);
    panel->activateWindow();
    campo->setFocus();
    // Only spaces: Enter on them must not reach the host. The field is cleared afterwards so that
    // they do not mix with the real title typed next.
    QTest::keyClicks(campo, QStringLiteral("   "));
    QTest::keyClick(campo, Qt::Key_Return);
    girar();
    EXPECT_TRUE(anfitrion->updates.empty());
    campo = w<QLineEdit>(QStringLiteral("subtarea-campo"));
    campo->clear();
    QTest::keyClicks(campo, QStringLiteral("Lijar el marco"));
    QTest::keyClick(campo, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return anfitrion->updates.size() == 1; }, 2000));
    // A reference into the recorded update. It stays valid because nothing more is sent while it
    // is in use.
    const Json& lista = anfitrion->updates[0]["checklist"];
    ASSERT_EQ(lista.size(), 2u);
    // The new subtask goes last, after the existing one. Its order in the list is what the host
    // receives.
    EXPECT_EQ(lista[1].value("title", ""), "Lijar el marco");
    girar();
    EXPECT_EQ(w<QLabel>(QStringLiteral("subtareas-contador"))->text(), QStringLiteral("0 de 2"));
    campo = w<QLineEdit>(QStringLiteral("subtarea-campo"));
    ASSERT_NE(campo, nullptr);
    EXPECT_TRUE(campo->text().isEmpty());
    // The rebuild that shows the new row must hand the focus to the new field, otherwise the next
    // subtask typed would go nowhere.
    EXPECT_EQ(QApplication::focusWidget(), campo);
}

TEST_F(Ticket, CompletarYReabrir) {
    QSignalSpy estado(panel.get(), &MilestoneDetailsWidget::onStatusChange);
    auto* completar = w<QAbstractButton>(QStringLiteral("hito-completar"));
    ASSERT_NE(completar, nullptr);
    EXPECT_EQ(completar->text(), QStringLiteral("Completar y cerrar tarea"));
    EXPECT_NE(w(QStringLiteral("hito-completar-ayuda")), nullptr);
    completar->click();
    // Completing may take a few turns of the event loop before the panel signals it, so the test
    // waits; reopening, below, is checked straight after the click.
    ASSERT_TRUE(waitUntil([&] { return estado.count() == 1; }, 2000));
    EXPECT_EQ(estado.at(0).at(0).toString(), QStringLiteral("completed"));

    FichaDeTicket hecha;
    // The finished state comes from the card, not from the task: the same task is opened again and
    // only this flag changes the button's text and removes its help line.
    hecha.completada = true;
    abrir(tarea(), hecha);
    // The first spy watches a panel that abrir() has just destroyed, so the new one needs its own.
    QSignalSpy reabrir(panel.get(), &MilestoneDetailsWidget::onStatusChange);
    completar = w<QAbstractButton>(QStringLiteral("hito-completar"));
    EXPECT_EQ(completar->text(), QStringLiteral("Reabrir tarea"));
    EXPECT_EQ(w(QStringLiteral("hito-completar-ayuda")), nullptr);
    completar->click();
    ASSERT_EQ(reabrir.count(), 1);
    // Reopening sends an empty status, the opposite of "completed" above.
    EXPECT_TRUE(reabrir.at(0).at(0).toString().isEmpty());
}

// Checks the menu as text, with "-" for a separator. The separator belongs to the optional
// entries: with neither copy nor chat the menu starts directly at the complete action, with no
// line above it.
TEST_F(Ticket, ElMenuDeAccionesOfreceLoQueSeLeDio) {
    const struct {
        bool copiar;
        bool chat;
        const char* items;
    } casos[] = {
        {false, false, "Completar y cerrar tarea|Eliminar tarea"},
        {true, true, "Copiar tarea|Ir al chat|-|Completar y cerrar tarea|Eliminar tarea"},
        {false, true, "Ir al chat|-|Completar y cerrar tarea|Eliminar tarea"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.items);
        MilestoneActionsMenu menu(caso.copiar, caso.chat, nullptr);
        QMenu* lista = menu.construirMenu();
        QStringList items;
        for (QAction* a : lista->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        EXPECT_EQ(items.join(u'|'), QString::fromUtf8(caso.items));
        // construirMenu() hands over a menu the caller has to delete, here at the end of each
        // case.
        delete lista;
    }
    // "completed" without a check, and without changes in the panel, goes on at once.
    MilestoneActionsMenu menu(false, false, panel.get());
    QSignalSpy elegido(&menu, &MilestoneActionsMenu::onSelected);
    // The choice is a coroutine, since it may have to ask first. runTask carries it to its end, so
    // the signal can be counted on the next line without waiting.
    runTask(menu.elegir(QStringLiteral("completed")));
    ASSERT_EQ(elegido.count(), 1);
    EXPECT_EQ(elegido.at(0).at(0).toString(), QStringLiteral("completed"));
}

class DestinoDePrueba : public DestinoDeFotos {
public:
    bool respuesta = true;
    struct Agregada {
        QString nombre;
        QString tipo;
    };
    std::vector<Agregada> agregadas;
    QCoro::Task<bool> agregarFoto(QByteArray, QString nombre, QString tipo) override {
        agregadas.push_back({nombre, tipo});
        co_return respuesta;
    }
    QCoro::Task<bool> quitarFoto(FotoVisible) override { co_return respuesta; }
};

// Gives an empty string when no toast is up, so a missing message shows as a plain text mismatch
// instead of a null pointer.
QString toastEnPantalla() {
    auto* t = Toaster::enPantalla();
    return t ? t->texto() : QString();
}

// Three files of which the second is no image: the first and the third go to the host, and
// "Eso no es una imagen" is said; a capture is named "captura_<ms>.png".
TEST_F(Ticket, LaTiraDeFotosAgregaArchivosYCapturas) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage imagen(8, 8, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    const QString a = dir.filePath(QStringLiteral("a.png"));
    const QString c = dir.filePath(QStringLiteral("c.jpg"));
    ASSERT_TRUE(imagen.save(a));
    ASSERT_TRUE(imagen.save(c));
    const QString b = dir.filePath(QStringLiteral("b.png"));
    {
        // The file is called .png but holds text. The strip can only turn it down by looking at
        // the content, and the file after it must still be handled.
        QFile texto(b);
        ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
        texto.write("esto no es una imagen");
    }
    DestinoDePrueba destino;
    // Declared after destino, so it is destroyed first and never outlives the destination it
    // points to. Being on the stack, it also leaves its parent panel before the fixture deletes
    // that panel.
    TareaFotos fotos({}, &destino, false, panel.get(), clock);
    // Hides anything already on screen, so the text read below can only come from this call.
    Toaster::ocultar();
    runTask(fotos.agregarArchivos({a, b, c}));
    ASSERT_EQ(destino.agregadas.size(), 2u);
    // The clock stands still while the files are added, so both photos carry the same number and
    // differ only in the extension, which is kept from the source file: .png for a.png, .jpg for
    // c.jpg.
    EXPECT_EQ(destino.agregadas[0].nombre, QStringLiteral("foto_%1.png").arg(clock.now()));
    EXPECT_EQ(destino.agregadas[1].nombre, QStringLiteral("foto_%1.jpg").arg(clock.now()));
    EXPECT_EQ(toastEnPantalla(), QStringLiteral("Eso no es una imagen"));

    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        imagen.save(&buffer, "PNG");
    }
    // Moves the clock so the capture's name must take the new time. A time remembered from the
    // first photos would fail the check.
    clock.advance(1234);
    runTask(fotos._agregarBytes(png, QStringLiteral("captura")));
    ASSERT_EQ(destino.agregadas.size(), 3u);
    EXPECT_EQ(destino.agregadas[2].nombre, QStringLiteral("captura_%1.png").arg(clock.now()));
    EXPECT_EQ(destino.agregadas[2].tipo, QStringLiteral("captura"));

    // A refusal: the pending thumbnail goes and the failure is said.
    destino.respuesta = false;
    // While the destination answers, the photo counts as pending. After a refusal the count must
    // return to 0, or a thumbnail would stay for a photo that was never stored.
    runTask(fotos.agregar(png, QStringLiteral("png")));
    girar();
    EXPECT_EQ(fotos.pendientes(), 0);
    EXPECT_EQ(toastEnPantalla(), QStringLiteral("No se pudo agregar la foto"));
}

// The compact strip in a narrow host: its thumbnails keep 12 px free at both ends of their
// row and 8 px under them, a line parts them from the action row, and "Agregar foto" fills
// that row's free width with its icon and label at the start.
TEST(TiraCompacta, LasMiniaturasDejanSusMargenesYAgregarFotoEmpiezaALaIzquierda) {
    QImage imagen(8, 8, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        imagen.save(&buffer, "PNG");
    }
    // One thumbnail fits in the 420 px host and six do not, so both the resting row and the
    // scrolling one are covered.
    for (const int n : {1, 6}) {
        SCOPED_TRACE(n);
        std::vector<FotoVisible> fotos;
        for (int i = 0; i < n; ++i) {
            FotoVisible f;
            f.type = QStringLiteral("foto");
            f.name = QStringLiteral("f%1.png").arg(i);
            f.bytes = png;
            fotos.push_back(f);
        }
        DestinoDePrueba destino;
        QWidget anfitrion;
        auto* columna = new QVBoxLayout(&anfitrion);
        columna->setContentsMargins(0, 0, 0, 0);
        auto* tira = new TareaFotos(fotos, &destino, true, &anfitrion);
        columna->addWidget(tira);
        columna->addStretch(1);
        anfitrion.resize(420, 300);
        anfitrion.show();
        QApplication::processEvents();

        auto* fila = tira->findChild<QScrollArea*>(QStringLiteral("tarea-fotos-fila"));
        ASSERT_NE(fila, nullptr);
        // The 80 px of a thumbnail plus the 8 px kept free under it.
        EXPECT_EQ(fila->height(), 88);
        std::vector<QWidget*> miniaturas;
        // Only direct children of the row are wanted, so a widget with the same name nested deeper
        // is not counted as a thumbnail.
        for (QWidget* m : fila->widget()->findChildren<QWidget*>(QStringLiteral("tarea-foto"), Qt::FindDirectChildrenOnly))
            miniaturas.push_back(m);
        ASSERT_EQ(static_cast<int>(miniaturas.size()), n);
        // findChildren follows the order of the child list, not the place on screen. Sorting by x
        // makes front() the leftmost thumbnail and back() the rightmost.
        std::sort(miniaturas.begin(), miniaturas.end(), [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
        EXPECT_EQ(miniaturas.front()->x(), 12);
        EXPECT_EQ(miniaturas.front()->y(), 0);
        EXPECT_EQ(miniaturas.front()->height(), 80);
        if (n == 6) {
            // Wider than the host: the row scrolls, and its end keeps 12 px after the last one.
            EXPECT_EQ(fila->widget()->width() - miniaturas.back()->geometry().right() - 1, 12);
            EXPECT_EQ(miniaturas[1]->x() - miniaturas[0]->geometry().right() - 1, 8);
        }

        // A 1 px line between the thumbnails and the action row.
        auto* linea = tira->findChild<QWidget*>(QStringLiteral("tarea-fotos-linea"));
        auto* acciones = tira->findChild<QWidget*>(QStringLiteral("tarea-fotos-acciones"));
        ASSERT_NE(linea, nullptr);
        ASSERT_NE(acciones, nullptr);
        EXPECT_EQ(linea->height(), 1);
        EXPECT_GE(linea->y(), fila->geometry().bottom());
        // bottom() is the last pixel of the line itself, so this lets the action row follow it
        // without a gap but not start above it.
        EXPECT_LE(linea->geometry().bottom(), acciones->y());

        auto* elegir = tira->findChild<QPushButton*>(QStringLiteral("tarea-foto-elegir"));
        auto* pegar = tira->findChild<QWidget*>(QStringLiteral("tarea-foto-pegar"));
        ASSERT_NE(elegir, nullptr);
        ASSERT_NE(pegar, nullptr);
        EXPECT_EQ(elegir->x(), 0);
        // The host's 420 px less the three icon buttons of 44 px and 40 px left for gaps: the
        // button must be wider than 248 px, so it really takes the free space and is not just as
        // wide as its label.
        EXPECT_GT(elegir->width(), 420 - 3 * 44 - 40);
        // The icon (in the accent colour, the only saturated pixels of the button) stands at
        // the start, past the padding, not half of what is left over.
        const QImage cuadro = elegir->grab().toImage();
        // Scans the painted button column by column from the left and stops at the first column
        // holding a strongly coloured pixel, which is the icon's left edge. The grey or plain
        // tones of label and background stay under the saturation limit. -1 means that none was
        // found.
        int icono = -1;
        for (int x = 0; x < cuadro.width() && icono < 0; ++x)
            for (int y = 0; y < cuadro.height(); ++y) {
                const QColor p = cuadro.pixelColor(x, y);
                if (p.hsvSaturation() > 120 && p.value() > 60) {
                    icono = x;
                    break;
                }
            }
        ASSERT_GE(icono, 0) << "no icon painted";
        EXPECT_LE(icono, 28);
    }
}

// The compact strip's "Agregar foto" at a few host widths: whole while its label fits, cut
// with an ellipsis when it does not (a shorter cut the narrower), and never pushing the three
// icon buttons out of the row or overlapping them.
TEST(TiraCompacta, AgregarFotoSeAcortaConPuntosSuspensivosCuandoNoCabe) {
    const QString completo = QStringLiteral("Agregar foto");
    // Ordered from wide to narrow on purpose: each cut label is compared with the one before it,
    // so changing the order would break the check that narrower means shorter.
    const struct {
        int ancho;
        bool entero;
    } casos[] = {{420, true}, {300, true}, {250, false}, {225, false}};
    // One more than the full 12 characters, so 13. The first cut label, ellipsis included, may
    // thus have up to 12 characters, and each later one must be shorter than the last.
    int anterior = completo.size() + 1;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ancho);
        DestinoDePrueba destino;
        QWidget anfitrion;
        auto* columna = new QVBoxLayout(&anfitrion);
        columna->setContentsMargins(0, 0, 0, 0);
        auto* tira = new TareaFotos({}, &destino, true, &anfitrion);
        columna->addWidget(tira);
        columna->addStretch(1);
        anfitrion.resize(c.ancho, 200);
        anfitrion.show();
        QApplication::processEvents();
        // A layout does not let a window become smaller than its contents' minimum. If the button
        // insisted on its full label, the host would stay wider than asked and the narrow cases
        // would prove nothing.
        ASSERT_EQ(anfitrion.width(), c.ancho) << "the strip does not let its host narrow";

        auto* acciones = tira->findChild<QWidget*>(QStringLiteral("tarea-fotos-acciones"));
        auto* elegir = tira->findChild<QPushButton*>(QStringLiteral("tarea-foto-elegir"));
        ASSERT_NE(acciones, nullptr);
        ASSERT_NE(elegir, nullptr);
        const QString texto = elegir->text();
        if (c.entero) {
            EXPECT_EQ(texto, completo);
        } else {
            ASSERT_TRUE(texto.endsWith(QChar(0x2026))) << texto.toStdString();
            EXPECT_TRUE(completo.startsWith(texto.chopped(1))) << texto.toStdString();
            EXPECT_LT(texto.size(), anterior) << texto.toStdString();
            anterior = static_cast<int>(texto.size());
        }
        // Moves along the row: each icon button must start past the right edge of the previous
        // widget, so one comparison per step rules out both overlaps and a changed order. The last
        // edge must still lie inside the action row.
        int derecha = elegir->geometry().right();
        for (const char* clave : {"tarea-foto-pegar", "tarea-foto-camara", "tarea-foto-captura"}) {
            auto* b = tira->findChild<QWidget*>(QString::fromLatin1(clave));
            ASSERT_NE(b, nullptr) << clave;
            EXPECT_EQ(b->size(), QSize(44, 44)) << clave;
            EXPECT_GT(b->x(), derecha) << clave;
            derecha = b->geometry().right();
        }
        EXPECT_LT(derecha, acciones->width());
    }
}

// In edit mode a photo added to the strip waits for the save: the save uploads it with no
// task update and says "Cambios guardados".
TEST_F(Ticket, UnaFotoAgregadaEsperaAlGuardado) {
    editar();
    ASSERT_NE(panel->fotosEditables(), nullptr);
    QImage imagen(8, 8, QImage::Format_RGB32);
    imagen.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    // Edit mode only holds the photo back. The session reports changes at once, while nothing is
    // uploaded until the save button is pressed below.
    runTask(panel->fotosEditables()->agregar(png, QStringLiteral("png")));
    girar();
    EXPECT_TRUE(sesion->_hayCambios());
    EXPECT_EQ(panel->barra()->estado()->text(), QStringLiteral("Cambios sin guardar"));
    // The added photo makes the panel rebuild, so the strip is asked for again instead of keeping
    // the pointer used above.
    ASSERT_NE(panel->fotosEditables(), nullptr);
    EXPECT_EQ(panel->fotosEditables()->findChildren<QWidget*>(QStringLiteral("tarea-foto")).size(), 1);
    panel->barra()->guardar()->click();
    ASSERT_TRUE(waitUntil([&] { return !avisos.empty(); }, 2000));
    EXPECT_EQ(avisos.back(), QStringLiteral("Cambios guardados"));
    EXPECT_TRUE(anfitrion->updates.empty()) << "only a photo: no task update";
    // Exactly one upload, with the name formed when the photo was added. The clock has not moved
    // since, so clock.now() still gives the same number.
    EXPECT_EQ(anfitrion->fotos, std::vector<QString>{QStringLiteral("foto_%1.png").arg(clock.now())});
}

// The ticket page fades in over 180 ms and out over 140 ms; the zoom of other pages stays.
TEST(RutaDeTicketTest, EntraYSaleConUnFundido) {
    ManualClock reloj;
    Navigator navegador(nullptr, reloj);
    navegador.resize(800, 600);
    // The root page has to be there first: the ticket opens on top of it, and pop() needs a page
    // to go back to.
    navegador.push(std::make_unique<RutaRaiz>([](QWidget* p) { return new QWidget(p); }));
    navegador.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navegador));
    // The opener gets a widget of the current page, not the navigator itself, and builds the
    // ticket's content through the function passed to it.
    ASSERT_NE(abrirTicket(navegador.actual()->pagina(), [](QWidget* p) { return new QLabel(QStringLiteral("T"), p); }),
              nullptr);
    auto* entrada = qobject_cast<TransicionDePagina*>(navegador.transicion());
    ASSERT_NE(entrada, nullptr);
    EXPECT_TRUE(entrada->fundido());
    EXPECT_EQ(entrada->duracionMs(), 180);
    EXPECT_EQ(navegador.actual()->pagina()->objectName(), QStringLiteral("detalle-de-tarea"));
    // 200 ms is past the 180 ms of the entry, so it is over before the page is popped and the next
    // transition read is the exit. The same step later outlasts the 140 ms exit.
    reloj.advance(200);
    QApplication::processEvents();
    ASSERT_TRUE(navegador.pop());
    auto* salida = qobject_cast<TransicionDePagina*>(navegador.transicion());
    ASSERT_NE(salida, nullptr);
    EXPECT_TRUE(salida->fundido());
    EXPECT_EQ(salida->duracionMs(), 140);
    reloj.advance(200);
    QApplication::processEvents();
    // An ordinary route pushed after the ticket shows that the fade belongs to the ticket's own
    // route and did not change the navigator for other pages.
    navegador.push(std::make_unique<Ruta>([](QWidget* p) { return new QWidget(p); }));
    auto* otra = qobject_cast<TransicionDePagina*>(navegador.transicion());
    ASSERT_NE(otra, nullptr);
    EXPECT_FALSE(otra->fundido());
    EXPECT_EQ(otra->duracionMs(), TransicionDePagina::kDuracionMs);
}

class RespondedorDePrueba : public RespondedorDePregunta {
public:
    bool respuesta = false;
    std::vector<std::pair<QString, bool>> respuestas;
    QCoro::Task<bool> responder(QString texto, bool crear) override {
        respuestas.emplace_back(texto, crear);
        co_return respuesta;
    }
};

// An unanswered question: blank text enables nothing; a refused answer keeps the text and says
// so; an accepted one empties the field. Without anyone to answer it only says nobody did.
TEST_F(Ticket, LaPreguntaSeRespondeOSeDiceQueNadieLoHizo) {
    // Declared before the section that points to it, so it outlives that section. The fixture's
    // panel plays no part in this test; the section is built on its own.
    RespondedorDePrueba respondedor;
    PreguntaDeTicket pregunta;
    pregunta.esPregunta = true;
    SeccionDePregunta seccion(pregunta, &respondedor, false);
    auto* campo = seccion.findChild<QPlainTextEdit*>(QStringLiteral("pregunta-campo-respuesta"));
    auto* responder = seccion.findChild<QPushButton*>(QStringLiteral("pregunta-responder"));
    auto* yCrear = seccion.findChild<QPushButton*>(QStringLiteral("pregunta-responder-y-crear"));
    ASSERT_TRUE(campo && responder && yCrear);
    campo->setPlainText(QStringLiteral("   "));
    EXPECT_FALSE(responder->isEnabled());
    EXPECT_FALSE(yCrear->isEnabled());
    // The spaces around the text are there to tell two things apart: the answer is sent trimmed,
    // "El martes", while the field keeps exactly what was typed after a refusal.
    campo->setPlainText(QStringLiteral(" El martes "));
    EXPECT_TRUE(yCrear->isEnabled());
    yCrear->click();
    girar();
    ASSERT_EQ(respondedor.respuestas.size(), 1u);
    EXPECT_EQ(respondedor.respuestas[0], std::make_pair(QStringLiteral("El martes"), true));
    auto* error = seccion.findChild<QLabel*>(QStringLiteral("pregunta-error"));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("No se pudo enviar la respuesta. Probá de nuevo."));
    // The section may rebuild itself to show the error, so the field is found again before its
    // text is read.
    campo = seccion.findChild<QPlainTextEdit*>(QStringLiteral("pregunta-campo-respuesta"));
    EXPECT_EQ(campo->toPlainText(), QStringLiteral(" El martes "));

    respondedor.respuesta = true;
    seccion.findChild<QPushButton*>(QStringLiteral("pregunta-responder"))->click();
    girar();
    // The plain button sends false where the other one sent true, so the two cannot be wired to
    // the same action unnoticed. The text is again the one kept from the refused attempt.
    EXPECT_EQ(respondedor.respuestas.back(), std::make_pair(QStringLiteral("El martes"), false));
    EXPECT_EQ(seccion.findChild<QLabel*>(QStringLiteral("pregunta-error")), nullptr);
    EXPECT_TRUE(
        seccion.findChild<QPlainTextEdit*>(QStringLiteral("pregunta-campo-respuesta"))->toPlainText().isEmpty());

    // With a null answerer the section offers no field at all, only the line saying that nobody
    // has answered.
    SeccionDePregunta cerrada(pregunta, nullptr, false);
    EXPECT_EQ(cerrada.findChild<QPlainTextEdit*>(), nullptr);
    ASSERT_NE(cerrada.findChild<QLabel*>(QStringLiteral("pregunta-sin-respuesta")), nullptr);
    EXPECT_EQ(cerrada.findChild<QLabel*>(QStringLiteral("pregunta-sin-respuesta"))->text(),
              QStringLiteral("Todavía nadie la respondió."));
}

// What is typed in the answer survives the panel's rebuilds (a newer version of the task).
TEST_F(Ticket, LaRespuestaEscritaSobreviveAUnaVersionNueva) {
    RespondedorDePrueba respondedor;
    FichaDeTicket ficha;
    ficha.taskId = QStringLiteral("t1");
    ficha.puedeResponder = true;
    ficha.pregunta = PreguntaDeTicket{true, std::nullopt, QString(), std::nullopt, std::nullopt};
    // abrir() passes default options, which have no answerer, so the panel is made by hand here on
    // the same session. The old one goes first, leaving a single panel on that session.
    panel.reset();
    MilestoneDetailsWidget::Opciones o;
    o.respondedor = &respondedor;
    panel = std::make_unique<MilestoneDetailsWidget>(sesion, ficha, o);
    panel->resize(1200, 800);
    panel->show();
    girar();
    ASSERT_NE(panel->seccionDePregunta(), nullptr);
    EXPECT_EQ(panel->seccionDePregunta()->objectName(), QStringLiteral("pregunta-de-t1"));
    auto* campo = panel->findChild<QPlainTextEdit*>(QStringLiteral("pregunta-campo-respuesta"));
    ASSERT_NE(campo, nullptr);
    campo->setPlainText(QStringLiteral("Mañana"));
    // Taken after typing, so the comparison below proves that the newer task really caused a
    // rebuild. Without it the text could survive simply because nothing was built again.
    const int antes = panel->construcciones();
    Json nueva = tarea();
    // The change is in a field other than the question, as when someone else edits the task while
    // an answer is being written.
    nueva["notes"] = "Otra nota";
    sesion->ponerTarea(nueva);
    girar();
    EXPECT_GT(panel->construcciones(), antes);
    campo = panel->findChild<QPlainTextEdit*>(QStringLiteral("pregunta-campo-respuesta"));
    ASSERT_NE(campo, nullptr);
    EXPECT_EQ(campo->toPlainText(), QStringLiteral("Mañana"));
}

// The files and audios: one row each, read by assistive tools as its name and what it is; in
// edit mode each has its remove button, which takes that attachment (not a photo) off.
TEST_F(Ticket, LosAdjuntosSeLeenYSeQuitanEnEdicion) {
    Json t = tarea();
    t["attachments"] = Json::array({{{"id", "f1"}, {"type", "foto"}, {"mediaUrl", "/m/f1.jpg"}},
                                    {{"id", "a1"}, {"type", "archivo"}, {"name", "plano.pdf"}, {"date", "Ayer"}},
                                    {{"id", "a2"}, {"type", "audio"}, {"name", "nota.m4a"}}});
    FichaDeTicket ficha;
    // Photos are left out of these rows, so the numbering skips them: adjunto-0 is plano.pdf, the
    // second entry of the list, and adjunto-1 is nota.m4a, the third.
    ficha.adjuntos = adjuntosDeTicket(t["attachments"]);
    abrir(t, ficha);
    ASSERT_NE(w(QStringLiteral("adjunto-1")), nullptr);
    // Name, then kind, then the date after a dot when there is one. The audio has no date, so its
    // text ends at "Audio" with no dot left hanging.
    EXPECT_EQ(w(QStringLiteral("adjunto-0"))->accessibleName(), QStringLiteral("plano.pdf, Archivo • Ayer"));
    EXPECT_EQ(w(QStringLiteral("adjunto-1"))->accessibleName(), QStringLiteral("nota.m4a, Audio"));
    EXPECT_EQ(w(QStringLiteral("adjunto-quitar-0")), nullptr);
    editar();
    auto* quitar = w<QToolButton>(QStringLiteral("adjunto-quitar-1"));
    ASSERT_NE(quitar, nullptr);
    EXPECT_EQ(quitar->accessibleName(), QStringLiteral("Quitar nota.m4a"));
    // Row 1 is the audio. The session drops it from its pending attachments at once, before any
    // save, and must leave a1 as the only non-photo. An index counted over the full list would
    // remove the wrong entry.
    quitar->click();
    ASSERT_EQ(sesion->adjuntos().size(), 1u);
    EXPECT_EQ(sesion->adjuntos()[0].value("id", ""), "a1");
    EXPECT_EQ(sesion->_fotosVisibles().size(), 1u) << "the photo stays";
}

}  // namespace
}  // namespace tolvan::test
