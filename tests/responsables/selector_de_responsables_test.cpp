// The assignee picker: which members a search lists, what a tap changes and reports, the
// count of chosen names, the avatars of the rows, the rows made only near the viewport, and
// the sheet opened over a window and dragged down.

#include "support/run_task.h"

#include "core/net/api_config.h"
#include "core/ui/controles/user_avatar.h"
#include "core/ui/menus/capa_modal.h"
#include "core/ui/theme/tolvan_colors.h"
#include "features/workspace/presentation/widgets/responsables/lista_de_responsables.h"
#include "features/workspace/presentation/widgets/responsables/selector_de_responsables.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

using namespace tolvan;

namespace {

// The names are chosen for the searches below: "ian" occurs in three of them, once at the start
// and twice inside a word, "Damián" has it only with an accent, and one name is all small letters.
// Their order matters too, since results are expected in group order.
const QStringList kGrupo = {QStringLiteral("Mariana Paz"),  QStringLiteral("Ian Gómez"), QStringLiteral("Damián López"),
                            QStringLiteral("adriana ruiz"), QStringLiteral("José Vera"), QStringLiteral("Beto Sosa")};

// One search and the names it must list, in order. The search is UTF-8 text, turned into a QString
// in the test body.
struct CasoDeBusqueda {
    const char* busqueda;
    QStringList esperados;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoDeBusqueda. Without it a failing case would be shown as raw bytes instead of its search
// text.
void PrintTo(const CasoDeBusqueda& c, std::ostream* os) { *os << '"' << c.busqueda << '"'; }

class Busqueda : public ::testing::TestWithParam<CasoDeBusqueda> {};

TEST_P(Busqueda, ListaLosMiembrosQueContienenElTextoEnSuOrden) {
    EXPECT_EQ(miembrosVisibles(kGrupo, QString::fromUtf8(GetParam().busqueda)), GetParam().esperados);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Busqueda,
    ::testing::Values(CasoDeBusqueda{"", kGrupo},
                      // Only blanks: everybody, in order.
                      CasoDeBusqueda{"   \t ", kGrupo},
                      // Capitals find small letters, also in the middle of a name; "ián" is not "ian".
                      CasoDeBusqueda{
                          "IAN",
                          {QStringLiteral("Mariana Paz"), QStringLiteral("Ian Gómez"), QStringLiteral("adriana ruiz")}},
                      CasoDeBusqueda{"  ruiz ", {QStringLiteral("adriana ruiz")}},
                      // Accents count as written, both ways.
                      CasoDeBusqueda{"jose", {}}, CasoDeBusqueda{"JOSÉ", {QStringLiteral("José Vera")}},
                      CasoDeBusqueda{"ián", {QStringLiteral("Damián López")}}, CasoDeBusqueda{"zz", {}},
                      // A plain substring, not words: the blank inside the text counts.
                      CasoDeBusqueda{"z v", {}}, CasoDeBusqueda{"a p", {QStringLiteral("Mariana Paz")}}));

// A picker shown in a window of its own, with what it reported.
struct Hoja {
    // The callback keeps a pointer to this object's own list, so a Hoja must stay where it was
    // built: after a move, taps would still be written to the old object.
    explicit Hoja(
        QStringList seleccionados, QStringList miembros = kGrupo,
        AssigneePickerSheet::FotoDe foto = [](const QString&) { return std::optional<QString>(); })
        : ventana(std::make_unique<QWidget>()) {
        ventana->resize(640, 600);
        auto* reportados = &this->reportados;
        hoja = new AssigneePickerSheet(
            std::move(seleccionados), std::move(foto), std::move(miembros),
            [reportados](const QString& n) { reportados->push_back(n); }, ventana.get());
        // The sheet is placed by hand because the window has no layout. Its real height matters:
        // it decides how many rows fall near the viewport and are therefore made.
        hoja->setGeometry(0, 0, 640, AssigneePickerSheet::kAlto);
        ventana->show();
        // Lets the pending show and layout events run, so that the rows exist before a test asks
        // for them.
        QApplication::processEvents();
    }

    // The row of that member, while it is made.
    FilaDeResponsable* fila(const QString& nombre) const {
        // Looks only through the rows that exist now, so null can mean that the search left the
        // member out or that the row is too far from the viewport.
        for (int i : hoja->lista()->filasHechas()) {
            FilaDeResponsable* f = hoja->lista()->fila(i);
            if (f->objectName() == QStringLiteral("responsables-fila-") + nombre) return f;
        }
        return nullptr;
    }
    // Names of the ticked rows, in list order. It reads only rows that are made: a chosen member
    // scrolled far away, or a chosen name outside the group, does not appear here, though the
    // sheet's count includes it.
    QStringList marcados() const {
        QStringList r;
        for (int i : hoja->lista()->filasHechas()) {
            if (hoja->lista()->fila(i)->elegido()) r << hoja->lista()->fila(i)->nombre();
        }
        return r;
    }
    // Sends a real press and release to the middle of the row. The assertion leaves only this
    // helper when the row is missing; the calling test records the failure and goes on.
    void tocar(const QString& nombre) {
        FilaDeResponsable* f = fila(nombre);
        ASSERT_NE(f, nullptr) << nombre.toStdString();
        QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(f->width() / 2, f->height() / 2));
    }

    // Owns the sheet too, as its Qt parent, which is why hoja is a plain pointer that nobody
    // deletes.
    std::unique_ptr<QWidget> ventana;
    AssigneePickerSheet* hoja = nullptr;
    // Each name the sheet reported, oldest first, with repeats kept.
    QStringList reportados;
};

TEST(SelectorDeResponsables, UnaBusquedaSinCoincidenciasLoDiceYLaCruzDevuelveLaLista) {
    Hoja h({});
    EXPECT_FALSE(h.hoja->limpiar()->isVisible());
    // isHidden() tells whether the label itself was hidden, whatever its parents do; isVisible()
    // would also be false just because the window was not shown.
    EXPECT_TRUE(h.hoja->vacio()->isHidden());
    EXPECT_EQ(h.hoja->lista()->nombres(), kGrupo);

    // Typed key by key, as a user would, so the list is filtered through "I" and "IA" before it
    // reaches "IAN".
    QTest::keyClicks(h.hoja->campo(), QStringLiteral("IAN"));
    EXPECT_EQ(h.hoja->lista()->nombres(), (QStringList{QStringLiteral("Mariana Paz"), QStringLiteral("Ian Gómez"),
                                                       QStringLiteral("adriana ruiz")}));
    ASSERT_NE(h.fila(QStringLiteral("Ian Gómez")), nullptr);
    EXPECT_EQ(h.fila(QStringLiteral("Beto Sosa")), nullptr);

    // Without this the next keys would be added to the old text, giving "IANXime".
    h.hoja->campo()->clear();
    QTest::keyClicks(h.hoja->campo(), QStringLiteral("Xime"));
    EXPECT_TRUE(h.hoja->vacio()->isVisible());
    EXPECT_EQ(h.hoja->vacio()->text(), QStringLiteral("Nadie en el grupo coincide con eso"));
    EXPECT_FALSE(h.hoja->lista()->isVisible());
    // The rows must be gone, not merely out of sight inside a hidden list.
    EXPECT_TRUE(h.hoja->lista()->filasHechas().isEmpty());
    ASSERT_TRUE(h.hoja->limpiar()->isVisible());
    EXPECT_EQ(h.hoja->limpiar()->accessibleName(), QStringLiteral("Borrar la búsqueda"));

    QTest::mouseClick(h.hoja->limpiar(), Qt::LeftButton);
    EXPECT_TRUE(h.hoja->campo()->text().isEmpty());
    EXPECT_FALSE(h.hoja->vacio()->isVisible());
    EXPECT_TRUE(h.hoja->lista()->isVisible());
    EXPECT_FALSE(h.hoja->limpiar()->isVisible());
    EXPECT_EQ(h.hoja->lista()->nombres(), kGrupo);
    // The row for "Beto Sosa", dropped by the first search, has to be made again once the full
    // list is back.
    EXPECT_NE(h.fila(QStringLiteral("Beto Sosa")), nullptr);
    // Searching and clearing toggled nobody.
    EXPECT_TRUE(h.reportados.isEmpty());
}

TEST(SelectorDeResponsables, CadaToqueCambiaLaMarcaYLaCuentaYSeAvisaEnElActo) {
    Hoja h({QStringLiteral("Ian Gómez")});
    EXPECT_EQ(h.hoja->cuenta()->text(), QStringLiteral("1 de 6"));
    EXPECT_EQ(h.marcados(), QStringList{QStringLiteral("Ian Gómez")});

    h.tocar(QStringLiteral("Ian Gómez"));
    // The callback receives the name alone, both when a member is added and when one is removed,
    // so the receiver has to keep track of which it was.
    EXPECT_EQ(h.reportados, QStringList{QStringLiteral("Ian Gómez")});
    EXPECT_TRUE(h.marcados().isEmpty());
    EXPECT_EQ(h.hoja->cuenta()->text(), QStringLiteral("0 de 6"));

    h.tocar(QStringLiteral("Ian Gómez"));
    // The second tap ticks the row again and is reported as well: two taps leave the same name
    // twice, and the count goes from 1 to 0 and back to 1.
    EXPECT_EQ(h.reportados, (QStringList{QStringLiteral("Ian Gómez"), QStringLiteral("Ian Gómez")}));
    EXPECT_EQ(h.marcados(), QStringList{QStringLiteral("Ian Gómez")});
    EXPECT_EQ(h.hoja->cuenta()->text(), QStringLiteral("1 de 6"));

    // A tap on a row found by a search; the tick stays once the search is cleared.
    QTest::keyClicks(h.hoja->campo(), QStringLiteral("SOSA"));
    h.tocar(QStringLiteral("Beto Sosa"));
    EXPECT_EQ(h.reportados.last(), QStringLiteral("Beto Sosa"));
    // The count still refers to the whole selection and the whole group, though the search lists a
    // single row at this moment.
    EXPECT_EQ(h.hoja->cuenta()->text(), QStringLiteral("2 de 6"));
    h.hoja->campo()->clear();
    // The order is that of the group, not that of the taps. Both rows are near enough to the top
    // to be made, which marcados() needs.
    EXPECT_EQ(h.marcados(), (QStringList{QStringLiteral("Ian Gómez"), QStringLiteral("Beto Sosa")}));
    EXPECT_EQ(h.reportados.size(), 3);
}

// Four initial entries hold three different names, because "Zoe" comes twice. The count's first
// number is the size of that set and its second the size of the group, so the first may be the
// larger.
TEST(SelectorDeResponsables, LaSeleccionInicialCuentaSinRepetirAunqueNoSeaDelGrupo) {
    Hoja h({QStringLiteral("Ana"), QStringLiteral("Zoe"), QStringLiteral("Zoe"), QStringLiteral("Luis")},
           {QStringLiteral("Ana")});
    // Three names chosen of one member: N counts them all, one row is ticked.
    EXPECT_EQ(h.hoja->cuenta()->text(), QStringLiteral("3 de 1"));
    EXPECT_EQ(h.marcados(), QStringList{QStringLiteral("Ana")});
    EXPECT_EQ(h.hoja->asignados(),
              (QSet<QString>{QStringLiteral("Ana"), QStringLiteral("Zoe"), QStringLiteral("Luis")}));
    // Removing the only member leaves the two names from outside the group in the selection: they
    // have no row, so no tap can drop them.
    h.tocar(QStringLiteral("Ana"));
    EXPECT_EQ(h.hoja->cuenta()->text(), QStringLiteral("2 de 1"));
    EXPECT_EQ(h.hoja->asignados(), (QSet<QString>{QStringLiteral("Zoe"), QStringLiteral("Luis")}));
}

TEST(SelectorDeResponsables, LaFotoDeCadaFilaPasaPorLaDireccionDelServidorYSinFotoMuestraLaInicial) {
    // The four kinds of photo: none, an empty address, a path on the server and a full address.
    // The first two must both end as no address at all, the third gets the server's base in front,
    // and the fourth stays as written.
    const std::map<QString, std::optional<QString>> fotos = {
        {QStringLiteral("ana"), std::nullopt},
        {QStringLiteral("Beto"), QString()},
        {QStringLiteral("Carla"), QStringLiteral("/uploads/carla.png")},
        {QStringLiteral("Dani"), QStringLiteral("https://fotos.example/dani.jpg")},
    };
    QStringList miembros;
    // The map sorts by character code, so "ana" comes after the names with capitals. Nothing below
    // depends on it, since rows are looked up by name.
    for (const auto& [nombre, foto] : fotos) miembros << nombre;
    // The map is captured by value because the sheet holds on to the function. at() throws for an
    // unknown name, so the sheet may ask only about members.
    Hoja h({}, miembros, [fotos](const QString& n) { return fotos.at(n); });
    // What the avatar of one row must hold. The initial is expected for rows with a photo too, and
    // in capitals: "ana" gives "A".
    struct Esperado {
        QString nombre;
        std::optional<QString> direccion;
        UserAvatar::Contenido contenido;
        QString inicial;
    };
    const Esperado casos[] = {
        {QStringLiteral("ana"), std::nullopt, UserAvatar::Contenido::respaldo, QStringLiteral("A")},
        {QStringLiteral("Beto"), std::nullopt, UserAvatar::Contenido::respaldo, QStringLiteral("B")},
        {QStringLiteral("Carla"), ApiConfig::apiBase() + QStringLiteral("/uploads/carla.png"),
         UserAvatar::Contenido::foto, QStringLiteral("C")},
        {QStringLiteral("Dani"), QStringLiteral("https://fotos.example/dani.jpg"), UserAvatar::Contenido::foto,
         QStringLiteral("D")},
    };
    for (const Esperado& e : casos) {
        SCOPED_TRACE(e.nombre.toStdString());
        FilaDeResponsable* f = h.fila(e.nombre);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->avatar()->datos().imageUrl, e.direccion);
        EXPECT_EQ(f->avatar()->contenido(), e.contenido);
        EXPECT_EQ(f->avatar()->datos().inicial, e.inicial);
        EXPECT_EQ(f->avatar()->datos().radius, 18);
    }
}

TEST(SelectorDeResponsables, UnGrupoLargoHaceSoloLasFilasCercaDeLoVisible) {
    QStringList muchos;
    // Padded to three digits, "Persona 000" to "Persona 299", so the names are all different and
    // the number in the name is the row's index.
    for (int i = 0; i < 300; ++i) muchos << QStringLiteral("Persona %1").arg(i, 3, 10, QLatin1Char('0'));
    Hoja h({QStringLiteral("Persona 299")}, muchos);
    ListaDeResponsables* lista = h.hoja->lista();
    const QList<int> alPrincipio = lista->filasHechas();
    ASSERT_FALSE(alPrincipio.isEmpty());
    EXPECT_EQ(alPrincipio.first(), 0);
    // The limit is loose on purpose of the check: it only has to tell a handful of rows around the
    // viewport from all 300.
    EXPECT_LT(alPrincipio.size(), 20);
    // The content is as tall as if each row existed, so the scroll bar covers the whole group
    // although few rows are made.
    EXPECT_EQ(lista->widget()->height(), 300 * AssigneePickerSheet::kAltoDeFila);

    // Jumps to the end in one step; the events are then processed so that the rows there are made
    // before they are counted.
    lista->verticalScrollBar()->setValue(lista->verticalScrollBar()->maximum());
    QApplication::processEvents();
    const QList<int> alFinal = lista->filasHechas();
    ASSERT_FALSE(alFinal.isEmpty());
    EXPECT_EQ(alFinal.last(), 299);
    EXPECT_LT(alFinal.size(), 20);
    // Rows left far behind are dropped, so a pointer to a row must not be kept across a scroll.
    EXPECT_EQ(lista->fila(0), nullptr);
    // The row made late shows the tick of the initial selection, and taps like any other.
    EXPECT_EQ(h.marcados(), QStringList{QStringLiteral("Persona 299")});
    h.tocar(QStringLiteral("Persona 299"));
    EXPECT_EQ(h.reportados, QStringList{QStringLiteral("Persona 299")});
    EXPECT_TRUE(h.marcados().isEmpty());
}

TEST(SelectorDeResponsables, SeAbreComoHojaSobreLaVentanaYTerminaAlCerrarse) {
    QWidget ventana;
    ventana.resize(800, 700);
    ventana.show();
    QStringList reportados;
    // The task stands for the open sheet and finishes when it closes. The callback refers to the
    // local list, which is declared earlier and so outlives the task.
    auto tarea = showAssigneePicker(
        &ventana, {QStringLiteral("Ian Gómez")}, [](const QString&) { return std::optional<QString>(); }, kGrupo,
        [&reportados](const QString& n) { reportados << n; });
    // Gives the sheet its turn to open and be laid out before the layer on top of the window is
    // looked up.
    QApplication::processEvents();
    CapaModal* capa = CapaModal::arriba(&ventana);
    ASSERT_NE(capa, nullptr);
    EXPECT_EQ(capa->opciones().forma, CapaModal::Forma::hoja);
    EXPECT_EQ(capa->opciones().radioDeHoja, 16);
    EXPECT_EQ(capa->opciones().fondo, TolvanColorsX::colors(&ventana).superficie);
    EXPECT_EQ(capa->tarjeta()->objectName(), QStringLiteral("hoja-responsables"));
    auto* hoja = capa->tarjeta()->findChild<AssigneePickerSheet*>();
    ASSERT_NE(hoja, nullptr);
    // The sheet sits at the bottom of the window, 420 tall.
    EXPECT_EQ(capa->tarjeta()->height(), AssigneePickerSheet::kAlto);
    // QRect::bottom() is the top plus the height minus one, on both sides alike: a 420 tall card
    // in a 700 tall window starts at 280 and ends at 699.
    EXPECT_EQ(capa->tarjeta()->geometry().bottom(), ventana.rect().bottom());
    // The search field has the keyboard.
    EXPECT_EQ(QApplication::focusWidget(), hoja->campo());

    auto* fila = hoja->findChild<FilaDeResponsable*>(QStringLiteral("responsables-fila-Beto Sosa"));
    ASSERT_NE(fila, nullptr);
    QTest::mouseClick(fila, Qt::LeftButton, {}, fila->rect().center());
    EXPECT_EQ(reportados, QStringList{QStringLiteral("Beto Sosa")});
    // A tap reports but does not close, so several members can be chosen in one go.
    EXPECT_FALSE(tarea.isReady());

    // Escape in the search field closes the sheet; closing reports nothing more.
    QTest::keyClick(hoja->campo(), Qt::Key_Escape);
    // The task is moved in and waited for, up to 2000 ms; if Escape did not close the sheet, it
    // would not finish.
    test::runTask(std::move(tarea), 2000);
    EXPECT_EQ(reportados, QStringList{QStringLiteral("Beto Sosa")});
    QApplication::processEvents();
    EXPECT_EQ(CapaModal::arriba(&ventana), nullptr);
}

// The picker dragged down by its header: it follows the pointer, and closes when let go past
// half its height or flung down; otherwise it goes back to its place and stays open.
TEST(SelectorDeResponsables, ArrastradaHaciaAbajoSeCierraSoloPasadaLaMitadOArrojada) {
    // Half of the 420 tall sheet is 210, so 230 closes however slowly it is reached, and 60 closes
    // only by speed: 20 pixels in 10 ms against 20 in 100. Holding still for 300 ms before letting
    // go cancels the fling, and having gone past half does not count once the pointer is back at
    // 40.
    const struct {
        const char* caso;
        // Heights are all measured from the press, not from the previous step: {20, 40, 60} ends
        // 60 pixels down, not 120.
        std::vector<std::pair<int, int>> pasos;  // pointer's height from the press, ms since the last step
        bool cierra;
    } casos[] = {
        {"a little, slowly", {{20, 100}, {40, 100}, {60, 100}}, false},
        {"past half, slowly", {{80, 100}, {160, 100}, {230, 100}}, true},
        {"short and fast", {{20, 10}, {40, 10}, {60, 10}}, true},
        {"fast, then held still", {{20, 10}, {40, 10}, {60, 10}, {60, 300}}, false},
        {"upward", {{-40, 50}, {-80, 50}}, false},
        {"past half and back", {{120, 100}, {240, 100}, {160, 100}, {80, 100}, {40, 100}}, false},
    };
    // Each case gets its own window and sheet, so that no position or speed carries over from the
    // one before.
    for (const auto& c : casos) {
        QWidget ventana;
        ventana.resize(800, 700);
        ventana.show();
        QStringList reportados;
        auto tarea = showAssigneePicker(
            &ventana, {}, [](const QString&) { return std::optional<QString>(); }, kGrupo,
            [&reportados](const QString& n) { reportados << n; });
        QApplication::processEvents();
        CapaModal* capa = CapaModal::arriba(&ventana);
        ASSERT_NE(capa, nullptr) << c.caso;
        auto* hoja = capa->tarjeta()->findChild<AssigneePickerSheet*>();
        ASSERT_NE(hoja, nullptr) << c.caso;
        QWidget* tarjeta = capa->tarjeta();
        // The resting place is read once the sheet is open and before the press; each later
        // position is compared with it.
        const int reposo = tarjeta->y();
        // The press on the drag handle, above the header.
        const QPoint inicio = hoja->mapToGlobal(QPoint(hoja->width() / 2, 10));
        QTest::mousePress(hoja, Qt::LeftButton, {}, hoja->mapFromGlobal(inicio));
        QPoint ultimo = inicio;
        for (const auto& [dy, ms] : c.pasos) {
            // The pointer is kept in global coordinates and mapped again for each event, because
            // the sheet moves under it. Pressed at local y 10 and moved 20 down, it is at local
            // 30; once the card has followed, a step to 40 is again at local 30.
            ultimo = inicio + QPoint(0, dy);
            QTest::mouseMove(hoja, hoja->mapFromGlobal(ultimo), ms);
            // The card follows downward one pixel for one; above its resting place it does not
            // move, so -40 leaves it where it was.
            EXPECT_EQ(tarjeta->y(), reposo + std::max(0, dy)) << c.caso << " at " << dy;
        }
        // Let go at the last point, so the release adds no movement of its own and only the steps
        // decide the outcome.
        QTest::mouseRelease(hoja, Qt::LeftButton, {}, hoja->mapFromGlobal(ultimo), 10);
        QApplication::processEvents();
        if (c.cierra) {
            test::runTask(std::move(tarea), 2000);
            EXPECT_EQ(CapaModal::arriba(&ventana), nullptr) << c.caso;
        } else {
            EXPECT_FALSE(tarea.isReady()) << c.caso;
            ASSERT_EQ(CapaModal::arriba(&ventana), capa) << c.caso;
            EXPECT_EQ(tarjeta->y(), reposo) << c.caso;
            // A sheet that stayed open is closed here, so that its task ends while the window and
            // the list it refers to still exist.
            capa->cerrar();
            test::runTask(std::move(tarea), 2000);
        }
        // A drag must never pass for a tap on a member, whether or not it closes the sheet.
        EXPECT_TRUE(reportados.isEmpty()) << c.caso;
    }
}

}  // namespace
