// Shared main of every test executable: a QApplication on the offscreen platform, with
// home, configuration and data folders in a temporary folder so that no test touches
// the real ones, and no map tile is asked of a server on the internet. Animations are off.

#include "core/ui/animaciones.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gmock/gmock.h>

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    QTemporaryDir home;
    if (!home.isValid()) return 2;
    const QByteArray root = home.path().toUtf8();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/config");
    qputenv("XDG_DATA_HOME", root + "/data");
    qputenv("XDG_CACHE_HOME", root + "/cache");
    qputenv("XDG_RUNTIME_DIR", root + "/runtime");
    QStandardPaths::setTestModeEnabled(true);
    // Map tiles go to a closed loopback port unless a test points them at its own server.
    qputenv("TOLVAN_PRUEBA_TESELAS", "http://127.0.0.1:9/tiles");

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("tolvan-tests"));
    QApplication::setApplicationName(QStringLiteral("tolvan-tests"));

    // Nothing waits on an animation; a test of one turns them on for itself.
    tolvan::setAnimacionesActivas(false);

    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
