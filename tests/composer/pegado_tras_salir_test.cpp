// A paste into the composer after the program that copied the text has exited, under a
// real X server (Xvfb) without a clipboard manager. The fault: the text control's own paste
// of Qt 6.4 crashes there (a bare text field does the same); the field reads the
// clipboard's text itself instead.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <gtest/gtest.h>

#include <string>

namespace {

// An X server of this test's own, on the first free display from :90.
class XvfbPropio {
public:
    XvfbPropio() {
        const QString programa = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (programa.isEmpty()) return;
        for (int n = 90; n < 140; ++n) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
                QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
                continue;
            servidor_.start(programa,
                            {QStringLiteral(":%1").arg(n), QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("800x600x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!servidor_.waitForStarted(5000)) continue;
            for (int i = 0; i < 100 && servidor_.state() == QProcess::Running; ++i) {
                if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n))) {
                    pantalla_ = QStringLiteral(":%1").arg(n);
                    return;
                }
                QThread::msleep(50);
            }
            servidor_.kill();
            servidor_.waitForFinished(2000);
        }
    }
    ~XvfbPropio() {
        if (servidor_.state() == QProcess::NotRunning) return;
        servidor_.terminate();
        if (!servidor_.waitForFinished(3000)) servidor_.kill();
        servidor_.waitForFinished(2000);
    }
    const QString& pantalla() const { return pantalla_; }

private:
    QProcess servidor_;
    QString pantalla_;
};

TEST(PegadoTrasSalir, PegarDespuesDeQueSalioElProgramaQueCopioNoRompeNada) {
    XvfbPropio x;
    if (x.pantalla().isEmpty()) GTEST_SKIP() << "no Xvfb here";
    QProcess hijo;
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("DISPLAY"), x.pantalla());
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    hijo.setProcessEnvironment(entorno);
    hijo.start(QStringLiteral(TOLVAN_PEGADO_CHILD), {QStringLiteral("pegar")});
    ASSERT_TRUE(hijo.waitForStarted(10'000));
    ASSERT_TRUE(hijo.waitForFinished(60'000));
    const std::string salida = hijo.readAllStandardOutput().toStdString();
    EXPECT_EQ(hijo.exitStatus(), QProcess::NormalExit) << salida << hijo.readAllStandardError().toStdString();
    EXPECT_EQ(hijo.exitCode(), 0) << salida;
    // While the owner lived, its text came in; after it left, nothing more (and no crash).
    EXPECT_NE(salida.find("vivo 24\n"), std::string::npos) << salida;
    EXPECT_NE(salida.find("muerto 24\n"), std::string::npos) << salida;
}

}  // namespace
