// The group's board of states on screen for two people against tolvan-devserver: state
// groups and columns in the board's order, the entry icon, a state alone without a column
// header, a card dragged into a column of another state reaching the other side, slots that
// keep their widgets and slide when the order changes, and a refused move going back with
// the notice; the column menus, their dialogs and their toasts driven on screen, reaching the
// other side or refused; a column dragged by its header within its state; and "Mover a…"
// into any column of any state, a new column on the way. Its rules as tables are in
// reglas_del_tablero_de_estados_test.cpp.

#include "controllers/con_servidor.h"

#include "core/ui/animaciones.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/toast/toast_view.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/viewmodels/acciones_de_columnas.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/accion_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/chips_de_estado.h"
#include "features/workspace/presentation/widgets/tableros/estado_y_columna.h"
#include "features/workspace/presentation/widgets/tableros/imagenes_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_board_view.h"
#include "features/workspace/presentation/widgets/tableros/pieza_de_columna.h"
#include "features/workspace/presentation/widgets/tableros/tablero_de_estados.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"
#include "features/workspace/presentation/widgets/tareas/milestone_details_widget.h"
#include "features/workspace/presentation/widgets/tareas/pagina_de_ticket.h"
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"
#include "features/workspace/presentation/viewmodels/tarea/detalle_de_tarea.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace tolvan::test {
namespace {

// The seed's group "1": pending has its base column and "Bloqueadas" (t2); active (t1) and
// completed (t3) only their base columns.
class TableroDeEstadosDeDos : public ConServidorDePrueba {
protected:
    // Each ASSERT in a helper or in the base SetUp returns from that function alone, so the
    // fatal-failure checks stop this one from going on with a server or controllers that never
    // came up. gtest still runs TearDown after such a stop.
    void SetUp() override {
        ConServidorDePrueba::SetUp();
        if (HasFatalFailure()) return;
        // The capability is switched on in the server before cargarAmbos, so both sides load with
        // it already in place and the board comes up by state. Anything but a 200 ends the setup
        // here.
        ASSERT_EQ(server.post("/__control/capacidades", Json{{"columnasPorEstado", 1}}).status, 200);
        cargarAmbos();
        if (HasFatalFailure()) return;
        c->openChat(QStringLiteral("1"));
        otro->c->openChat(QStringLiteral("1"));
        // There is one model per person: modelo feeds the view under test, while suyo has no
        // widget and stands for what the other person's board would show. Each reads its own
        // controller, so agreement between them has to come through the server.
        modelo = std::make_unique<ModeloDelTablero>(*c);
        suyo = std::make_unique<ModeloDelTablero>(*otro->c);
        ventana = std::make_unique<QWidget>();
        // The seed's four columns need 4 * 236 + 8 + 2 * 16 = 984 pixels before any margins, so at
        // 1500 wide they fit side by side and the mouse can reach them without scrolling.
        ventana->resize(1500, 760);
        // The window is the view's parent and deletes it. The model and panoramico go in as
        // references to fixture members, so both have to stay alive for as long as the window
        // does.
        vista = new MilestoneBoardView(*modelo, panoramico, {}, ventana.get());
        vista->setGeometry(ventana->rect());
        ventana->show();
        QApplication::setActiveWindow(ventana.get());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ventana.get()));
        estados = vista->tableroDeEstados();
    }
    // The order matters. The window goes first because its view refers to modelo, the models go
    // next because they were built on the two controllers, and the base class comes last. The
    // animation setting is put back here since some tests turn it on and it would otherwise carry
    // over into later ones.
    void TearDown() override {
        Toaster::ocultar();
        restablecerAnimaciones();
        ventana.reset();
        modelo.reset();
        suyo.reset();
        ConServidorDePrueba::TearDown();
    }
    // Refreshes the model before reading it, so it can be polled inside waitUntil. A column that
    // does not exist gives a one-entry marker list rather than an empty one, so comparing with an
    // empty list passes for an empty column and fails for a missing one.
    static QStringList enColumna(ModeloDelTablero& m, const QString& id) {
        m.actualizar();
        const auto* col = m.foto()->columnaPorEstado(id);
        return col ? col->tarjetas : QStringList{QStringLiteral("(sin columna)")};
    }
    // Reads the slots on screen, not the model. The two differ while a column is held: the slots
    // already show the order a drop would leave, and idsDe still gives the board's own.
    QStringList idsMostrados(TaskWorkflow estado) const {
        QStringList r;
        for (auto* s : estados->ranurasDe(estado)) r.push_back(s->columna().id);
        return r;
    }
    // The slot must exist, since ranura gives null for an id the board does not show.
    CuerpoDeColumna* cuerpo(const QString& id) const { return estados->ranura(id)->cuerpo(); }
    // Drags a card with the mouse from the middle of its box. The point en is in the coordinates
    // of the target column's viewport, so a small y means near the top of that column. The card
    // has to be in the column named by desde, as its box is used without a check.
    void arrastrar(const QString& desde, const QString& tarjeta, const QString& hacia, QPoint en) {
        QWidget* v = cuerpo(desde)->viewport();
        const QPoint centro = cuerpo(desde)->cajaDe(tarjeta)->center().toPoint();
        QTest::mousePress(v, Qt::LeftButton, Qt::NoModifier, centro);
        // A first move of 14 pixels passes Qt's default drag distance of 10 and lifts the card
        // while still over its own column. The assert below stops the helper if nothing was
        // lifted, because the rest would then test a plain click.
        QTest::mouseMove(v, centro + QPoint(0, 14));
        ASSERT_TRUE(vista->arrastre().activo());
        QWidget* destino = cuerpo(hacia)->viewport();
        QTest::mouseMove(destino, en);
        QTest::mouseRelease(destino, Qt::LeftButton, Qt::NoModifier, en);
    }
    // Joins the state and the raw labelId of a task as the controller holds them, without going
    // through a board model. dump() keeps the JSON quotes, so t2 at the start reads
    // pending/"l-bloqueadas", a task with no labelId field ends in /"" and an unknown task gives
    // an empty string.
    static std::string estadoDe(WorkspaceController& w, const std::string& id) {
        for (const auto& t : w.activeMilestones())
            if (t.value("id", "") == id)
                return t.value("workflowState", "") + "/" + t.value("labelId", Json("")).dump();
        return {};
    }

    // A piece of the layer on top (a menu or a dialog), once it shows.
    template <typename T = QWidget>
    T* enCapa(const QString& clave, int ms = 2000) {
        // The result of waitUntil is dropped on purpose: w keeps the last lookup, so a timeout
        // comes back as null and the caller decides whether that is a failure. Passing 0 ms suits
        // a check that something is absent from a layer already open.
        T* w = nullptr;
        waitUntil(
            [&] {
                // The top layer is asked for again on every poll, because a menu may give way to a
                // dialog between one look and the next.
                CapaModal* capa = CapaModal::arriba(ventana.get());
                w = capa ? capa->tarjeta()->findChild<T*>(clave) : nullptr;
                return w != nullptr;
            },
            ms);
        return w;
    }
    // click() does nothing on a disabled button, so the enabled check makes a wrong state fail
    // here, with the button's key in the message, instead of as a timeout further on.
    void pulsarEnCapa(const QString& clave) {
        auto* b = enCapa<QAbstractButton>(clave);
        ASSERT_NE(b, nullptr) << clave.toStdString();
        ASSERT_TRUE(b->isEnabled()) << clave.toStdString();
        b->click();
    }
    void abrirMenu(const QString& columnaId) {
        // The button is sought in the whole view and not in the slot's header, because a state
        // with a single column carries that column's menu on its bracket.
        auto* b = vista->findChild<QToolButton*>(QStringLiteral("board-menu-columna-") + columnaId);
        ASSERT_NE(b, nullptr) << columnaId.toStdString();
        ASSERT_TRUE(b->isVisible()) << columnaId.toStdString();
        b->click();
        // Waiting for the menu itself means that lookups made after this helper search the menu's
        // layer and not an emptier moment before it.
        ASSERT_NE(enCapa(QStringLiteral("menu-de-columna")), nullptr);
    }
    void elegirEnMenu(const QString& columnaId, const char* accion) {
        abrirMenu(columnaId);
        // Without this check a menu that failed to open would be followed by a two-second wait for
        // an entry in it and a second, misleading failure.
        if (HasFatalFailure()) return;
        pulsarEnCapa(QStringLiteral("menu-columna-") + QString::fromLatin1(accion));
    }
    // setText replaces what the field held, so a rename does not append to the old name. The local
    // c is the line edit and hides the fixture's controller of the same name inside this helper.
    void escribirYPulsar(const char* campo, const QString& texto, const char* boton) {
        auto* c = enCapa<QLineEdit>(QString::fromLatin1(campo));
        ASSERT_NE(c, nullptr) << campo;
        c->setText(texto);
        pulsarEnCapa(QString::fromLatin1(boton));
    }
    // Gives the ids in the model's order after a refresh. It takes the model as an argument so
    // that the same question can be put to this side and to the other.
    static QStringList idsDe(ModeloDelTablero& m, TaskWorkflow estado) {
        m.actualizar();
        QStringList r;
        for (const auto& col : m.foto()->estados.de(estado)) r.push_back(col.id);
        return r;
    }
    // Joining the names into one string compares names and order in a single step, as in
    // "Pendiente,Bloqueadas", and gives a readable value for failure messages.
    static QString nombresDe(ModeloDelTablero& m, TaskWorkflow estado) {
        m.actualizar();
        QStringList r;
        for (const auto& col : m.foto()->estados.de(estado)) r.push_back(col.nombre);
        return r.join(QLatin1Char(','));
    }
    // Presses the column's header and moves it sideways past the drag distance.
    void levantar(const QString& id) {
        // Leaves the mouse button down: the column stays held until the caller drops it with
        // soltarEn or presses Escape. The move is two pixels more than the application's own drag
        // distance, so it works whatever that setting is.
        auto* cabecera = estados->ranura(id)->cabecera();
        const QPoint en(cabecera->width() / 2, cabecera->height() / 2);
        QTest::mousePress(cabecera, Qt::LeftButton, Qt::NoModifier, en);
        QTest::mouseMove(cabecera, en + QPoint(QApplication::startDragDistance() + 2, 0));
        ASSERT_TRUE(estados->arrastrandoColumna()) << id.toStdString();
    }
    // Once the column is lifted, moves and the release go to the window and not to the header that
    // took the press. Points are passed in global coordinates so that one taken from a slot can be
    // used here unchanged.
    void moverA(QPoint global) { QTest::mouseMove(ventana.get(), ventana->mapFromGlobal(global)); }
    void soltarEn(QPoint global) {
        QTest::mouseRelease(ventana.get(), Qt::LeftButton, Qt::NoModifier, ventana->mapFromGlobal(global));
    }
    // A point halfway across the slot and 20 pixels below its top. It is a snapshot: slots trade
    // places as a held column passes over them, so callers take it before the piece gets there.
    QPoint centroDe(const QString& id) const {
        auto* r = estados->ranura(id);
        return r->mapToGlobal(QPoint(r->width() / 2, 20));
    }
    // The drag is over when nothing is held, nothing is landing and the piece itself is gone.
    // Checking the hold alone would pass while the piece is still on its way to its slot.
    bool sinPieza() const {
        return !estados->arrastrandoColumna() && !estados->columnaAterrizando() && !estados->pieza();
    }
    // The whole text has to match, and no toast on screen counts as false, so it can be polled
    // before any toast exists.
    static bool toastDice(const QString& texto) {
        return Toaster::enPantalla() != nullptr && Toaster::enPantalla()->texto() == texto;
    }

    // Members are destroyed in reverse order, so even without the resets in TearDown the window
    // would go before panoramico and the models its view refers to.
    std::unique_ptr<ModeloDelTablero> modelo;
    std::unique_ptr<ModeloDelTablero> suyo;
    ValorObservable<bool> panoramico{false};
    std::unique_ptr<QWidget> ventana;
    // This and estados are borrowed pointers into the window's widgets. They must not be used once
    // ventana has been reset.
    MilestoneBoardView* vista = nullptr;
    TableroDeEstados* estados = nullptr;
};

TEST_F(TableroDeEstadosDeDos, APictureArrivingUnderAHeldColumnShowsInItsStillPicture) {
    // A card beside the held column gets a photo no one has decoded yet; it arrives while the
    // column is held, and the still picture under the piece shows the card as the board does.
    levantar(QStringLiteral("l-bloqueadas"));
    // The still picture may come up after the lift itself, so its geometry is read only when it is
    // visible.
    ASSERT_TRUE(waitUntil([&] { return estados->fondoDePieza() && estados->fondoDePieza()->isVisible(); }));
    const QRect bajoLaPieza = estados->fondoDePieza()->geometry();
    // Looks for a card that lies at least partly under the piece. Slots after the first hit are
    // skipped, but the inner loop runs on, so within one slot the last card that overlaps is the
    // one kept. The held column is left out, since its own cards are not what the picture has to
    // show.
    QString cubierta;
    for (TaskWorkflow estado : TaskWorkflow::values())
        for (RanuraDeColumnaDeEstado* r : estados->ranurasDe(estado)) {
            if (r->levantada() || !cubierta.isEmpty()) continue;
            for (const auto& f : r->cuerpo()->filas()) {
                const QRect caja = r->cuerpo()->cajaDe(f.clave)->toRect();
                // A card's box is in its column's viewport coordinates, so it is mapped to the
                // window before being compared with the still picture's geometry, which is read as
                // window coordinates here and in the grabs below.
                const QRect enLaVentana(r->cuerpo()->viewport()->mapTo(ventana.get(), caja.topLeft()), caja.size());
                if (bajoLaPieza.intersects(enLaVentana)) cubierta = f.clave;
            }
        }
    ASSERT_FALSE(cubierta.isEmpty()) << "no card lies under the piece";
    // A plain red square is easy to tell from a placeholder, so a stale picture under the piece
    // would differ from the board in the comparison at the end.
    QImage roja(64, 64, QImage::Format_RGB32);
    roja.fill(QColor(210, 30, 40));
    QByteArray png;
    QBuffer salida(&png);
    ASSERT_TRUE(salida.open(QIODevice::WriteOnly) && roja.save(&salida, "PNG"));
    // The row is known by its key on the board, while the event needs the task's own id, so the
    // model's card translates one into the other.
    const std::string id = modelo->foto()->tarjeta(cubierta)->id.toStdString();
    Json tarea;
    // The event carries the whole task, so the current one is copied and only its attachments are
    // replaced. If the id were not found, tarea would stay null and the assert below would stop
    // the test.
    for (const auto& t : c->activeMilestones())
        if (t.value("id", "") == id) tarea = t;
    ASSERT_TRUE(tarea.is_object());
    tarea["attachments"] = Json::array(
        {{{"id", "f-roja"}, {"type", "foto"}, {"name", "roja.png"}, {"bytes", png.toBase64().toStdString()}}});
    // The generation has to be read before the push. Read afterwards, it might already include the
    // new image and the wait for a higher number would never end.
    const int antes = vista->imagenes().generacion();
    ASSERT_EQ(server.push({{"type", "milestone.updated"}, {"chatId", "1"}, {"payload", tarea}}, session.userId).status,
              200);
    ASSERT_TRUE(waitUntil([&] { return vista->imagenes().generacion() > antes; }, 5000));
    // The counter tells that the image arrived, not that the widgets have painted it. A short run
    // of the event loop lets the board and the still picture catch up before they are compared.
    QTest::qWait(50);
    ASSERT_TRUE(estados->arrastrandoColumna());
    FondoDePieza* fondo = estados->fondoDePieza();
    ASSERT_TRUE(fondo && fondo->isVisible());
    const QRect caja = fondo->geometry();
    // The same rectangle is grabbed with the still picture shown and then hidden. Whatever else is
    // drawn there is in both grabs, so a difference can come only from the picture not matching
    // the live board beneath it.
    const QImage con = ventana->grab(caja).toImage();
    fondo->hide();
    const QImage sin = ventana->grab(caja).toImage();
    fondo->show();
    EXPECT_TRUE(con == sin) << "the picture under the piece differs from the board";
    // Ends the hold, since levantar left the mouse button pressed.
    QTest::keyClick(ventana.get(), Qt::Key_Escape);
}

TEST_F(TableroDeEstadosDeDos, StatesAndColumnsInTheBoardsOrderWithTheirHeaders) {
    ASSERT_TRUE(estados->isVisible());
    EXPECT_EQ(vista->findChild<QWidget*>(QStringLiteral("board-por-estado")), nullptr);
    // A base column's id is "base:" followed by its state, and here it comes first in its state,
    // which makes it the entry.
    EXPECT_EQ(idsMostrados(TaskWorkflow::pending), (QStringList{"base:pending", "l-bloqueadas"}));
    EXPECT_EQ(idsMostrados(TaskWorkflow::active), (QStringList{"base:active"}));
    // The bracket counts tasks over all the columns of its state: base:pending is empty and
    // Bloqueadas holds t2, which gives one task in two columns, with the singular form.
    EXPECT_EQ(estados->corchete(TaskWorkflow::pending)->accessibleName(),
              QStringLiteral("Pendiente, 1 tarea, 2 columnas"));
    EXPECT_EQ(estados->corchete(TaskWorkflow::active)->texto(), QStringLiteral("Activa  1"));
    EXPECT_EQ(estados->corchete(TaskWorkflow::pending)->height(), 30);

    // The entry of a state with two columns shows its icon and says so; a state alone shows
    // no column header.
    auto* base = estados->ranura(QStringLiteral("base:pending"));
    EXPECT_TRUE(base->cabecera()->iconoDeEntrada()->isVisible());
    EXPECT_TRUE(base->cabecera()->accessibleName().endsWith(QStringLiteral(", entrada")));
    auto* bloqueadas = estados->ranura(QStringLiteral("l-bloqueadas"));
    EXPECT_FALSE(bloqueadas->cabecera()->iconoDeEntrada()->isVisible());
    EXPECT_EQ(bloqueadas->cabecera()->accessibleName(), QStringLiteral("Bloqueadas, Pendiente, 1 tarea"));
    EXPECT_FALSE(estados->ranura(QStringLiteral("base:active"))->cabecera()->isVisible());
    EXPECT_EQ(cuerpo(QStringLiteral("base:pending"))->textoDeAyuda(), QStringLiteral("Sin tareas"));

    // Columns 236 wide, 8 apart, the states 16 apart.
    EXPECT_EQ(bloqueadas->x() - base->x(), 244);
    EXPECT_EQ(base->width(), 236);
    const QWidget* grupoActivo = vista->findChild<QWidget*>(QStringLiteral("board-estado-active"));
    ASSERT_NE(grupoActivo, nullptr);
    // Two columns of 236 and the 8 between them make 480 for the pending group; the 16 between
    // states puts the active group at 496.
    EXPECT_EQ(grupoActivo->x(), 236 * 2 + 8 + 16);
    // The width is read straight after the value changes, with no wait, so the view has to lay
    // itself out again within fijar.
    panoramico.fijar(true);
    EXPECT_EQ(base->width(), int(std::round(anchoDeColumnaDeEstados(true, estados->desplazable()->width(), 16, 4))));
}

TEST_F(TableroDeEstadosDeDos, ACardDroppedIntoAColumnOfAnotherStateTakesThatStateOnBothSides) {
    // The starting place is asserted first, so that the later waits cannot pass on a board that
    // already had t1 in the target column.
    ASSERT_EQ(enColumna(*modelo, QStringLiteral("base:active")), QStringList{"t1"});
    arrastrar(QStringLiteral("base:active"), QStringLiteral("t1"), QStringLiteral("l-bloqueadas"), QPoint(60, 6));
    EXPECT_TRUE(waitUntil([&] { return enColumna(*modelo, QStringLiteral("l-bloqueadas")).contains("t1"); }, 5000));
    // Dropped over the top of the column's first card: it goes before it.
    EXPECT_EQ(enColumna(*modelo, QStringLiteral("l-bloqueadas")), (QStringList{"t1", "t2"}));
    // The header's count and the bracket's text are read from the widgets without a further wait,
    // so they have to follow the model as soon as it shows the move. Active loses its one task and
    // reads 0, and does not disappear.
    EXPECT_EQ(estados->ranura(QStringLiteral("l-bloqueadas"))->cabecera()->contador()->text(), QStringLiteral("2"));
    EXPECT_EQ(estados->corchete(TaskWorkflow::active)->texto(), QStringLiteral("Activa  0"));
    // The expected value has quotes around the column id because estadoDe dumps labelId as JSON.
    // This looks at the other controller's data; the line after it checks that the other person's
    // board model places the card accordingly.
    EXPECT_TRUE(waitUntil([&] { return estadoDe(*otro->c, "t1") == "pending/\"l-bloqueadas\""; }, 5000))
        << estadoDe(*otro->c, "t1");
    EXPECT_TRUE(waitUntil([&] { return enColumna(*suyo, QStringLiteral("l-bloqueadas")).contains("t1"); }, 5000));
}

TEST_F(TableroDeEstadosDeDos, ARefusedDropGoesBackOnThisSideOnlyWithTheNotice) {
    // The failure is armed before the drag and is meant for a single PUT on this task's column
    // route, so other requests go through as usual.
    ASSERT_EQ(
        server.failNext(QStringLiteral("/api/milestones/t1/columna"), 500, 1, nullptr, QStringLiteral("PUT")).status,
        200);
    arrastrar(QStringLiteral("base:active"), QStringLiteral("t1"), QStringLiteral("base:pending"), QPoint(60, 20));
    ASSERT_TRUE(waitUntil([&] { return Toaster::enPantalla() != nullptr; }, 5000));
    EXPECT_EQ(Toaster::enPantalla()->texto(), QStringLiteral("No se pudo mover la tarea. Probá de nuevo."));
    EXPECT_TRUE(waitUntil([&] { return enColumna(*modelo, QStringLiteral("base:active")) == QStringList{"t1"}; }));
    EXPECT_EQ(enColumna(*modelo, QStringLiteral("base:pending")), QStringList{});
    // Something that must not arrive cannot be waited for. The pause gives a stray event time to
    // reach the other side before its board is checked, otherwise the check could pass just by
    // being early.
    QTest::qWait(300);
    EXPECT_EQ(enColumna(*suyo, QStringLiteral("base:active")), QStringList{"t1"});
}

TEST_F(TableroDeEstadosDeDos, SlotsKeepTheirWidgetsAndSlideWhenTheOrderChanges) {
    // Without animations the slots could go straight to their places and there would be no slide
    // to record.
    setAnimacionesActivas(true);
    auto* bloqueadas = estados->ranura(QStringLiteral("l-bloqueadas"));
    auto* base = estados->ranura(QStringLiteral("base:pending"));
    const int xBase = base->x();
    // Where the slot stood at each step of its slide, read after the board placed it: under
    // load the loop may run a whole slide before the test looks, so the steps are recorded.
    int xMaxima = -1;
    QObject::connect(bloqueadas, &RanuraDeColumnaDeEstado::corrida, bloqueadas,
                     [&] { xMaxima = std::max(xMaxima, bloqueadas->x()); });
    // A false result is success here: the call gives something that tests true when the order is
    // refused. moverAColumnaPorEstado, used in the ticket test, reports the other way round.
    ASSERT_FALSE(runTask(c->ordenarColumnasDeEstado(TaskWorkflow::pending,
                                                    {QStringLiteral("l-bloqueadas"), QStringLiteral("base:pending")})));
    ASSERT_TRUE(waitUntil([&] { return idsMostrados(TaskWorkflow::pending).first() == "l-bloqueadas"; }, 2000));
    // These compare pointers. If the board rebuilt its slots on a new order, the ids would still
    // be right but the widgets would be others, and a slide or an open hold on them would be lost.
    EXPECT_EQ(estados->ranura(QStringLiteral("l-bloqueadas")), bloqueadas);
    EXPECT_EQ(estados->ranura(QStringLiteral("base:pending")), base);
    // Each is first drawn where it was and slides to its new place.
    EXPECT_TRUE(waitUntil([&] { return !bloqueadas->corriendo() && !base->corriendo(); }, 2000));
    // Bloqueadas starts at xBase + 244 and ends at xBase. Had it jumped there, the highest x
    // recorded would be xBase itself, so a value above xBase + 100 shows that it was drawn well
    // out on its way.
    EXPECT_GT(xMaxima, xBase + 100);
    EXPECT_EQ(bloqueadas->x(), xBase);
    EXPECT_EQ(base->x(), xBase + 244);
    // The new first column is the state's entry.
    EXPECT_TRUE(bloqueadas->cabecera()->iconoDeEntrada()->isVisible());
    EXPECT_FALSE(base->cabecera()->iconoDeEntrada()->isVisible());
    // The other side sees the order too.
    EXPECT_TRUE(waitUntil(
        [&] {
            suyo->actualizar();
            const auto& cols = suyo->foto()->estados.de(TaskWorkflow::pending);
            return !cols.empty() && cols.front().id == "l-bloqueadas";
        },
        5000));
}

TEST_F(TableroDeEstadosDeDos, ColumnMenusAndAddButtonsWhereColumnsMayBeEdited) {
    ASSERT_TRUE(estados->puedeArmarColumnas());
    auto* bloqueadas = estados->ranura(QStringLiteral("l-bloqueadas"))->cabecera();
    EXPECT_TRUE(bloqueadas->asa()->isVisible());
    EXPECT_TRUE(bloqueadas->botonDeMenu()->isVisible());
    EXPECT_EQ(bloqueadas->botonDeMenu()->toolTip(), QStringLiteral("Opciones de la columna Bloqueadas"));
    auto* mas = vista->findChild<QToolButton*>(QStringLiteral("board-mas-pending"));
    ASSERT_NE(mas, nullptr);
    EXPECT_TRUE(mas->isVisible());
    EXPECT_EQ(mas->toolTip(), QStringLiteral("Nueva columna en Pendiente"));
    // A state alone carries its column's menu on its bracket, and only there is the key.
    const auto menusDeActiva = vista->findChildren<QToolButton*>(QStringLiteral("board-menu-columna-base:active"));
    // Exactly one match also matters to abrirMenu, which takes the first widget with this name: a
    // second, hidden button in the slot's header could be found instead of the visible one.
    ASSERT_EQ(menusDeActiva.size(), 1);
    EXPECT_EQ(menusDeActiva.front()->parentWidget(), estados->corchete(TaskWorkflow::active));
    EXPECT_TRUE(menusDeActiva.front()->isVisible());

    // The last column of its state moves only left; a base column says why it stays.
    abrirMenu(QStringLiteral("l-bloqueadas"));
    EXPECT_TRUE(enCapa(QStringLiteral("menu-columna-izquierda"))->isEnabled());
    EXPECT_FALSE(enCapa(QStringLiteral("menu-columna-derecha"))->isEnabled());
    // The menu is already open, so one look without waiting is enough to tell that the entry for
    // passing a column to the state it is in does not exist.
    EXPECT_EQ(enCapa(QStringLiteral("menu-columna-pasarPendiente"), 0), nullptr);
    // Each layer is closed before the next is opened, because enCapa searches whichever is on top
    // and would otherwise find entries of the earlier menu.
    CapaModal::arriba(ventana.get())->cerrar();
    abrirMenu(QStringLiteral("base:active"));
    EXPECT_FALSE(enCapa(QStringLiteral("menu-columna-renombrar"))->isEnabled());
    EXPECT_FALSE(enCapa(QStringLiteral("menu-columna-borrar"))->isEnabled());
    EXPECT_NE(enCapa(QStringLiteral("menu-columna-motivo")), nullptr);
    CapaModal::arriba(ventana.get())->cerrar();

    // The header's "Columna" asks for a new column of Activa.
    auto* columna = vista->findChild<QPushButton*>(QStringLiteral("board-nueva-columna"));
    ASSERT_NE(columna, nullptr);
    ASSERT_TRUE(columna->isVisible());
    columna->click();
    auto* activa = enCapa<QAbstractButton>(QStringLiteral("selector-estado-active"));
    ASSERT_NE(activa, nullptr);
    EXPECT_TRUE(activa->isChecked());
    CapaModal::arriba(ventana.get())->cerrar();
}

TEST_F(TableroDeEstadosDeDos, PassThenUndoLeavesBothBoardsAsBefore) {
    const QStringList pendiente{"base:pending", "l-bloqueadas"};
    elegirEnMenu(QStringLiteral("l-bloqueadas"), "pasarRealizada");
    // Waiting for the message, which belongs to the dialog, makes sure the menu is no longer the
    // top layer when the card's name is compared below.
    ASSERT_NE(enCapa(QStringLiteral("alerta-mensaje")), nullptr);
    EXPECT_EQ(CapaModal::arriba(ventana.get())->tarjeta()->objectName(), QStringLiteral("dialogo-pasar-columna"));
    EXPECT_EQ(enCapa<QLabel>(QStringLiteral("alerta-titulo"))->text(),
              QStringLiteral("¿Pasar «Bloqueadas» a Realizada?"));
    EXPECT_EQ(enCapa<QLabel>(QStringLiteral("alerta-mensaje"))->text(),
              QStringLiteral("Su tarea pasa a Realizada para todos."));
    pulsarEnCapa(QStringLiteral("pasar-columna-confirmar"));
    ASSERT_TRUE(waitUntil([&] { return toastDice(QStringLiteral("«Bloqueadas» pasó a Realizada")); }, 5000));
    ToastView* toast = Toaster::enPantalla();
    EXPECT_EQ(toast->opciones().descripcion, QStringLiteral("Su tarea quedó Realizada."));
    ASSERT_NE(toast->botonDeAccion(), nullptr);
    EXPECT_EQ(toast->botonDeAccion()->text(), QStringLiteral("Deshacer"));
    // The passed column lands after the base column, so the entry of Realizada does not change.
    EXPECT_EQ(idsDe(*modelo, TaskWorkflow::completed), (QStringList{"base:completed", "l-bloqueadas"}));
    EXPECT_TRUE(waitUntil([&] { return idsDe(*suyo, TaskWorkflow::completed).contains("l-bloqueadas"); }, 5000));
    // rfind with position 0 works as a test for a prefix. Only the state is compared, so the check
    // holds whatever label the task carries after the pass.
    EXPECT_TRUE(waitUntil([&] { return estadoDe(*otro->c, "t2").rfind("completed/", 0) == 0; }, 5000))
        << estadoDe(*otro->c, "t2");

    // Undo has to restore the column's place as well as its state: the lists are compared whole,
    // so Bloqueadas must come back second, not merely be present in pending.
    toast->botonDeAccion()->click();
    EXPECT_TRUE(waitUntil([&] { return idsDe(*modelo, TaskWorkflow::pending) == pendiente; }, 5000));
    EXPECT_TRUE(waitUntil([&] { return idsDe(*suyo, TaskWorkflow::pending) == pendiente; }, 5000));
    EXPECT_EQ(idsDe(*suyo, TaskWorkflow::completed), QStringList{"base:completed"});
    EXPECT_TRUE(waitUntil([&] { return estadoDe(*otro->c, "t2").rfind("pending/", 0) == 0; }, 5000));
    EXPECT_EQ(enColumna(*modelo, QStringLiteral("l-bloqueadas")), QStringList{"t2"});
}

TEST_F(TableroDeEstadosDeDos, RefusalsChangeNothingAndSendNothing) {
    // The count of column requests and a copy of the states are taken before any action. At the
    // end both have to be equal, which covers a change that was made and then taken back as well
    // as one that was sent.
    const int antes = pedidosDeColumnas();
    const TableroPorEstado tablero = modelo->foto()->estados;

    // The same name with spaces around it.
    elegirEnMenu(QStringLiteral("l-bloqueadas"), "renombrar");
    // Once the outer spaces are dropped, this is the name the column already has, so the dialog
    // closes with nothing sent and no toast, neither of success nor of error.
    escribirYPulsar("renombrar-columna-nombre", QStringLiteral("  Bloqueadas "), "renombrar-columna-guardar");
    QTest::qWait(100);
    EXPECT_EQ(CapaModal::arriba(ventana.get()), nullptr);
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
    // A name the board has, differing only in case and accents: the operations refuse it.
    vista->findChild<QToolButton*>(QStringLiteral("board-mas-active"))->click();
    // Bloqueadas is a pending column and this one is asked for in active, so the test also shows
    // that names are compared across the whole board and not within one state.
    escribirYPulsar("nueva-columna-nombre", QStringLiteral("BLOQUEÁDAS"), "nueva-columna-crear");
    ASSERT_TRUE(waitUntil([&] { return toastDice(QStringLiteral("No se creó la columna")); }, 5000));
    EXPECT_EQ(Toaster::enPantalla()->opciones().descripcion, QStringLiteral("Ya hay una columna con ese nombre"));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);

    // What the menu disables on a base column the runner refuses too, without asking.
    const ColumnaDeEstado base = *tablero.columna(QStringLiteral("base:pending"));
    for (AccionDeColumna accion : {AccionDeColumna::renombrar, AccionDeColumna::pasarActiva, AccionDeColumna::borrar}) {
        // Calls the runner directly, past the menu whose disabled entries would stop the click.
        // Running the event loop gives a dialog the chance to open before the check that none did,
        // and runTask then sees the action through to its end.
        auto corrida = correrAccionDeColumna(estados, estados->acciones(), tablero, base, accion);
        QCoreApplication::processEvents();
        EXPECT_EQ(CapaModal::arriba(ventana.get()), nullptr) << textoDeAccionDeColumna(accion).toStdString();
        runTask(std::move(corrida));
    }
    // Leaves time for a late request to reach the server before the count is compared.
    QTest::qWait(200);
    EXPECT_EQ(modelo->foto()->estados, tablero);
    EXPECT_EQ(pedidosDeColumnas(), antes);
}

TEST_F(TableroDeEstadosDeDos, AServerFailureIsToldUnderWhatDidNotHappenAndOnlyThisBoardGoesBack) {
    const QString ruta = QStringLiteral("/api/tablero/columnas/l-bloqueadas");
    const Json motivo = {{"error", "No tenés permiso para cambiar el tablero"}};
    // Each row holds a label for messages, the HTTP verb to refuse, the steps on screen and the
    // title the toast must have. Rename and pass use the same verb on the same route, so the title
    // is what tells the two failures apart.
    const struct {
        const char* que;
        const char* metodo;
        std::function<void()> hacer;
        const char* titulo;
    } casos[] = {
        {"rename", "PATCH",
         [&] {
             elegirEnMenu(QStringLiteral("l-bloqueadas"), "renombrar");
             escribirYPulsar("renombrar-columna-nombre", QStringLiteral("Frenadas"), "renombrar-columna-guardar");
         },
         "No se renombró la columna"},
        {"pass", "PATCH",
         [&] {
             elegirEnMenu(QStringLiteral("l-bloqueadas"), "pasarActiva");
             pulsarEnCapa(QStringLiteral("pasar-columna-confirmar"));
         },
         "No se pasó la columna"},
        {"delete", "DELETE",
         [&] {
             elegirEnMenu(QStringLiteral("l-bloqueadas"), "borrar");
             pulsarEnCapa(QStringLiteral("borrar-columna-confirmar"));
         },
         "No se borró la columna"},
    };
    for (const auto& caso : casos) {
        // The reason shown is the same in all three cases, so the earlier toast is hidden first
        // and cannot be mistaken for the new one.
        Toaster::ocultar();
        // One refusal is armed per case and for that case's verb. It is used up by the action, so
        // the next case starts with the server answering normally.
        ASSERT_EQ(server.failNext(ruta, 403, 1, &motivo, QString::fromLatin1(caso.metodo)).status, 200);
        caso.hacer();
        ASSERT_TRUE(waitUntil([&] { return toastDice(QString::fromUtf8(caso.titulo)); }, 5000)) << caso.que;
        EXPECT_EQ(Toaster::enPantalla()->opciones().descripcion,
                  QStringLiteral("No tenés permiso para cambiar el tablero"))
            << caso.que;
        EXPECT_TRUE(Toaster::enPantalla()->opciones().error) << caso.que;
        // The toast may show before the board has gone back, so the names are polled. The checks
        // after it cover the card in the column and the header's label, which could keep the
        // refused name even with the model already right.
        EXPECT_TRUE(waitUntil([&] { return nombresDe(*modelo, TaskWorkflow::pending) == "Pendiente,Bloqueadas"; }))
            << caso.que << " " << nombresDe(*modelo, TaskWorkflow::pending).toStdString();
        EXPECT_EQ(enColumna(*modelo, QStringLiteral("l-bloqueadas")), QStringList{"t2"}) << caso.que;
        EXPECT_EQ(estados->ranura(QStringLiteral("l-bloqueadas"))->cabecera()->nombre()->text(),
                  QStringLiteral("Bloqueadas"));
    }
    // The other side is looked at after a pause and once for all the cases: its board must never
    // have received any of the three refused changes.
    QTest::qWait(300);
    EXPECT_EQ(nombresDe(*suyo, TaskWorkflow::pending), QStringLiteral("Pendiente,Bloqueadas"));
    EXPECT_EQ(estadoDe(*otro->c, "t2").substr(0, 8), "pending/");
}

TEST_F(TableroDeEstadosDeDos, CreateRenameMoveAndDeleteFromTheScreenReachTheOtherSide) {
    vista->findChild<QToolButton*>(QStringLiteral("board-mas-pending"))->click();
    auto* pendiente = enCapa<QAbstractButton>(QStringLiteral("selector-estado-pending"));
    ASSERT_NE(pendiente, nullptr);
    EXPECT_TRUE(pendiente->isChecked());
    // The spaces around the name are dropped before it is sent, as the other side's list of names
    // shows.
    escribirYPulsar("nueva-columna-nombre", QStringLiteral(" Revisión "), "nueva-columna-crear");
    EXPECT_TRUE(
        waitUntil([&] { return nombresDe(*suyo, TaskWorkflow::pending) == "Pendiente,Bloqueadas,Revisión"; }, 5000))
        << nombresDe(*suyo, TaskWorkflow::pending).toStdString();
    // The model may know the column before the board has a slot for it. The menu opened next needs
    // the button on screen, so the wait is on the slots.
    ASSERT_TRUE(waitUntil([&] { return estados->ranurasDe(TaskWorkflow::pending).size() == 3; }));
    // The new column's id is not known to the test, so it is read from its place: new columns go
    // to the end of their state, which is index 2 here. value() gives an empty string if there is
    // no third one.
    const QString revision = idsDe(*modelo, TaskWorkflow::pending).value(2);
    elegirEnMenu(revision, "renombrar");
    escribirYPulsar("renombrar-columna-nombre", QStringLiteral("En revisión"), "renombrar-columna-guardar");
    EXPECT_TRUE(
        waitUntil([&] { return nombresDe(*suyo, TaskWorkflow::pending) == "Pendiente,Bloqueadas,En revisión"; }, 5000))
        << nombresDe(*suyo, TaskWorkflow::pending).toStdString();

    // The second column moved left becomes the entry, and the user is told.
    elegirEnMenu(QStringLiteral("l-bloqueadas"), "izquierda");
    ASSERT_TRUE(
        waitUntil([&] { return toastDice(QStringLiteral("«Bloqueadas» es ahora la entrada de Pendiente")); }, 5000));
    EXPECT_EQ(Toaster::enPantalla()->opciones().descripcion, QStringLiteral("Ahí caen las tareas nuevas."));
    EXPECT_TRUE(waitUntil([&] { return idsDe(*suyo, TaskWorkflow::pending).value(0) == "l-bloqueadas"; }, 5000));

    // Deleted into a column of another state: the warning, then its task is Activa for both.
    elegirEnMenu(QStringLiteral("l-bloqueadas"), "borrar");
    // Choosing a destination in another state is what brings up the warning, since the task in the
    // column then changes state and not just column.
    pulsarEnCapa(QStringLiteral("destino-base:active"));
    auto* aviso = enCapa<QLabel>(QStringLiteral("borrar-columna-aviso"));
    ASSERT_NE(aviso, nullptr);
    EXPECT_EQ(aviso->text(), QStringLiteral("Esas tareas pasan a Activa para todos."));
    pulsarEnCapa(QStringLiteral("borrar-columna-confirmar"));
    EXPECT_TRUE(waitUntil([&] { return !idsDe(*suyo, TaskWorkflow::pending).contains("l-bloqueadas"); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return estadoDe(*otro->c, "t2").rfind("active/", 0) == 0; }, 5000))
        << estadoDe(*otro->c, "t2");
    EXPECT_TRUE(waitUntil([&] { return enColumna(*modelo, QStringLiteral("base:active")).contains("t2"); }));
    // The slot goes away with its column: ranura gives null for it, as for any id the board does
    // not show.
    EXPECT_EQ(estados->ranura(QStringLiteral("l-bloqueadas")), nullptr);
}

TEST_F(TableroDeEstadosDeDos, AColumnDraggedBeforeAnotherTakesItsPlaceOnBothBoards) {
    // Taken before the lift, because the base column slides to second place as soon as the piece
    // is over it and its centre would then be another point.
    const QPoint destino = centroDe(QStringLiteral("base:pending"));
    levantar(QStringLiteral("l-bloqueadas"));
    ASSERT_NE(estados->pieza(), nullptr);
    EXPECT_EQ(estados->pieza()->objectName(), QStringLiteral("board-pieza-l-bloqueadas"));
    EXPECT_TRUE(estados->ranura(QStringLiteral("l-bloqueadas"))->hueco()->isVisible());
    EXPECT_DOUBLE_EQ(estados->opacidadDe(TaskWorkflow::pending), 1.0);
    // The other states dim (over 120 ms where animations run).
    EXPECT_TRUE(waitUntil([&] { return std::abs(estados->opacidadDe(TaskWorkflow::active) - 0.4) < 1e-9; }, 1000));
    EXPECT_NEAR(estados->opacidadDe(TaskWorkflow::completed), 0.4, 1e-9);
    moverA(destino);
    // The target is an index within the column's own state: 0 is the first place, which here makes
    // the column the entry.
    EXPECT_EQ(estados->destinoDelArrastre(), 0);
    // The others make room while it is held: the base column already shows second.
    EXPECT_EQ(idsMostrados(TaskWorkflow::pending), (QStringList{"l-bloqueadas", "base:pending"}));
    EXPECT_EQ(estados->avisoDePieza(), nullptr);
    soltarEn(destino);
    ASSERT_TRUE(
        waitUntil([&] { return toastDice(QStringLiteral("«Bloqueadas» es ahora la entrada de Pendiente")); }, 5000));
    // The drop starts a landing, so the lifted mark and the opacities are checked only when the
    // piece is gone.
    EXPECT_TRUE(waitUntil([&] { return sinPieza(); }));
    EXPECT_FALSE(estados->ranura(QStringLiteral("l-bloqueadas"))->levantada());
    EXPECT_NEAR(estados->opacidadDe(TaskWorkflow::active), 1.0, 1e-9);
    EXPECT_EQ(idsDe(*modelo, TaskWorkflow::pending), (QStringList{"l-bloqueadas", "base:pending"}));
    EXPECT_TRUE(waitUntil(
        [&] {
            return idsDe(*suyo, TaskWorkflow::pending) == QStringList{"l-bloqueadas", "base:pending"};
        },
        5000));
}

// A finger drags a column by its header as the mouse does, and the order it leaves reaches
// the other board.
TEST_F(TableroDeEstadosDeDos, AFingerDragsAColumnByItsHeaderAsTheMouseDoes) {
    // The touch device is registered with Qt for the whole process, so it is made once and kept,
    // even if the test is repeated.
    static QPointingDevice* const dedo = QTest::createTouchDevice();
    QWidget* v = ventana.get();
    auto* cabecera = estados->ranura(QStringLiteral("l-bloqueadas"))->cabecera();
    // The touches are sent to the window and not to the header, so the header's middle is mapped
    // to the window's coordinates first.
    const QPoint en = cabecera->mapTo(v, QPoint(cabecera->width() / 2, cabecera->height() / 2));
    QTest::touchEvent(v, dedo).press(0, en);
    // The object touchEvent returns sends its event when it is destroyed, at the end of the
    // statement. Writing press, move and release as separate statements therefore delivers three
    // separate events.
    QTest::touchEvent(v, dedo).move(0, en + QPoint(QApplication::startDragDistance() + 2, 0));
    ASSERT_TRUE(estados->arrastrandoColumna());
    const QPoint destino = v->mapFromGlobal(centroDe(QStringLiteral("base:pending")));
    QTest::touchEvent(v, dedo).move(0, destino);
    EXPECT_EQ(estados->destinoDelArrastre(), 0);
    QTest::touchEvent(v, dedo).release(0, destino);
    EXPECT_TRUE(waitUntil([&] { return sinPieza(); }));
    EXPECT_EQ(idsDe(*modelo, TaskWorkflow::pending), (QStringList{"l-bloqueadas", "base:pending"}));
    EXPECT_TRUE(waitUntil(
        [&] {
            return idsDe(*suyo, TaskWorkflow::pending) == QStringList{"l-bloqueadas", "base:pending"};
        },
        5000));
}

TEST_F(TableroDeEstadosDeDos, EscapeADropOnItsOwnSlotOrOutsideItsStateSendNoReorder) {
    const int antes = pedidosDeColumnas();
    const QStringList orden{"base:pending", "l-bloqueadas"};
    const struct {
        const char* que;
        std::function<void()> terminar;
    } casos[] = {
        {"Escape over another slot",
         [&] {
             moverA(centroDe(QStringLiteral("base:pending")));
             // Without a target other than its own slot, Escape would have nothing to undo and the
             // case would prove nothing.
             ASSERT_EQ(estados->destinoDelArrastre(), 0);
             QTest::keyClick(ventana.get(), Qt::Key_Escape);
         }},
        {"a drop on its own slot", [&] { soltarEn(centroDe(QStringLiteral("l-bloqueadas"))); }},
        {"a drop over another state, with the notice",
         [&] {
             // The point is 60 pixels right of the middle of a column 236 wide, so it is still
             // inside the active column.
             const QPoint activa = centroDe(QStringLiteral("base:active")) + QPoint(60, 0);
             moverA(activa);
             ASSERT_NE(estados->avisoDePieza(), nullptr);
             EXPECT_TRUE(estados->avisoDePieza()->isVisible());
             EXPECT_EQ(static_cast<QLabel*>(estados->avisoDePieza())->text(),
                       QStringLiteral("Se ordena dentro de Pendiente. Para pasarla a otro estado: ⋮ › Pasar a…"));
             EXPECT_EQ(estados->avisoDePieza()->objectName(), QStringLiteral("board-pieza-aviso"));
             // Over another state the target stays at 1, the column's own place in pending, so
             // releasing there leaves the order as it was.
             EXPECT_EQ(estados->destinoDelArrastre(), 1);
             soltarEn(activa);
         }},
    };
    for (const auto& caso : casos) {
        // Every case lifts the same column from the same starting order. That holds because the
        // checks at the end of the loop confirm that the previous case put everything back.
        levantar(QStringLiteral("l-bloqueadas"));
        if (HasFatalFailure()) return;
        caso.terminar();
        EXPECT_TRUE(waitUntil([&] { return sinPieza(); })) << caso.que;
        EXPECT_EQ(idsMostrados(TaskWorkflow::pending), orden) << caso.que;
        // The notice may be deleted or merely hidden once the drag ends; either will do.
        EXPECT_TRUE(estados->avisoDePieza() == nullptr || estados->avisoDePieza()->isHidden()) << caso.que;
    }
    QTest::qWait(200);
    EXPECT_EQ(pedidosDeColumnas(), antes);
    EXPECT_EQ(Toaster::enPantalla(), nullptr);
}

TEST_F(TableroDeEstadosDeDos, ARefusedReorderShowsTheBoardsOrderAgainWithTheToast) {
    const Json motivo = {{"error", "No tenés permiso para cambiar el tablero"}};
    // The refusal is armed for the PUT that saves the order of chat 1, before the drag begins,
    // because the drop sends it at once.
    ASSERT_EQ(
        server.failNext(QStringLiteral("/api/chats/1/tablero/orden"), 403, 1, &motivo, QStringLiteral("PUT")).status,
        200);
    const QPoint destino = centroDe(QStringLiteral("base:pending"));
    levantar(QStringLiteral("l-bloqueadas"));
    moverA(destino);
    soltarEn(destino);
    ASSERT_TRUE(waitUntil([&] { return toastDice(QStringLiteral("No se movió la columna")); }, 5000));
    EXPECT_EQ(Toaster::enPantalla()->opciones().descripcion,
              QStringLiteral("No tenés permiso para cambiar el tablero"));
    EXPECT_TRUE(Toaster::enPantalla()->opciones().error);
    const QStringList orden{"base:pending", "l-bloqueadas"};
    // While held, the column already showed first, so the slots have to slide back after the
    // refusal. The screen is polled and then the model is checked for the same order.
    EXPECT_TRUE(waitUntil([&] { return idsMostrados(TaskWorkflow::pending) == orden; }));
    EXPECT_EQ(idsDe(*modelo, TaskWorkflow::pending), orden);
    QTest::qWait(300);
    EXPECT_EQ(idsDe(*suyo, TaskWorkflow::pending), orden);
}

TEST_F(TableroDeEstadosDeDos, ASecondDragWhileThePieceLandsDoesNothing) {
    // With animations on, the piece takes time to land, and that is the moment this test needs.
    // Without them the landing could be over before the second press.
    setAnimacionesActivas(true);
    const QPoint destino = centroDe(QStringLiteral("base:pending"));
    levantar(QStringLiteral("l-bloqueadas"));
    moverA(destino);
    soltarEn(destino);
    // Read right after the release, before any wait, since the landing is short. If the column
    // were no longer landing, the second drag would be a legitimate one and the checks below would
    // mean nothing.
    ASSERT_EQ(estados->columnaAterrizando(), QStringLiteral("l-bloqueadas"));
    auto* cabecera = estados->ranura(QStringLiteral("base:pending"))->cabecera();
    QTest::mousePress(cabecera, Qt::LeftButton, Qt::NoModifier, QPoint(60, 20));
    // Thirty pixels is well past the usual drag distance, so this move would lift the base column
    // if the board were not busy landing the other.
    QTest::mouseMove(cabecera, QPoint(90, 20));
    EXPECT_FALSE(estados->arrastrandoColumna());
    EXPECT_FALSE(vista->arrastre().activo());
    QTest::mouseRelease(cabecera, Qt::LeftButton, Qt::NoModifier, QPoint(90, 20));
    // The piece flies for 180 ms, then the column shows in its slot again.
    ASSERT_NE(estados->pieza(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return estados->pieza() == nullptr; }, 2000));
    EXPECT_FALSE(estados->ranura(QStringLiteral("l-bloqueadas"))->levantada());
    // The ignored second drag must not disturb the first one, whose new order still has to reach
    // the other side.
    EXPECT_TRUE(waitUntil([&] { return idsDe(*suyo, TaskWorkflow::pending).value(0) == "l-bloqueadas"; }, 5000));
}

TEST_F(TableroDeEstadosDeDos, MoveToAnyColumnOfAnyStateOrIntoANewColumn) {
    // Where the task sits, as its location line shows it.
    const auto lugar = modelo->ubicacionEnElGrupo(QStringLiteral("t2"));
    ASSERT_TRUE(lugar.has_value());
    EXPECT_EQ(lugar->estado, TaskWorkflow::pending);
    ASSERT_TRUE(lugar->columna.has_value());
    EXPECT_EQ(lugar->columna->id, QStringLiteral("l-bloqueadas"));
    EXPECT_EQ(lugar->descripcion(), QStringLiteral("Pendiente, columna Bloqueadas"));
    // An id that is not in the group has no location, and this is told with an empty optional and
    // not with a default state.
    EXPECT_EQ(modelo->ubicacionEnElGrupo(QStringLiteral("zz")), std::nullopt);

    vista->moverTarjetaA(QStringLiteral("t2"));
    ASSERT_NE(enCapa(QStringLiteral("mover-a-por-estado")), nullptr);
    // Its own column is ticked and cannot be chosen; the entry of a state with two columns
    // says so, a state's only column does not.
    auto* propia = enCapa<QAbstractButton>(QStringLiteral("mover-a-l-bloqueadas"));
    ASSERT_NE(propia, nullptr);
    EXPECT_TRUE(propia->isChecked());
    EXPECT_FALSE(propia->isEnabled());
    EXPECT_EQ(enCapa(QStringLiteral("mover-a-base:pending"))->accessibleName(), QStringLiteral("Pendiente, Entrada"));
    EXPECT_EQ(enCapa(QStringLiteral("mover-a-base:active"))->accessibleName(), QStringLiteral("Activa"));
    auto* importante = enCapa<QAbstractButton>(QStringLiteral("mover-a-importante"));
    ASSERT_NE(importante, nullptr);
    EXPECT_TRUE(importante->isEnabled());
    EXPECT_NE(enCapa(QStringLiteral("mover-a-nueva-columna")), nullptr);
    // Chosen from the keyboard: Return on the focused row.
    auto* realizada = enCapa<QAbstractButton>(QStringLiteral("mover-a-base:completed"));
    ASSERT_NE(realizada, nullptr);
    realizada->setFocus();
    QTest::keyClick(realizada, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return enColumna(*modelo, QStringLiteral("base:completed")).contains("t2"); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return estadoDe(*otro->c, "t2").rfind("completed/", 0) == 0; }, 5000))
        << estadoDe(*otro->c, "t2");

    // A completed task takes no priority.
    vista->moverTarjetaA(QStringLiteral("t2"));
    // The dialog was closed by the move and opened again, so the button is looked up anew: the
    // earlier pointer belonged to the first one.
    importante = enCapa<QAbstractButton>(QStringLiteral("mover-a-importante"));
    ASSERT_NE(importante, nullptr);
    EXPECT_FALSE(importante->isEnabled());
    EXPECT_EQ(enCapa<QLabel>(QStringLiteral("mover-a-importante-bajada"))->text(),
              QStringLiteral("Una tarea realizada no lleva prioridad"));
    // "Nueva columna…": the column is made, then the task goes into it.
    pulsarEnCapa(QStringLiteral("mover-a-nueva-columna"));
    // The task is in Realizada at this point, so choosing Pendiente for the new column makes the
    // move change its state too. The last check asks for both: the pending state and the new
    // column's id.
    pulsarEnCapa(QStringLiteral("selector-estado-pending"));
    escribirYPulsar("nueva-columna-nombre", QStringLiteral("Revisión"), "nueva-columna-crear");
    EXPECT_TRUE(
        waitUntil([&] { return nombresDe(*suyo, TaskWorkflow::pending) == "Pendiente,Bloqueadas,Revisión"; }, 5000))
        << nombresDe(*suyo, TaskWorkflow::pending).toStdString();
    // This board has the new column too (its answer and the other's event come apart).
    ASSERT_TRUE(waitUntil([&] { return idsDe(*modelo, TaskWorkflow::pending).size() == 3; }, 5000))
        << idsDe(*modelo, TaskWorkflow::pending).join(u',').toStdString();
    const QString revision = idsDe(*modelo, TaskWorkflow::pending).value(2);
    ASSERT_FALSE(revision.isEmpty());
    EXPECT_TRUE(waitUntil([&] { return enColumna(*modelo, revision).contains("t2"); }, 5000));
    EXPECT_TRUE(
        waitUntil([&] { return estadoDe(*otro->c, "t2") == "pending/\"" + revision.toStdString() + "\""; }, 5000))
        << estadoDe(*otro->c, "t2");
}

}  // namespace
// A task's ticket on a board by state shows where it sits (the location line in place of the
// state chip) and follows it when the other person moves it to another state.
TEST_F(TableroDeEstadosDeDos, TheTicketShowsWhereTheTaskSitsAndFollowsIt) {
    EstadoDePantallaPrincipal pantalla;
    // The controller is given the address of a local object. It is set back to null at the end of
    // the test, before that object is destroyed.
    c->setPantalla(&pantalla);
    ASSERT_TRUE(c->selectMilestoneForBoard(QStringLiteral("t2")));
    PaginaDeTicket pagina(*c, QStringLiteral("t2"), {}, nullptr);
    pagina.resize(900, 700);
    pagina.show();
    // The line is looked up afresh on each call, from the panel down, because the panel or its
    // chips may not exist yet or may be rebuilt when the task changes. Any missing step gives
    // null, which the waits below allow for.
    const auto linea = [&]() -> LineaDeEstados* {
        auto* chips = pagina.panel() ? pagina.panel()->findChild<MilestoneStateChips*>() : nullptr;
        return chips ? chips->lineaDeEstados() : nullptr;
    };
    ASSERT_TRUE(waitUntil([&] { return linea() != nullptr; }, 3000));
    EXPECT_EQ(pagina.panel()->findChild<MilestoneStateChips*>()->chipDeEstado(), nullptr);
    EXPECT_TRUE(linea()->actual(TaskWorkflow::pending));
    ASSERT_TRUE(pagina.detalle().ficha().ubicacion.has_value());
    EXPECT_EQ(pagina.detalle().ficha().ubicacion->descripcion(), QStringLiteral("Pendiente, columna Bloqueadas"));

    // The other person's model has to be refreshed before its picture is read. The pointer taken
    // from it is used at once, before suyo is refreshed again.
    suyo->actualizar();
    const ColumnaDeEstadoDelTablero* hecha = suyo->foto()->columnaPorEstado(QStringLiteral("base:completed"));
    ASSERT_NE(hecha, nullptr);
    // The move is made through the other person's model, so the ticket on this side can learn of
    // it only through the server.
    ASSERT_TRUE(runTask(suyo->moverAColumnaPorEstado(QStringLiteral("t2"), hecha->columna, std::nullopt)));
    // The null check comes first because the line may be missing for a moment while the ticket
    // redraws for the new state.
    EXPECT_TRUE(waitUntil([&] { return linea() && linea()->actual(TaskWorkflow::completed); }, 5000));
    EXPECT_FALSE(linea()->actual(TaskWorkflow::pending));
    c->setPantalla(nullptr);
}

}  // namespace tolvan::test
