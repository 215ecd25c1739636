/*
 * Checks how the program starts, from its raw arguments up to a running process with a window. The
 * first cases call small functions directly, for arguments, paths and desktop entry text. The
 * window cases build a HostWindow on a temporary data folder holding a test application library,
 * open it, and let the event loop turn before they look at what is shown. The last group runs the
 * program itself, either inside this process through runHost or as a child process with its own
 * environment. Many checks depend on state of the whole process, such as loaded libraries, PATH
 * and the list of top-level widgets, so each case has to leave that state as it found it.
 */
#include "arranque_en_paralelo.h"
#include "engine_project.h"
#include "host_program.h"
#include "deep_links_api.h"
#include "host_window.h"
#include "instance_channel.h"
#include "launch_arguments.h"
#include "support/fixtures.h"
#include "support/run_task.h"
#include "top_level_window.h"
#include "url_scheme_registration.h"
#include "tolvan/plugin_registry.h"

#include <QDateTime>
#include <QFileInfo>

#include <QApplication>
#include <QHBoxLayout>
#include <QCloseEvent>
#include <QDir>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLibrary>
#include <QStandardPaths>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

// ---- launch arguments -----------------------------------------------------------------------

struct ArgumentsCase {
    const char* name;
    // The first entry stands for the program path, as in a real argv. No null pointer closes the
    // list, so the count passed along is the only thing that marks its end.
    std::vector<const char*> argv;
    std::vector<std::string> expected;
};

void PrintTo(const ArgumentsCase& c, std::ostream* os) { *os << c.name; }

class HostLaunchArguments : public ::testing::TestWithParam<ArgumentsCase> {};

TEST_P(HostLaunchArguments, DropTheProgramPathAndKeepTheOrder) {
    const ArgumentsCase& c = GetParam();
    EXPECT_EQ(collectLaunchArguments(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
}

// Text that is not valid UTF-8 becomes an empty string and is not dropped, so later arguments keep
// their position. The bytes ff and fe never occur in UTF-8, and ed a0 80 would encode the
// surrogate U+D800, which UTF-8 forbids. Five entries therefore give four results: the program
// path goes, "a" and "b" stay, and two empty strings stand between them.
INSTANTIATE_TEST_SUITE_P(host, HostLaunchArguments,
                         ::testing::Values(ArgumentsCase{"NoArguments", {"/opt/tolvan/tolvan"}, {}},
                                           ArgumentsCase{"LinkAndOptions",
                                                         {"/opt/tolvan/tolvan", "tolvan://chat/42", "--", "ñandú"},
                                                         {"tolvan://chat/42", "--", "ñandú"}},
                                           ArgumentsCase{"InvalidUtf8BecomesEmptyInPlace",
                                                         {"tolvan", "a", "\xff\xfe", "\xed\xa0\x80", "b"},
                                                         {"a", "", "", "b"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- start beside Qt --------------------------------------------------------------------------

bool bibliotecaEnElProceso(const QString& ruta) {
    // RTLD_NOLOAD gives a handle only when the library is already in the process, so asking never
    // loads it. A handle obtained this way still counts as one more reference. Without the dlclose
    // below, the library could never leave the process and the last check of the next test would
    // fail.
    void* h = dlopen(ruta.toLocal8Bit().constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// The library loaded on the side is the one the engine's load then takes, and it leaves the
// process once both have let it go.
TEST(hostArranqueEnParalelo, LaBibliotecaCargadaAlCostadoEsLaDelMotorYSeVaConAmbos) {
    // Declared before the two holders of the library, so the folder with the copied file is
    // removed only after both are gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A copy of its own, which no other test of this program has loaded.
    const QString ruta = dir.filePath(QStringLiteral("libarranque_en_paralelo.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVAN_HOST_TEST_APP), ruta));
    ASSERT_FALSE(bibliotecaEnElProceso(ruta));

    ArranqueEnParalelo arranque(ruta.toStdString());
    // The load is only started here. The wait has to come before the result is read, because until
    // then the load may still be under way.
    arranque.empezarCarga();
    arranque.esperar();
    ASSERT_TRUE(arranque.bibliotecaCargada());
    EXPECT_TRUE(bibliotecaEnElProceso(ruta));
    // Loading the same path again adds a reference to the library already present. The holders go
    // from one after the wait to two here, back to one after soltarBiblioteca, and to none after
    // unload. Only that last step takes the library out of the process.
    QLibrary delMotor(ruta);
    ASSERT_TRUE(delMotor.load()) << delMotor.errorString().toStdString();
    arranque.soltarBiblioteca();
    EXPECT_TRUE(bibliotecaEnElProceso(ruta)) << "dropped while the engine still holds it";
    delMotor.unload();
    EXPECT_FALSE(bibliotecaEnElProceso(ruta));
}

TEST(hostArranqueEnParalelo, SinBibliotecaOConUnaRutaQueNoEstaNoCargaNada) {
    // Both paths still go through the start and the wait, so esperar has to return even when there
    // is nothing to load.
    for (const char* ruta : {"", "/nonexistent/data/libtolvan_app.so"}) {
        ArranqueEnParalelo arranque(ruta);
        arranque.empezarCarga();
        arranque.esperar();
        EXPECT_FALSE(arranque.bibliotecaCargada()) << ruta;
    }
    // The program's own library lies in the data folder beside it.
    const QString junto = QString::fromStdString(bibliotecaJuntoAlPrograma());
    // The expected path is built from the program's own folder, so the current directory plays no
    // part in it.
    EXPECT_EQ(junto, QCoreApplication::applicationDirPath() + QStringLiteral("/data/libtolvan_app.so"));
}

TEST(hostEngineProject, NamesTheDataFoldersFiles) {
    const EngineProject project = EngineProject::forDataFolder("/opt/tolvan/data");
    EXPECT_EQ(project.assetsPath, "/opt/tolvan/data/app_assets");
    EXPECT_EQ(project.icuDataPath, "/opt/tolvan/data/icudtl.dat");
    EXPECT_EQ(project.appLibraryPath, "/opt/tolvan/data/libtolvan_app.so");
    // The entry point and its arguments do not follow from the data folder and start out empty.
    // Whoever opens the window fills in the arguments, as HostWindowTest does.
    EXPECT_TRUE(project.entrypoint.empty());
    EXPECT_TRUE(project.entrypointArguments.empty());
}

// ---- the desktop entry --------------------------------------------------------------------

struct QuoteCase {
    const char* name;
    QString path;
    // The whole token as it stands after "Exec=", with its surrounding quotes.
    QString quoted;
};

void PrintTo(const QuoteCase& c, std::ostream* os) { *os << c.name; }

class HostExecQuoting : public ::testing::TestWithParam<QuoteCase> {};

TEST_P(HostExecQuoting, KeepsThePathOneLiteralArgument) {
    EXPECT_EQ(quoteExecArgument(GetParam().path), GetParam().quoted);
}

// A desktop entry needs two rounds of escaping. Inside the quotes a backslash goes before a double
// quote, a dollar sign, a backtick and a backslash, and then each backslash is doubled because the
// value is itself an escaped string. So a quote ends up behind two backslashes, and a single
// backslash becomes four. A percent sign is doubled because a single one would start a field code
// such as %u.
INSTANTIATE_TEST_SUITE_P(
    host, HostExecQuoting,
    ::testing::Values(QuoteCase{"Plain", "/opt/tolvan/tolvan", R"("/opt/tolvan/tolvan")"},
                      QuoteCase{"Spaces", "/home/ana/Mis programas/tolvan", R"("/home/ana/Mis programas/tolvan")"},
                      QuoteCase{"NonAscii", "/home/ñandú/tolvan", R"("/home/ñandú/tolvan")"},
                      QuoteCase{"ShellCharacters", R"(/opt/a"b$c`d\e/tolvan)", R"("/opt/a\\"b\\$c\\`d\\\\e/tolvan")"},
                      QuoteCase{"Percent", "/opt/100%/tolvan", R"("/opt/100%%/tolvan")"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(hostDesktopEntry, NamesTheProgramAsHandlerOfTheScheme) {
    const QString entry = urlSchemeDesktopEntry(QStringLiteral("/opt/tolvan app/tolvan"));
    const QStringList lines = entry.split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(lines.value(0), QStringLiteral("[Desktop Entry]"));
    EXPECT_TRUE(lines.contains(QStringLiteral("Type=Application")));
    // The launcher puts the link in place of %u. The double dash before it keeps the link from
    // being read as an option, and the quotes keep a path with a space as one argument.
    EXPECT_TRUE(lines.contains(QStringLiteral("Exec=\"/opt/tolvan app/tolvan\" -- %u")));
    EXPECT_TRUE(lines.contains(QStringLiteral("MimeType=x-scheme-handler/tolvan;")));
    // A line break in the path would smuggle in keys of its own.
    EXPECT_TRUE(urlSchemeDesktopEntry(QStringLiteral("/opt/x\nMimeType=text/html;/tolvan")).isEmpty());
}

// Puts a substitute xdg-mime in front of the real one for the length of a test, so that
// registering the scheme leaves the user's own default handlers alone and the call can be read
// back from a file.
class HostUrlSchemeTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        // Saved before the change below, since PATH belongs to the whole process and later tests
        // would otherwise look up tools in a folder that no longer exists.
        savedPath_ = qgetenv("PATH");
        // A stand-in xdg-mime that writes down how it was called.
        const QString tools = filePath(QStringLiteral("tools"));
        ASSERT_TRUE(QDir().mkpath(tools));
        QFile script(tools + QStringLiteral("/xdg-mime"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script joins its arguments with spaces on one line and overwrites the file on each
        // call, so the file shows the latest call only.
        script.write("#!/bin/sh\necho \"$@\" > \"" + filePath(QStringLiteral("xdg-mime.args")).toUtf8() + "\"\n");
        script.close();
        // The execute bit is needed, because a lookup through PATH passes over a file that cannot
        // be executed.
        ASSERT_TRUE(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Placed in front, so the lookup finds the substitute first while every other tool stays
        // reachable.
        qputenv("PATH", tools.toUtf8() + ':' + savedPath_);
    }
    void TearDown() override { qputenv("PATH", savedPath_); }

    QByteArray savedPath_;
};

TEST_F(HostUrlSchemeTest, WritesTheEntryAndMakesItTheDefaultHandler) {
    const QString applications = filePath(QStringLiteral("share/applications"));
    ASSERT_TRUE(registerUrlScheme(applications, QStringLiteral("/opt/tolvan/tolvan")));
    QFile entry(applications + QStringLiteral("/tolvan.desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(entry.readAll()), urlSchemeDesktopEntry(QStringLiteral("/opt/tolvan/tolvan")));

    QFile arguments(filePath(QStringLiteral("xdg-mime.args")));
    // The tool is a separate process and may still be running when registerUrlScheme returns. The
    // shell creates the output file empty before echo writes to it, so existence alone would be
    // too early and the size is checked as well.
    ASSERT_TRUE(waitUntil([&] { return arguments.exists() && arguments.size() > 0; }, 5000));
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll().trimmed(), QByteArray("default tolvan.desktop x-scheme-handler/tolvan"));
}

// [pantalla principal] A start whose entry already says the same rewrites nothing (no
// write, no disk sync); a changed program path writes it again.
TEST_F(HostUrlSchemeTest, AnUnchangedEntryIsNotWrittenAgain) {
    const QString applications = filePath(QStringLiteral("share/applications"));
    const QString path = applications + QStringLiteral("/tolvan.desktop");
    ASSERT_TRUE(registerUrlScheme(applications, QStringLiteral("/opt/tolvan/tolvan")));
    // Dated in the past: a rewrite would give it a new modification time.
    const QDateTime antes = QDateTime::currentDateTime().addDays(-30);
    {
        QFile viejo(path);
        // ReadWrite opens the file without emptying it. WriteOnly would truncate it, the entry
        // would then differ, and the next registration would have a reason to write it. The block
        // closes the file before that registration runs.
        ASSERT_TRUE(viejo.open(QIODevice::ReadWrite));
        ASSERT_TRUE(viejo.setFileTime(antes, QFileDevice::FileModificationTime));
    }
    EXPECT_TRUE(registerUrlScheme(applications, QStringLiteral("/opt/tolvan/tolvan")));
    // An untouched file is still dated 30 days back, which is before the limit of 29 days back. A
    // rewrite would date it to now, well after the limit. The day between them absorbs any
    // rounding of file times.
    EXPECT_LT(QFileInfo(path).lastModified(), antes.addDays(1));
    EXPECT_TRUE(registerUrlScheme(applications, QStringLiteral("/opt/otra/tolvan")));
    QFile entry(path);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(entry.readAll()), urlSchemeDesktopEntry(QStringLiteral("/opt/otra/tolvan")));
}

TEST_F(HostUrlSchemeTest, WritesNothingForAPathItCannotDescribe) {
    const QString applications = filePath(QStringLiteral("share/applications"));
    EXPECT_FALSE(registerUrlScheme(applications, QStringLiteral("/opt/a\nb/tolvan")));
    EXPECT_FALSE(QFile::exists(applications + QStringLiteral("/tolvan.desktop")));
    // A turn of the event loop lets anything that was merely queued run before the absence of the
    // call is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(filePath(QStringLiteral("xdg-mime.args"))));
}

// ---- the window -----------------------------------------------------------------------------

// A program folder whose data folder holds the engine tests' stand-in application library.
class ProgramFolder {
public:
    ProgramFolder() {
        // The order matters: mkpath has to create the data folder first, because QFile::copy does
        // not create folders. A constructor cannot use ASSERT, so the outcome is kept in valid_
        // and each test asserts it before using the folder.
        valid_ = dir_.isValid() && QDir(dir_.path()).mkpath(QStringLiteral("data/app_assets")) &&
                 QFile::copy(QStringLiteral(TOLVAN_HOST_TEST_APP), dataFolder() + QStringLiteral("/libtolvan_app.so"));
    }
    bool valid() const { return valid_; }
    QString path() const { return dir_.path(); }
    QString dataFolder() const { return dir_.filePath(QStringLiteral("data")); }

private:
    QTemporaryDir dir_;
    bool valid_ = false;
};

// Finds the window that runHost creates inside this process, which the tests have no pointer to.
// Hidden windows are passed over, so the result stays null until the window is shown and is null
// again once it has closed.
HostWindow* visibleHostWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* window = dynamic_cast<HostWindow*>(widget); window && window->isVisible()) return window;
    }
    return nullptr;
}

// SetUp only builds the window on a valid data folder. Each test calls open() itself, so one of
// them can first replace the window with one whose engine cannot start.
class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.valid());
        EngineProject project = EngineProject::forDataFolder(folder_.dataFolder().toStdString());
        project.entrypointArguments = {"tolvan://chat/42"};
        window_ = std::make_unique<HostWindow>(project);
    }

    bool open() { return window_->openWindow(QStringLiteral("Tolvan"), QPoint(10, 10), QSize(1280, 720)); }
    PluginRegistrar* registrar(const char* name) const {
        // Needs a running engine, so call it only after a successful open() and before the window
        // closes. The view controller is null outside that span.
        const tolvan_engine engine = tolvan_view_controller_get_engine(window_->viewController());
        return PluginRegistrar::fromHandle(tolvan_engine_get_plugin_registrar(engine, name));
    }
    // Looks up the label that the test application library puts inside the engine's view. Null
    // once closing has removed the content view.
    QLabel* appLabel() const {
        return window_->contentView() ? window_->contentView()->findChild<QLabel*>(QStringLiteral("test.label"))
                                      : nullptr;
    }

    // Declared before window_ and therefore destroyed after it, so the folder outlives the engine
    // that loaded its library from there.
    ProgramFolder folder_;
    std::unique_ptr<HostWindow> window_;
};
// Suites are named in lower case after the area so that "ctest -R host" selects them.
TEST_F(HostWindowTest, OpensHiddenWithTitleGeometryAndTheEngineViewAsContent) {
    ASSERT_TRUE(open());
    EXPECT_FALSE(window_->isVisible()) << "shown before the first frame";
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Tolvan"));
    EXPECT_EQ(window_->pos(), QPoint(10, 10));
    EXPECT_EQ(window_->size(), QSize(1280, 720));
    ASSERT_NE(window_->contentView(), nullptr);
    EXPECT_EQ(window_->contentView()->objectName(), QStringLiteral("tolvan.engine.view"));
    EXPECT_EQ(window_->contentView()->parentWidget(), window_.get());
    EXPECT_EQ(window_->contentView()->property("arguments").toStringList(),
              QStringList({QStringLiteral("tolvan://chat/42")}));
    EXPECT_EQ(window_->contentView()->property("assetsPath").toString(), folder_.dataFolder() + "/app_assets");

    // The window appears only while events are handled, which is why the check right after open()
    // could still find it hidden.
    ASSERT_TRUE(waitUntil([&] { return window_->isVisible(); }, 3000));
    EXPECT_EQ(window_->windowState(), Qt::WindowNoState);
    EXPECT_EQ(window_->contentView()->geometry(), window_->clientArea());
}

TEST_F(HostWindowTest, FailsWithoutShowingWhenTheEngineCannotStart) {
    window_ = std::make_unique<HostWindow>(EngineProject::forDataFolder("/nonexistent/data"));
    EXPECT_FALSE(open());
    EXPECT_EQ(window_->viewController(), nullptr);
    // Gives a show that was queued despite the failure several turns in which to appear.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(HostWindowTest, TheHookSeesEventsFirstAndMaySwallowAClose) {
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([&] { return window_->isVisible(); }, 3000));
    std::vector<QEvent::Type> seen;
    void* seenWindow = nullptr;
    PluginRegistrar* plugin = registrar("window_manager");
    // The hook receives the event type as the message and a pointer to the event as wparam. The
    // pointer holds only during the call, so the type is copied. Returning a value stops the event
    // and returning nullopt lets it through.
    const int id = plugin->addTopLevelWindowDelegate([&](void* window, uint32_t message, uintptr_t wparam, intptr_t) {
        seenWindow = window;
        seen.push_back(reinterpret_cast<QEvent*>(wparam)->type());
        EXPECT_EQ(message, static_cast<uint32_t>(seen.back()));
        return message == QEvent::Close ? std::optional<intptr_t>(0) : std::nullopt;
    });

    // QWidget::close returns false when the close was not accepted. Here the hook swallowed the
    // event, so both window and engine stay.
    EXPECT_FALSE(window_->close());
    EXPECT_TRUE(window_->isVisible());
    EXPECT_NE(window_->viewController(), nullptr);
    EXPECT_NE(std::find(seen.begin(), seen.end(), QEvent::Close), seen.end());
    EXPECT_EQ(seenWindow, window_.get());

    // Removed so that the next close goes through. The hook also refers to locals of this test,
    // which end before the fixture destroys the window.
    plugin->removeTopLevelWindowDelegate(id);
    EXPECT_TRUE(window_->close());
    EXPECT_FALSE(window_->isVisible());
    EXPECT_EQ(window_->viewController(), nullptr) << "closing releases the engine";
    EXPECT_EQ(window_->contentView(), nullptr);
}

TEST_F(HostWindowTest, AFontChangeReloadsTheEnginesFontsUnlessTheHookTakesIt) {
    ASSERT_TRUE(open());
    struct Counter : QObject {
        int changes = 0;
        // Returns false so that the label still handles the event; the counter only watches it
        // pass.
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ApplicationFontChange) ++changes;
            return false;
        }
    } counter;
    ASSERT_NE(appLabel(), nullptr);
    appLabel()->installEventFilter(&counter);

    QEvent fontChange(QEvent::ApplicationFontChange);
    // sendEvent delivers before it returns, so the count can be read on the next line. It does not
    // take ownership, so the same event on the stack can be sent again below.
    QCoreApplication::sendEvent(window_.get(), &fontChange);
    EXPECT_EQ(counter.changes, 1);

    // The value returned is 1 here and 0 for the close above. Either one stops the event, since
    // what counts is that there is a value at all. The label then sees no second change and the
    // count stays at 1.
    registrar("fonts")->addTopLevelWindowDelegate([](void*, uint32_t message, uintptr_t, intptr_t) {
        return message == QEvent::ApplicationFontChange ? std::optional<intptr_t>(1) : std::nullopt;
    });
    QCoreApplication::sendEvent(window_.get(), &fontChange);
    EXPECT_EQ(counter.changes, 1);
}

TEST_F(HostWindowTest, AHandedOverLinkReachesTheStreamAndRestoresTheWindow) {
    // This process becomes the running instance of its runtime folder.
    ASSERT_FALSE(tolvan_deep_links_hand_over(0, nullptr));
    ASSERT_TRUE(open());
    ASSERT_TRUE(waitUntil([&] { return window_->isVisible(); }, 3000));
    // The engine already has this file loaded, so the same copy is resolved here, and the function
    // called acts on the running application's state.
    QLibrary app(folder_.dataFolder() + QStringLiteral("/libtolvan_app.so"));
    const auto followLinks = reinterpret_cast<int (*)()>(app.resolve("test_app_follow_links"));
    ASSERT_NE(followLinks, nullptr);
    ASSERT_EQ(followLinks(), 1) << "no deep-link plugin registered";
    window_->showMinimized();

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Both processes must use the same runtime folder, or the second would not find this one and
    // would open a window of its own.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(TOLVAN_HOST_PROGRAM), {QStringLiteral("--"), QStringLiteral("tolvan://chat/42")});
    // This wait keeps handling events, which the hand-over depends on: the second process expects
    // an answer from this very thread, and a blocking waitForFinished would leave it without one.
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return !window_->contentView()->property("links").isNull(); }, 3000));
    EXPECT_EQ(window_->contentView()->property("links").toStringList(), QStringList({"tolvan://chat/42"}));
    EXPECT_FALSE(window_->isMinimized());
    EXPECT_TRUE(window_->isVisible());
}

// Notes, at the first paint of the widget it watches, whether a scroll bar was shown then.
class BarraAlPrimerCuadro final : public QObject {
public:
    // The parameter hides the member of the same name here, so the filter goes on the widget. The
    // scroll bar is only referred to and has to outlive this object.
    BarraAlPrimerCuadro(QWidget* pintado, QScrollBar* barra) : barra_(barra) { pintado->installEventFilter(this); }
    bool pintado = false;
    bool barraVisible = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // A filter runs before the widget handles the event, so the bar is noted as it stands when
        // the first frame is about to be drawn. Later paints leave the note alone.
        if (event->type() == QEvent::Paint && !pintado) {
            pintado = true;
            barraVisible = barra_->isVisible();
        }
        return false;
    }

private:
    QScrollBar* barra_;
};

// A page built in the hidden window, as the first page is, around a scroll area whose text
// wraps: at the scroll area's first, small size the text is taller than it, and the window's
// size leaves room to spare. The first frame shows the page laid out at that size, with no
// scroll bar and the whole width for the page, not the first layout's.
TEST(hostTopLevelWindow, TheFirstFrameShowsThePageLaidOutAtTheWindowsSize) {
    TopLevelWindow window;
    ASSERT_TRUE(window.openWindow(QStringLiteral("Tolvan"), QPoint(10, 10), QSize(1280, 720)));
    auto* view = new QWidget;
    window.attachContentView(view);
    // Pages are stacked, as the program's navigator stacks them.
    auto* stack = new QStackedLayout(view);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* canvas = new QWidget;
    auto* row = new QHBoxLayout(canvas);
    auto* box = new QWidget(canvas);
    // At the full width the box stops at 420 and the stretches share what is left. At a narrow
    // width it shrinks, the text wraps onto more lines and the column grows taller.
    box->setMaximumWidth(420);
    row->addStretch(1);
    row->addWidget(box, 100);
    row->addStretch(1);
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    for (int i = 0; i < 3; ++i) {
        auto* text = new QLabel(QStringLiteral("Una red por invitación: pegá el link que te mandaron. "), box);
        text->setWordWrap(true);
        column->addWidget(text);
    }
    // Room to spare at the window's size only: as tall as the page's other parts.
    auto* rest = new QWidget(box);
    // At the window's height of 720 this leaves 220 for the three labels, spacing and margins, so
    // the page fits. At a smaller first size it does not, and a scroll bar would be laid out.
    rest->setFixedHeight(500);
    column->addWidget(rest);
    column->addStretch(1);
    scroll->setWidget(canvas);
    layout->addWidget(scroll);
    stack->setCurrentIndex(stack->addWidget(page));
    // The host shows the window a turn after the page is built.
    QCoreApplication::processEvents();
    // Installed while the window is still hidden, so the first paint it sees belongs to the first
    // frame shown. It is destroyed before the window, so the scroll bar it refers to is still
    // there.
    BarraAlPrimerCuadro nota(canvas, scroll->verticalScrollBar());

    // Shown from a timer, as the engine's first frame shows it.
    QTimer::singleShot(0, &window, [&window] { window.showMainWindow(); });
    ASSERT_TRUE(waitUntil([&] { return nota.pintado; }, 3000));
    EXPECT_FALSE(nota.barraVisible) << "the first frame has the scroll bar of the page's first, smaller layout";
    // A scroll bar kept from the first layout would make the viewport narrower than the window.
    EXPECT_EQ(scroll->viewport()->width(), window.width());
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the settled page needs no scroll bar";
}

// ---- the program ----------------------------------------------------------------------------

TEST(hostProgram, EndsWith0WhenTheWindowIsClosed) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    bool closed = false;
    QTimer closer;
    // runHost handles events until the program ends, so the close has to come from a timer started
    // beforehand. Ticks before the window is shown find nothing and do nothing.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (HostWindow* window = visibleHostWindow()) closed = window->close();
    });
    closer.start(10);
    EXPECT_EQ(runHost(folder.path(), {"tolvan://chat/42"}), 0);
    EXPECT_TRUE(closed);
}

TEST(hostProgram, TheWorkAfterTheFirstPaintRunsOnceWithTheWindowShown) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    int runs = 0;
    bool shownWhenRun = false;
    const int code = runHost(folder.path(), {}, [&] {
        ++runs;
        HostWindow* window = visibleHostWindow();
        shownWhenRun = window != nullptr;
        // A second paint must not run it again.
        if (window) {
            // Asks for a second paint, and the 50 ms before closing leave time for it. If the work
            // ran on every paint, the count would go past 1. The window is the timer's context, so
            // the call is dropped if the window goes first.
            window->update();
            QTimer::singleShot(50, window, [window] { window->close(); });
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(shownWhenRun);
}

TEST(hostProgram, EndsWith1WithoutAWindowWhenTheEngineCannotStart) {
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_EQ(runHost(empty.path(), {}), 1);
    EXPECT_EQ(visibleHostWindow(), nullptr);
}

TEST(hostProgram, TheProgramWithoutItsDataFolderExitsWith1) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("tolvan"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVAN_HOST_PROGRAM), program));
    // A data folder in the current directory must not be taken for the program's.
    ProgramFolder elsewhere;
    ASSERT_TRUE(elsewhere.valid());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(elsewhere.path());
    process.start(program, {QStringLiteral("tolvan://chat/42")});
    ASSERT_TRUE(process.waitForFinished(20000)) << "the program did not end";
    // Checked before the exit code, which means nothing after a crash.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    // The engine's message shows that the program got as far as starting the engine, and did not
    // end with 1 for another reason.
    EXPECT_TRUE(process.readAllStandardError().contains("[engine] "));
}

TEST(hostProgram, AStartThatOpensAWindowWritesTheDesktopEntry) {
    // The program beside a data folder with the stand-in application library.
    ProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    const QString program = folder.path() + QStringLiteral("/tolvan");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVAN_HOST_PROGRAM), program));
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Sends the entry to a temporary folder and away from the user's own. The separate runtime
    // folder below keeps a running instance from taking over this start, which would then end
    // without a window.
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ASSERT_TRUE(process.waitForStarted(10000));
    const QString entryPath = home.filePath(QStringLiteral("data/applications/tolvan.desktop"));
    const bool written = waitUntil([&] { return QFile::exists(entryPath); }, 10000);
    // Read before the kill, which would make it false in any case. The results are asserted only
    // after the process has ended, so a failed check does not leave it running.
    const bool stillRunning = process.state() == QProcess::Running;
    process.kill();
    process.waitForFinished();
    ASSERT_TRUE(written);
    EXPECT_TRUE(stillRunning) << process.readAllStandardError().toStdString();
    QFile entry(entryPath);
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The line breaks at both ends make this match a whole line and not part of a longer one.
    const QByteArray execLine = "\nExec=\"" + program.toUtf8() + "\" -- %u\n";
    EXPECT_TRUE(entry.readAll().contains(execLine));
}

TEST(hostProgram, ALockLeftByAKilledInstanceIsTakenOver) {
    ProgramFolder folder;
    ASSERT_TRUE(folder.valid());
    const QString program = folder.path() + QStringLiteral("/tolvan");
    ASSERT_TRUE(QFile::copy(QStringLiteral(TOLVAN_HOST_PROGRAM), program));
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    // Used only for its paths while the first instance runs. It makes no claim yet, since as
    // primary it would receive the first start's hand-over and that program would end.
    InstanceChannel channel(runtime.path());

    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), runtime.filePath(QStringLiteral("data")));
    first.setProcessEnvironment(environment);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted(10000));
    // The socket file is the sign that the first instance has set up its channel. Killing it
    // earlier might leave nothing to take over.
    const bool listening = waitUntil([&] { return QFile::exists(channel.socketPath()); }, 10000);
    first.kill();
    // The system frees the lock when the process has ended, so the claim below must not come
    // before that. The files themselves stay, as a killed process cleans up nothing.
    first.waitForFinished();
    ASSERT_TRUE(listening);
    ASSERT_TRUE(QFile::exists(channel.lockPath())) << "a killed instance leaves its lock behind";

    EXPECT_EQ(channel.claim(QString(), 500), InstanceChannel::Role::Primary);
}

}  // namespace
}  // namespace tolvan::test
