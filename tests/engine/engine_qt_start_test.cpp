// The engine in a process without a Qt application, as under a host that is no Qt
// program. Its own main: no application exists before the tests.

#include "tolvan/engine.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The project keeps the argv pointer, not a copy, so the caller's array has to outlive the
// returned struct.
tolvan_engine_project testProject(const char** argv, int argc) {
    // The braces zero the fields that are not set below.
    tolvan_engine_project project{};
    project.assets_path = "app_assets";
    project.icu_data_path = "icudtl.dat";
    project.app_library_path = TOLVAN_ENGINE_TEST_APP;
    project.entrypoint_argc = argc;
    project.entrypoint_argv = argv;
    return project;
}

TEST(engineQtStart, StartsQtWithTheArgumentsAndEndsItWithTheController) {
    // Holds because main creates no application. Each test must leave the process that way, since
    // the next one may rely on it.
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    const char* argv[] = {"tolvan://chat/42", "--verbose"};
    const tolvan_engine_project project = testProject(argv, 2);

    tolvan_view_controller controller = tolvan_view_controller_create(320, 200, &project);
    ASSERT_NE(controller, nullptr);
    // A QApplication is required, not just a QCoreApplication, because Qt widgets can't be created
    // without one.
    ASSERT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    // Two arguments go in and three come out: the engine puts a program name first, as Qt expects
    // in its argument list.
    EXPECT_EQ(QCoreApplication::arguments(),
              QStringList({QStringLiteral("tolvan"), QStringLiteral("tolvan://chat/42"), QStringLiteral("--verbose")}));
    tolvan_view_controller_destroy(controller);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);

    // Qt starts again for a later controller.
    controller = tolvan_view_controller_create(320, 200, &project);
    ASSERT_NE(controller, nullptr);
    EXPECT_NE(QCoreApplication::instance(), nullptr);
    tolvan_view_controller_destroy(controller);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

// Qt belongs to the controllers together. Destroying the first must leave the application running
// and the second's native window usable; destroying the second ends it.
TEST(engineQtStart, TwoControllersShareQtUntilTheLastIsDestroyed) {
    const tolvan_engine_project project = testProject(nullptr, 0);
    tolvan_view_controller first = tolvan_view_controller_create(320, 200, &project);
    tolvan_view_controller second = tolvan_view_controller_create(320, 200, &project);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    tolvan_view_controller_destroy(first);
    EXPECT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_NE(tolvan_view_get_native_handle(tolvan_view_controller_get_view(second)), nullptr);
    tolvan_view_controller_destroy(second);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

// Qt allows one application object per process, so the engine can't add its QApplication beside
// this one. Creation must fail and leave the host's object in place.
TEST(engineQtStart, FailsUnderAQtApplicationWithoutWidgets) {
    int argc = 1;
    char name[] = "core";
    char* argv[] = {name, nullptr};
    // Lives on the stack, so it is gone when the test ends and the next test again starts without
    // an application.
    QCoreApplication core(argc, argv);
    const tolvan_engine_project project = testProject(nullptr, 0);
    EXPECT_EQ(tolvan_view_controller_create(320, 200, &project), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), &core);
}

// The library path doesn't exist, so creation fails. The application started for this attempt must
// not stay behind, or the process would keep a Qt that no controller can end.
TEST(engineQtStart, AFailedStartEndsTheQtItStarted) {
    tolvan_engine_project project = testProject(nullptr, 0);
    project.app_library_path = "/nonexistent/libtolvan_app.so";
    EXPECT_EQ(tolvan_view_controller_create(320, 200, &project), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when the application is constructed, so this has to be set
    // before the first controller. "offscreen" lets the tests run without a display, and a value
    // already in the environment is respected.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
