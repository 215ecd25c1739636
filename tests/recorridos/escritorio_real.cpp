#include "recorridos/escritorio_real.h"

#include "recorridos/servicios_de_escritorio_falsos.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <csignal>

namespace tolvan::test {
namespace {

// Reads lines of the process's standard output until `listo` takes one, or the time is up.
QString esperarLinea(QProcess& p, int limiteMs, const std::function<bool(const QString&)>& listo) {
    // All the text so far is split again on each pass, so the callback may be offered the same
    // line more than once and must give the same answer each time. Blank lines are skipped, and an
    // empty result means that no line was taken.
    QElapsedTimer reloj;
    reloj.start();
    QByteArray acumulado;
    while (reloj.elapsed() < limiteMs) {
        if (!p.waitForReadyRead(50) && p.state() == QProcess::NotRunning) break;
        acumulado += p.readAllStandardOutput();
        for (const QByteArray& linea : acumulado.split('\n')) {
            const QString texto = QString::fromUtf8(linea).trimmed();
            if (!texto.isEmpty() && listo(texto)) return texto;
        }
    }
    return {};
}

// Asks the process to end, and kills it if it is still there after 3 s. A null pointer or a
// finished process is accepted, so this also serves a desktop that started only in part.
void terminar(QProcess* p) {
    if (!p || p->state() == QProcess::NotRunning) return;
    p->terminate();
    if (!p->waitForFinished(3000)) {
        p->kill();
        p->waitForFinished(3000);
    }
}

}  // namespace

EscritorioReal::EscritorioReal(QSize pantalla) : pantalla_(pantalla) {
    // Qt keeps bus connections by name for the whole process, so each desktop needs a name of its
    // own: the first gets escritorio-real-1, the second escritorio-real-2.
    static std::atomic<int> siguiente{0};
    nombreDeConexion_ = QStringLiteral("escritorio-real-%1").arg(++siguiente);
}

EscritorioReal::~EscritorioReal() {
    // Taken down in reverse of use: the services go before the connection they were given, and the
    // window manager before the X server it is a client of.
    servicios_.reset();
    QDBusConnection::disconnectFromBus(nombreDeConexion_);
    // The bus daemon put itself in the background, so there is no QProcess for it and only its pid
    // is left. The test for a positive value matters: kill with 0 would signal the test's own
    // process group.
    if (pidDelBus_ > 0) ::kill(static_cast<pid_t>(pidDelBus_), SIGTERM);
    terminar(gestor_.get());
    terminar(x_.get());
}

// The order is needed, and the first failure stops the chain: the window manager is started with
// the display and bus address that the two earlier steps store.
bool EscritorioReal::iniciar() { return iniciarX() && iniciarBus() && iniciarGestor(); }

bool EscritorioReal::iniciarX() {
    x_ = std::make_unique<QProcess>();
    x_->setProcessChannelMode(QProcess::SeparateChannels);
    x_->setStandardErrorFile(QProcess::nullDevice());
    // The server writes the number of the display it took on descriptor 1 once it is ready.
    x_->start(QStringLiteral("Xvfb"),
              {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
               QStringLiteral("%1x%2x24").arg(pantalla_.width()).arg(pantalla_.height()), QStringLiteral("-nolisten"),
               QStringLiteral("tcp")});
    if (!x_->waitForStarted(5000)) {
        error_ = QStringLiteral("Xvfb no arrancó (¿está instalado xvfb?)");
        return false;
    }
    static const QRegularExpression numero(QStringLiteral("^\\d+$"));
    // Lines that are not a bare number are passed over; a line "7" becomes display ":7" below.
    const QString n = esperarLinea(*x_, 10000, [](const QString& l) { return numero.match(l).hasMatch(); });
    if (n.isEmpty()) {
        error_ = QStringLiteral("Xvfb no dijo su pantalla");
        return false;
    }
    display_ = QStringLiteral(":") + n;
    return true;
}

// With --fork the process started here prints the address and pid and exits, leaving the daemon
// behind; that is why waiting for it to finish is the right way to know the bus is up.
bool EscritorioReal::iniciarBus() {
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--fork"), QStringLiteral("--nopidfile"),
                  QStringLiteral("--print-address=1"), QStringLiteral("--print-pid=1")});
    if (!daemon.waitForFinished(10000)) {
        error_ = QStringLiteral("dbus-daemon no arrancó");
        return false;
    }
    const QStringList lineas = QString::fromUtf8(daemon.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Exactly two lines are expected, the address and then the pid. Otherwise the daemon's own
    // error output becomes the reason.
    if (lineas.size() != 2) {
        error_ = QStringLiteral("dbus-daemon: ") + QString::fromUtf8(daemon.readAllStandardError());
        return false;
    }
    bus_ = lineas[0].trimmed();
    pidDelBus_ = lineas[1].trimmed().toLongLong();
    // Connects by address under this desktop's name instead of using Qt's shared session bus, so
    // several desktops can live in one test process.
    QDBusConnection conexion = QDBusConnection::connectToBus(bus_, nombreDeConexion_);
    if (!conexion.isConnected()) {
        error_ = QStringLiteral("no se pudo entrar al bus de sesión");
        return false;
    }
    servicios_ = std::make_unique<ServiciosDeEscritorioFalsos>(conexion);
    if (!servicios_->registrar()) {
        error_ = QStringLiteral("no se pudieron registrar los servicios del escritorio en el bus");
        return false;
    }
    return true;
}

bool EscritorioReal::iniciarGestor() {
    // The window manager is ready once it announced itself on the root window. On a loaded
    // machine that can take a while; one that quit, or that has not announced itself after a
    // while, is started again, a few times, before the desktop counts as failed.
    constexpr int kArranques = 4;
    constexpr int kEsperaPorArranqueMs = 15000;
    QString ultimaQueja;
    for (int arranque = 0; arranque < kArranques; ++arranque) {
        // Without the X server no further start can succeed, so this gives up at once with the
        // real reason instead of using up the remaining tries.
        if (x_->state() == QProcess::NotRunning) {
            error_ = QStringLiteral("Xvfb terminó antes de que openbox tomara la pantalla");
            return false;
        }
        // A screen takes only one window manager, so the one from the previous round must be gone
        // first; on the first round there is none and this does nothing.
        terminar(gestor_.get());
        gestor_ = std::make_unique<QProcess>();
        gestor_->setProcessEnvironment(entorno(QProcessEnvironment::systemEnvironment()));
        gestor_->setStandardOutputFile(QProcess::nullDevice());
        gestor_->setStandardErrorFile(QProcess::nullDevice());
        gestor_->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!gestor_->waitForStarted(5000)) {
            error_ = QStringLiteral("openbox no arrancó (¿está instalado openbox?)");
            return false;
        }
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < kEsperaPorArranqueMs && gestor_->state() != QProcess::NotRunning) {
            QString salida;
            // xprop ends well even when the property is not there, so its text has to be checked
            // too.
            if (correr(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                       &salida) &&
                salida.contains(QLatin1String("window id")))
                return true;
            // Doubles as the 50 ms pause between questions and as the early notice that openbox
            // quit.
            if (gestor_->waitForFinished(50)) break;
        }
        ultimaQueja = gestor_->state() == QProcess::NotRunning
                          ? QStringLiteral("terminó con el código %1").arg(gestor_->exitCode())
                          : QStringLiteral("no se anunció en %1 s").arg(kEsperaPorArranqueMs / 1000);
    }
    error_ = QStringLiteral("openbox no tomó la pantalla");
    if (!ultimaQueja.isEmpty()) error_ += QStringLiteral(" (la última vez ") + ultimaQueja + u')';
    return false;
}

// Works on a copy of the given environment. WAYLAND_DISPLAY is removed so that a program started
// here does not pick the host's Wayland session over this X display.
QProcessEnvironment EscritorioReal::entorno(QProcessEnvironment base) const {
    base.insert(QStringLiteral("DISPLAY"), display_);
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_);
    base.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return base;
}

// True only when the program ended by itself in time with exit code 0. The output is handed over
// even for another exit code, but is left untouched when the time runs out or the program could
// not start.
bool EscritorioReal::correr(const QString& programa, const QStringList& argumentos, QString* salida, int limiteMs) {
    QProcess p;
    p.setProcessEnvironment(entorno(QProcessEnvironment::systemEnvironment()));
    p.start(programa, argumentos);
    if (!p.waitForFinished(limiteMs)) {
        p.kill();
        p.waitForFinished(1000);
        return false;
    }
    if (salida) *salida = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The "--" keeps a text that begins with a dash from being read as an option. The pauses count
// towards the 30 s limit: at 50 ms a key, 600 characters would use it up.
bool EscritorioReal::teclear(const QString& texto, int pausaMs) {
    return correr(
        QStringLiteral("xdotool"),
        {QStringLiteral("type"), QStringLiteral("--delay"), QString::number(pausaMs), QStringLiteral("--"), texto},
        nullptr, 30000);
}

bool EscritorioReal::tecla(const QString& combinacion) {
    return correr(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("--"), combinacion});
}

// Without --sync: xdotool then waits for the pointer to move, forever when it is already there.
// The X server keeps the order of the events it is sent, so a click after a move lands there.
void EscritorioReal::moverA(QPoint global) {
    correr(QStringLiteral("xdotool"),
           {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

bool EscritorioReal::clic(QPoint global, int boton, int veces) {
    return correr(QStringLiteral("xdotool"),
                  {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                   QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(veces),
                   QStringLiteral("--delay"), QStringLiteral("80"), QString::number(boton)});
}

bool EscritorioReal::arrastrar(QPoint desde, QPoint hasta, int pasos, int pausaMs) {
    // One xdotool run: its steps reach the X server in order, with the pauses between them.
    QStringList a{QStringLiteral("mousemove"), QString::number(desde.x()), QString::number(desde.y()),
                  QStringLiteral("sleep"),     QStringLiteral("0.1"),      QStringLiteral("mousedown"),
                  QStringLiteral("1")};
    // xdotool's sleep takes seconds, so 15 ms becomes "0.015".
    const QString pausa = QString::number(pausaMs / 1000.0, 'f', 3);
    for (int i = 1; i <= pasos; ++i) {
        // Evenly spaced points that end exactly on the target: from x 100 to 200 in 4 steps they
        // are 125, 150, 175 and 200. The moves in between let the program see a drag and not a
        // jump.
        const QPoint p = desde + (hasta - desde) * i / pasos;
        a << QStringLiteral("sleep") << pausa << QStringLiteral("mousemove") << QString::number(p.x())
          << QString::number(p.y());
    }
    a << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup") << QStringLiteral("1");
    return correr(QStringLiteral("xdotool"), a, nullptr, 30000);
}

// The sign gives the direction and the size the number of notches: -3 sends button 4 three times,
// which scrolls up.
bool EscritorioReal::rueda(QPoint donde, int pasos) {
    // X reports the wheel as buttons 4 (up) and 5 (down).
    return correr(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(donde.x()), QString::number(donde.y()), QStringLiteral("click"),
         QStringLiteral("--repeat"), QString::number(std::abs(pasos)), QStringLiteral("--delay"), QStringLiteral("40"),
         pasos < 0 ? QStringLiteral("4") : QStringLiteral("5")});
}

// With --sync this returns once the window is active, so keys sent afterwards go to it; the time
// limit of the run bounds the wait.
bool EscritorioReal::activar(qulonglong ventana) {
    return correr(QStringLiteral("xdotool"),
                  {QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(ventana)});
}

bool EscritorioReal::minimizar(qulonglong ventana) {
    return correr(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(ventana)});
}

bool EscritorioReal::tamanoDeVentana(qulonglong ventana, QSize tamano) {
    return correr(QStringLiteral("xdotool"), {QStringLiteral("windowsize"), QString::number(ventana),
                                              QString::number(tamano.width()), QString::number(tamano.height())});
}

// Gives the word after "window state:", such as Normal or Iconic, and an empty string when xprop
// fails or the window has no such property.
QString EscritorioReal::estadoDeVentana(qulonglong ventana) {
    QString salida;
    if (!correr(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(ventana), QStringLiteral("WM_STATE")},
                &salida))
        return {};
    static const QRegularExpression estado(QStringLiteral("window state: (\\w+)"));
    const auto m = estado.match(salida);
    return m.hasMatch() ? m.captured(1) : QString();
}

// 0 stands for failure, as no X window has that id.
qulonglong EscritorioReal::ventanaConFoco() {
    QString salida;
    if (!correr(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")}, &salida)) return 0;
    return salida.trimmed().toULongLong();
}

// Runs its own process because the general runner turns output into text, which would spoil the
// bytes of a PNG. A null region means the whole screen; a failed run gives a null image.
QImage EscritorioReal::captura(QRect region) {
    QProcess p;
    p.setProcessEnvironment(entorno(QProcessEnvironment::systemEnvironment()));
    p.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-")});
    if (!p.waitForFinished(10000)) return {};
    QImage imagen = QImage::fromData(p.readAllStandardOutput(), "PNG");
    return region.isNull() ? imagen : imagen.copy(region);
}

}  // namespace tolvan::test
