/*
 * Checks how parts of the app load on demand: views sharing one load, failure and retry,
 * preloading, and a real library opened from a folder. Most tests give a BibliotecaDiferida a
 * loader from Gates, which stops at a gate; the test opens or fails that gate and then waits for
 * the views to change state. The log sink and the parts folder are global to the process, so what
 * a test sets there has to be reset. The last tests look at the handles the whole program shares.
 */
#include "core/log.h"
#include "core/ui/deferred/biblioteca_diferida.h"
#include "core/ui/deferred/carga_diferida.h"
#include "core/ui/deferred/indicador_de_carga.h"
#include "core/ui/deferred/partes_diferidas.h"
#include "support/en_un_proceso_nuevo.h"
#include "support/fixtures.h"
#include "support/run_task.h"

#include <QFile>
#include <QLabel>
#include <QPromise>
#include <QTest>
#include <QToolButton>
#include <qcoro/qcorofuture.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tolvan {
namespace {

// A loader whose every start waits on a gate the test opens or fails.
struct Gates {
    // One gate per call of the loader, in order, so the size tells how many times loading really
    // began.
    std::vector<std::shared_ptr<QPromise<void>>> started;

    // The loader keeps a pointer to this object, which therefore has to outlive the library using
    // it. Each call records its gate before suspending, so a test can count the start as soon as
    // the call returns.
    BibliotecaDiferida::Cargador cargador() {
        return [this]() -> QCoro::Task<void> {
            auto gate = std::make_shared<QPromise<void>>();
            gate->start();
            started.push_back(gate);
            co_await gate->future();
        };
    }
    // at() throws if that start never happened. The waiting coroutine resumes through the event
    // loop, so tests wait for the result after opening a gate.
    void open(size_t i) { started.at(i)->finish(); }
    void fail(size_t i, const char* why) {
        // The exception has to be stored before finish(), since a finished promise takes no more
        // results. The loader's co_await then rethrows it.
        started.at(i)->setException(std::make_exception_ptr(std::runtime_error(why)));
        started.at(i)->finish();
    }
};

QWidget* content(QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("contenido"), parent);
    l->setObjectName(QStringLiteral("contenido"));
    return l;
}

class DeferredTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures the fixture, so TearDown must remove it before the fixture is
        // destroyed.
        setLogSink([this](const std::string& line) { logged.push_back(line); });
    }
    void TearDown() override { setLogSink({}); }
    // Waits up to 3000 ms and returns false if the view hasn't reached the state by then.
    static bool settle(CargaDiferida& view, CargaDiferida::Estado estado) {
        return test::waitUntil([&] { return view.estado() == estado; }, 3000);
    }
    std::vector<std::string> logged;
    Gates gates;
};

TEST_F(DeferredTest, TwoViewsOfOnePartShareOneLoadAndBothShowTheirContent) {
    BibliotecaDiferida bib(gates.cargador());
    CargaDiferida a(bib, content);
    CargaDiferida b(bib, content);
    a.show();
    b.show();
    // Showing the second view joined the load in progress instead of starting its own.
    ASSERT_EQ(gates.started.size(), 1u);
    EXPECT_EQ(a.estado(), CargaDiferida::Estado::cargando);
    EXPECT_NE(a.findChild<IndicadorDeCarga*>(), nullptr);  // no placeholder: the spinner
    gates.open(0);
    EXPECT_TRUE(settle(a, CargaDiferida::Estado::contenido));
    EXPECT_TRUE(settle(b, CargaDiferida::Estado::contenido));
    EXPECT_NE(b.findChild<QLabel*>(QStringLiteral("contenido")), nullptr);
    EXPECT_TRUE(bib.loaded());
}

TEST_F(DeferredTest, AFailedLoadShowsRetryAndRetryingStartsTheLoaderAgain) {
    BibliotecaDiferida bib(gates.cargador());
    CargaDiferida a(bib, content);
    // Only this view gets a placeholder; the first one is left with the default spinner.
    CargaDiferida b(bib, content, [](QWidget* parent) {
        auto* l = new QLabel(QStringLiteral("esperando"), parent);
        l->setObjectName(QStringLiteral("marcador"));
        return l;
    });
    a.show();
    b.show();
    EXPECT_NE(b.findChild<QLabel*>(QStringLiteral("marcador")), nullptr);
    gates.fail(0, "sin red");
    ASSERT_TRUE(settle(a, CargaDiferida::Estado::fallo));
    ASSERT_TRUE(settle(b, CargaDiferida::Estado::fallo));  // one failure fails them all
    EXPECT_FALSE(bib.loaded());
    // A failed load is forgotten, not kept: that is what lets a retry call the loader again.
    EXPECT_FALSE(bib.tieneCarga());
    ASSERT_FALSE(logged.empty());
    EXPECT_EQ(logged[0], "[carga] no se pudo bajar una parte de la app: sin red");

    auto* retry = a.findChild<QToolButton*>(QStringLiteral("carga.reintentar"));
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry->toolTip(), QStringLiteral("Reintentar"));
    EXPECT_EQ(retry->accessibleName(), QStringLiteral("Reintentar"));
    // 44 px is a widely used minimum size for touch targets.
    EXPECT_GE(retry->minimumWidth(), 44);
    EXPECT_GE(retry->minimumHeight(), 44);
    QTest::mouseClick(retry, Qt::LeftButton);
    // No waiting here: the click itself puts the view back to loading and starts the loader a
    // second time.
    EXPECT_EQ(a.estado(), CargaDiferida::Estado::cargando);
    ASSERT_EQ(gates.started.size(), 2u);
    gates.open(1);
    EXPECT_TRUE(settle(a, CargaDiferida::Estado::contenido));
    EXPECT_EQ(b.estado(), CargaDiferida::Estado::fallo);  // each view keeps its own button
}

TEST_F(DeferredTest, ALoadedPartIsNeverLoadedAgainAndNewViewsShowContentAtOnce) {
    BibliotecaDiferida bib(gates.cargador());
    precargar({&bib});
    precargar({&bib});  // already under way: not started twice
    ASSERT_EQ(gates.started.size(), 1u);
    gates.open(0);
    // Joins the load that precargar began. The lambda may capture by reference because runTask
    // blocks, so both the lambda and bib outlive the coroutine.
    test::runTask([&]() -> QCoro::Task<void> { co_await bib.cargar(); }());
    EXPECT_TRUE(bib.loaded());

    precargar({&bib});
    test::runTask([&]() -> QCoro::Task<void> { co_await bib.cargar(); }());
    // Once loaded, neither preloading nor awaiting calls the loader again.
    EXPECT_EQ(gates.started.size(), 1u);

    CargaDiferida late(bib, content);
    // The content is there straight from the constructor; the view was never shown.
    EXPECT_EQ(late.estado(), CargaDiferida::Estado::contenido);
    EXPECT_EQ(late.findChild<IndicadorDeCarga*>(), nullptr);
    EXPECT_NE(late.contenido(), nullptr);
}

TEST_F(DeferredTest, AViewMadeBeforeAnotherLoadedThePartShowsContentWhenShown) {
    BibliotecaDiferida bib(gates.cargador());
    CargaDiferida hidden(bib, content);
    CargaDiferida shown(bib, content);
    shown.show();
    gates.open(0);
    ASSERT_TRUE(settle(shown, CargaDiferida::Estado::contenido));
    // A view that hasn't been shown doesn't follow the load, so it still says loading although the
    // part is ready. Showing it switches it at once, with no second load.
    EXPECT_EQ(hidden.estado(), CargaDiferida::Estado::cargando);
    hidden.show();
    EXPECT_EQ(hidden.estado(), CargaDiferida::Estado::contenido);
    EXPECT_EQ(gates.started.size(), 1u);
}

TEST_F(DeferredTest, PreloadingStartsEveryHandleWithoutWaitingAndDropsFailures) {
    // A separate set of gates, so that one handle can fail while the other succeeds and their
    // starts are counted apart.
    Gates other;
    BibliotecaDiferida first(gates.cargador());
    BibliotecaDiferida second(other.cargador());
    precargar({&first, &second});
    EXPECT_EQ(gates.started.size(), 1u);
    EXPECT_EQ(other.started.size(), 1u);
    gates.fail(0, "roto");
    other.open(0);
    EXPECT_TRUE(test::waitUntil([&] { return second.loaded() && !first.tieneCarga(); }));
    EXPECT_TRUE(logged.empty());  // a preloading failure leaves no trace
    // Preloading swallowed the error but left the handle usable: asking again starts a second
    // load. The returned task is dropped and the load still completes.
    first.cargar();
    EXPECT_EQ(gates.started.size(), 2u);
    gates.open(1);
    EXPECT_TRUE(test::waitUntil([&] { return first.loaded(); }));
}

TEST_F(DeferredTest, AwaitingAFailedLoadRethrowsTheLoadersError) {
    // The unreachable co_return is what makes this lambda a coroutine. Without it the throw would
    // leave the call directly instead of being stored in the task.
    BibliotecaDiferida bib([]() -> QCoro::Task<void> {
        throw std::runtime_error("falló al toque");
        co_return;
    });
    try {
        test::runTask([&]() -> QCoro::Task<void> { co_await bib.cargar(); }());
        FAIL() << "expected the load to fail";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "falló al toque");
    }
    EXPECT_FALSE(bib.tieneCarga());
}

TEST(FirstFrame, RunsOnceAfterTheWindowFirstPaints) {
    QWidget window;
    int runs = 0;
    // Registered before the window is shown, so the first paint can't be missed.
    alPrimerCuadro(&window, [&runs] { ++runs; });
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);  // not shown, not painted
    window.resize(200, 100);
    window.show();
    EXPECT_TRUE(test::waitUntil([&] { return runs == 1; }));
    // Forces a second paint to prove that the callback isn't called again.
    window.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

// The real thing: a part library opened with QLibrary from a folder.
class PartLibrary : public test::TempDirTest {
protected:
    void SetUp() override {
        // The base class has to go first, as it provides the temporary folder that path() returns.
        test::TempDirTest::SetUp();
        setCarpetaDePartes(path());
    }
    void TearDown() override { setCarpetaDePartes({}); }
};

TEST_F(PartLibrary, AMissingLibraryFailsAndLoadsOnRetryOnceItIsThere) {
    setLogSink([](const std::string&) {});
    // The folder is still empty, so the first attempt has no library to open.
    BibliotecaDiferida bib(cargadorDeParte(QStringLiteral("prueba")));
    CargaDiferida view(
        bib, [](QWidget* parent) { return registroDeVistas().crear(QStringLiteral("prueba.saludo"), parent); });
    view.show();
    ASSERT_TRUE(test::waitUntil([&] { return view.estado() == CargaDiferida::Estado::fallo; }));
    setLogSink({});

    const QString built = QStringLiteral(TOLVAN_PARTES_DE_PRUEBA "/" TOLVAN_PARTE_DE_PRUEBA_ARCHIVO);
    // Putting the file in place is the only change before the retry: the same handle and view
    // recover without being rebuilt.
    ASSERT_TRUE(QFile::copy(built, filePath(QStringLiteral(TOLVAN_PARTE_DE_PRUEBA_ARCHIVO))));
    auto* retry = view.findChild<QToolButton*>(QStringLiteral("carga.reintentar"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return view.estado() == CargaDiferida::Estado::contenido; }));
    auto* label = qobject_cast<QLabel*>(view.contenido());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Hola desde la parte"));
}

TEST(DeferredHandles, EightProcessWideHandlesInPreloadingOrder) {
    const std::vector<BibliotecaDiferida*> all = bibliotecasDiferidas();
    ASSERT_EQ(all.size(), 8u);
    // Comparing addresses shows that the list holds the very objects the accessors return, not
    // copies. The order is part of what is tested, so moving a handle at these positions breaks
    // the test.
    EXPECT_EQ(all[0], &bibSelectorDeEmojis());
    EXPECT_EQ(all[2], &bibLectorDeQr());
    EXPECT_EQ(all[7], &bibVisorPdf());
}

// Nothing loads a part before it is first asked for. Earlier tests of this run may have loaded
// some (a loaded part stays loaded), so the check runs in a new run of the program.
TEST(DeferredHandles, NoneIsLoadedBeforeItIsFirstAskedFor) {
    test::enUnProcesoNuevo([] {
        for (BibliotecaDiferida* bib : bibliotecasDiferidas()) EXPECT_FALSE(bib->loaded());
    });
}

}  // namespace
}  // namespace tolvan
