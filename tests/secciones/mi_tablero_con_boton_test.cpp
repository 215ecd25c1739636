// My board's frame on the narrow home, offscreen: the state a new task is born in, which
// place shows for the model, the window and the view, the phone "+" with and without groups,
// the wide button, the view selector at narrow widths and the board view's help.

#include "features/workspace/presentation/viewmodels/mi_tablero/preferencias_de_mi_tablero.h"
#include "features/workspace/presentation/widgets/secciones/barra_de_vista.h"
#include "features/workspace/presentation/widgets/secciones/mi_tablero_con_boton.h"
#include "support/fixtures.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace tolvan::test {
namespace {

// Plain functions are checked here with no widget: the board model, the view and the column in
// view decide the state a new task is born in. Active survives only where a board shows the active
// column; the other rows give pending.
TEST(NacimientoDeTarea, EstadoYRotuloSegunModeloVistaYColumna) {
    struct Caso {
        bool porEstado;
        VistaMiTablero vista;
        TaskWorkflow enVista;
        TaskWorkflow esperado;
        const char* rotulo;  // "" for none
    };
    // Rows one and two differ just in the view: with the active column set, the list gives pending
    // and no caption, while the board gives active and "Nace en Activa". Completed in view falls
    // back to pending under both models.
    const Caso casos[] = {
        {false, VistaMiTablero::lista, TaskWorkflow::active, TaskWorkflow::pending, ""},
        {false, VistaMiTablero::tablero, TaskWorkflow::active, TaskWorkflow::active, "Nace en Activa"},
        {false, VistaMiTablero::tablero, TaskWorkflow::completed, TaskWorkflow::pending, ""},
        {false, VistaMiTablero::tablero, TaskWorkflow::pending, TaskWorkflow::pending, ""},
        // The per-state board pages by state whatever the classic view preference says.
        {true, VistaMiTablero::lista, TaskWorkflow::active, TaskWorkflow::active, "Nace en Activa"},
        {true, VistaMiTablero::lista, TaskWorkflow::completed, TaskWorkflow::pending, ""},
    };
    for (const Caso& c : casos) {
        const TaskWorkflow nace = estadoDeNacimiento(c.porEstado, c.vista, c.enVista);
        // The streamed values identify the failing row, since the loop gives every row the same
        // source line.
        EXPECT_EQ(nace, c.esperado) << c.porEstado << int(c.vista) << c.enVista.name().toStdString();
        // An absent caption becomes an empty string, which equals the "" of the rows that expect
        // none.
        EXPECT_EQ(rotuloDeNacimiento(nace).value_or(QString()), QString::fromUtf8(c.rotulo));
    }
    // The first flag is the per-state model, the second the narrow width. Without the model the
    // chosen view picks the place. With it the width does, so the last two calls pass the view
    // that would mislead a mix-up.
    EXPECT_EQ(lugarDeMiTablero(false, true, VistaMiTablero::lista), LugarDeMiTablero::lista);
    EXPECT_EQ(lugarDeMiTablero(false, false, VistaMiTablero::tablero), LugarDeMiTablero::deslizable);
    EXPECT_EQ(lugarDeMiTablero(true, true, VistaMiTablero::tablero), LugarDeMiTablero::porEstadoTelefono);
    EXPECT_EQ(lugarDeMiTablero(true, false, VistaMiTablero::lista), LugarDeMiTablero::porEstadoAncho);
}

// The frame alone in a window of a given width, with a view preference of its own.
class MarcoDeMiTablero : public TempPreferencesTest {
protected:
    // Groups are set before the window shows, and the signal is connected last, so pedidos_ holds
    // just what a test's own clicks ask for.
    void abrir(int ancho, bool tieneGrupos = true) {
        ventana_ = std::make_unique<QWidget>();
        ventana_->resize(ancho, 720);
        auto* capas = new QVBoxLayout(ventana_.get());
        // Without margins the frame gets the full window width, so the 340, 360, 420 and 760 the
        // tests pass are the widths the frame itself sees.
        capas->setContentsMargins(0, 0, 0, 0);
        // The frame works on the fixture's vista_, so a later vista_.elegir() reaches it without
        // opening it again. The window is its parent and deletes it.
        marco_ = new _MiTableroConBoton(vista_, Clock::system(), ventana_.get());
        marco_->setTieneGrupos(tieneGrupos);
        capas->addWidget(marco_);
        ventana_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana_.get()));
        ventana_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana_.get()));
        QObject::connect(marco_, &_MiTableroConBoton::onNuevaTarea, marco_,
                         [this](TaskWorkflow estado, std::optional<DestinoDeNuevaTarea> destino) {
                             // The optional destination is flattened to an int so that state and
                             // destination compare as one pair.
                             pedidos_.emplace_back(estado, destino ? static_cast<int>(*destino) : -1);
                         });
    }
    void TearDown() override {
        // The window goes first, while vista_ and pedidos_, which the frame and its connection
        // use, still exist. Pending deferred deletions then run before the base fixture tears
        // down.
        ventana_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TempPreferencesTest::TearDown();
    }
    // The control with that key, the one shown when a narrow and a wide one share it; menus
    // already closed are gone first.
    template <typename T = QAbstractButton>
    T* hijo(const QString& clave) {
        // A widget released with deleteLater() stays among the window's children until this event
        // is delivered, so without the flush a closed menu's entries would still be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        T* elegido = nullptr;
        // The first match is kept until a visible one replaces a hidden one. If all matches are
        // hidden, a hidden one is returned, which lets tests assert that it is not visible; null
        // means no match at all.
        for (T* w : ventana_->findChildren<T*>(clave))
            if (!elegido || (w->isVisible() && !elegido->isVisible())) elegido = w;
        return elegido;
    }
    void tocar(QAbstractButton* b) {
        ASSERT_NE(b, nullptr);
        // A real press and release at the centre, so a 40 by 40 button is hit at (20, 20).
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() / 2, b->height() / 2));
    }
    // The last task asked for: its state and destination (-1 for none).
    std::pair<TaskWorkflow, int> ultimo() const { return pedidos_.back(); }

    PreferenciaVistaMiTablero vista_;  // on the test's preferences, looked up at each use
    std::unique_ptr<QWidget> ventana_;
    _MiTableroConBoton* marco_ = nullptr;
    // Grows by one for each onNuevaTarea. ultimo() reads the last entry, so at least one request
    // must have arrived before it is called.
    std::vector<std::pair<TaskWorkflow, int>> pedidos_;
};

TEST_F(MarcoDeMiTablero, EnLaListaDelTelefonoElMasOfreceDosDestinosSinRotulo) {
    abrir(420);
    EXPECT_EQ(marco_->lugarMostrado(), LugarDeMiTablero::lista);
    marco_->estadoVisible().fijar(TaskWorkflow::active);  // the list shows no column in view
    tocar(hijo(QStringLiteral("mi-tablero-nueva-tarea")));
    // The menu route is non-null while the menu is open and null again once an entry has been
    // chosen.
    ASSERT_NE(marco_->botonMas()->rutaDelMenu(), nullptr);
    EXPECT_EQ(hijo<QWidget>(QStringLiteral("rotulo-del-menu")), nullptr);
    ASSERT_NE(hijo(QStringLiteral("mi-tablero-crear-personal")), nullptr);
    EXPECT_EQ(hijo(QStringLiteral("mi-tablero-crear-grupo"))->accessibleName(),
              QString::fromUtf8("Tarea para un grupo. Elegís el grupo y quién se encarga"));
    tocar(hijo(QStringLiteral("mi-tablero-crear-grupo")));
    ASSERT_EQ(pedidos_.size(), 1u);
    // The active state set above is ignored because the list is showing. Wrapping the constant
    // makes make_pair deduce TaskWorkflow, the type stored in pedidos_.
    EXPECT_EQ(ultimo(), std::make_pair(TaskWorkflow(TaskWorkflow::pending), int(DestinoDeNuevaTarea::grupo)));
    EXPECT_EQ(marco_->botonMas()->rutaDelMenu(), nullptr);
}

TEST_F(MarcoDeMiTablero, ConLaColumnaActivaEnVistaNaceActivaYLoDice) {
    abrir(420);
    // The view changes after the frame is already on screen, so the frame has to follow the
    // preference by itself.
    vista_.elegir(VistaMiTablero::tablero);
    EXPECT_EQ(marco_->lugarMostrado(), LugarDeMiTablero::deslizable);
    marco_->estadoVisible().fijar(TaskWorkflow::active);
    tocar(hijo(QStringLiteral("mi-tablero-nueva-tarea")));
    auto* rotulo = hijo<QWidget>(QStringLiteral("rotulo-del-menu"));
    ASSERT_NE(rotulo, nullptr);
    EXPECT_EQ(rotulo->accessibleName(), QStringLiteral("Nace en Activa"));
    tocar(hijo(QStringLiteral("mi-tablero-crear-personal")));
    EXPECT_EQ(ultimo(), std::make_pair(TaskWorkflow(TaskWorkflow::active), int(DestinoDeNuevaTarea::personal)));

    // An own column (published as pending) or the completed column: pending, no caption.
    marco_->estadoVisible().fijar(TaskWorkflow::completed);
    tocar(hijo(QStringLiteral("mi-tablero-nueva-tarea")));
    // The first menu had this caption; the lookup flushes deferred deletions, so a leftover label
    // cannot be mistaken for one in the new menu.
    EXPECT_EQ(hijo<QWidget>(QStringLiteral("rotulo-del-menu")), nullptr);
    tocar(hijo(QStringLiteral("mi-tablero-crear-personal")));
    EXPECT_EQ(ultimo().first, TaskWorkflow::pending);
}

TEST_F(MarcoDeMiTablero, SinGruposElMasVaDirectoAUnaTareaPersonal) {
    abrir(420, false);
    vista_.elegir(VistaMiTablero::tablero);
    marco_->estadoVisible().fijar(TaskWorkflow::active);
    tocar(hijo(QStringLiteral("mi-tablero-nueva-tarea")));
    // With no groups there is no destination to choose, so one tap emits the request at once. The
    // task is still born active, though no menu was there to say so.
    EXPECT_EQ(marco_->botonMas()->rutaDelMenu(), nullptr);
    ASSERT_EQ(pedidos_.size(), 1u);
    EXPECT_EQ(ultimo(), std::make_pair(TaskWorkflow(TaskWorkflow::active), int(DestinoDeNuevaTarea::personal)));
}

TEST_F(MarcoDeMiTablero, EnVentanaAnchaElBotonExtendidoSiempreEmpiezaPendienteSinDestino) {
    abrir(760);
    vista_.elegir(VistaMiTablero::tablero);
    marco_->estadoVisible().fijar(TaskWorkflow::active);
    EXPECT_FALSE(marco_->botonMas()->isVisible());
    ASSERT_TRUE(marco_->botonExtendido()->isVisible());
    // The wide button answers to the same key as the phone's "+", which is why hijo() prefers the
    // visible match.
    EXPECT_EQ(marco_->botonExtendido()->objectName(), QStringLiteral("mi-tablero-nueva-tarea"));
    // 16 px from the frame's right and bottom edges.
    const QRect r = marco_->botonExtendido()->geometry();
    // QRect::right() is the last pixel inside the rectangle, hence the extra 1: in a 760 px frame
    // the button ends at pixel 743, and 760 - 743 - 1 = 16.
    EXPECT_EQ(marco_->width() - r.right() - 1, 16);
    EXPECT_EQ(marco_->height() - r.bottom() - 1, 16);
    tocar(marco_->botonExtendido());
    ASSERT_EQ(pedidos_.size(), 1u);
    // Unlike the phone's "+", this button ignores the active column in view and leaves the
    // destination empty, recorded as -1.
    EXPECT_EQ(ultimo(), std::make_pair(TaskWorkflow(TaskWorkflow::pending), -1));
    // The wider window has the fixed line instead of the phone's help banner.
    EXPECT_TRUE(hijo<QLabel>(QStringLiteral("mi-tablero-linea-de-ayuda"))->isVisible());
}

TEST_F(MarcoDeMiTablero, ElModeloPorEstadoTomaSuLugarSegunElAncho) {
    abrir(420);
    auto foto = std::make_shared<FotoDeSecciones>();
    // A default-built board is enough to switch places: its presence in the snapshot counts, not
    // its contents.
    foto->tableroPorEstado = TableroPorEstado();
    marco_->setFoto(foto);
    EXPECT_EQ(marco_->lugarMostrado(), LugarDeMiTablero::porEstadoTelefono);
    ventana_->resize(760, 720);
    // Lets the event loop deliver the resize and layout before the place is read again.
    QTest::qWait(20);
    EXPECT_EQ(marco_->lugarMostrado(), LugarDeMiTablero::porEstadoAncho);
    // A place's own view takes the empty state's place, and gives it back.
    auto* propia = new QLabel(QStringLiteral("tablero"));
    marco_->setVista(LugarDeMiTablero::porEstadoAncho, propia);
    EXPECT_EQ(marco_->vista(LugarDeMiTablero::porEstadoAncho), propia);
    marco_->setVista(LugarDeMiTablero::porEstadoAncho, nullptr);
    // Passing null does not leave the place blank: vista() returns a widget again, and it is
    // showing.
    EXPECT_NE(marco_->vista(LugarDeMiTablero::porEstadoAncho), nullptr);
    EXPECT_TRUE(marco_->vista(LugarDeMiTablero::porEstadoAncho)->isVisible());
}

TEST_F(MarcoDeMiTablero, ElSelectorMuestraSoloIconosBajo360YCambiaLaVista) {
    abrir(340);
    _SelectorDeVista* selector = marco_->barraDeLaLista()->selector();
    for (VistaMiTablero v : {VistaMiTablero::lista, VistaMiTablero::tablero}) {
        _SegmentoDeVista* s = selector->segmento(v);
        EXPECT_FALSE(s->texto()->isVisible());
        // The icon is found through the text label's own object name plus a suffix, so the two
        // names must stay in step.
        EXPECT_TRUE(s->findChild<QWidget*>(s->texto()->objectName() + QStringLiteral("-icono"))->isVisible());
        EXPECT_FALSE(s->toolTip().isEmpty());
    }
    EXPECT_EQ(selector->segmento(VistaMiTablero::tablero)->toolTip(),
              QString::fromUtf8("Tablero: columnas lado a lado, deslizá para pasar de una a otra"));
    // Exactly 360 already shows the text, so the icon-only form applies strictly below that width.
    ventana_->resize(360, 720);
    QTest::qWait(20);
    EXPECT_TRUE(selector->segmento(VistaMiTablero::lista)->texto()->isVisible());

    EXPECT_TRUE(selector->segmento(VistaMiTablero::lista)->elegido());
    tocar(selector->segmento(VistaMiTablero::tablero));
    EXPECT_EQ(vista_.valor(), VistaMiTablero::tablero);
    EXPECT_EQ(marco_->lugarMostrado(), LugarDeMiTablero::deslizable);
    // The list and the board have separate bars, each with its own selector, so the bar that comes
    // into view must already mark the new choice.
    EXPECT_TRUE(marco_->barraDelTablero()->selector()->segmento(VistaMiTablero::tablero)->elegido());
    // The choice is written through.
    EXPECT_EQ(openAgain()->getString(PreferenciaVistaMiTablero::kClave).value_or(QString()), QStringLiteral("tablero"));
}

TEST_F(MarcoDeMiTablero, LaAyudaDelTableroSeCierraYNoTocaLaDeLaLista) {
    abrir(420);
    vista_.elegir(VistaMiTablero::tablero);
    // One key names both the help and its close button, through the prefixes "ayuda-" and
    // "cerrar-".
    const QString clave = QString::fromLatin1(AyudaDeMiTablero::kClaveTablero);
    auto* ayuda = hijo<QWidget>(QStringLiteral("ayuda-") + clave);
    ASSERT_NE(ayuda, nullptr);
    EXPECT_TRUE(ayuda->isVisible());
    // The fixed line exists at phone width too but stays hidden; hijo() returns it because there
    // is no visible match.
    EXPECT_FALSE(hijo<QLabel>(QStringLiteral("mi-tablero-linea-de-ayuda"))->isVisible());
    auto* cerrar = hijo<QToolButton>(QStringLiteral("cerrar-") + clave);
    EXPECT_EQ(cerrar->toolTip(), QStringLiteral("Cerrar la ayuda"));
    EXPECT_GE(cerrar->minimumWidth(), 44);
    tocar(cerrar);
    // This pointer was taken before the click, so closing has to hide the help, not destroy it on
    // the spot.
    EXPECT_FALSE(ayuda->isVisible());
    // Each view's help keeps its own value; the list's is still true after the board's was closed.
    EXPECT_TRUE(AyudaDeMiTablero::lista().valor());
}

}  // namespace
}  // namespace tolvan::test
