// The board picker on a window, offscreen: the list's rows and keyboard, the dropdown on a
// wide window and the sheet on a narrow one, what a choice answers and records, and the
// board title control.

#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/widgets/tableros/fila_de_tablero.h"
#include "features/workspace/presentation/widgets/tableros/lista_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/selector_de_tableros.h"
#include "features/workspace/presentation/widgets/tableros/tableros_recientes.h"
#include "features/workspace/presentation/widgets/tableros/titulo_selector_de_tablero.h"
#include "core/preferences.h"
#include "support/run_task.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace tolvan::test {
namespace {

// Drives the picker's widgets with synthetic keys and clicks, from the inside out: the list alone,
// then the whole picker on a window, then the title control that can anchor it. The groups built
// here are the common input, with 2 as My board's own count. In the picker tests a coroutine
// stores the answer in the fixture and raises a flag; a test opens the picker, acts on a row or
// the layer, waits for that flag and then reads the answer. Recent boards persist between openings
// within one test through a temporary preferences file.
std::vector<GroupBoardSummary> tableros() {
    return {{QStringLiteral("g1"), QStringLiteral("Logística"), 3, std::nullopt},
            {QStringLiteral("g2"), QStringLiteral("Admin"), 1, std::nullopt},
            {QStringLiteral("g3"), QStringLiteral("Ventas"), 0, std::nullopt},
            {QStringLiteral("g4"), QStringLiteral("Minería"), 2, std::nullopt}};
}

// My board has no id, so it is written as "mio" to keep its place in the compared order.
QStringList visibles(const ListaDeTableros& lista) {
    QStringList r;
    for (const auto& f : lista.visibles()) r << f.id.value_or(QStringLiteral("mio"));
    return r;
}

// Sends the key straight to the widget and reports whether it was accepted. The event carries no
// text, so it can move, choose or close but never types into the field.
bool teclear(QWidget* w, int tecla) {
    QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    return e.isAccepted();
}

class Lista : public ::testing::Test {
protected:
    // The default for actual is a present but empty id, which differs from nullopt: the first
    // leaves My board unchecked, the second checks it. Calling this again destroys the previous
    // list, so rows, fields and spies taken from it must not be used afterwards.
    void crear(std::optional<QString> actual = QString(), QStringList recientes = {"g3"}) {
        lista = std::make_unique<ListaDeTableros>(ListaDeTableros::Modo::desplegable,
                                                  ListaDeTableros::Datos{actual, tableros(), recientes, 2});
        // Five rows of 44 already need 220 pixels, so with the search field and headings they
        // cannot all fit in 240. The check that the last row is scrolled into view depends on
        // this.
        lista->resize(380, 240);
        lista->show();
        QCoreApplication::processEvents();
    }
    // Asks the row widgets which one is highlighted, while resaltado() gives the list's own index.
    // Comparing both shows that they agree. The result is a position among the visible rows, or -1
    // if none is highlighted.
    int resaltadaVisible() const {
        for (int i = 0; i < static_cast<int>(lista->visibles().size()); ++i)
            if (lista->filaDe(lista->visibles()[static_cast<size_t>(i)].id)->resaltada()) return i;
        return -1;
    }
    std::unique_ptr<ListaDeTableros> lista;
};

TEST_F(Lista, FilasConSusClavesTextosYElTableroActual) {
    crear(QStringLiteral("g2"));
    // g3 comes first after My board because it is the default recent board; the others follow by
    // name: Admin, Logística, Minería.
    EXPECT_EQ(visibles(*lista), QStringList({"mio", "g3", "g2", "g1", "g4"}));
    const FilaDeTablero* mio = lista->findChild<FilaDeTablero*>(QStringLiteral("selector-tablero-mio"));
    ASSERT_NE(mio, nullptr);
    EXPECT_EQ(mio->accessibleName(), QStringLiteral("Mi tablero, 2 tuyas"));
    EXPECT_FALSE(mio->isChecked());
    const FilaDeTablero* admin = lista->findChild<FilaDeTablero*>(QStringLiteral("selector-tablero-g2"));
    ASSERT_NE(admin, nullptr);
    EXPECT_EQ(admin->accessibleName(), QStringLiteral("Tablero de Admin, 1 abierta"));
    EXPECT_TRUE(admin->isChecked());
    EXPECT_EQ(admin->height(), 44);
    for (const char* titulo : {"Fijo", "Recientes", "Todos los tableros"}) {
        bool hay = false;
        // Headings are found by accessible name, and hidden labels do not count.
        for (QLabel* l : lista->findChildren<QLabel*>())
            hay = hay || (l->isVisible() && l->accessibleName() == QString::fromLatin1(titulo));
        EXPECT_TRUE(hay) << titulo;
    }
    auto* pista = lista->findChild<QLabel*>(QStringLiteral("selector-de-tableros-pista"));
    ASSERT_NE(pista, nullptr);
    EXPECT_EQ(pista->text(), QStringLiteral("↑ ↓ elegir · Enter abrir · Ctrl K desde cualquier lado"));
    // No board shown: no row is the current one. None: My board is.
    crear(QString());
    EXPECT_FALSE(lista->filaDe(std::nullopt)->isChecked());
    crear(std::nullopt);
    EXPECT_TRUE(lista->filaDe(std::nullopt)->isChecked());
}

TEST_F(Lista, FlechasAcotadasEnterEligeEscapePideCerrar) {
    crear();
    // The spies are made after crear, since they listen to that particular list object.
    QSignalSpy elegido(lista.get(), &ListaDeTableros::elegido);
    QSignalSpy cierre(lista.get(), &ListaDeTableros::cierrePedido);
    QLineEdit* campo = lista->busqueda();
    EXPECT_EQ(resaltadaVisible(), 0);
    // Up on the first row is still accepted although the highlight does not move.
    EXPECT_TRUE(teclear(campo, Qt::Key_Up));
    EXPECT_EQ(lista->resaltado(), 0);
    // Ten steps over five rows stop at index 4, with no wrap to the top.
    for (int i = 0; i < 10; ++i) teclear(campo, Qt::Key_Down);
    EXPECT_EQ(lista->resaltado(), 4);
    EXPECT_EQ(resaltadaVisible(), 4);
    // The last row was brought into view.
    const FilaDeTablero* ultima = lista->filaDe(QStringLiteral("g4"));
    const QWidget* vista = lista->findChild<QWidget*>(QStringLiteral("selector-de-tableros-lista"));
    ASSERT_NE(vista, nullptr);
    // The row's box is mapped into the coordinates of the scrolling area, so a row that is only
    // partly in view fails.
    const QRect enVista(ultima->mapTo(vista, QPoint(0, 0)), ultima->size());
    EXPECT_TRUE(vista->rect().contains(enVista)) << enVista.y();
    teclear(campo, Qt::Key_Up);
    EXPECT_EQ(lista->resaltado(), 3);
    EXPECT_TRUE(teclear(campo, Qt::Key_Return));
    ASSERT_EQ(elegido.count(), 1);
    // Index 3 in the order mio, g3, g2, g1, g4 is g1. The signal's second argument is false for a
    // group and true for My board.
    EXPECT_EQ(elegido.at(0).at(0).toString(), QStringLiteral("g1"));
    EXPECT_FALSE(elegido.at(0).at(1).toBool());
    teclear(campo, Qt::Key_Escape);
    EXPECT_EQ(cierre.count(), 1);
    // A click on My board chooses it.
    QTest::mouseClick(lista->filaDe(std::nullopt), Qt::LeftButton);
    ASSERT_EQ(elegido.count(), 2);
    EXPECT_TRUE(elegido.at(1).at(1).toBool());
}

TEST_F(Lista, EscribirFiltraYVuelveAlPrimero) {
    crear();
    QSignalSpy elegido(lista.get(), &ListaDeTableros::elegido);
    QLineEdit* campo = lista->busqueda();
    teclear(campo, Qt::Key_Down);
    teclear(campo, Qt::Key_Down);
    ASSERT_EQ(lista->resaltado(), 2);
    // Moving to row 2 beforehand is what makes the return to 0 visible. "mi" matches Mi tablero,
    // Admin and Minería.
    QTest::keyClicks(campo, QStringLiteral("mi"));
    EXPECT_EQ(lista->resaltado(), 0);
    EXPECT_EQ(visibles(*lista), QStringList({"mio", "g2", "g4"}));
    EXPECT_EQ(resaltadaVisible(), 0);
    // A filtered row is hidden, not removed: filaDe still finds it.
    EXPECT_FALSE(lista->filaDe(QStringLiteral("g1"))->isVisible());
    // While searching, no section heading shows.
    for (QLabel* l : lista->findChildren<QLabel*>())
        EXPECT_FALSE(l->isVisible() && l->accessibleName() == QStringLiteral("Fijo"));
    campo->setText(QStringLiteral("logistica"));
    EXPECT_EQ(visibles(*lista), QStringList({"g1"}));
    // The keypad's Enter is a separate key code from Return and must choose too.
    teclear(campo, Qt::Key_Enter);
    ASSERT_EQ(elegido.count(), 1);
    EXPECT_EQ(elegido.at(0).at(0).toString(), QStringLiteral("g1"));

    campo->setText(QStringLiteral("nada de esto"));
    auto* vacio = lista->findChild<QLabel*>(QStringLiteral("selector-de-tableros-vacio"));
    ASSERT_NE(vacio, nullptr);
    EXPECT_TRUE(vacio->isVisible());
    EXPECT_EQ(vacio->text(), QStringLiteral("Ningún tablero se llama así."));
    // With nothing to choose, arrows and Enter are left to the field.
    EXPECT_FALSE(lista->_alTeclear(Qt::Key_Down));
    EXPECT_FALSE(lista->_alTeclear(Qt::Key_Return));
    EXPECT_EQ(elegido.count(), 1);
    campo->clear();
    EXPECT_FALSE(vacio->isVisible());
    EXPECT_EQ(lista->visibles().size(), 5u);
}

// ---- The picker on a window ----

QCoro::Task<void> esperarEleccion(QCoro::Task<std::optional<TableroElegido>> tarea,
                                  std::optional<TableroElegido>& destino, bool& listo) {
    // The answer is stored before the flag is raised, so whoever sees listo true can read a
    // finished result. The flag is needed because a picker closed without a choice also leaves the
    // result empty. Both references point into the fixture, which has to outlive the task.
    destino = co_await tarea;
    listo = true;
}

// Opens the real picker on a bare window and keeps its pending answer. Each test gets its own
// preferences file, so recent boards start empty and the user's settings are not touched.
class Selector : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        preferencias = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        recientes = std::make_unique<TablerosRecientes>(preferencias.get());
    }
    // The window goes first, while the task, its result and the recent boards it was given still
    // exist. Default member order would destroy the task and the result before the window.
    void TearDown() override { ventana.reset(); }
    // The window is created on the first call and reused later, so the size passed to a second
    // call has no effect.
    void abrir(int ancho, int alto, std::optional<QRectF> ancla = std::nullopt,
               std::optional<QString> actual = QString()) {
        if (!ventana) {
            ventana = std::make_unique<QWidget>();
            ventana->resize(ancho, alto);
            ventana->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        }
        // Both are cleared before the new task starts; a flag left true by an earlier opening
        // would make esperar return at once.
        listo = false;
        resultado.reset();
        tarea = std::make_unique<QCoro::Task<void>>(esperarEleccion(
            mostrarSelectorDeTableros(ventana.get(), actual, ancla, tableros(), 2, recientes.get()), resultado, listo));
        QCoreApplication::processEvents();
    }
    CapaModal* capa() const { return CapaModal::arriba(ventana.get()); }
    template <typename W = QWidget>
    W* hijo(const QString& clave) const {
        // Closed layers linger hidden until their deferred deletion: take the shown one.
        for (W* w : ventana->findChildren<W*>(clave))
            if (w->isVisible()) return w;
        return nullptr;
    }
    // Waits on the flag and not on the result, since a dismissal never fills the result.
    bool esperar() {
        return waitUntil([this] { return listo; });
    }

    QTemporaryDir dir;
    std::unique_ptr<Preferences> preferencias;
    // Holds a plain pointer to preferencias, so it is declared after it and destroyed before it.
    std::unique_ptr<TablerosRecientes> recientes;
    std::unique_ptr<QWidget> ventana;
    std::unique_ptr<QCoro::Task<void>> tarea;
    // Two levels of absence: an empty result means closed without a choice, while a result whose
    // id is nullopt means My board.
    std::optional<TableroElegido> resultado;
    bool listo = false;
};

TEST_F(Selector, DesplegableBajoElAnclaEligeUnGrupoYLoRecuerda) {
    abrir(1000, 700, QRectF(900, 20, 120, 40));
    ASSERT_NE(capa(), nullptr);
    QWidget* panel = hijo(QStringLiteral("selector-de-tableros"));
    ASSERT_NE(panel, nullptr);
    // Left is held at 1000 - 380 - 8 = 612 because the anchor starts at 900; top is 20 + 40 + 4 =
    // 64.
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(612, 64));
    EXPECT_EQ(panel->width(), 380);
    EXPECT_LE(panel->height(), 520);
    // The search field takes the keyboard at once.
    EXPECT_EQ(ventana->focusWidget(), hijo<QLineEdit>(QStringLiteral("selector-de-tableros-buscar")));
    QTest::mouseClick(hijo(QStringLiteral("selector-tablero-g4")), Qt::LeftButton);
    ASSERT_TRUE(esperar());
    ASSERT_TRUE(resultado.has_value());
    EXPECT_EQ(resultado->id, QStringLiteral("g4"));
    EXPECT_EQ(recientes->valor(), QStringList({"g4"}));
    // Reads the stored list directly, so the choice is known to have reached the preferences and
    // not just the object in memory.
    EXPECT_EQ(preferencias->getStringList(QString::fromLatin1(TablerosRecientes::kClave)), QStringList({"g4"}));
    // Opening again lists it among the recent boards, right after My board.
    abrir(1000, 700);
    // The first picker's widgets may still exist hidden, so this waits for a visible panel.
    ASSERT_TRUE(waitUntil([this] { return hijo(QStringLiteral("selector-de-tableros")) != nullptr; }));
    auto* cuerpo = hijo<ListaDeTableros>(QStringLiteral("selector-de-tableros-cuerpo"));
    ASSERT_NE(cuerpo, nullptr);
    EXPECT_EQ(visibles(*cuerpo).mid(0, 2), QStringList({"mio", "g4"}));
    // Without an anchor the panel is centred, 12 % from the top.
    EXPECT_EQ(hijo(QStringLiteral("selector-de-tableros"))->geometry().topLeft(), QPoint(310, 84));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    ASSERT_NE(ventana->focusWidget(), nullptr);
    // The key goes to the widget holding the focus, as real typing would.
    QApplication::sendEvent(ventana->focusWidget(), &escape);
    ASSERT_TRUE(esperar());
    EXPECT_FALSE(resultado.has_value());
}

TEST_F(Selector, MiTableroNoSeRegistraYUnClicFueraCierraSinEleccion) {
    recientes->registrar(QStringLiteral("g2"));
    abrir(1000, 700);
    QTest::mouseClick(hijo(QStringLiteral("selector-tablero-mio")), Qt::LeftButton);
    ASSERT_TRUE(esperar());
    ASSERT_TRUE(resultado.has_value());
    // The result is present but has no id, and the recent list keeps g2 alone.
    EXPECT_EQ(resultado->id, std::nullopt);
    EXPECT_EQ(recientes->valor(), QStringList({"g2"}));
    abrir(1000, 700);
    ASSERT_TRUE(waitUntil([this] { return capa() != nullptr; }));
    // The panel starts at 310, 84, so the point 2, 2 falls on the layer outside it.
    QTest::mouseClick(capa(), Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_TRUE(esperar());
    EXPECT_FALSE(resultado.has_value());
    EXPECT_EQ(recientes->valor(), QStringList({"g2"}));
}

TEST_F(Selector, HojaEnVentanaAngosta) {
    // The anchor is passed but does not place the sheet, which spans the whole width of 420.
    abrir(420, 800, QRectF(10, 10, 100, 40), std::nullopt);
    QWidget* hoja = hijo(QStringLiteral("selector-de-tableros"));
    ASSERT_NE(hoja, nullptr);
    // At the bottom, at most 85 % of the height.
    EXPECT_EQ(hoja->geometry().bottom() + 1, 800);
    EXPECT_LE(hoja->height(), 680);
    EXPECT_EQ(hoja->width(), 420);
    auto* titulo = hijo<QLabel>(QStringLiteral("selector-de-tableros-titulo-de-hoja"));
    ASSERT_NE(titulo, nullptr);
    EXPECT_EQ(titulo->text(), QStringLiteral("Cambiar de tablero"));
    EXPECT_EQ(hijo(QStringLiteral("selector-de-tableros-pista")), nullptr);
    // The search field waits for a tap; rows are taller.
    EXPECT_NE(ventana->focusWidget(), hijo<QLineEdit>(QStringLiteral("selector-de-tableros-buscar")));
    EXPECT_EQ(hijo(QStringLiteral("selector-tablero-g1"))->height(), 52);
    EXPECT_TRUE(hijo<FilaDeTablero>(QStringLiteral("selector-tablero-mio"))->isChecked());
    QTest::mouseClick(hijo(QStringLiteral("selector-tablero-g1")), Qt::LeftButton);
    ASSERT_TRUE(esperar());
    ASSERT_TRUE(resultado.has_value());
    EXPECT_EQ(resultado->id, QStringLiteral("g1"));
}

// Builds one title with all its texts and one with almost none to compare what each shows. Both
// are children of the window on the stack, which deletes them.
TEST(TituloSelector, ClavesTextosTamanoYToque) {
    QWidget ventana;
    ventana.resize(1200, 600);
    auto* v = new QVBoxLayout(&ventana);
    QFont estilo;
    // 17 lies below the size of 20 where the large icon begins.
    estilo.setPixelSize(17);
    estilo.setBold(true);
    auto* titulo = new TituloSelectorDeTablero(
        {QStringLiteral("Tablero de Ventas"), QStringLiteral("3 abiertas"), false, std::nullopt, estilo,
         QStringLiteral("Tareas del grupo"), QStringLiteral("titulo-del-tablero")},
        &ventana);
    v->addWidget(titulo);
    auto* mio = new TituloSelectorDeTablero(
        {QStringLiteral("Mi tablero"), std::nullopt, true, std::nullopt, std::nullopt, std::nullopt, QString()},
        &ventana);
    v->addWidget(mio);
    ventana.show();
    QCoreApplication::processEvents();
    // The key passed in names the outer control, while its inner button has a fixed name shared by
    // all titles.
    EXPECT_EQ(titulo->objectName(), QStringLiteral("titulo-del-tablero"));
    QAbstractButton* fila = titulo->fila();
    EXPECT_EQ(fila->objectName(), QStringLiteral("selector-de-tableros-titulo"));
    EXPECT_EQ(fila->accessibleName(), QStringLiteral("Cambiar de tablero. Ahora: Tablero de Ventas"));
    EXPECT_GE(fila->height(), 44);
    auto* abiertas = titulo->findChild<QLabel*>(QStringLiteral("selector-de-tableros-abiertas"));
    ASSERT_NE(abiertas, nullptr);
    EXPECT_EQ(abiertas->text(), QStringLiteral("3 abiertas"));
    // Without a count text the label does not exist at all; it is not merely hidden.
    EXPECT_EQ(mio->findChild<QLabel*>(QStringLiteral("selector-de-tableros-abiertas")), nullptr);
    // A 17-pixel title takes the small icon; no style means 20 and the large one.
    EXPECT_EQ(fila->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).front()->width(), 24);
    EXPECT_EQ(mio->fila()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).front()->width(), 28);
    EXPECT_EQ(titulo->textoDeAyuda(), QStringLiteral("Cambiar de tablero (Ctrl K)\nTareas del grupo"));
    EXPECT_EQ(fila->toolTip(), titulo->textoDeAyuda());
    // The shortcut is mentioned at a width of 1200 and dropped at 700, so the help text follows
    // the window's size after construction.
    ventana.resize(700, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(titulo->textoDeAyuda(), QStringLiteral("Cambiar de tablero\nTareas del grupo"));
    QSignalSpy toques(titulo, &TituloSelectorDeTablero::tocado);
    QTest::mouseClick(fila, Qt::LeftButton);
    EXPECT_EQ(toques.count(), 1);
    // Anchored on it, the picker finds the title's box by its key.
    const auto rect = rectDe(QStringLiteral("titulo-del-tablero"), &ventana);
    ASSERT_TRUE(rect.has_value());
    // The box is in the window's coordinates and covers the whole control, not just its inner
    // button.
    EXPECT_EQ(rect->toRect(), QRect(titulo->mapTo(&ventana, QPoint(0, 0)), titulo->size()));
    EXPECT_EQ(rectDe(QStringLiteral("no-existe"), &ventana), std::nullopt);
    titulo->hide();
    // A hidden title gives no box, the same answer as an unknown key.
    EXPECT_EQ(rectDe(QStringLiteral("titulo-del-tablero"), &ventana), std::nullopt);
}

}  // namespace
}  // namespace tolvan::test
