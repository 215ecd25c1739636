#include "deep_links_plugin.h"
#include "instance_channel.h"
#include "support/run_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace tolvan::test {
namespace {

// ---- the link of a start ----------------------------------------------------------------

struct LinkCase {
    const char* name;
    QStringList arguments;
    QString link;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class HostStartLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(HostStartLink, IsTheFirstArgumentOrTheOneAfterADoubleDash) {
    EXPECT_EQ(linkFromArguments(GetParam().arguments), GetParam().link);
}

INSTANTIATE_TEST_SUITE_P(
    host, HostStartLink,
    ::testing::Values(LinkCase{"None", {}, {}}, LinkCase{"First", {"tolvan://chat/42", "other"}, "tolvan://chat/42"},
                      LinkCase{"AfterDoubleDash", {"--", "tolvan://tarea/7?chat=3"}, "tolvan://tarea/7?chat=3"},
                      LinkCase{"DoubleDashAlone", {"--"}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the plugin -----------------------------------------------------------------------------

TEST(hostDeepLinks, LinksWaitForTheFirstListenerThenReachEveryListenerInOrder) {
    DeepLinksPlugin plugin(QStringLiteral("tolvan://activar/ABC"), nullptr);
    EXPECT_EQ(plugin.initialLink(), QStringLiteral("tolvan://activar/ABC"));

    plugin.receive(QStringLiteral("tolvan://chat/1"));
    plugin.receive(QString());  // a start without a link only raises the window
    plugin.receive(QStringLiteral("tolvan://chat/2"));

    QStringList first;
    QStringList second;
    const int firstId = plugin.listen([&](const QString& link) { first.append(link); });
    EXPECT_EQ(first, QStringList({"tolvan://chat/1", "tolvan://chat/2"}));
    plugin.listen([&](const QString& link) { second.append(link); });
    EXPECT_TRUE(second.isEmpty()) << "waiting links go to the first listener only";

    plugin.receive(QStringLiteral("tolvan://chat/3"));
    plugin.unlisten(firstId);
    plugin.receive(QStringLiteral("tolvan://chat/4"));
    EXPECT_EQ(first, QStringList({"tolvan://chat/1", "tolvan://chat/2", "tolvan://chat/3"}));
    EXPECT_EQ(second, QStringList({"tolvan://chat/3", "tolvan://chat/4"}));
}

TEST(hostDeepLinks, KeepsOnlyTheNewestLinksWhileNobodyListens) {
    DeepLinksPlugin plugin(QString(), nullptr);
    const int total = static_cast<int>(DeepLinksPlugin::kMaxPendingLinks) + 5;
    for (int i = 0; i < total; ++i) plugin.receive(QStringLiteral("tolvan://chat/%1").arg(i));
    QStringList received;
    plugin.listen([&](const QString& link) { received.append(link); });
    ASSERT_EQ(received.size(), static_cast<qsizetype>(DeepLinksPlugin::kMaxPendingLinks));
    EXPECT_EQ(received.first(), QStringLiteral("tolvan://chat/5"));
    EXPECT_EQ(received.last(), QStringLiteral("tolvan://chat/%1").arg(total - 1));
}

struct FrontCase {
    const char* name;
    bool shownBefore;
    Qt::WindowStates before;
    Qt::WindowStates after;
};

void PrintTo(const FrontCase& c, std::ostream* os) { *os << c.name; }

class HostBringToFront : public ::testing::TestWithParam<FrontCase> {};

TEST_P(HostBringToFront, RestoresMinimisedAndKeepsMaximised) {
    const FrontCase& c = GetParam();
    QWidget window;
    window.resize(400, 300);
    if (c.shownBefore) window.show();
    window.setWindowState(c.before);
    DeepLinksPlugin plugin(QString(), &window);
    plugin.receive(QStringLiteral("tolvan://chat/42"));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowState() & ~Qt::WindowActive, c.after);
}

INSTANTIATE_TEST_SUITE_P(host, HostBringToFront,
                         ::testing::Values(FrontCase{"Hidden", false, Qt::WindowNoState, Qt::WindowNoState},
                                           FrontCase{"Normal", true, Qt::WindowNoState, Qt::WindowNoState},
                                           FrontCase{"Minimised", true, Qt::WindowMinimized, Qt::WindowNoState},
                                           FrontCase{"Maximised", true, Qt::WindowMaximized, Qt::WindowMaximized},
                                           FrontCase{"MinimisedFromMaximised", true,
                                                     Qt::WindowMinimized | Qt::WindowMaximized, Qt::WindowMaximized}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- one instance per user ------------------------------------------------------------------

class HostInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(runtime_.isValid()); }

    // Runs the program as a later start would, with this test's runtime folder, while
    // this process answers hand-overs. Returns its exit code, or -1 when it did not end.
    int runSecondStart(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TOLVAN_HOST_PROGRAM), arguments);
        if (!process.waitForStarted(10000)) return -1;
        if (!waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    QTemporaryDir runtime_;
};
using hostInstance = HostInstanceTest;

TEST_F(hostInstance, ALaterStartHandsItsLinkToTheRunningInstanceAndEndsWith0) {
    InstanceChannel primary(runtime_.path());
    ASSERT_EQ(primary.claim(QString()), InstanceChannel::Role::Primary);
    QSignalSpy received(&primary, &InstanceChannel::linkReceived);

    EXPECT_EQ(runSecondStart({QStringLiteral("tolvan://chat/42")}), 0);
    ASSERT_TRUE(waitUntil([&] { return received.size() >= 1; }, 3000));
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("tolvan://chat/42"));

    // As the desktop entry starts it, and without a link.
    EXPECT_EQ(runSecondStart({QStringLiteral("--"), QStringLiteral("tolvan://tablero/9")}), 0);
    EXPECT_EQ(runSecondStart({}), 0);
    ASSERT_TRUE(waitUntil([&] { return received.size() >= 3; }, 3000));
    EXPECT_EQ(received.at(1).at(0).toString(), QStringLiteral("tolvan://tablero/9"));
    EXPECT_EQ(received.at(2).at(0).toString(), QString());
}

TEST_F(hostInstance, OnlyOneOfTwoChannelsBecomesPrimaryUntilItEnds) {
    auto first = std::make_unique<InstanceChannel>(runtime_.path());
    ASSERT_EQ(first->claim(QString()), InstanceChannel::Role::Primary);
    // The first cannot answer while this thread waits, so the second stays alone.
    InstanceChannel second(runtime_.path());
    EXPECT_EQ(second.claim(QStringLiteral("tolvan://chat/1"), 200), InstanceChannel::Role::Alone);

    first.reset();
    InstanceChannel third(runtime_.path());
    EXPECT_EQ(third.claim(QString(), 200), InstanceChannel::Role::Primary);
}

// [pantalla principal] Taking the lock writes nothing into its file (so nothing waits for
// a disk sync at start-up), and a holder that ends lets go of it.
TEST_F(hostInstance, TheLockWritesNothingToItsFile) {
    auto first = std::make_unique<InstanceChannel>(runtime_.path());
    ASSERT_EQ(first->claim(QString()), InstanceChannel::Role::Primary);
    ASSERT_TRUE(QFile::exists(first->lockPath()));
    EXPECT_EQ(QFileInfo(first->lockPath()).size(), 0);
    first.reset();
    InstanceChannel next(runtime_.path());
    EXPECT_EQ(next.claim(QString(), 200), InstanceChannel::Role::Primary);
}

// A raw connection to the channel's socket, as a later start (or anything else of the same
// user) could open it.
class ConexionCruda {
public:
    explicit ConexionCruda(const QString& socketPath) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(socketPath);
        std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
        fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~ConexionCruda() {
        if (fd_ >= 0) close(fd_);
    }
    bool conectada() const { return fd_ >= 0; }
    bool enviar(const QByteArray& bytes) {
        return send(fd_, bytes.constData(), bytes.size(), MSG_NOSIGNAL) == bytes.size();
    }
    void terminarDeEnviar() { shutdown(fd_, SHUT_WR); }
    // What the other side did so far: its answer byte, -1 hung up, -2 nothing yet.
    int respuesta() {
        char byte = 0;
        const ssize_t n = recv(fd_, &byte, 1, MSG_DONTWAIT);
        if (n == 1) return static_cast<unsigned char>(byte);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return -2;
        return -1;
    }

private:
    int fd_ = -1;
};

QByteArray marco(quint32 largo, const QByteArray& texto) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(largo, bytes.data());
    return bytes + texto;
}

// A connection that does not bring a whole hand-over is hung up on without an answer and
// delivers nothing; the channel still takes the next start's link.
TEST_F(hostInstance, HangsUpOnBrokenHandOversAndStillTakesTheNext) {
    InstanceChannel primary(runtime_.path());
    ASSERT_EQ(primary.claim(QString()), InstanceChannel::Role::Primary);
    QSignalSpy received(&primary, &InstanceChannel::linkReceived);
    const struct {
        const char* caso;
        QByteArray bytes;
    } casos[] = {
        {"nothing at all", {}},
        {"half a length", QByteArray(2, '\0')},
        {"a length with part of its text", marco(10, "abc")},
        {"a length over the limit", marco(InstanceChannel::kMaxLinkBytes + 1, "x")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ConexionCruda conexion(primary.socketPath());
        ASSERT_TRUE(conexion.conectada());
        ASSERT_TRUE(c.bytes.isEmpty() || conexion.enviar(c.bytes));
        conexion.terminarDeEnviar();
        int respuesta = -2;
        EXPECT_TRUE(waitUntil([&] { return (respuesta = conexion.respuesta()) != -2; }, 3000));
        EXPECT_EQ(respuesta, -1);
        EXPECT_EQ(received.size(), 0);
    }
    ConexionCruda buena(primary.socketPath());
    ASSERT_TRUE(buena.conectada());
    // Sent in two pieces: the channel waits for the rest of a hand-over.
    ASSERT_TRUE(buena.enviar(marco(16, "tolvan://")));
    waitUntil([] { return false; }, 50);
    ASSERT_TRUE(buena.enviar("chat/77"));
    int respuesta = -2;
    ASSERT_TRUE(waitUntil([&] { return (respuesta = buena.respuesta()) != -2; }, 3000));
    EXPECT_EQ(respuesta, 1);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("tolvan://chat/77"));
}

// Connects to the socket as another user and reports whether the hand-over was answered:
// 1 answered, 0 refused, 2 could not even connect.
int handOverAsUser(const QString& socketPath, uid_t uid, gid_t gid) {
    // Everything that allocates happens before the fork: the child only makes system calls.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = socketPath.toLocal8Bit();
    std::strncpy(address.sun_path, path.constData(), sizeof address.sun_path - 1);
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(gid) != 0 || setuid(uid) != 0) _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(2);
        const char frame[] = {0, 0, 0, 4, 't', 'e', 's', 't'};
        // A peer that refuses may close before the frame is written: no SIGPIPE, that is a refusal.
        if (send(fd, frame, sizeof frame, MSG_NOSIGNAL) != sizeof frame) _exit(0);
        timeval timeout{2, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char answer = 0;
        _exit(read(fd, &answer, 1) == 1 && answer == '\x01' ? 1 : 0);
    }
    int status = 0;
    pid_t done = 0;
    waitUntil([&] { return (done = waitpid(child, &status, WNOHANG)) != 0; }, 20000);
    if (done != child) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(hostInstance, RefusesHandOversFromAnotherUser) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to run as root to act as another user";
    // Open the folder and the socket to everybody, so that only the peer check is left.
    QTemporaryDir open;
    ASSERT_TRUE(open.isValid());
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777)));
    InstanceChannel primary(open.path());
    ASSERT_EQ(primary.claim(QString()), InstanceChannel::Role::Primary);
    ASSERT_TRUE(QFile::setPermissions(primary.socketPath(), QFileDevice::Permissions(0x7777)));
    QSignalSpy received(&primary, &InstanceChannel::linkReceived);

    EXPECT_EQ(handOverAsUser(primary.socketPath(), 65534, 65534), 0);
    EXPECT_EQ(received.size(), 0);
    EXPECT_EQ(handOverAsUser(primary.socketPath(), geteuid(), getegid()), 1);
    EXPECT_EQ(received.size(), 1);
}

}  // namespace
}  // namespace tolvan::test
