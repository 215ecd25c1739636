/*
 * Drives a real Navigator through pushes, pops, key events, named routes and full resets, then
 * checks what the user would see. Pages are mostly labels whose text names them, so a page is
 * identified by reading its text back. The fixture shares one shown navigator and a list of
 * captured log lines between its helpers. Signal spies and guarded pointers are set up before the
 * call that closes a route, and deferred deletions are flushed by hand before a page is expected
 * to be gone. The transition test builds its own navigator on a manual clock, so animation time
 * moves only when the test advances it.
 */
#include "core/clock.h"
#include "core/log.h"
#include "core/ui/navigation/navigator.h"
#include "core/ui/navigation/ruta.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvan {
namespace {

// The builder runs later, when a parent widget is supplied, so it captures the text by value and
// does not depend on the caller's string staying alive.
Ruta::Constructor label(const QString& text) {
    return [text](QWidget* parent) {
        auto* l = new QLabel(text, parent);
        l->setObjectName(text);
        return l;
    };
}

// An empty result covers three cases: no current route, a page that is not a label, and a label
// that is hidden. Comparing with a non-empty text therefore checks identity and visibility at
// once.
QString shownText(const Navigator& nav) {
    auto* page = nav.actual() ? qobject_cast<QLabel*>(nav.actual()->pagina()) : nullptr;
    return page && page->isVisible() ? page->text() : QString();
}

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sink captures this fixture, so TearDown has to replace it before the fixture and its
        // vector are destroyed.
        setLogSink([this](const std::string& line) { logged.push_back(line); });
        nav.resize(400, 300);
        // isVisible() is true only when every ancestor is shown, so without this shownText would
        // stay empty in every test.
        nav.show();
    }
    void TearDown() override { setLogSink({}); }
    // The tests run no event loop of their own here, so deletions requested with deleteLater stay
    // queued until they are sent explicitly. A null receiver means the queued deletions of every
    // object.
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    std::vector<std::string> logged;
    Navigator nav;
};

TEST_F(NavigatorTest, PushShowsTheTopPageAndPopHandsBackTheResult) {
    nav.push(std::make_unique<RutaRaiz>(label("inicio")));
    Ruta* second = nav.push(std::make_unique<Ruta>(label("segunda")));
    EXPECT_EQ(shownText(nav), QStringLiteral("segunda"));
    EXPECT_TRUE(second->esActual());
    // The spy and the guarded page pointer are taken while the route is still on the stack. After
    // the pop the test reads only these two and no longer touches the route.
    QSignalSpy closed(second, &Ruta::cerrada);
    QPointer<QWidget> page = second->pagina();

    EXPECT_TRUE(nav.pop(QStringLiteral("elegido")));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_EQ(closed.at(0).at(0).toString(), QStringLiteral("elegido"));
    EXPECT_EQ(shownText(nav), QStringLiteral("inicio"));
    flushDeletes();
    EXPECT_TRUE(page.isNull());
}

TEST_F(NavigatorTest, TheRootRefusesToBePoppedWhenAlone) {
    nav.push(std::make_unique<RutaRaiz>(label("inicio")));
    EXPECT_FALSE(nav.pop());
    EXPECT_EQ(nav.profundidad(), 1);
    EXPECT_EQ(shownText(nav), QStringLiteral("inicio"));
    // Exactly one line is expected, which also shows that the push before the refused pop logged
    // nothing.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "[nav] RutaRaiz: se ignoró un pop sobre la pantalla principal.");

    // A root that is not alone pops like any page.
    nav.push(std::make_unique<RutaRaiz>(label("otra raiz")));
    EXPECT_TRUE(nav.pop());
    EXPECT_EQ(shownText(nav), QStringLiteral("inicio"));
}

TEST_F(NavigatorTest, TheBackKeyPopsButNeverEmptiesAStackWithARoot) {
    nav.push(std::make_unique<RutaRaiz>(label("inicio")));
    nav.push(std::make_unique<Ruta>(label("detalle")));
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    // sendEvent delivers synchronously and leaves ownership with the caller, so an event on the
    // stack is enough and the result can be checked on the next line.
    QCoreApplication::sendEvent(&nav, &back);
    EXPECT_EQ(shownText(nav), QStringLiteral("inicio"));
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Back, Qt::NoModifier);
    QCoreApplication::sendEvent(&nav, &again);
    EXPECT_EQ(nav.profundidad(), 1);
}

TEST_F(NavigatorTest, PoppingTheLastOrdinaryPageReportsAnEmptyStack) {
    // The guard that answers with a fresh root keeps the stack from staying empty.
    QObject::connect(&nav, &Navigator::pilaVacia, &nav, [this] { volverAlInicio(&nav, label("inicio")); });
    nav.push(std::make_unique<Ruta>(label("suelta")));
    // The handler connected above pushes a new root while pop is still running, so the depth is
    // already back to 1 when pop returns true.
    EXPECT_TRUE(nav.pop());
    ASSERT_EQ(nav.profundidad(), 1);
    EXPECT_NE(qobject_cast<RutaRaiz*>(nav.actual()), nullptr);
    EXPECT_EQ(shownText(nav), QStringLiteral("inicio"));
}

TEST_F(NavigatorTest, VolverAlInicioReplacesTheWholeStack) {
    nav.push(std::make_unique<RutaRaiz>(label("bienvenida")));
    Ruta* middle = nav.push(std::make_unique<Ruta>(label("activar")));
    QSignalSpy closedMiddle(middle, &Ruta::cerrada);
    QPointer<QWidget> oldPage = middle->pagina();

    volverAlInicio(&nav, label("espacio"));
    EXPECT_EQ(nav.profundidad(), 1);
    EXPECT_EQ(shownText(nav), QStringLiteral("espacio"));
    EXPECT_NE(qobject_cast<RutaRaiz*>(nav.actual()), nullptr);
    // Replacing the stack closes the middle route exactly once, although nobody popped it by hand.
    EXPECT_EQ(closedMiddle.count(), 1);
    flushDeletes();
    EXPECT_TRUE(oldPage.isNull());

    volverAlInicio(nullptr, label("nada"));  // no navigator: nothing happens
    EXPECT_EQ(shownText(nav), QStringLiteral("espacio"));
}

TEST_F(NavigatorTest, NamedRoutesGoThroughTheGenerator) {
    nav.setGenerador([](const AjustesDeRuta& ajustes) -> std::unique_ptr<Ruta> {
        // Skipping empty parts drops the piece before the leading slash: "/activar/AbC123" splits
        // into "activar" and "AbC123", and the page shows "codigo AbC123".
        const QStringList parts = ajustes.nombre.split(u'/', Qt::SkipEmptyParts);
        if (parts.size() == 2 && parts[0] == QStringLiteral("activar")) {
            return std::make_unique<Ruta>(label(QStringLiteral("codigo ") + parts[1]), ajustes);
        }
        return nullptr;
    });
    nav.push(std::make_unique<RutaRaiz>(label("inicio")));
    Ruta* r = nav.pushNamed(QStringLiteral("/activar/AbC123"), 7);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ajustes().nombre, QStringLiteral("/activar/AbC123"));
    EXPECT_EQ(r->ajustes().argumentos.toInt(), 7);
    EXPECT_EQ(shownText(nav), QStringLiteral("codigo AbC123"));

    EXPECT_EQ(nav.pushNamed(QStringLiteral("/otra/cosa")), nullptr);
    // A null answer from the generator adds no route: the depth stays at 2, the root plus the one
    // that matched.
    EXPECT_EQ(nav.profundidad(), 2);

    // This navigator was given no generator, so even a name of the right shape yields null.
    Navigator bare;
    EXPECT_EQ(bare.pushNamed(QStringLiteral("/activar/x")), nullptr);
}

TEST_F(NavigatorTest, CerrarSiSigueAbiertaOnlyClosesTheTopPage) {
    nav.push(std::make_unique<RutaRaiz>(label("inicio")));
    Ruta* sheet = nav.push(std::make_unique<Ruta>([](QWidget* parent) {
        auto* page = new QWidget(parent);
        auto* inner = new QLabel(QStringLiteral("dentro"), page);
        inner->setObjectName(QStringLiteral("dentro"));
        return page;
    }));
    // Index 0 is the bottom of the stack, so this page belongs to the root that lies under the
    // sheet.
    QWidget* lower = nav.rutaEn(0)->pagina();
    auto* inner = sheet->pagina()->findChild<QLabel*>(QStringLiteral("dentro"));
    ASSERT_NE(inner, nullptr);
    // The lookup starts from a widget nested inside the page, so it has to climb through the
    // parents to reach both the navigator and the route.
    EXPECT_EQ(Navigator::of(inner), &nav);
    EXPECT_EQ(nav.rutaDe(inner), sheet);

    EXPECT_FALSE(cerrarSiSigueAbierta(lower));
    EXPECT_EQ(nav.profundidad(), 2);
    QSignalSpy closed(sheet, &Ruta::cerrada);
    // The second argument travels as the result of the pop and arrives in the closing signal.
    EXPECT_TRUE(cerrarSiSigueAbierta(inner, true));
    ASSERT_EQ(closed.count(), 1);
    EXPECT_TRUE(closed.at(0).at(0).toBool());
    EXPECT_EQ(nav.profundidad(), 1);

    EXPECT_FALSE(cerrarSiSigueAbierta(nullptr));
    // A widget with no navigator among its ancestors is answered with false, as a null pointer is.
    QLabel outside;
    EXPECT_FALSE(cerrarSiSigueAbierta(&outside));
}

}  // namespace
}  // namespace tolvan

namespace tolvan {
namespace {

TEST(PageTransition, PlaysOverTheNewPageAndGoesAway) {
    // Declared before the navigator so that it is destroyed after it.
    ManualClock clock;
    Navigator nav(nullptr, clock);
    nav.resize(300, 200);
    nav.push(std::make_unique<RutaRaiz>(label("inicio")));
    EXPECT_EQ(nav.transicion(), nullptr);  // not shown yet: nothing to animate from
    nav.show();
    nav.push(std::make_unique<Ruta>(label("detalle")));
    ASSERT_NE(nav.transicion(), nullptr);
    EXPECT_EQ(shownText(nav), QStringLiteral("detalle"));  // the real page is already in place
    EXPECT_TRUE(nav.transicion()->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The overlay is still there at 150 and gone at 150 + 200 = 350, so the test fixes only a
    // range for its length, not the exact value.
    clock.advance(150);
    EXPECT_NE(nav.transicion(), nullptr);
    clock.advance(200);
    EXPECT_EQ(nav.transicion(), nullptr);

    // Going back plays a transition too, and it starts from the current clock reading, not from
    // zero.
    nav.pop();
    EXPECT_NE(nav.transicion(), nullptr);
    clock.advance(400);
    EXPECT_EQ(nav.transicion(), nullptr);
}

}  // namespace
}  // namespace tolvan
