// The freedesktop notification client on a real session bus that the test starts
// (dbus-daemon --session), with a notification service of the test's own on that bus.
// Skipped, with a message, where dbus-daemon is not installed.

#include "features/escritorio/avisos_por_dbus.h"

#include "support/run_task.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QVariantMap>
#include <gtest/gtest.h>

#include <csignal>

namespace tolvan {
namespace {

using test::runTask;
using test::waitUntil;

// The notification service: hands out ids from 1 and records the calls.
class ServicioDePrueba : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify call as it came over the bus. reemplaza is 0 for a new notification, or the id of
    // the one to take over.
    struct Llamada {
        QString app;
        uint reemplaza;
        QString icono, titulo, cuerpo;
        QStringList acciones;
        QVariantMap pistas;
    };
    QList<Llamada> notify;
    QList<uint> cerradas;
    uint siguiente = 1;

public Q_SLOTS:
    // Slot names are exported as the D-Bus method names, so these keep the capitalised spelling of
    // the freedesktop interface.
    QStringList GetCapabilities() { return {QStringLiteral("body"), QStringLiteral("actions")}; }
    // The parameter types form the D-Bus signature; the unused timeout has to stay or the client's
    // call would find no matching method.
    uint Notify(const QString& app, uint reemplaza, const QString& icono, const QString& titulo, const QString& cuerpo,
                const QStringList& acciones, const QVariantMap& pistas, int /*expira*/) {
        notify.append({app, reemplaza, icono, titulo, cuerpo, acciones, pistas});
        // A replacement keeps its id and uses up no new number.
        return reemplaza != 0 ? reemplaza : siguiente++;
    }
    void CloseNotification(uint id) { cerradas.append(id); }
};

class AvisosPorDBusEnUnBusReal : public ::testing::Test {
protected:
    void SetUp() override {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            GTEST_SKIP() << "dbus-daemon no está instalado: la prueba con un bus de sesión real no corre";
        QProcess daemon;
        // With --fork the started process prints the address and the pid and then exits, while the
        // bus lives on in the background. That is why waiting for the end works here, and why the
        // pid is kept for TearDown.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--nopidfile"),
                      QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
        ASSERT_TRUE(daemon.waitForFinished(10000));
        const QStringList lineas = QString::fromUtf8(daemon.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lineas.size(), 2) << daemon.readAllStandardError().toStdString();
        direccion_ = lineas[0].trimmed();
        pid_ = lineas[1].trimmed().toLongLong();
        ASSERT_GT(pid_, 0);
        auto servidor = QDBusConnection::connectToBus(direccion_, QStringLiteral("avisos-servidor"));
        ASSERT_TRUE(servidor.isConnected());
        // The object is registered before the name is claimed, so whoever sees the service on the
        // bus finds it ready to answer.
        ASSERT_TRUE(servidor.registerObject(AvisosPorDBus::kRuta, &servicio_, QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(servidor.registerService(AvisosPorDBus::kServicio));
    }

    void TearDown() override {
        QDBusConnection::disconnectFromBus(QStringLiteral("avisos-cliente"));
        QDBusConnection::disconnectFromBus(QStringLiteral("avisos-servidor"));
        // TearDown also runs after a skip or a failed SetUp, when pid_ may still be 0; kill with 0
        // would signal the test's own process group.
        if (pid_ > 0) ::kill(static_cast<pid_t>(pid_), SIGTERM);
    }

    void clic(uint id, const char* accion) {
        // Looks up by name the connection opened in SetUp; it does not open another. The id is the
        // one the service handed out, not the caller's.
        auto servidor = QDBusConnection(QStringLiteral("avisos-servidor"));
        auto senal =
            QDBusMessage::createSignal(AvisosPorDBus::kRuta, AvisosPorDBus::kServicio, QStringLiteral("ActionInvoked"));
        senal << id << QString::fromLatin1(accion);
        servidor.send(senal);
    }

    QString direccion_;
    qint64 pid_ = 0;
    ServicioDePrueba servicio_;
};

// Follows two numberings: the caller's ids 42 and 7 become 1 and 2 on the service. The second show
// of 42 therefore asks to replace 1, while 7 asks for a new one.
TEST_F(AvisosPorDBusEnUnBusReal, MostrarReemplazarRetirarYClic) {
    AvisosPorDBus avisos(QDBusConnection::connectToBus(direccion_, QStringLiteral("avisos-cliente")));
    EXPECT_TRUE(runTask(avisos.iniciar({"Tolvan", "com.tolvan.tolvan", "/opt/tolvan/logo.png"})));

    runTask(avisos.mostrar(42, "Equipo", "Ana: hola", QString(R"({"chatId":"c1"})")));
    runTask(avisos.mostrar(42, "Equipo", "Ana: otra", QString(R"({"chatId":"c1","messageId":"m2"})")));
    runTask(avisos.mostrar(7, "Otro", "Beto: che", QString(R"({"chatId":"c2"})")));
    ASSERT_EQ(servicio_.notify.size(), 3);
    EXPECT_EQ(servicio_.notify[0].app, QStringLiteral("Tolvan"));
    EXPECT_EQ(servicio_.notify[0].icono, QStringLiteral("/opt/tolvan/logo.png"));
    EXPECT_EQ(servicio_.notify[0].reemplaza, 0u);
    EXPECT_TRUE(servicio_.notify[0].acciones.contains(QStringLiteral("default")));
    EXPECT_EQ(servicio_.notify[0].pistas.value("desktop-entry").toString(), QStringLiteral("com.tolvan.tolvan"));
    // The second of the same chat replaces the first; another chat gets its own.
    EXPECT_EQ(servicio_.notify[1].reemplaza, 1u);
    EXPECT_EQ(servicio_.notify[2].reemplaza, 0u);

    // A click hands back the payload of the latest notification under that id.
    QSignalSpy clics(&avisos, &ServicioDeAvisos::clic);
    clic(1, "default");
    // The signal travels through the bus daemon and arrives later, so the count can't be checked
    // straight away.
    ASSERT_TRUE(waitUntil([&] { return clics.count() == 1; }));
    EXPECT_EQ(clics[0][0].toString(), QStringLiteral(R"({"chatId":"c1","messageId":"m2"})"));

    runTask(avisos.cancelar(42));
    runTask(avisos.cancelar(42));  // nothing on screen any more: no call
    EXPECT_EQ(servicio_.cerradas, QList<uint>{1});
    runTask(avisos.cancelarTodas());
    // Only 2 was still open, so 1 is not closed twice. The extra parentheses keep the macro from
    // splitting the list at its comma.
    EXPECT_EQ(servicio_.cerradas, (QList<uint>{1, 2}));
}

TEST_F(AvisosPorDBusEnUnBusReal, SinServicioEnElBusNoAcepta) {
    // Drops only the name; the bus itself stays up. The client can still connect, so this covers a
    // session without a notification service.
    QDBusConnection(QStringLiteral("avisos-servidor")).unregisterService(AvisosPorDBus::kServicio);
    AvisosPorDBus avisos(QDBusConnection::connectToBus(direccion_, QStringLiteral("avisos-cliente")));
    // Absence is reported in two ways: starting answers false, whereas showing throws.
    EXPECT_FALSE(runTask(avisos.iniciar({"Tolvan", "com.tolvan.tolvan", {}})));
    EXPECT_THROW(runTask(avisos.mostrar(1, "t", "c", std::nullopt)), std::runtime_error);
}

}  // namespace
}  // namespace tolvan

#include "avisos_por_dbus_test.moc"
