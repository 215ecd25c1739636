// The real sheet offscreen: a dialog on wide windows and a bottom sheet on narrow ones, typing
// a title, choosing options and creating (with the button and with Control+Enter), the
// question before discarding what was written, the subtasks' limit, pasting a picture into
// the description, and the task's photo strip in the sheet.

#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/opciones_de_hito.h"
#include "features/workspace/presentation/widgets/responsables/lista_de_responsables.h"
#include "features/workspace/presentation/widgets/responsables/selector_de_responsables.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/tarea_fotos.h"
#include "support/run_task.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDateTime>
#include <QGraphicsEffect>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tolvan::test {
namespace {

// Each fixture test drives the sheet the way a user would: abrir shows it over a shared window and
// leaves a coroutine waiting for its answer, w and clic find controls by object name and work
// them, and the checks read the live sheet->estado() or, once cerrada is true, resultado. Closing
// the sheet resumes the coroutine, which stores the answer and then raises cerrada. A test that
// opens the sheet several times has to close the previous one and clear cerrada before the next
// abrir. The stand-alone test builds the sheet directly, without the modal layer or the coroutine,
// to resize it freely.
const GrupoDestino kVentas{QStringLiteral("g1"),
                           QStringLiteral("Ventas"),
                           {QStringLiteral("Yo"), QStringLiteral("Ana"), QStringLiteral("Beto")},
                           {},
                           false};
// "Yo" is the sole member here, so moving the destination from Ventas to this group must drop Ana
// and leaves nobody else to add.
const GrupoDestino kCompras{QStringLiteral("g2"), QStringLiteral("Compras"), {QStringLiteral("Yo")}, {}, false};

// gtest builds a new fixture for each TEST_F, so the fields start fresh per test but not per turn
// of a loop inside one. Such loops call TearDown by hand and then reset the fields they read
// again.
class HojaDeHito : public ::testing::Test {
protected:
    // Opens the sheet over ventana and returns once its widget is visible. The ASSERT macros
    // return from this function only, so after a failure here the calling test goes on with
    // whatever sheet holds. cerrada must be false on entry, or later waits for the close end at
    // once.
    void abrir(int ancho, ParametrosDeMensajeAHito hoja) {
        ventana.resize(ancho, 900);
        ventana.show();
        ventana.activateWindow();
        // hasFocus() is true only inside the active window, so the keyboard checks depend on this
        // wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
        auto tarea = mostrarMensajeAHito(&ventana, std::move(hoja));
        // A QCoro task starts running when called, so esperar runs up to its co_await and control
        // comes back here with the sheet open. runner keeps that suspended coroutine for as long
        // as the sheet may still answer.
        runner = esperar(std::move(tarea));
        // The predicate assigns sheet on every poll, so when the wait succeeds the pointer belongs
        // to the sheet just opened and not to an earlier one.
        ASSERT_TRUE(waitUntil([&] { return (sheet = w<MensajeAHitoSheet>("mensaje-a-hito")) != nullptr; }));
    }
    // Takes the task by value so that it lives in the coroutine's frame while suspended. resultado
    // is written before cerrada, which lets a test that has seen cerrada read the answer; an empty
    // resultado means the sheet closed without creating anything.
    QCoro::Task<void> esperar(QCoro::Task<std::optional<DatosDeHito>> tarea) {
        resultado = co_await tarea;
        cerrada = true;
    }
    // Closes the layers from the top down until none is left, so a picker or a question still open
    // over the sheet goes before the sheet itself. gtest calls it after each test, and the looping
    // tests also call it between openings.
    void TearDown() override {
        while (CapaModal* capa = CapaModal::arriba(&ventana)) {
            capa->cerrar();
            QCoreApplication::processEvents();
        }
        // Gives the coroutine time to finish before the fixture's fields go away. The wait is
        // bounded and its outcome is not checked, so a sheet that never answers cannot hang the
        // run.
        waitUntil([&] { return cerrada; }, 1000);
    }
    // The smallest setup that can create a task: one group, no suggested title and no change of
    // destination. Each test alters its own copy before passing it to abrir.
    static ParametrosDeMensajeAHito conUnGrupo() {
        ParametrosDeMensajeAHito h;
        h.tituloDeHoja = QStringLiteral("Convertir en tarea");
        h.miNombre = QStringLiteral("Yo");
        h.grupos = {kVentas};
        return h;
    }
    template <typename T = QWidget>
    T* w(const char* clave) const {
        // The newest visible one: controls are rebuilt after every change, and shown on the
        // next turn of the loop.
        QCoreApplication::processEvents();
        // Later matches overwrite earlier ones, so the last visible widget in child order wins.
        // Null means that none is visible, which is how the tests check that a control is absent;
        // a caller that dereferences the result needs the control to be there.
        T* r = nullptr;
        for (T* x : ventana.findChildren<T*>(QString::fromLatin1(clave)))
            if (x->isVisible()) r = x;
        return r;
    }
    QPlainTextEdit* titulo() const { return w<QPlainTextEdit>("hito-titulo"); }
    // Counts the visible widgets sharing a name, which w cannot tell apart; the photo thumbnails,
    // for instance, are all called "tarea-foto".
    int visibles(const char* clave) const {
        QCoreApplication::processEvents();
        int n = 0;
        for (QWidget* x : ventana.findChildren<QWidget*>(QString::fromLatin1(clave))) n += x->isVisible() ? 1 : 0;
        return n;
    }
    // The named controls Tab reaches from the title, in order.
    QStringList ordenDeTab() const {
        // The focus chain is a ring that also holds hidden widgets and ones Tab skips, hence the
        // filter. The walk ends on coming back to the title, which is therefore not in the list,
        // and it needs the title to be visible, since inicio is dereferenced unchecked.
        QStringList orden;
        QWidget* inicio = titulo();
        for (QWidget* x = inicio->nextInFocusChain(); x && x != inicio; x = x->nextInFocusChain())
            if (x->isVisible() && (x->focusPolicy() & Qt::TabFocus) && !x->objectName().isEmpty())
                orden << x->objectName();
        return orden;
    }
    // True says only that a visible button was found: click() does nothing on a disabled one, and
    // this still returns true. The events are processed before returning so that the rebuilt
    // controls can be looked up next.
    bool clic(const char* clave) {
        auto* b = w<QAbstractButton>(clave);
        if (!b) return false;
        b->click();
        QCoreApplication::processEvents();
        return true;
    }

    QWidget ventana;
    // Not owned: it points into the window's widget tree and is stale once the sheet has closed.
    MensajeAHitoSheet* sheet = nullptr;
    QCoro::Task<void> runner;
    std::optional<DatosDeHito> resultado;
    // Nothing in the fixture lowers this again, so a test that reopens the sheet does it by hand.
    bool cerrada = false;
};

// The widths bracket the limit between the two forms: 901 still gives a dialog, while 900 already
// gives a bottom sheet.
TEST_F(HojaDeHito, DialogoEnVentanaAnchaYHojaEnLaAngosta) {
    const struct {
        int ancho;
        bool compacta;
    } casos[] = {{1200, false}, {901, false}, {900, true}, {420, true}};
    for (const auto& c : casos) {
        ParametrosDeMensajeAHito h = conUnGrupo();
        h.tituloSugerido = QStringLiteral("Sugerido");
        abrir(c.ancho, h);
        // A failed ASSERT inside abrir does not stop this test, so the pointer is checked before
        // it is used.
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->estado().hoja().compacta, c.compacta) << c.ancho;
        CapaModal* capa = CapaModal::de(sheet);
        ASSERT_NE(capa, nullptr);
        EXPECT_EQ(capa->opciones().forma, c.compacta ? CapaModal::Forma::hoja : CapaModal::Forma::dialogo) << c.ancho;
        EXPECT_EQ(w("hoja-lateral") != nullptr, !c.compacta) << c.ancho;
        // Wide, the title takes the keyboard; compact with a suggested title it does not.
        EXPECT_EQ(titulo()->hasFocus(), !c.compacta) << c.ancho;
        EXPECT_LE(capa->tarjeta()->geometry().bottom(), ventana.height()) << c.ancho;
        EXPECT_LE(capa->tarjeta()->width(), 920) << c.ancho;
        // Closing comes first and the reset after it, because closing makes the coroutine set
        // cerrada. In the reverse order the next round would start with cerrada already true.
        TearDown();
        cerrada = false;
        sheet = nullptr;
    }
}

// Sets one option of each kind and checks that all of them come out in the answer. Controls are
// looked up again after each click because a change may have replaced them.
TEST_F(HojaDeHito, UnTituloHabilitaCrearYLasOpcionesLlegadAlResultado) {
    abrir(1200, conUnGrupo());
    ASSERT_NE(w<QPushButton>("hito-crear"), nullptr);
    EXPECT_FALSE(w<QPushButton>("hito-crear")->isEnabled());
    // A blank title does not count as one. The space stays in the field, so the next keys make it
    // " Pedir presupuesto", yet the answer expected below is "Pedir presupuesto": the title comes
    // out trimmed.
    QTest::keyClicks(titulo(), QStringLiteral(" "));
    EXPECT_FALSE(w<QPushButton>("hito-crear")->isEnabled());
    QTest::keyClicks(titulo(), QStringLiteral("Pedir presupuesto"));
    EXPECT_TRUE(w<QPushButton>("hito-crear")->isEnabled());

    ASSERT_TRUE(clic("hito-yo-me-encargo"));
    EXPECT_TRUE(w<QAbstractButton>("hito-yo-me-encargo")->isChecked());
    ASSERT_TRUE(clic("hito-fecha-manana"));
    EXPECT_TRUE(w<QAbstractButton>("hito-fecha-manana")->isChecked());
    EXPECT_FALSE(w<QAbstractButton>("hito-sin-fecha")->isChecked());
    ASSERT_TRUE(clic("ticket-tipo-pregunta"));
    ASSERT_TRUE(clic("ticket-importante"));
    // The accessible name states what the next click would do, so once the mark is on it speaks of
    // removing it.
    EXPECT_EQ(w<QAbstractButton>("ticket-importante")->accessibleName(), QStringLiteral("Quitar la marca Importante"));

    auto* nueva = w<QPlainTextEdit>("nueva-subtarea-campo");
    ASSERT_NE(nueva, nullptr);
    QTest::keyClicks(nueva, QStringLiteral("Llamar"));
    ASSERT_NE(w("nueva-subtarea-agregar"), nullptr);
    // Return turns the text into a row, empties the field and leaves the keyboard in it for the
    // next subtask. The add button was visible while there was text and must be gone now. The same
    // pointer is used afterwards, so this field has to survive the refresh.
    QTest::keyClick(nueva, Qt::Key_Return);
    EXPECT_TRUE(nueva->toPlainText().isEmpty());
    EXPECT_TRUE(nueva->hasFocus());
    EXPECT_EQ(w("nueva-subtarea-agregar"), nullptr);
    ASSERT_NE(w("nueva-subtarea-0"), nullptr);
    // A single row has no handle.
    EXPECT_NE(w("nueva-subtarea-casilla"), nullptr);
    // Typed without Return on purpose: creating must also take the subtask still in the field, so
    // the answer lists "Llamar" and then "Escribir".
    QTest::keyClicks(nueva, QStringLiteral("Escribir"));

    w<QPushButton>("hito-crear")->click();
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    ASSERT_TRUE(resultado);
    EXPECT_EQ(resultado->titulo, QStringLiteral("Pedir presupuesto"));
    EXPECT_EQ(resultado->responsables, QStringList{QStringLiteral("Yo")});
    EXPECT_EQ(resultado->fecha, QStringLiteral("Mañana"));
    // The outer parentheses keep the comma inside the braces from being read as a separator
    // between macro arguments.
    EXPECT_EQ(resultado->ticket, (EleccionDeTicket{TipoDeTicket::pregunta, true}));
    EXPECT_EQ(resultado->subtareas, (QStringList{QStringLiteral("Llamar"), QStringLiteral("Escribir")}));
    EXPECT_EQ(resultado->grupo.id, QStringLiteral("g1"));
}

TEST_F(HojaDeHito, ControlEnterCreaSoloConTitulo) {
    abrir(1200, conUnGrupo());
    QTest::keyClick(titulo(), Qt::Key_Return, Qt::ControlModifier);
    // Lets a close that should not happen take effect, so that the check after it could notice
    // one.
    QCoreApplication::processEvents();
    EXPECT_FALSE(cerrada);
    QTest::keyClicks(titulo(), QStringLiteral("Listo"));
    QTest::keyClick(titulo(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    ASSERT_TRUE(resultado);
    EXPECT_EQ(resultado->titulo, QStringLiteral("Listo"));
}

// Covers the ways out of the sheet: Escape and the close button ask only when something would be
// lost, and the cancel button closes directly. In none of them is there an answer.
TEST_F(HojaDeHito, DescartarPreguntaSoloConCambios) {
    abrir(1200, conUnGrupo());
    // A letter typed and deleted leaves nothing to lose: Escape closes at once.
    QTest::keyClicks(titulo(), QStringLiteral("x"));
    QTest::keyClick(titulo(), Qt::Key_Backspace);
    QTest::keyClick(titulo(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    EXPECT_FALSE(resultado);

    cerrada = false;
    abrir(1200, conUnGrupo());
    QTest::keyClicks(titulo(), QStringLiteral("Algo"));
    ASSERT_TRUE(clic("hito-cerrar"));
    ASSERT_TRUE(waitUntil([&] { return w("salir-seguir") != nullptr; }));
    EXPECT_NE(w("salir-descartar"), nullptr);
    ASSERT_TRUE(clic("salir-seguir"));
    // Going back to the sheet must not close it, even a little later; the pause gives a delayed
    // close time to show up.
    QTest::qWait(50);
    EXPECT_FALSE(cerrada);
    EXPECT_TRUE(sheet->isVisible());
    QTest::keyClick(titulo(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return w("salir-descartar") != nullptr; }));
    ASSERT_TRUE(clic("salir-descartar"));
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    EXPECT_FALSE(resultado);

    // "Cancelar" never asks.
    cerrada = false;
    // This opening is 600 wide, so the cancel button is tried in the compact form, after both
    // dialogs above.
    abrir(600, conUnGrupo());
    QTest::keyClicks(titulo(), QStringLiteral("Algo"));
    ASSERT_TRUE(clic("hito-cancelar"));
    ASSERT_TRUE(waitUntil([&] { return cerrada; }));
    EXPECT_EQ(w("salir-descartar"), nullptr);
    EXPECT_FALSE(resultado);
}

// Six groups do not fit the narrow sheet's list: it shows whole rows only, its lower edge on
// the edge between two rows, and scrolls to the rest.
TEST_F(HojaDeHito, LaListaDeGruposAngostaTerminaEnElBordeDeUnaFila) {
    ParametrosDeMensajeAHito h = conUnGrupo();
    h.grupos = {kVentas, kCompras};
    // Adds g3 to g6 to the two groups already there, which makes the six rows counted below.
    for (int i = 3; i <= 6; ++i)
        h.grupos.push_back(
            GrupoDestino{QStringLiteral("g%1").arg(i), QStringLiteral("Grupo %1").arg(i), {}, {}, false});
    h.cambiarGrupo = true;
    abrir(420, h);
    ASSERT_TRUE(clic("hito-destino"));
    auto* lista = w<QScrollArea>("hito-destino-lista");
    ASSERT_NE(lista, nullptr);
    QCoreApplication::processEvents();
    const int alto = lista->viewport()->height();
    // Together with the last check this leaves room for one result. With rows of 48 from the top,
    // the edges fall at 48, 96, 144 and 192; only 144 is at least 3 * 48 and still fits under 168.
    EXPECT_LE(lista->height(), 168);
    EXPECT_GT(lista->widget()->height(), alto) << "the list scrolls";
    QList<int> bordes;
    // Only direct children count, so widgets nested inside a row add no edges. QRect::bottom() is
    // the last pixel inside, hence the + 1: a row at y 96 and 48 high has bottom 143 and ends at
    // 144. The edges compare directly with the viewport's height because the list has not been
    // scrolled.
    for (QWidget* fila : lista->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (fila->objectName().startsWith(QStringLiteral("hito-destino-grupo-")))
            bordes << fila->geometry().bottom() + 1;
    ASSERT_EQ(bordes.size(), 6);
    EXPECT_TRUE(bordes.contains(alto)) << "the list ends at " << alto << ", inside a row; rows end at "
                                       << ::testing::PrintToString(std::vector<int>(bordes.begin(), bordes.end()));
    EXPECT_GE(alto, 3 * 48) << "three rows fit";
}

TEST_F(HojaDeHito, CambiarElDestinoEnLaHojaAngosta) {
    ParametrosDeMensajeAHito h = conUnGrupo();
    h.grupos = {kVentas, kCompras};
    h.cambiarGrupo = true;
    // Ana belongs to Ventas but not to Compras, so she starts out chosen and has to disappear when
    // the destination changes.
    h.responsablesIniciales = {QStringLiteral("Ana")};
    abrir(600, h);
    EXPECT_EQ(w<QLabel>("hito-ayuda")->text(), QStringLiteral("Va al Tablero del grupo Ventas, en Pendiente."));
    ASSERT_NE(w("hito-responsable-0"), nullptr);
    EXPECT_EQ(w("hito-responsable-0")->accessibleName(), QStringLiteral("Quitar a Ana"));
    EXPECT_EQ(w("hito-destino-lista"), nullptr);
    ASSERT_TRUE(clic("hito-destino"));
    ASSERT_NE(w("hito-destino-lista"), nullptr);
    ASSERT_TRUE(clic("hito-destino-grupo-g2"));
    EXPECT_EQ(w("hito-destino-lista"), nullptr);
    EXPECT_EQ(w("hito-destino")->accessibleName(), QStringLiteral("Tablero de destino: Compras. Cambiar"));
    EXPECT_EQ(w<QLabel>("hito-ayuda")->text(), QStringLiteral("Va al Tablero del grupo Compras, en Pendiente."));
    // Ana is not one of Compras.
    EXPECT_EQ(w("hito-responsable-0"), nullptr);
    // Only I am a candidate there: nobody else to add.
    EXPECT_EQ(w("hito-sumar-responsable"), nullptr);
}

TEST_F(HojaDeHito, TabRecorreLaColumnaPrincipalAntesQueLaLateralYElPie) {
    const struct {
        int ancho;
        const char* antes;
        const char* despues;
    } casos[] = {
        {1200, "tarea-foto-captura", "ticket-tipo-tarea"},
        {1200, "hito-sin-fecha", "hito-cancelar"},
        {1200, "hito-descripcion", "nueva-subtarea-campo"},
        {600, "hito-sin-fecha", "hito-cancelar"},
    };
    for (const auto& c : casos) {
        abrir(c.ancho, conUnGrupo());
        // Something rebuilt the sections since the sheet opened.
        ASSERT_TRUE(clic("hito-fecha-hoy"));
        const QStringList orden = ordenDeTab();
        const qsizetype a = orden.indexOf(QString::fromLatin1(c.antes));
        const qsizetype d = orden.indexOf(QString::fromLatin1(c.despues));
        // indexOf gives -1 for a missing name, and -1 would pass the "comes before" check, so both
        // positions are verified first.
        ASSERT_GE(a, 0) << c.antes;
        ASSERT_GE(d, 0) << c.despues;
        EXPECT_LT(a, d) << c.ancho << ": " << orden.join(' ').toStdString();
        TearDown();
        cerrada = false;
        sheet = nullptr;
    }
}

TEST_F(HojaDeHito, ConCincuentaSubtareasNoSeAgreganMas) {
    abrir(1200, conUnGrupo());
    // Adds the rows through the state instead of the keyboard. The widgets know nothing of it
    // until refrescar runs after the loop, and only then can the field show that the limit is
    // reached.
    for (int i = 0; i < 50; ++i) {
        sheet->estado()._nuevaSubtarea = QStringLiteral("s%1").arg(i);
        sheet->estado()._agregarSubtarea();
    }
    sheet->refrescar();
    auto* nueva = w<QPlainTextEdit>("nueva-subtarea-campo");
    ASSERT_NE(nueva, nullptr);
    EXPECT_FALSE(nueva->isEnabled());
    EXPECT_EQ(nueva->placeholderText(), QStringLiteral("Hasta 50 subtareas"));
    EXPECT_EQ(w("nueva-subtarea-agregar"), nullptr);
}

TEST_F(HojaDeHito, DosFilasSeReordenanYSeQuitan) {
    abrir(1200, conUnGrupo());
    auto* nueva = w<QPlainTextEdit>("nueva-subtarea-campo");
    for (const char* t : {"uno", "dos"}) {
        QTest::keyClicks(nueva, QString::fromLatin1(t));
        QTest::keyClick(nueva, Qt::Key_Return);
    }
    // Two rows: both have handles; a click on one moves nothing.
    ASSERT_NE(w("nueva-subtarea-mover-0"), nullptr);
    // A press and release on the handle without moving in between must leave the order as it was.
    auto* asa = w<QWidget>("nueva-subtarea-mover-1");
    ASSERT_NE(asa, nullptr);
    QTest::mouseClick(asa, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet->estado()._subtareasFinales(), (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
    ASSERT_TRUE(clic("nueva-subtarea-quitar-0"));
    EXPECT_EQ(sheet->estado()._subtareasFinales(), QStringList{QStringLiteral("dos")});
    // With one row left there is nothing to reorder, so it shows the plain box again in place of
    // the handle.
    EXPECT_NE(w("nueva-subtarea-casilla"), nullptr);
    EXPECT_EQ(w("nueva-subtarea-mover-0"), nullptr);
}

// A row dragged by its handle follows the pointer while the others open a gap where it would
// land; the state changes only when it is let go, and the press takes the keyboard away.
TEST_F(HojaDeHito, UnaSubtareaArrastradaPorSuAsaSeMueveEnVivoYQuedaDondeSeSuelta) {
    // Each case gives the dragged row, the pointer's way and the expected end. The cases include a
    // short move that changes nothing (0.3 of a row), one far past the end (12 rows) that must
    // stop at the last place, and one that goes up two rows and comes back to where it started.
    const struct {
        int ancho;
        int desde;
        std::vector<double> pasos;  // the pointer's way, in rows from the press
        int hueco;                  // where the gap is at the end, among the other rows
        const char* orden;
    } casos[] = {
        {1200, 0, {0.3, 0.7, 1.0}, 1, "b a c d"},
        {1200, 0, {0.5, 1.2, 2.0}, 2, "b c a d"},
        {1200, 3, {-1.0, -2.0, -3.0}, 0, "d a b c"},
        {1200, 1, {0.1, 0.3}, 1, "a b c d"},
        {1200, 0, {3.0, 12.0}, 3, "b c d a"},
        {1200, 2, {-1.0, -2.0, -1.0, 0.0}, 2, "a b c d"},
        {420, 1, {0.6, 1.4, 2.0}, 3, "a c d b"},
    };
    for (const auto& c : casos) {
        abrir(c.ancho, conUnGrupo());
        auto* nueva = w<QPlainTextEdit>("nueva-subtarea-campo");
        ASSERT_NE(nueva, nullptr);
        for (const char* t : {"a", "b", "c", "d"}) {
            QTest::keyClicks(nueva, QString::fromLatin1(t));
            QTest::keyClick(nueva, Qt::Key_Return);
        }
        ASSERT_TRUE(nueva->hasFocus());
        const QByteArray clave = "nueva-subtarea-mover-" + QByteArray::number(c.desde);
        auto* asa = w<QWidget>(clave.constData());
        ASSERT_NE(asa, nullptr) << c.desde;
        QWidget* fila = asa->parentWidget();
        // Where each row rests before the drag, once laid out.
        std::vector<int> reposos;
        // These pointers are good only until the release: dropping the row makes the rows again,
        // so the later checks look them up by name.
        std::vector<QWidget*> filas;
        for (int i = 0; i < 4; ++i) {
            const QByteArray otra = "nueva-subtarea-mover-" + QByteArray::number(i);
            QWidget* f = w<QWidget>(otra.constData())->parentWidget();
            filas.push_back(f);
            reposos.push_back(f->y());
        }
        const int alto = fila->height();
        // Rows touch each other with no spacing, so one step in the cases equals one row height.
        // The conversion from rows to pixels below relies on this.
        ASSERT_EQ(reposos[1] - reposos[0], alto);
        // Kept in global coordinates because the handle travels with its row, so its local
        // coordinates shift during the drag. Each event maps the global point back to wherever the
        // handle is at that moment.
        const QPoint inicio = asa->mapToGlobal(asa->rect().center());
        QTest::mousePress(asa, Qt::LeftButton, {}, asa->mapFromGlobal(inicio));
        EXPECT_FALSE(nueva->hasFocus()) << c.desde;
        QPoint ultimo = inicio;
        for (double paso : c.pasos) {
            // Every step counts from the press and not from the step before: 0.3, 0.7, 1.0 ends
            // one row down, not two.
            ultimo = inicio + QPoint(0, static_cast<int>(paso * alto));
            QTest::mouseMove(asa, asa->mapFromGlobal(ultimo), 20);
            // The row follows the pointer, kept between the first and the last place.
            const int esperado = std::clamp(reposos[static_cast<size_t>(c.desde)] + static_cast<int>(paso * alto),
                                            reposos.front(), reposos.back());
            // For the case that starts at row 0 and moves 12 rows, the clamp turns the far
            // position into the resting place of row 3.
            EXPECT_EQ(fila->y(), esperado) << c.ancho << " " << c.desde << " at " << paso;
        }
        // Live: the other rows stand where they would after the drop, the state as it was.
        QCoreApplication::processEvents();
        std::vector<QWidget*> otras;
        for (QWidget* f : filas)
            if (f != fila) otras.push_back(f);
        for (int i = 0; i < 3; ++i) {
            // Maps the other rows to places, skipping the gap. With the gap at 2, rows 0 and 1 of
            // the others keep places 0 and 1, and the third goes to place 3, which leaves place 2
            // free for the dragged one.
            const int lugar = i < c.hueco ? i : i + 1;
            EXPECT_EQ(otras[static_cast<size_t>(i)]->y(), reposos[static_cast<size_t>(lugar)])
                << c.ancho << " " << c.desde << " other row " << i;
        }
        EXPECT_EQ(sheet->estado()._subtareasFinales().join(' '), QStringLiteral("a b c d"));
        QTest::mouseRelease(asa, Qt::LeftButton, {}, asa->mapFromGlobal(ultimo));
        QCoreApplication::processEvents();
        EXPECT_EQ(sheet->estado()._subtareasFinales().join(' '), QString::fromLatin1(c.orden))
            << c.ancho << " " << c.desde;
        // The rows are made again in the new order, each with its text.
        for (int i = 0; i < 4; ++i) {
            const QByteArray texto = "nueva-subtarea-texto-" + QByteArray::number(i);
            auto* campo = w<QPlainTextEdit>(texto.constData());
            ASSERT_NE(campo, nullptr) << i;
            EXPECT_EQ(campo->toPlainText(), QString::fromLatin1(c.orden).split(' ')[i]) << c.ancho << " " << c.desde;
        }
        TearDown();
        cerrada = false;
        sheet = nullptr;
    }
}

// Held halfway between two places, the dragged row covers its whole rect with its own paint
// (nothing of the row it passes over shows through it), is the size of a resting row
// and casts a shadow below itself; let go, the shadow goes.
TEST_F(HojaDeHito, UnaSubtareaSostenidaTapaSuLugarYProyectaSombra) {
    for (int ancho : {1200, 420}) {
        abrir(ancho, conUnGrupo());
        auto* nueva = w<QPlainTextEdit>("nueva-subtarea-campo");
        ASSERT_NE(nueva, nullptr);
        for (const char* t : {"Pedir los numeros", "Armar la planilla", "Sumar la vidriera"}) {
            QTest::keyClicks(nueva, QString::fromLatin1(t));
            QTest::keyClick(nueva, Qt::Key_Return);
        }
        auto* asa = w<QWidget>("nueva-subtarea-mover-0");
        ASSERT_NE(asa, nullptr);
        QWidget* fila = asa->parentWidget();
        QWidget* tercera = w<QWidget>("nueva-subtarea-mover-2")->parentWidget();
        // Measured on a row that is not being dragged and before the press, so it is the size the
        // held row must keep.
        const QSize enReposo = tercera->size();
        const QPoint inicio = asa->mapToGlobal(asa->rect().center());
        QTest::mousePress(asa, Qt::LeftButton, {}, asa->mapFromGlobal(inicio));
        // One and a half rows down, the dragged row spans from 1.5 to 2.5 row heights. It overlaps
        // the third row whether that one is still at its place or has already moved up by one.
        const QPoint mitad = inicio + QPoint(0, fila->height() * 3 / 2);
        QTest::mouseMove(asa, asa->mapFromGlobal(mitad), 20);
        QCoreApplication::processEvents();
        EXPECT_EQ(fila->size(), enReposo) << ancho;
        // Held halfway between the second place and the third, it overlaps the third row.
        ASSERT_TRUE(fila->geometry().intersects(tercera->geometry())) << ancho;
        QWidget* padre = fila->parentWidget();
        const QRect lugar = fila->geometry();
        // The same area is painted twice, first with the other rows and then with them hidden. If
        // the dragged row is opaque, the pixels inside its rectangle are equal in both images.
        const QImage conOtras = padre->grab().toImage();
        std::vector<QWidget*> otras;
        for (QWidget* f : padre->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (f != fila && f->isVisible()) otras.push_back(f);
        for (QWidget* f : otras) f->hide();
        // Hiding the others must not make the layout move the held row, or the two images would
        // show it at different places.
        ASSERT_EQ(fila->geometry(), lugar) << ancho;
        const QImage sola = padre->grab().toImage();
        for (QWidget* f : otras) f->show();
        // grab() gives device pixels while geometry is in logical ones. At a ratio of 2, a row at
        // y 60 starts at pixel 120.
        const qreal dpr = conOtras.devicePixelRatio();
        const QRect px(QPoint(qRound(lugar.x() * dpr), qRound(lugar.y() * dpr)), lugar.size() * dpr);
        EXPECT_EQ(conOtras.copy(px), sola.copy(px)) << ancho << ": another row shows through the dragged one";
        // Just under the row, over nothing, the ground is darker than beyond the shadow's reach.
        const int x = qRound(lugar.center().x() * dpr);
        // 32 below the row is taken as out of the shadow's reach. The check that follows keeps
        // that sample inside the image.
        const int lejos = lugar.bottom() + 32;
        ASSERT_LT(lejos, padre->height()) << ancho;
        const QColor bajo = sola.pixelColor(x, qRound((lugar.bottom() + 3) * dpr));
        const QColor suelo = sola.pixelColor(x, qRound(lejos * dpr));
        // qGray runs from 0 to 255, darker being lower. The margin of 4 asks for a visible
        // difference, so a shade or two does not pass as a shadow.
        EXPECT_LT(qGray(bajo.rgb()) + 4, qGray(suelo.rgb())) << ancho << ": no shadow under the dragged row";
        QTest::mouseRelease(asa, Qt::LeftButton, {}, asa->mapFromGlobal(mitad));
        QCoreApplication::processEvents();
        for (int i = 0; i < 3; ++i) {
            const QByteArray clave = "nueva-subtarea-mover-" + QByteArray::number(i);
            auto* otra = w<QWidget>(clave.constData());
            ASSERT_NE(otra, nullptr) << i;
            EXPECT_EQ(otra->parentWidget()->graphicsEffect(), nullptr) << ancho << " row " << i;
        }
        TearDown();
        cerrada = false;
        sheet = nullptr;
    }
}

TEST_F(HojaDeHito, PegarUnaImagenEnLaDescripcionAgregaUnaFoto) {
    abrir(1200, conUnGrupo());
    QImage imagen(8, 8, QImage::Format_RGB32);
    imagen.fill(Qt::red);
    QApplication::clipboard()->setImage(imagen);
    // Some platforms do not give back what was put on the clipboard; the paste cannot be tried
    // there, so the test is skipped and not failed.
    if (QApplication::clipboard()->image().isNull()) GTEST_SKIP() << "this platform keeps no clipboard";
    auto* descripcion = w<QPlainTextEdit>("hito-descripcion");
    ASSERT_NE(descripcion, nullptr);
    descripcion->setFocus();
    QTest::keyClick(descripcion, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return sheet->estado()._fotosPegadas.size() == 1; }));
    EXPECT_EQ(sheet->estado().etiquetaDeFotos(), QStringLiteral("Fotos · 1"));
    EXPECT_TRUE(waitUntil([&] { return visibles("tarea-foto") == 1; }));
    // Text on the clipboard is only text.
    QApplication::clipboard()->setText(QStringLiteral("hola"));
    // With text on the clipboard the same shortcut must go the ordinary way: the text lands in the
    // description and the number of photos stays at one.
    QTest::keyClick(descripcion, Qt::Key_V, Qt::ControlModifier);
    QTest::qWait(50);
    EXPECT_EQ(sheet->estado()._fotosPegadas.size(), 1u);
    EXPECT_TRUE(descripcion->toPlainText().contains(QStringLiteral("hola")));
    ASSERT_TRUE(clic("tarea-foto-quitar"));
    EXPECT_TRUE(sheet->estado()._fotosPegadas.empty());
}

// The sheet's strip is the task's photo strip, in the form of the sheet: the four sources,
// the message's own photo first, an addition (a capture here) named and typed as the strip
// names it, kept by the same strip through the sheet's refreshes, and removal of any photo;
// after an addition the strip's controls still come before the side column with Tab.
TEST_F(HojaDeHito, LaTiraDeFotosEsLaDeLaTareaEnLaFormaDeLaHoja) {
    QImage imagen(12, 12, QImage::Format_RGB32);
    imagen.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    const struct {
        int ancho;
        bool compacta;
    } casos[] = {{1200, false}, {600, true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ancho);
        ParametrosDeMensajeAHito h = conUnGrupo();
        h.fotoDelMensaje = FotoDeHito{QStringLiteral("foto"), QStringLiteral("Foto del mensaje"), std::nullopt, png};
        abrir(c.ancho, h);
        // Kept to compare after an addition: finding the same pointer then shows that the refresh
        // updated this strip and did not build another.
        auto* tira = w<TareaFotos>("tarea-fotos");
        ASSERT_NE(tira, nullptr);
        for (const char* fuente : {"tarea-foto-elegir", "tarea-foto-pegar", "tarea-foto-camara", "tarea-foto-captura"})
            EXPECT_NE(w(fuente), nullptr) << fuente;
        EXPECT_EQ(w("tarea-fotos-acciones") != nullptr, c.compacta);
        EXPECT_EQ(visibles("tarea-foto"), 1);
        EXPECT_EQ(sheet->estado().etiquetaDeFotos(), QStringLiteral("Fotos · 1"));

        // The number in the file name is expected to be a time in milliseconds, so it cannot be
        // lower than the clock read just before adding.
        const auto antes = QDateTime::currentMSecsSinceEpoch();
        sheet->agregarImagen(png, QStringLiteral("png"), QStringLiteral("captura"));
        ASSERT_EQ(sheet->estado()._fotosPegadas.size(), 1u);
        // A copy and not a reference, so it can still be compared after the removal below has
        // changed the state.
        const FotoDeHito agregada = sheet->estado()._fotosPegadas[0];
        EXPECT_EQ(agregada.type, QStringLiteral("captura"));
        const QRegularExpression nombre(QStringLiteral("^captura_(\\d+)\\.png$"));
        const QRegularExpressionMatch m = nombre.match(agregada.name);
        ASSERT_TRUE(m.hasMatch()) << agregada.name.toStdString();
        EXPECT_GE(m.captured(1).toLongLong(), antes);
        // The label counts the message's photo too: one from the message and one in _fotosPegadas
        // make two.
        EXPECT_EQ(sheet->estado().etiquetaDeFotos(), QStringLiteral("Fotos · 2"));
        ASSERT_TRUE(waitUntil([&] { return visibles("tarea-foto") == 2; }));
        EXPECT_EQ(w<TareaFotos>("tarea-fotos"), tira);
        EXPECT_EQ(visibles("tarea-foto-pendiente"), 0);
        if (!c.compacta) {
            const QStringList orden = ordenDeTab();
            EXPECT_LT(orden.indexOf(QStringLiteral("tarea-foto-captura")),
                      orden.indexOf(QStringLiteral("ticket-tipo-tarea")))
                << orden.join(' ').toStdString();
        }

        // The first thumbnail is the message's photo: removing it keeps the capture.
        std::vector<QAbstractButton*> quitar;
        for (auto* b : tira->findChildren<QAbstractButton*>(QStringLiteral("tarea-foto-quitar")))
            if (b->isVisible()) quitar.push_back(b);
        ASSERT_EQ(quitar.size(), 2u);
        quitar.front()->click();
        ASSERT_TRUE(waitUntil([&] { return visibles("tarea-foto") == 1; }));
        // The message's photo is not in _fotosPegadas, so removing it lowers this flag instead,
        // and _fotos() goes from two photos to the capture alone.
        EXPECT_FALSE(sheet->estado()._copiarFoto);
        ASSERT_EQ(sheet->estado()._fotos().size(), 1u);
        EXPECT_EQ(sheet->estado()._fotos()[0], agregada);
        EXPECT_EQ(sheet->estado().etiquetaDeFotos(), QStringLiteral("Fotos · 1"));
        TearDown();
        cerrada = false;
        sheet = nullptr;
    }
}

// Here the window stays 1400 wide and only the sheet's own width changes, which separates the
// layout of the body from the choice between dialog and bottom sheet. At 900 the side column
// stands beside the main one; at 700 it goes below and the shortcut hint is hidden.
TEST(HojaDeHitoSola, UnCuerpoAngostoApilaLaColumnaLateralYOcultaElAtajo) {
    QWidget ventana;
    ventana.resize(1400, 900);
    ParametrosDeMensajeAHito h;
    h.tituloDeHoja = QStringLiteral("Nueva tarea");
    h.miNombre = QStringLiteral("Yo");
    h.grupos = {kVentas};
    // The window is the parent and deletes the sheet when it goes out of scope. The shared
    // optional is where an answer would go; this test never reads it.
    auto* sheet = new MensajeAHitoSheet(h, std::make_shared<std::optional<DatosDeHito>>(), &ventana);
    ventana.show();
    const struct {
        int ancho;
        bool lado;
    } casos[] = {{900, true}, {700, false}};
    for (const auto& c : casos) {
        sheet->setGeometry(0, 0, c.ancho, 800);
        QCoreApplication::processEvents();
        QWidget* principal = sheet->findChild<QWidget*>(QStringLiteral("hoja-principal"));
        QWidget* lateral = sheet->findChild<QWidget*>(QStringLiteral("hoja-lateral"));
        ASSERT_TRUE(principal && lateral);
        // Both directions are checked, so the columns must be strictly side by side or strictly
        // stacked, never offset both ways.
        EXPECT_EQ(lateral->x() > principal->x(), c.lado) << c.ancho;
        EXPECT_EQ(lateral->y() > principal->y(), !c.lado) << c.ancho;
        EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("hito-atajo"))->isVisible(), c.lado) << c.ancho;
    }
}

// "Sumar a alguien" opens the assignee picker over the sheet, in both forms; each tap in it
// shows on the sheet at once, and closing the picker leaves the sheet open with its choice.
TEST_F(HojaDeHito, SumarAAlguienAbreElSelectorYCadaToqueLlegaALaHoja) {
    for (const int ancho : {1200, 600}) {
        SCOPED_TRACE(ancho);
        abrir(ancho, conUnGrupo());
        ASSERT_EQ(w("hito-responsable-0"), nullptr);
        ASSERT_TRUE(clic("hito-sumar-responsable"));
        AssigneePickerSheet* selector = nullptr;
        ASSERT_TRUE(
            waitUntil([&] { return (selector = w<AssigneePickerSheet>("selector-de-responsables")) != nullptr; }));
        // The candidates are the group's members; I am among them.
        EXPECT_TRUE(selector->_visibles().contains(QStringLiteral("Beto")));
        auto* beto = w<FilaDeResponsable>("responsables-fila-Beto");
        ASSERT_NE(beto, nullptr);
        // A real mouse click at the row's centre goes through the row's own event handling. The
        // same pointer serves for the three taps, so the picker's rows must outlive each change of
        // the choice.
        QTest::mouseClick(beto, Qt::LeftButton, {}, beto->rect().center());
        ASSERT_TRUE(waitUntil([&] { return w("hito-responsable-0") != nullptr; }));
        EXPECT_EQ(w("hito-responsable-0")->accessibleName(), QStringLiteral("Quitar a Beto"));
        EXPECT_TRUE(beto->elegido());
        // A second tap takes Beto off again.
        QTest::mouseClick(beto, Qt::LeftButton, {}, beto->rect().center());
        ASSERT_TRUE(waitUntil([&] { return w("hito-responsable-0") == nullptr; }));
        QTest::mouseClick(beto, Qt::LeftButton, {}, beto->rect().center());
        ASSERT_TRUE(waitUntil([&] { return w("hito-responsable-0") != nullptr; }));

        // The picker is the top layer at this point, so this closes it alone and the sheet's
        // coroutine keeps waiting, as the check on cerrada confirms.
        CapaModal* capa = CapaModal::arriba(&ventana);
        ASSERT_NE(capa, nullptr);
        capa->cerrar();
        ASSERT_TRUE(waitUntil([&] { return w<AssigneePickerSheet>("selector-de-responsables") == nullptr; }));
        EXPECT_NE(w<MensajeAHitoSheet>("mensaje-a-hito"), nullptr);
        EXPECT_FALSE(cerrada);
        EXPECT_EQ(w("hito-responsable-0")->accessibleName(), QStringLiteral("Quitar a Beto"));
        TearDown();
        cerrada = false;
    }
}

}  // namespace
}  // namespace tolvan::test
