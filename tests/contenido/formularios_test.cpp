// The poll and event forms: their fields and rules as the user meets them, what they build,
// and the calendar file of an event handed to the system.

#include "features/workspace/presentation/widgets/contenido/archivo_de_calendario.h"
#include "features/workspace/presentation/widgets/contenido/crear_encuesta_screen.h"
#include "features/workspace/presentation/widgets/contenido/crear_evento_screen.h"

#include "core/clock.h"
#include "core/media/abrir_archivo.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace tolvan {
namespace {

// Every form is built on the stack inside a test with `ventana` as its parent. The fixture
// outlives the test body, so the form is destroyed first and takes itself off the window; a form
// kept longer than its window would be deleted twice.
class Formularios : public ::testing::Test {
protected:
    // The window is shown first because a child widget becomes visible only inside a visible
    // parent: the `show()` of each form would otherwise leave it hidden, unable to take the focus.
    void SetUp() override {
        ventana.resize(1200, 800);
        ventana.show();
    }
    // The index is the place in the list now, not a fixed identity: once an option is removed, the
    // field behind it answers to the freed number. A null result means there is no such field, and
    // the tests use that to prove one was not added.
    QLineEdit* campo(QWidget& f, int i) {
        return f.findChild<QLineEdit*>(QStringLiteral("encuesta-campo-") + QString::number(i));
    }
    // Puts a text into a field as a visit to it would: focus, text, then a turn of the event loop
    // so that the form's answer is done on return. A missing field ends only this helper, since a
    // fatal assertion returns from the function it stands in; the test itself goes on.
    void escribir(QWidget& f, int i, const QString& t) {
        QLineEdit* c = campo(f, i);
        ASSERT_NE(c, nullptr) << i;
        // The focus has to move along with the text, because an emptied option is removed when the
        // focus leaves it.
        c->setFocus();
        c->setText(t);
        QCoreApplication::processEvents();
    }
    QAbstractButton* boton(QWidget& f, const char* clave) {
        return f.findChild<QAbstractButton*>(QString::fromUtf8(clave));
    }
    // Counts the buttons the user would see, not those that exist: hidden ones are found as well
    // and add 0. `isVisibleTo` looks only at the widgets up to the form, so the count does not
    // depend on the window being on screen.
    int visibles(QWidget& f, const char* clave) {
        int n = 0;
        for (auto* b : f.findChildren<QToolButton*>(QString::fromUtf8(clave))) n += b->isVisibleTo(&f);
        return n;
    }

    // Thursday 5 March 2026, 23:40 local time.
    ManualClock reloj{QDateTime(QDate(2026, 3, 5), QTime(23, 40)).toMSecsSinceEpoch()};
    QWidget ventana;
};

// Follows a poll from the two starting fields to what is sent, with the send button's state
// checked after each change.
TEST_F(Formularios, LaEncuestaSumaCamposHastaDoceYSeEnviaValida) {
    CrearEncuestaScreen f(reloj, &ventana);
    f.resize(600, 700);
    f.show();
    EXPECT_TRUE(boton(f, "encuesta-varias")->isChecked());
    EXPECT_FALSE(boton(f, "encuesta-ocultar")->isChecked());
    ASSERT_NE(campo(f, 1), nullptr);
    EXPECT_EQ(campo(f, 2), nullptr) << "two fields to start";
    QAbstractButton* enviar = boton(f, "encuesta-enviar");
    EXPECT_FALSE(enviar->isEnabled());
    EXPECT_EQ(enviar->toolTip(), QStringLiteral("Escribí la pregunta y dos opciones"));

    // The blank question goes in before the options, so that later, with two valid options in
    // place, the spaces are the only thing left that can keep the button off.
    f.findChild<QPlainTextEdit*>(QStringLiteral("encuesta-pregunta"))->setPlainText(QStringLiteral("   "));
    escribir(f, 0, QStringLiteral("Pizza"));
    escribir(f, 1, QStringLiteral("Sushi"));
    // Writing into field 0 adds nothing because field 1 is still the last; writing into field 1
    // brings field 2.
    ASSERT_NE(campo(f, 2), nullptr) << "typing into the last adds one";
    EXPECT_FALSE(enviar->isEnabled()) << "a question of spaces";
    f.findChild<QPlainTextEdit*>(QStringLiteral("encuesta-pregunta"))->setPlainText(QStringLiteral(" ¿Qué comemos? "));
    EXPECT_TRUE(enviar->isEnabled());
    EXPECT_EQ(enviar->toolTip(), QStringLiteral("Enviar encuesta"));

    // Runs past the limit on purpose. Writing into field 2 adds field 3 and so on, until writing
    // into field 10 adds field 11, the twelfth; writing into 11 adds none, and 12 to 14 are
    // skipped because `campo` returns null.
    for (int i = 2; i < 15; ++i)
        if (campo(f, i)) escribir(f, i, QStringLiteral("Opción %1").arg(i));
    EXPECT_EQ(f.campos().size(), 12);
    EXPECT_EQ(campo(f, 12), nullptr) << "the 13th never appears";

    // An optional tells a signal that never came from one with an empty poll. `click()` does
    // nothing on a disabled button, so a form that wrongly refuses to send fails at the
    // `has_value` check.
    std::optional<NuevaEncuesta> enviada;
    QObject::connect(&f, &CrearEncuestaScreen::enviada, [&](const NuevaEncuesta& e) { enviada = e; });
    enviar->click();
    ASSERT_TRUE(enviada.has_value());
    // The question was typed with a space at each end and is sent without them.
    EXPECT_EQ(enviada->question(), QStringLiteral("¿Qué comemos?"));
    // All twelve fields carry text by now, so the options sent are as many as the fields.
    EXPECT_EQ(enviada->options().size(), 12);
    EXPECT_TRUE(enviada->multiple());
}

// An option emptied in the middle of the list stays while it has the focus and goes when the focus
// leaves; the fields after it move up.
TEST_F(Formularios, UnaOpcionVaciadaSeCierraAlSalirYElTextoSeLimita) {
    CrearEncuestaScreen f(reloj, &ventana);
    f.show();
    escribir(f, 0, QStringLiteral("A"));
    escribir(f, 1, QStringLiteral("B"));
    escribir(f, 2, QStringLiteral("C"));
    // Three texts, plus the empty field that writing the third one added.
    ASSERT_EQ(f.campos().size(), 4);
    // The last field is empty too, yet it offers no removal: it is the place for the next option.
    EXPECT_EQ(visibles(f, "encuesta-quitar"), 0);
    escribir(f, 1, QString());
    EXPECT_EQ(visibles(f, "encuesta-quitar"), 1) << "an empty middle field offers to be removed";
    campo(f, 3)->setFocus();  // the focus leaves the emptied field
    // Two turns of the event loop, so that work queued while the first one runs also gets its
    // chance before the fields are counted.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.campos().size(), 3);
    // "C" was in field 2 and now answers as field 1, while the empty last field went from 3 to 2.
    EXPECT_EQ(campo(f, 1)->text(), QStringLiteral("C"));
    EXPECT_EQ(campo(f, 0)->maxLength(), 100);
    auto* pregunta = f.findChild<QPlainTextEdit*>(QStringLiteral("encuesta-pregunta"));
    pregunta->setPlainText(QString(255, QLatin1Char('x')));
    // `setPlainText` leaves the cursor at the start; it is moved so that the keys land after the
    // 255th character, where a user reaching the limit would be typing.
    pregunta->moveCursor(QTextCursor::End);
    QTest::keyClicks(pregunta, QStringLiteral("yz"));
    EXPECT_EQ(pregunta->toPlainText().size(), 255) << "input beyond 255 is refused";
}

// From the keyboard alone: Tab goes from the question through the options, in their order
// (a field typed into adds the next one), before the settings and the send button.
TEST_F(Formularios, TabRecorreLasOpcionesAntesQueLosAjustes) {
    // `QApplication::focusWidget()` is null while no window of the program is active, so the test
    // cannot follow the focus until the window system has activated this one.
    ventana.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
    CrearEncuestaScreen f(reloj, &ventana);
    f.resize(600, 700);
    f.show();
    auto* pregunta = f.findChild<QPlainTextEdit*>(QStringLiteral("encuesta-pregunta"));
    // The form gives the question the keyboard once it shows.
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), pregunta);
    QTest::keyClicks(pregunta, QStringLiteral("Que comemos?"));
    // The focus chain from the question, skipping what does not take Tab (hidden buttons).
    const auto siguienteConTab = [] {
        // The key goes to whichever widget has the focus now, so each call follows one link of the
        // chain. The events are processed before the next widget is read, to let the form finish
        // what the move set off.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        return QApplication::focusWidget();
    };
    QStringList recorrido;
    // The first Tab leads from the question to field 0. "Sushi" in field 1 creates field 2 and
    // "Empanadas" in field 2 creates field 3, so fields made after the form was built must also be
    // placed before the settings in the chain.
    for (const char* texto : {"Pizza", "Sushi", "Empanadas"}) {
        QWidget* w = siguienteConTab();
        ASSERT_NE(w, nullptr);
        recorrido << w->objectName();
        // A stop that is no text field receives no keys but its name is still recorded, so a wrong
        // order shows up whole in the comparison after the loop.
        if (auto* campo = qobject_cast<QLineEdit*>(w)) QTest::keyClicks(campo, QString::fromUtf8(texto));
    }
    EXPECT_EQ(recorrido, (QStringList{QStringLiteral("encuesta-campo-0"), QStringLiteral("encuesta-campo-1"),
                                      QStringLiteral("encuesta-campo-2")}));
    // The empty last field, then the first setting.
    EXPECT_EQ(siguienteConTab()->objectName(), QStringLiteral("encuesta-campo-3"));
    QWidget* ajuste = siguienteConTab();
    // The stop counts as the first setting whether the focus is on the switch itself or on a
    // widget that contains it.
    EXPECT_TRUE(ajuste == boton(f, "encuesta-varias") || ajuste->isAncestorOf(boton(f, "encuesta-varias")) ||
                ajuste->objectName() == QStringLiteral("encuesta-varias"))
        << ajuste->objectName().toStdString();
    // Still three texts and one empty field: passing through the empty last one with Tab neither
    // adds nor removes any.
    ASSERT_EQ(f.campos().size(), 4);
    EXPECT_EQ(f.campos().campos()[2].texto, QStringLiteral("Empanadas"));
}

// The closing time is chosen in two steps, day and then hour, each in its own modal layer.
// Cancelling the first step leaves the poll without a closing time; cancelling only the second
// keeps the chosen day with a proposed hour.
TEST_F(Formularios, CancelarElDiaDejaElCierreApagado) {
    CrearEncuestaScreen f(reloj, &ventana);
    f.show();
    QAbstractButton* cierre = boton(f, "encuesta-cierre");
    cierre->click();
    QCoreApplication::processEvents();
    // The click by itself must not leave the switch on: until a day is confirmed there is no
    // closing time for it to stand for.
    EXPECT_FALSE(cierre->isChecked()) << "off while the day is being chosen";
    // The pickers open in a layer over the window, not inside the form, so they are looked up from
    // the top layer. It is asked for again after each step, as the earlier pointer may belong to a
    // layer already closed.
    CapaModal* capa = CapaModal::arriba(&ventana);
    ASSERT_NE(capa, nullptr);
    auto* cancelar = capa->findChild<QPushButton*>(QStringLiteral("selector-de-dia-cancelar"));
    ASSERT_NE(cancelar, nullptr);
    cancelar->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(cierre->isChecked());
    EXPECT_FALSE(f.cierre().has_value());

    // Today, keeping the initial hour (23:40, already past tomorrow's proposal only by day):
    // choosing today with the time picker cancelled gives an hour from now.
    cierre->click();
    QCoreApplication::processEvents();
    capa = CapaModal::arriba(&ventana);
    ASSERT_NE(capa, nullptr);
    auto* calendario = capa->findChild<QWidget*>(QStringLiteral("selector-de-dia-calendario"));
    ASSERT_NE(calendario, nullptr);
    // The calendar is found as a plain `QWidget`, so its slot is called by name. The day is the
    // clock's own today, 5 March, and not the machine's.
    QMetaObject::invokeMethod(calendario, "setSelectedDate", Q_ARG(QDate, QDate(2026, 3, 5)));
    capa->findChild<QPushButton*>(QStringLiteral("selector-de-dia-listo"))->click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    CapaModal* hora = CapaModal::arriba(&ventana);
    ASSERT_NE(hora, nullptr);
    // This button exists only in the hour picker, so finding it shows that the top layer is the
    // second step and not the day picker still closing.
    ASSERT_NE(hora->findChild<QPushButton*>(QStringLiteral("selector-de-hora-cancelar")), nullptr);
    hora->findChild<QPushButton*>(QStringLiteral("selector-de-hora-cancelar"))->click();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.cierre().has_value());
    // One hour after 23:40 on the 5th is 00:40 on the 6th: the result falls on the day after the
    // chosen one, since an hour of today that is still to come is what counts.
    EXPECT_EQ(*f.cierre(), QDateTime::fromMSecsSinceEpoch(reloj.now()).addSecs(3600));
    EXPECT_TRUE(cierre->isChecked());
}

// At 23:40 the next whole hour is 0:00, which belongs to the next day, so the proposal has to move
// the date from 5 to 6 March together with the hour.
TEST_F(Formularios, UnEventoNuevoALas2340ProponeMananaALaCero) {
    CrearEventoScreen f(reloj, std::nullopt, &ventana);
    f.show();
    EXPECT_EQ(f.dia(), QDate(2026, 3, 6));
    EXPECT_EQ(f.hora(), QTime(0, 0));
    auto* nombre = f.findChild<QLineEdit*>(QStringLiteral("evento-titulo"));
    QAbstractButton* enviar = boton(f, "evento-enviar");
    EXPECT_EQ(enviar->toolTip(), QStringLiteral("Enviar evento"));
    // A name of spaces counts as no name, as the question of a poll does.
    nombre->setText(QStringLiteral("   "));
    EXPECT_FALSE(enviar->isEnabled());
    // Exactly at the limit the form can still be sent; only the key after it is refused.
    nombre->setText(QString(200, QLatin1Char('n')));
    QTest::keyClicks(nombre, QStringLiteral("x"));
    EXPECT_EQ(nombre->text().size(), 200) << "the 201st character is refused";
    EXPECT_TRUE(enviar->isEnabled());
    nombre->setText(QStringLiteral(" Asado "));

    QWidget* filaHora = f.findChild<QWidget*>(QStringLiteral("evento-hora"));
    EXPECT_TRUE(filaHora->isVisibleTo(&f));
    boton(f, "evento-todo-el-dia")->click();
    EXPECT_FALSE(filaHora->isVisibleTo(&f));
    std::optional<Evento> enviado;
    QObject::connect(&f, &CrearEventoScreen::enviado, [&](const Evento& ev) { enviado = ev; });
    enviar->click();
    ASSERT_TRUE(enviado.has_value());
    const Evento e = *enviado;
    EXPECT_EQ(e.title, QStringLiteral("Asado"));
    EXPECT_TRUE(e.allDay);
    // An all-day event is sent as 12:00 UTC of the chosen date, whatever the hour row had
    // proposed. From noon UTC a reader at UTC-12 sees 00:00 and one at UTC+11 sees 23:00, both
    // still on 6 March; a local midnight would slip to another date for many of them.
    EXPECT_EQ(e.startsAt.toUTC(), QDateTime(QDate(2026, 3, 6), QTime(12, 0), Qt::UTC));
    EXPECT_FALSE(e.place.has_value()) << "empty place: none, not an empty text";
    EXPECT_FALSE(e.description.has_value());
}

// `desdeLocal` with a date and no hour makes an all-day event. The form opened with it has to show
// that same date and offer to save changes instead of sending.
TEST_F(Formularios, EditarUnEventoDeTodoElDia) {
    const Evento inicial = Evento::desdeLocal(QStringLiteral("Feriado"), QDate(2026, 5, 1));
    CrearEventoScreen f(reloj, inicial, &ventana);
    f.show();
    EXPECT_EQ(f.dia(), QDate(2026, 5, 1));
    EXPECT_TRUE(boton(f, "evento-todo-el-dia")->isChecked());
    EXPECT_EQ(boton(f, "evento-enviar")->toolTip(), QStringLiteral("Guardar cambios"));
    // An all-day event has no hour of its own to show, so on switching it off the form proposes
    // one from the clock: 23:40 leads to 0:00.
    boton(f, "evento-todo-el-dia")->click();
    EXPECT_TRUE(f.findChild<QWidget*>(QStringLiteral("evento-hora"))->isVisibleTo(&f));
    EXPECT_EQ(f.hora(), QTime(0, 0)) << "the next whole hour";
}

// The folder and the launcher are replaced for the length of the test: the file is written to a
// temporary folder and its URL is recorded instead of being opened in an application.
TEST_F(Formularios, ElCalendarioDelSistemaRecibeElArchivoOAvisa) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    AbrirArchivo::carpetaBase() = dir.path();
    QUrl abierto;
    bool responde = true;
    // The launcher keeps references to `abierto` and `responde`. Changing `responde` later
    // therefore changes its answer, and `restablecer` has to take it out before these locals end.
    AbrirArchivo::lanzador() = [&](const QUrl& url) {
        abierto = url;
        return responde;
    };
    // The title holds what a file name cannot carry as it is: steps up to parent folders, a colon
    // and a slash. The name expected below keeps its words, with the slash turned into a space.
    const Evento e = Evento::desdeLocal(QStringLiteral("../../Reunión: plan/2026"), QDate(2026, 3, 10), 9, 30);
    EXPECT_TRUE(agregarEventoAlCalendario(&ventana, e, QStringLiteral("m1"), reloj));
    ASSERT_TRUE(abierto.isLocalFile());
    const QFileInfo archivo(abierto.toLocalFile());
    EXPECT_EQ(archivo.fileName(), QStringLiteral("Reunión plan 2026.ics"));
    // Canonical paths have links and ".." resolved, so this compares where the file really is. The
    // slash after the folder keeps a sibling whose name merely begins the same from matching, and
    // a file that does not exist gives an empty path, which fails too.
    EXPECT_TRUE(archivo.canonicalFilePath().startsWith(QDir(dir.path()).canonicalPath() + QLatin1Char('/')));
    QFile f(archivo.filePath());
    // The file must still be there after the call has returned, because an application opened with
    // its URL reads it later.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The message id becomes the UID, by which a calendar can recognise the same event when it is
    // added again.
    EXPECT_TRUE(f.readAll().contains("UID:m1"));
    EXPECT_EQ(Toaster::enPantalla(), nullptr);

    responde = false;  // no application takes calendar files
    EXPECT_FALSE(agregarEventoAlCalendario(&ventana, e, QStringLiteral("m1"), reloj));
    ASSERT_NE(Toaster::enPantalla(), nullptr);
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("No se pudo abrir el calendario"));
    // The toast belongs to the whole program, not to this window, so it is taken down by hand
    // before the next test looks for one.
    Toaster::ocultar();
    AbrirArchivo::restablecer();
}

}  // namespace
}  // namespace tolvan
