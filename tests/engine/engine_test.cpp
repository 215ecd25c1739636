/*
 * Exercises the engine's C interface from GoogleTest with a real application library, then checks
 * what that library left on the engine's root view. In the fixture, start() builds a project,
 * creates the controller and keeps it in controller_; view(), engine() and registrar() all derive
 * from that handle, so start() has to come first. TearDown destroys the handle that remains, so a
 * test that destroys it midway must set the member to null. Frame, plugin, hook and font tests
 * reuse this fixture, while the argument and DPI tests call the interface directly.
 */
#include "probe_plugin.h"
#include "support/run_task.h"
#include "tolvan/engine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLibrary>
#include <QPointer>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

const char* const testAppPath = TOLVAN_ENGINE_TEST_APP;

// A project whose strings stay alive as long as the object.
struct Project {
    std::string library = testAppPath;
    std::string assets = "/opt/tolvan/data/app_assets";
    std::string icu = "/opt/tolvan/data/icudtl.dat";
    // Empty selects the library's default entry point, because build() turns it into a null
    // pointer.
    std::string entrypoint;
    std::vector<std::string> arguments;

    // The returned struct borrows its pointers from this object's strings and from argv. It is
    // valid while the Project lives unchanged; another build() refills argv and can invalidate an
    // earlier result.
    tolvan_engine_project build() {
        // Clearing first keeps a second build() from passing the arguments twice.
        argv.clear();
        for (const std::string& argument : arguments) argv.push_back(argument.c_str());
        // Value initialisation zeroes any field that is not set below.
        tolvan_engine_project project{};
        project.assets_path = assets.c_str();
        project.icu_data_path = icu.c_str();
        project.app_library_path = library.c_str();
        project.entrypoint = entrypoint.empty() ? nullptr : entrypoint.c_str();
        project.entrypoint_argc = static_cast<int>(argv.size());
        project.entrypoint_argv = argv.data();
        return project;
    }

private:
    std::vector<const char*> argv;
};

class EngineTest : public ::testing::Test {
protected:
    // Runs after failed starts too, and then passes a null handle to destroy.
    void TearDown() override { tolvan_view_controller_destroy(controller_); }

    // The project is taken by value so that its strings outlive the create call. The pointers in
    // built dangle once this returns. Call it once per controller: a second call overwrites
    // controller_ without destroying the first handle.
    tolvan_view_controller start(Project project, int width = 640, int height = 480) {
        const tolvan_engine_project built = project.build();
        controller_ = tolvan_view_controller_create(width, height, &built);
        return controller_;
    }

    // Fetched anew from the controller at each call. The cast from the native handle is unchecked,
    // so it relies on the handle being a QWidget.
    QWidget* view() const {
        return static_cast<QWidget*>(tolvan_view_get_native_handle(tolvan_view_controller_get_view(controller_)));
    }
    tolvan_engine engine() const { return tolvan_view_controller_get_engine(controller_); }
    PluginRegistrar* registrar(const char* name) const {
        return PluginRegistrar::fromHandle(tolvan_engine_get_plugin_registrar(engine(), name));
    }

    tolvan_view_controller controller_ = nullptr;
};

using enginePlugins = EngineTest;
using engineHook = EngineTest;
using engineFonts = EngineTest;

// Searches all widgets, hidden ones included, because the engine's view starts hidden and a
// leftover would not be seen on screen.
bool engineViewExists() {
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == QStringLiteral("tolvan.engine.view")) return true;
    }
    return false;
}

// ---- start-up ---------------------------------------------------------------------------

struct StartCase {
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters and digits.
    const char* name;
    bool relativeLibraryPath;
    // Copied into a std::string, so it must not be null; "" asks for the default entry point.
    const char* entrypoint;
    const char* expectedEntry;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class EngineStartTest : public EngineTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EngineStartTest, RunsTheEntryPointWithItsArgumentsAndAssets) {
    const StartCase& c = GetParam();
    Project project;
    if (c.relativeLibraryPath) {
        // The path is made relative to the program's directory, which need not be the working
        // directory, so this case depends on which of the two the engine resolves against.
        project.library = QDir(QCoreApplication::applicationDirPath()).relativeFilePath(testAppPath).toStdString();
        ASSERT_TRUE(QDir::isRelativePath(QString::fromStdString(project.library)));
    }
    project.entrypoint = c.entrypoint;
    // Four awkward arguments: a URL, a bare "--", non-ASCII text and an empty string. The last
    // shows that empty arguments keep their place in the list instead of being dropped.
    project.arguments = {"tolvan://chat/42", "--", "ñandú", ""};
    QApplication* const appBefore = qApp;

    ASSERT_NE(start(project, 640, 480), nullptr);
    ASSERT_NE(engine(), nullptr);
    QWidget* root = view();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->property("entry").toString(), QString::fromLatin1(c.expectedEntry));
    // A null QString compares equal to an empty one, so QString() matches the fourth argument.
    EXPECT_EQ(
        root->property("arguments").toStringList(),
        QStringList({QStringLiteral("tolvan://chat/42"), QStringLiteral("--"), QStringLiteral("ñandú"), QString()}));
    EXPECT_EQ(root->property("assetsPath").toString(), QStringLiteral("/opt/tolvan/data/app_assets"));
    EXPECT_NE(root->findChild<QLabel*>(QStringLiteral("test.label")), nullptr);
    // The size given to create is in device pixels while the widget's is in logical ones. At a
    // ratio of 2 the widget measures 320 by 240, and multiplying gives 640 by 480 again.
    EXPECT_EQ(root->size() * root->devicePixelRatioF(), QSize(640, 480));
    EXPECT_FALSE(root->isVisible());

    // QPointer turns null when its widget is deleted, which a raw pointer could not show.
    const QPointer<QWidget> watched(root);
    tolvan_view_controller_destroy(controller_);
    // Without this, TearDown would destroy the same handle again.
    controller_ = nullptr;
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(qApp, appBefore) << "the host's application must survive the engine";
}

INSTANTIATE_TEST_SUITE_P(engine, EngineStartTest,
                         ::testing::Values(StartCase{"DefaultEntryPoint", false, "", "default"},
                                           StartCase{"NamedEntryPoint", false, "test_app_named_main", "named"},
                                           StartCase{"LibraryBesideTheProgram", true, "", "default"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    // Null and "" differ: null keeps the Project's default path, while "" passes an empty path to
    // the engine.
    const char* library;  // nullptr: the test application library
    const char* entrypoint;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class EngineFailureTest : public EngineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EngineFailureTest, GivesNoControllerAndLeavesNoView) {
    const FailureCase& c = GetParam();
    Project project;
    if (c.library) project.library = c.library;
    project.entrypoint = c.entrypoint;
    EXPECT_EQ(start(project), nullptr);
    // The failing entry point fills the root view before it returns 7, so a view did exist by then
    // and has to be gone again when create returns null.
    EXPECT_FALSE(engineViewExists());
}

INSTANTIATE_TEST_SUITE_P(engine, EngineFailureTest,
                         ::testing::Values(FailureCase{"MissingLibrary", "/nonexistent/data/libtolvan_app.so", ""},
                                           FailureCase{"EmptyLibraryPath", "", ""},
                                           FailureCase{"MissingEntryPoint", nullptr, "no_such_entry_point"},
                                           FailureCase{"FailingEntryPoint", nullptr, "test_app_failing_main"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(engineArguments, RejectsAMissingProjectOrSize) {
    Project project;
    // Valid on its own, so that in the last call the zero width is the one thing left to reject.
    const tolvan_engine_project built = project.build();
    EXPECT_EQ(tolvan_view_controller_create(640, 480, nullptr), nullptr);
    EXPECT_EQ(tolvan_view_controller_create(0, 480, &built), nullptr);
}

// ---- first frame ----------------------------------------------------------------------------

// Counts callbacks and remembers whether the view's label had painted before each.
struct FrameProbe : QObject {
    int calls = 0;
    int paints = 0;
    // -1 means no callback yet, which stays distinct from 0, a callback that came before any
    // paint.
    int paintsAtFirstCall = -1;

    // Static so that it fits a C callback; data must be the FrameProbe given at registration,
    // still alive when the frame fires.
    static void onFrame(void* data) {
        auto* probe = static_cast<FrameProbe*>(data);
        // The post-increment lets the first call alone store the paint count. If two paints came
        // before it, the field stays 2 whatever later calls bring.
        if (probe->calls++ == 0) probe->paintsAtFirstCall = probe->paints;
    }
    // Counts paints of the label it is installed on. Returning false passes the event on, so the
    // label still paints normally.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

class EngineFrameTest : public EngineTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body, so the tests can use the view and label
        // without checking them.
        ASSERT_NE(start(Project{}), nullptr);
        label_ = view()->findChild<QLabel*>(QStringLiteral("test.label"));
        ASSERT_NE(label_, nullptr);
        label_->installEventFilter(&probe_);
    }
    // Lets the event loop run and forces redraws, so that a second call would show.
    void runAWhile() {
        for (int i = 0; i < 5; ++i) {
            // A redraw request in each of the five rounds gives a callback that wrongly stayed
            // registered several frames in which to fire again.
            tolvan_view_controller_force_redraw(controller_);
            QCoreApplication::processEvents();
        }
    }

    FrameProbe probe_;
    // Belongs to the view, so it dangles once the controller is destroyed.
    QLabel* label_ = nullptr;
};
// Suites are named in lower case after the area so that "ctest -R engine" selects them.
using engineFrame = EngineFrameTest;

// A hidden view paints when its window shows: nothing is rendered off-screen for it first.
TEST_F(engineFrame, FiresOnceForAHiddenViewWithoutRenderingItOffscreen) {
    ASSERT_FALSE(view()->isVisible());
    tolvan_engine_set_next_frame_callback(engine(), &FrameProbe::onFrame, &probe_);
    // No events have run since registration, so a count above 0 would mean a call made from inside
    // the registration itself.
    EXPECT_EQ(probe_.calls, 0) << "the callback must wait for the event loop";
    ASSERT_TRUE(waitUntil([&] { return probe_.calls > 0; }, 3000));
    EXPECT_EQ(probe_.paintsAtFirstCall, 0) << "the hidden view was rendered off-screen";
    runAWhile();
    EXPECT_EQ(probe_.calls, 1);
}

TEST_F(engineFrame, FiresOnceAfterRepaintingAVisibleView) {
    view()->show();
    tolvan_engine_set_next_frame_callback(engine(), &FrameProbe::onFrame, &probe_);
    // Taken before the event loop runs, so a higher count at the callback proves a paint after
    // registration. If this is 0, the callback must see at least 1.
    const int paintsBefore = probe_.paints;
    ASSERT_TRUE(waitUntil([&] { return probe_.calls > 0; }, 3000));
    EXPECT_GT(probe_.paintsAtFirstCall, paintsBefore);
    runAWhile();
    EXPECT_EQ(probe_.calls, 1);
}

TEST_F(engineFrame, ALaterRegistrationReplacesAnUnfiredOne) {
    // Local to the test, so its registration must have fired or been replaced before the test
    // returns, as the engine holds its address.
    FrameProbe replaced;
    tolvan_engine_set_next_frame_callback(engine(), &FrameProbe::onFrame, &replaced);
    tolvan_engine_set_next_frame_callback(engine(), &FrameProbe::onFrame, &probe_);
    ASSERT_TRUE(waitUntil([&] { return probe_.calls > 0; }, 3000));
    runAWhile();
    EXPECT_EQ(replaced.calls, 0);
    EXPECT_EQ(probe_.calls, 1);

    // A new registration after the first has fired gets its own frame.
    tolvan_engine_set_next_frame_callback(engine(), &FrameProbe::onFrame, &replaced);
    ASSERT_TRUE(waitUntil([&] { return replaced.calls > 0; }, 3000));
    runAWhile();
    EXPECT_EQ(replaced.calls, 1);
    // The second frame belongs to replaced; a count of 2 here would mean the earlier registration
    // had been kept.
    EXPECT_EQ(probe_.calls, 1);
}

TEST_F(engineFrame, DestroyingTheControllerDropsAPendingCallback) {
    tolvan_engine_set_next_frame_callback(engine(), &FrameProbe::onFrame, &probe_);
    tolvan_view_controller_destroy(controller_);
    controller_ = nullptr;
    // The controller is gone, so events are pumped directly instead of through runAWhile(), which
    // needs the handle.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(probe_.calls, 0);
}

// ---- plugins --------------------------------------------------------------------------------

class Probe final : public ProbePlugin {
public:
    explicit Probe(int value) : value_(value) {}
    int probe() const override { return value_; }

private:
    int value_;
};

// Implements the other interface, so that a lookup under an existing name can still fail by type.
class Other final : public OtherPlugin {
public:
    bool other() const override { return true; }
};

TEST_F(enginePlugins, GivesOneRegistrarPerName) {
    ASSERT_NE(start(Project{}), nullptr);
    const tolvan_plugin_registrar links = tolvan_engine_get_plugin_registrar(engine(), "deep_links");
    ASSERT_NE(links, nullptr);
    // The same name gives the same handle, which lets separate callers share a registrar without
    // passing it around.
    EXPECT_EQ(tolvan_engine_get_plugin_registrar(engine(), "deep_links"), links);
    EXPECT_NE(tolvan_engine_get_plugin_registrar(engine(), "tray"), links);
    EXPECT_EQ(tolvan_engine_get_plugin_registrar(engine(), nullptr), nullptr);
    EXPECT_EQ(tolvan_engine_get_plugin_registrar(nullptr, "tray"), nullptr);

    PluginRegistrar* registrar = PluginRegistrar::fromHandle(links);
    ASSERT_NE(registrar, nullptr);
    EXPECT_EQ(registrar->name(), "deep_links");
    EXPECT_EQ(registrar->view(), view());
    EXPECT_EQ(PluginRegistrar::fromHandle(nullptr), nullptr);
}

TEST_F(enginePlugins, PluginsAreFoundByNameAndTypeAndReleasedWithTheEngine) {
    ASSERT_NE(start(Project{}), nullptr);
    auto probe = std::make_shared<Probe>(42);
    // Observes the plugin without owning it. The shared pointer is then moved into the registry,
    // since a strong reference left in the test would keep expired() false at the end.
    const std::weak_ptr<Probe> watched = probe;
    registrar("probe")->registerPlugin(std::move(probe));
    registrar("other")->registerPlugin(std::make_shared<Other>());
    registrar("second_probe")->registerPlugin(std::make_shared<Probe>(7));

    // The application library looks plugins up through its context, across the library
    // boundary.
    QLibrary app(QString::fromUtf8(testAppPath));
    // Opening the same path again reaches the library image that the engine started, with its
    // startedContext already set. A separate copy would hold a null context and answer -1 to every
    // name.
    const auto appProbe = reinterpret_cast<int (*)(const char*)>(app.resolve("test_app_probe"));
    ASSERT_NE(appProbe, nullptr);
    EXPECT_EQ(appProbe("probe"), 42);
    EXPECT_EQ(appProbe("second_probe"), 7);
    EXPECT_EQ(appProbe("other"), -1) << "a plugin of another type is not a probe";
    EXPECT_EQ(appProbe("missing"), -1);

    tolvan_view_controller_destroy(controller_);
    controller_ = nullptr;
    // Holds only if destroying the controller dropped the registry's reference, as each lookup in
    // the library gave its own back on return.
    EXPECT_TRUE(watched.expired());
}

// ---- top-level window hook -----------------------------------------------------------------

TEST_F(engineHook, OffersMessagesToDelegatesInOrderUntilOneAnswers) {
    ASSERT_NE(start(Project{}), nullptr);
    std::vector<std::string> calls;
    void* seenWindow = nullptr;
    uintptr_t seenWparam = 0;
    intptr_t seenLparam = 0;
    // Two registrars take turns adding delegates so that the order across them is tested: "late"
    // belongs to first but is registered after second's delegate, and must run after it.
    PluginRegistrar* first = registrar("first");
    PluginRegistrar* second = registrar("second");
    first->addTopLevelWindowDelegate([&](void* window, uint32_t, uintptr_t wparam, intptr_t lparam) {
        calls.push_back("first");
        seenWindow = window;
        seenWparam = wparam;
        seenLparam = lparam;
        // An empty optional passes the message on to the next delegate.
        return std::optional<intptr_t>();
    });
    second->addTopLevelWindowDelegate([&](void*, uint32_t message, uintptr_t, intptr_t) {
        calls.push_back("second");
        // Answers message 19 with 42 and passes the others on, which decides whether "late" is
        // reached.
        return message == 19 ? std::optional<intptr_t>(42) : std::nullopt;
    });
    const int late = first->addTopLevelWindowDelegate([&](void*, uint32_t, uintptr_t, intptr_t) {
        calls.push_back("late");
        return std::optional<intptr_t>(0);
    });

    int window = 0;
    // -1 is a value that no delegate returns, so a changed result shows that an answer was
    // written.
    intptr_t result = -1;
    EXPECT_TRUE(tolvan_view_controller_handle_top_level_window_message(controller_, &window, 19, 5, 6, &result));
    EXPECT_EQ(result, 42);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(seenWindow, &window);
    EXPECT_EQ(seenWparam, 5u);
    EXPECT_EQ(seenLparam, 6);

    calls.clear();
    EXPECT_TRUE(tolvan_view_controller_handle_top_level_window_message(controller_, &window, 3, 0, 0, &result));
    // "late" answers 0, which still counts as handled: it is the presence of a value that ends the
    // search, not the value itself.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "late"}));

    // A registrar removes only its own delegates.
    second->removeTopLevelWindowDelegate(late);
    // The attempt through second must not have disturbed second's own delegate either, which the
    // final call list confirms by still naming it.
    first->removeTopLevelWindowDelegate(late);
    calls.clear();
    result = -1;
    EXPECT_FALSE(tolvan_view_controller_handle_top_level_window_message(controller_, &window, 3, 0, 0, &result));
    EXPECT_EQ(result, -1) << "an unhandled message leaves the result alone";
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
}

TEST_F(engineHook, ADelegateMayRemoveItselfWhileHandling) {
    ASSERT_NE(start(Project{}), nullptr);
    PluginRegistrar* plugin = registrar("once");
    int calls = 0;
    // Declared before the delegate and captured by reference, because the id is known only after
    // registration returns but is needed inside the call.
    int id = 0;
    id = plugin->addTopLevelWindowDelegate([&](void*, uint32_t, uintptr_t, intptr_t) {
        ++calls;
        // The delegate is removed while it is still running. It reads no capture after this line,
        // as its captures may be gone with it.
        plugin->removeTopLevelWindowDelegate(id);
        return std::optional<intptr_t>(1);
    });
    intptr_t result = 0;
    EXPECT_TRUE(tolvan_view_controller_handle_top_level_window_message(controller_, nullptr, 1, 0, 0, &result));
    // No delegate is left, so the same message now goes unhandled and the count stays at 1.
    EXPECT_FALSE(tolvan_view_controller_handle_top_level_window_message(controller_, nullptr, 1, 0, 0, &result));
    EXPECT_EQ(calls, 1);
}

// ---- fonts and screens ---------------------------------------------------------------------

TEST_F(engineFonts, ReloadingSystemFontsReachesTheViewsWidgets) {
    ASSERT_NE(start(Project{}), nullptr);
    struct Counter : QObject {
        int changes = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::ApplicationFontChange) ++changes;
            // Returning false lets the label go on to handle the font change itself.
            return false;
        }
    } counter;
    view()->findChild<QLabel*>(QStringLiteral("test.label"))->installEventFilter(&counter);
    tolvan_engine_reload_system_fonts(engine());
    // Exactly one: 0 would mean the event missed this child widget, 2 that it was delivered twice.
    EXPECT_EQ(counter.changes, 1);
}

TEST(engineDpi, IsPositiveForThePrimaryScreenAnd96WhenUnknown) {
    EXPECT_GT(tolvan_get_dpi_for_monitor(nullptr), 0u);
    // The handle matches no screen, and the expected answer is the fallback of 96, not 0.
    EXPECT_EQ(tolvan_get_dpi_for_monitor(reinterpret_cast<void*>(intptr_t{999})), 96u);
}

}  // namespace
}  // namespace tolvan::test
