/*
 * Runs the built program as a child process on a test's desktop, with its home, data and log under
 * one folder, and questions it over a local socket. Each request is one line of JSON with a
 * number, and its answer is the line that carries the same number. The click methods first ask
 * over that socket where something stands, then send real input through the desktop to that point.
 * Queries need a successful connection from iniciar; without one, consultar returns an object with
 * "error", which the callers' default values read as nothing found.
 */
#include "recorridos/programa_real.h"

#include "recorridos/escritorio_real.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRect>
#include <QThread>
#include <nlohmann/json.hpp>

#ifndef TOLVAN_HOST_PROGRAM
#error "TOLVAN_HOST_PROGRAM must name the built tolvan program"
#endif

namespace tolvan::test {
namespace {

// Missing fields count as 0 and the halves are rounded down: x 10 and ancho 25 give 22. An empty
// box would give the screen's corner, so callers look the box up first.
QPoint centro(const Json& caja) {
    return QPoint(caja.value("x", 0) + caja.value("ancho", 0) / 2, caja.value("y", 0) + caja.value("alto", 0) / 2);
}

}  // namespace

// The condition is tried before the clock is read, so it runs at least once even with a limit of
// 0, and once more after the last sleep. Time spent inside `listo` is not cut short, so a slow
// condition can overrun the limit. A condition that is always false turns this into a pause that
// keeps events moving.
bool hastaQue(const std::function<bool()>& listo, int limiteMs) {
    QElapsedTimer reloj;
    reloj.start();
    while (true) {
        if (listo()) return true;
        if (reloj.elapsed() >= limiteMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(15);
    }
}

ProgramaReal::ProgramaReal(EscritorioReal& escritorio, Opciones opciones)
    : escritorio_(escritorio), opciones_(std::move(opciones)) {
    // Both paths depend only on the data folder, so a restart on the same folder finds the same
    // socket name and adds to the same log.
    rutaDeConsulta_ = opciones_.datos + QStringLiteral("/consulta");
    rutaDelRegistro_ = opciones_.datos + QStringLiteral("/tolvan.log");
}

ProgramaReal::~ProgramaReal() { terminar(); }

bool ProgramaReal::iniciar(int limiteMs) {
    // Makes a second call a restart: the earlier process has to be gone before another one uses
    // the same folders.
    terminar();
    const QString casa = opciones_.datos + QStringLiteral("/casa");
    const QString corrida = opciones_.datos + QStringLiteral("/run");
    QDir().mkpath(casa);
    QDir().mkpath(corrida);
    // The XDG specification asks for a runtime folder that only its owner can enter.
    QFile::setPermissions(corrida, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment e = escritorio_.entorno(QProcessEnvironment::systemEnvironment());
    // Set over the inherited environment, so a test run under another Qt platform, such as
    // offscreen, still gets a real X window.
    e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    e.insert(QStringLiteral("HOME"), casa);
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), casa + QStringLiteral("/.config"));
    e.insert(QStringLiteral("XDG_DATA_HOME"), casa + QStringLiteral("/.local/share"));
    e.insert(QStringLiteral("XDG_CACHE_HOME"), casa + QStringLiteral("/.cache"));
    // The program keeps one instance per runtime folder.
    e.insert(QStringLiteral("XDG_RUNTIME_DIR"), corrida);
    e.insert(QStringLiteral("TOLVAN_PRUEBA_API"), opciones_.api);
    e.insert(QStringLiteral("TOLVAN_PRUEBA_DATOS"), opciones_.datos + QStringLiteral("/datos"));
    e.insert(QStringLiteral("TOLVAN_PRUEBA_CONSULTA"), rutaDeConsulta_);
    // A token inherited from the test's own environment would sign in a program that is meant to
    // start signed out.
    e.remove(QStringLiteral("TOLVAN_PRUEBA_TOKEN"));
    if (!opciones_.token.isEmpty()) e.insert(QStringLiteral("TOLVAN_PRUEBA_TOKEN"), opciones_.token);
    if (!opciones_.tema.isEmpty()) e.insert(QStringLiteral("TOLVAN_PRUEBA_TEMA"), opciones_.tema);
    if (!opciones_.ventana.isEmpty()) {
        e.insert(QStringLiteral("TOLVAN_PRUEBA_VENTANA"),
                 QStringLiteral("%1x%2").arg(opciones_.ventana.width()).arg(opciones_.ventana.height()));
    }
    proceso_ = std::make_unique<QProcess>();
    proceso_->setProcessEnvironment(e);
    // Standard error joins standard output in the log file, and appending keeps what earlier runs
    // wrote before a restart.
    proceso_->setProcessChannelMode(QProcess::MergedChannels);
    proceso_->setStandardOutputFile(rutaDelRegistro_, QIODevice::Append);
    proceso_->start(QStringLiteral(TOLVAN_HOST_PROGRAM), {});
    if (!proceso_->waitForStarted(5000)) return false;
    QElapsedTimer reloj;
    reloj.start();
    consulta_ = std::make_unique<QLocalSocket>();
    const bool conectado = hastaQue(
        [&] {
            // Ends the wait at once when the program dies while starting, instead of using up the
            // limit; the check after the loop tells this case from a real connection.
            if (!corriendo()) return true;
            // Drops the previous failed try, as connectToServer needs an unconnected socket. Tries
            // fail until the program listens on that name.
            consulta_->abort();
            consulta_->connectToServer(rutaDeConsulta_);
            return consulta_->waitForConnected(100);
        },
        limiteMs);
    if (!conectado || !corriendo()) return false;
    // As a person waits: the window is up, has the keyboard and the size it was started with.
    const int resto = std::max(1000, limiteMs - static_cast<int>(reloj.elapsed()));
    // The connection's time comes out of the same limit, with a floor of one second: of 30000 ms,
    // 4000 spent leave 26000, and 29800 spent leave 1000.
    return hastaQue(
        [&] {
            const Json v = ventana();
            const bool tamano = opciones_.ventana.isEmpty() || (v.value("ancho", 0) == opciones_.ventana.width() &&
                                                                v.value("alto", 0) == opciones_.ventana.height());
            return v.value("visible", false) && v.value("activa", false) && tamano;
        },
        resto);
}

// Qt updates this state while it handles events or waits on the process, so a loop that polls it
// must do one of the two, as hastaQue does.
bool ProgramaReal::corriendo() const { return proceso_ && proceso_->state() != QProcess::NotRunning; }

int ProgramaReal::esperarFin(int limiteMs) {
    if (!proceso_) return -1;
    hastaQue([&] { return !corriendo(); }, limiteMs);
    if (corriendo() || proceso_->exitStatus() != QProcess::NormalExit) return -1;
    return proceso_->exitCode();
}

QString ProgramaReal::comoTermino() const {
    // The exit status means something only once the process has ended, so the running case is
    // ruled out first.
    if (corriendo()) return QStringLiteral("corriendo");
    if (!proceso_) return QStringLiteral("sin arrancar");
    if (proceso_->exitStatus() != QProcess::NormalExit) return QStringLiteral("señal");
    return QStringLiteral("código %1").arg(proceso_->exitCode());
}

// Closes the query socket, then asks politely and kills after 5 s. The process object is kept, so
// comoTermino and esperarFin can still read how it ended.
void ProgramaReal::terminar() {
    consulta_.reset();
    if (!proceso_ || proceso_->state() == QProcess::NotRunning) return;
    proceso_->terminate();
    if (!proceso_->waitForFinished(5000)) {
        proceso_->kill();
        proceso_->waitForFinished(3000);
    }
}

QString ProgramaReal::registro(int lineas) const {
    QFile f(rutaDelRegistro_);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QStringList todas = QString::fromUtf8(f.readAll()).split(u'\n');
    // A final newline leaves an empty last piece that counts as a line: "a\nb\n" with `lineas` 2
    // gives "b\n".
    return todas.mid(std::max<qsizetype>(0, todas.size() - lineas)).join(u'\n');
}

Json ProgramaReal::consultar(const Json& pedido) {
    if (!consulta_ || consulta_->state() != QLocalSocket::ConnectedState) return Json{{"error", "sin consulta"}};
    // The counter is not reset by a restart, so a number is not used twice in this object's life.
    const int numero = ++pedidos_;
    Json numerado = pedido;
    numerado["n"] = numero;
    // The newline ends the request; dump() without indentation escapes newlines inside strings, so
    // the request stays on one line.
    consulta_->write(QByteArray::fromStdString(numerado.dump()) + '\n');
    consulta_->flush();
    QElapsedTimer reloj;
    reloj.start();
    // A busy program answers late: an answer to an earlier request that timed out is skipped.
    // The test's own event loop keeps running meanwhile: the desktop's services on the bus
    // live in it, and the program may be waiting for one of them.
    while (reloj.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Takes whole lines only; a half-received answer stays in the socket's buffer for the next
        // round.
        while (consulta_->canReadLine()) {
            try {
                Json r = Json::parse(consulta_->readLine().trimmed().toStdString());
                if (r.value("n", -1) == numero) return r;
            } catch (const std::exception&) {}
        }
        // A plain timeout also returns false here, so only a lost connection leaves the loop
        // early.
        if (!consulta_->waitForReadyRead(10) && consulta_->state() != QLocalSocket::ConnectedState) break;
    }
    return Json{{"error", "la consulta no respondió"}};
}

Json ProgramaReal::widget(const QString& clave) {
    return consultar(Json{{"que", "widget"}, {"clave", clave.toStdString()}});
}

Json ProgramaReal::esperarWidget(const QString& clave, int limiteMs) {
    Json w;
    if (hastaQue(
            [&] {
                // The answer that met the condition is the one returned, so its box belongs to the
                // moment the control was seen.
                w = widget(clave);
                return w.value("hay", false) && w.value("visible", false);
            },
            limiteMs))
        return w;
    return Json{{"hay", false}};
}

QStringList ProgramaReal::claves(const QString& prefijo) {
    QStringList r;
    for (const Json& c :
         consultar(Json{{"que", "claves"}, {"prefijo", prefijo.toStdString()}}).value("claves", Json::array()))
        r << QString::fromStdString(c.get<std::string>());
    return r;
}

Json ProgramaReal::foco() { return consultar(Json{{"que", "foco"}}); }
Json ProgramaReal::ventana() { return consultar(Json{{"que", "ventana"}}); }
Json ProgramaReal::feed() { return consultar(Json{{"que", "feed"}}); }
Json ProgramaReal::lista() { return consultar(Json{{"que", "lista"}}); }
Json ProgramaReal::pantalla() { return consultar(Json{{"que", "pantalla"}}); }
Json ProgramaReal::tablero() { return consultar(Json{{"que", "tablero"}}); }

Json ProgramaReal::barra() { return consultar(Json{{"que", "barra"}}); }

Json ProgramaReal::tarjetaDelTablero(const QString& clave) {
    for (const Json& columna : tablero().value("columnas", Json::array()))
        for (Json tarjeta : columna.value("tarjetas", Json::array()))
            if (tarjeta.value("clave", std::string()) == clave.toStdString()) {
                // The loop works on a copy of the card, so the column's key can be added to it
                // without touching the board's answer.
                tarjeta["columna"] = columna.value("clave", std::string());
                return tarjeta;
            }
    return Json{{"hay", false}};
}

Json ProgramaReal::filaDelFeed(const QString& id) {
    const Json f = feed();
    for (const Json& fila : f.value("filas", Json::array()))
        if (fila.value("id", std::string()) == id.toStdString()) return fila;
    return Json{{"hay", false}};
}

QString ProgramaReal::idEnElFeed(const QString& texto) {
    const Json f = feed();
    // The rows come newest first.
    for (const Json& fila : f.value("filas", Json::array()))
        if (fila.value("texto", std::string()) == texto.toStdString())
            return QString::fromStdString(fila.value("id", std::string()));
    return {};
}

bool ProgramaReal::clicEn(const QString& clave, int boton, int veces, int limiteMs) {
    // A widget that just appeared may still be sliding or fading in with its sheet: the click
    // waits until it stands in the same place on two reads 60 ms apart, as a person's would.
    auto lugar = [](const Json& w) {
        return QRect(w.value("x", 0), w.value("y", 0), w.value("ancho", 0), w.value("alto", 0));
    };
    Json w = esperarWidget(clave, limiteMs);
    if (!w.value("hay", false)) return false;
    QElapsedTimer reloj;
    reloj.start();
    // Example: reads of y 300, 280 and 280 differ once and then agree, so the click goes to 280.
    // If the control is still moving when the limit ends, the last box read is used. This limit
    // starts anew after the wait above, so the call can take about twice `limiteMs`.
    while (reloj.elapsed() < limiteMs) {
        hastaQue([] { return false; }, 60);
        const Json ahora = widget(clave);
        if (!ahora.value("hay", false) || !ahora.value("visible", false)) return false;
        const bool quieto = lugar(ahora) == lugar(w);
        w = ahora;
        if (quieto) break;
    }
    return escritorio_.clic(centro(w), boton, veces);
}

bool ProgramaReal::clicEnFila(const QString& id, int dx, int boton, int veces) {
    const Json fila = filaDelFeed(id);
    // The row found is returned as the program sent it, so a coordinate, and not "hay", tells it
    // from the not-found answer.
    if (!fila.contains("x")) return false;
    // For a row at x 400 and 900 wide, `dx` 20 clicks at 420 and -20 at 1280.
    const int x = dx >= 0 ? fila.value("x", 0) + dx : fila.value("x", 0) + fila.value("ancho", 0) + dx;
    return escritorio_.clic(QPoint(x, fila.value("y", 0) + fila.value("alto", 0) / 2), boton, veces);
}

bool ProgramaReal::clicEnChat(const QString& chatId) {
    const Json l = lista();
    for (const Json& fila : l.value("filas", Json::array()))
        if (fila.value("id", std::string()) == chatId.toStdString()) return escritorio_.clic(centro(fila));
    return false;
}

bool ProgramaReal::activar() { return escritorio_.activar(idDeVentana()); }

// The default's type also sets the type read: the id comes out as qulonglong, and 0 stands for no
// answer.
qulonglong ProgramaReal::idDeVentana() { return ventana().value("id", qulonglong(0)); }

}  // namespace tolvan::test
