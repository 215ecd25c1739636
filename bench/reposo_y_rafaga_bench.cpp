// The signed-in program as a person runs it, measured from outside: tolvan-devserver
// (--seed vitrina) on loopback, and the real program (a test build) started signed in
// through its start seam, 1366 × 820, with the showcase group "v-producto" open. The program
// reads this benchmark's commands on its standard input (TOLVAN_PRUEBA_ORDENES: its loop-turn
// meter, its counters, a voice note to play).
//
// At rest: once the chat settled, the CPU time the process used (every thread) and its
// wake-ups (the times its threads were switched in: voluntary and involuntary context
// switches) over 30 s, read from /proc. First with nothing happening; then, each in a new
// start, with something moving on screen, brought by the server as from a member of the
// group: an animated sticker, a voice note that plays, a photo that arrives and fades in,
// someone typing. Goal: under 0.5 % of one core (150 ms in 30 s) and under 100 wake-ups a
// second at rest.
//
// Under a flood: in a new start, 10,000 "message.new" a second for 10 s into the open chat
// (the server's /__control/flood). The program's longest loop turn and its turns over 50 ms,
// during the flood and while it drains what came, its peak resident memory, the messages it
// holds (and what each new one added to the resident memory), and the feed's paints and row
// layouts. Goal: no turn over 50 ms.
//
// Run: build/bench/reposo_y_rafaga_bench [path of build/bin/tolvan]
// On Qt's offscreen platform unless QT_QPA_PLATFORM says otherwise (xcb under xvfb-run).
// The floor (scene "suelo"): reposo_y_rafaga_suelo, a bare Qt Widgets program that repaints
// one 30 × 10 zone of a scroll area's viewport 20 times a second as the feed repaints the
// typing dots, measured the same way: what Qt and its event loop cost for such frames alone.
//
// TOLVAN_BANCO_ESCENAS picks scenes by name, separated by commas (reposo, sticker, nota,
// foto, escritura, suelo, rafaga); TOLVAN_BANCO_SEGUNDOS changes the 30 s at rest;
// TOLVAN_FLOOD_RATE and TOLVAN_FLOOD_SECONDS the flood.

#include "devserver/devserver_process.h"
#include "support/ajustes_de_banco.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using tolvan::Json;
using tolvan::banco::correrBucle;
using tolvan::banco::entero;
using tolvan::test::DevServer;

const char* const kChat = "v-producto";
const char* const kMiembro = "u-lucia";
const char* const kNombreDelMiembro = "Lucía Fernández";
constexpr int kAsientoMs = 6000;  // after the chat opened: pictures, previews, the first-frame work

// ---- What /proc says of a process ----

struct Uso {
    double cpuMs = 0;
    int64_t despertares = 0;
    QString nombre;  // the thread's name
};

int64_t campo(const QByteArray& estado, const QByteArray& nombre) {
    for (const QByteArray& linea : estado.split('\n'))
        if (linea.startsWith(QByteArray(nombre + ':'))) return linea.mid(nombre.size() + 1).trimmed().toLongLong();
    return 0;
}

// Each thread's time on a CPU (schedstat, ns) and context switches, by thread id.
std::map<QString, Uso> usoPorHilo(qint64 pid) {
    std::map<QString, Uso> r;
    const QString base = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile sched(base + u'/' + tid + QStringLiteral("/schedstat"));
        QFile estado(base + u'/' + tid + QStringLiteral("/status"));
        if (!sched.open(QIODevice::ReadOnly) || !estado.open(QIODevice::ReadOnly)) continue;
        const QByteArray s = estado.readAll();
        Uso u;
        u.cpuMs = static_cast<double>(sched.readAll().split(' ').value(0).toLongLong()) / 1e6;
        u.despertares = campo(s, "voluntary_ctxt_switches") + campo(s, "nonvoluntary_ctxt_switches");
        u.nombre = QString::fromUtf8(s.split('\n').value(0).mid(5).trimmed());  // "Name:\t…"
        r[tid] = u;
    }
    return r;
}

// What each thread alive at the end used since the start (a thread that ended meanwhile
// is not counted; one that began counts from zero), by thread id.
std::map<QString, Uso> porHilo(const std::map<QString, Uso>& antes, const std::map<QString, Uso>& despues) {
    std::map<QString, Uso> r;
    for (const auto& [tid, u] : despues) {
        const auto a = antes.find(tid);
        Uso d;
        d.nombre = u.nombre;
        d.cpuMs = u.cpuMs - (a == antes.end() ? 0 : a->second.cpuMs);
        d.despertares = u.despertares - (a == antes.end() ? 0 : a->second.despertares);
        r[tid] = d;
    }
    return r;
}

Uso diferencia(const std::map<QString, Uso>& antes, const std::map<QString, Uso>& despues) {
    Uso d;
    for (const auto& [tid, u] : porHilo(antes, despues)) {
        d.cpuMs += u.cpuMs;
        d.despertares += u.despertares;
    }
    return d;
}

// The threads that woke most, as "name wake-ups/CPU ms", the busiest first.
std::string hilosQueMasDespiertan(const std::map<QString, Uso>& antes, const std::map<QString, Uso>& despues) {
    std::vector<Uso> hilos;
    for (const auto& [tid, u] : porHilo(antes, despues))
        if (u.despertares > 0) hilos.push_back(u);
    std::sort(hilos.begin(), hilos.end(), [](const Uso& a, const Uso& b) { return a.despertares > b.despertares; });
    std::string r;
    for (size_t i = 0; i < hilos.size() && i < 4; ++i)
        r += (i ? ", " : "") + hilos[i].nombre.toStdString() + " " + std::to_string(hilos[i].despertares) + "/" +
             std::to_string(static_cast<long long>(hilos[i].cpuMs)) + " ms";
    return r.empty() ? "ninguno" : r;
}

// ---- The program ----

class Programa {
public:
    Programa(const QString& ruta, const DevServer& servidor, const QString& token) {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        if (!e.contains(QStringLiteral("QT_QPA_PLATFORM"))) e.insert(QStringLiteral("QT_QPA_PLATFORM"), "offscreen");
        e.insert(QStringLiteral("TOLVAN_PRUEBA_API"), servidor.baseUrl());
        e.insert(QStringLiteral("TOLVAN_PRUEBA_TOKEN"), token);
        e.insert(QStringLiteral("TOLVAN_PRUEBA_DATOS"), datos_.filePath(QStringLiteral("datos")));
        e.insert(QStringLiteral("TOLVAN_PRUEBA_TEMA"), QStringLiteral("light"));
        e.insert(QStringLiteral("TOLVAN_PRUEBA_VENTANA"), QStringLiteral("1366x820"));
        e.insert(QStringLiteral("TOLVAN_PRUEBA_CHAT"), QString::fromLatin1(kChat));
        e.insert(QStringLiteral("TOLVAN_PRUEBA_ORDENES"), QStringLiteral("1"));
        e.insert(QStringLiteral("XDG_RUNTIME_DIR"), datos_.filePath(QStringLiteral("run")));
        e.insert(QStringLiteral("XDG_DATA_HOME"), datos_.filePath(QStringLiteral("data")));
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), datos_.filePath(QStringLiteral("config")));
        // The runtime folder must be the user's alone (0700): Qt falls back to a shared one
        // otherwise, where a program already running elsewhere would take this start over.
        QDir().mkpath(datos_.filePath(QStringLiteral("run")));
        QFile::setPermissions(datos_.filePath(QStringLiteral("run")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        proceso_.setProcessEnvironment(e);
        proceso_.setProcessChannelMode(QProcess::SeparateChannels);
        proceso_.setStandardErrorFile(QProcess::nullDevice());
        proceso_.start(ruta, {});
    }
    ~Programa() {
        proceso_.closeWriteChannel();
        proceso_.terminate();
        if (!proceso_.waitForFinished(5000)) {
            proceso_.kill();
            proceso_.waitForFinished(5000);
        }
    }

    bool empezo() { return proceso_.waitForStarted(10000); }
    qint64 pid() const { return proceso_.processId(); }

    // The answer line that starts with `prefijo`; none when none came in time.
    std::optional<QByteArray> orden(const QByteArray& orden, const QByteArray& prefijo, int msMaximo = 10000) {
        proceso_.write(orden + '\n');
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < msMaximo) {
            while (proceso_.canReadLine()) {
                const QByteArray linea = proceso_.readLine().trimmed();
                if (linea.startsWith(prefijo)) return linea;
            }
            if (proceso_.state() != QProcess::Running) return std::nullopt;
            proceso_.waitForReadyRead(100);
        }
        return std::nullopt;
    }
    Json informe() {
        const auto linea = orden("informe", "informe ");
        if (!linea) return Json();
        try {
            return Json::parse(linea->mid(8).toStdString());
        } catch (const std::exception&) {
            return Json();
        }
    }
    // Waits until the report says so; false when it never did within the time.
    bool esperarA(const std::function<bool(const Json&)>& condicion, int msMaximo, int pasoMs = 250) {
        QElapsedTimer reloj;
        reloj.start();
        while (reloj.elapsed() < msMaximo) {
            const Json r = informe();
            if (r.is_object() && condicion(r)) return true;
            if (proceso_.state() != QProcess::Running) return false;
            correrBucle(pasoMs);
        }
        return false;
    }

private:
    QTemporaryDir datos_;
    QProcess proceso_;
};

bool enVista(const Json& informe, const std::string& id) {
    const auto v = informe.find("visibles");
    if (v == informe.end() || !v->is_array()) return false;
    for (const Json& x : *v)
        if (x == id) return true;
    return false;
}

int pinturas(const Json& informe) {
    const auto f = informe.find("feed");
    return f != informe.end() && f->is_object() ? f->value("pinturas", 0) : 0;
}

// A message of the group's member, as the server pushes a new one.
Json mensajeNuevo(const std::string& id, const char* tipo, const std::string& texto) {
    return Json{{"type", "message.new"},
                {"chatId", kChat},
                {"payload",
                 {{"id", id},
                  {"sender", kNombreDelMiembro},
                  {"senderId", kMiembro},
                  {"text", texto},
                  {"type", tipo},
                  {"createdAtMs", QDateTime::currentMSecsSinceEpoch()},
                  {"isMe", false},
                  {"status", "sent"}}}};
}

Json escribiendo(bool si) {
    return Json{{"type", "typing"},
                {"chatId", kChat},
                {"payload", {{"isTyping", si}, {"userId", kMiembro}, {"name", kNombreDelMiembro}}}};
}

// ---- The scenes at rest ----

struct Escena {
    const char* clave;
    const char* titulo;
    // Brings what moves on screen; false (and a reason) when it could not.
    std::function<bool(Programa&, DevServer&, std::string&)> preparar;
    // Called once a second while measuring (keeps someone typing).
    std::function<void(DevServer&, int segundo)> cadaSegundo;
};

bool pushEnVista(Programa& p, DevServer& s, const Json& frame, std::string& error) {
    const auto r = s.push(frame);
    if (r.status != 200) {
        error = "el servidor no empujó el mensaje: " + r.body.toStdString();
        return false;
    }
    const std::string id = frame["payload"]["id"];
    if (!p.esperarA([&](const Json& i) { return enVista(i, id); }, 8000)) {
        error = "el mensaje " + id + " no quedó en vista";
        return false;
    }
    return true;
}

std::vector<Escena> escenas() {
    std::vector<Escena> e;
    e.push_back({"reposo", "en reposo", [](Programa&, DevServer&, std::string&) { return true; }, {}});
    e.push_back({"sticker",
                 "con un sticker animado en vista",
                 [](Programa& p, DevServer& s, std::string& error) {
                     Json m = mensajeNuevo("banco-sticker", "sticker", "");
                     m["payload"]["mediaUrl"] = "/uploads/v-sticker-animado.gif";
                     if (!pushEnVista(p, s, m, error)) return false;
                     correrBucle(1500);  // it arrived and decoded
                     return true;
                 },
                 {}});
    e.push_back(
        {"nota",
         "con una nota de voz sonando",
         [](Programa& p, DevServer& s, std::string& error) {
             Json m = mensajeNuevo("banco-voz", "audio", "Nota de voz");
             m["payload"]["mediaUrl"] = "/uploads/v-voz-larga.wav";
             m["payload"]["duration"] = 40;
             if (!pushEnVista(p, s, m, error)) return false;
             if (!p.orden("reproducir banco-voz", "reproducir ") ||
                 !p.esperarA([](const Json& i) { return i.value("sonando", std::string()) == "banco-voz"; }, 8000)) {
                 error = "la nota no empezó a sonar";
                 return false;
             }
             correrBucle(1000);
             return true;
         },
         {}});
    e.push_back({"foto",
                 "con una foto que llega y se funde (medido desde que llega el mensaje)",
                 [](Programa&, DevServer& s, std::string& error) {
                     Json m = mensajeNuevo("banco-foto", "image", "");
                     m["payload"]["mediaUrl"] = "/uploads/v-foto-nueva.png";
                     m["payload"]["width"] = 640;
                     m["payload"]["height"] = 400;
                     const auto r = s.push(m);
                     if (r.status != 200) error = "el servidor no empujó la foto";
                     return r.status == 200;
                 },
                 {}});
    e.push_back({"escritura", "con alguien escribiendo",
                 [](Programa&, DevServer& s, std::string& error) {
                     if (s.push(escribiendo(true)).status != 200) error = "el servidor no empujó la escritura";
                     return error.empty();
                 },
                 [](DevServer& s, int segundo) {
                     if (segundo % 2 == 0) s.push(escribiendo(true));
                 }});
    return e;
}

bool elegida(const char* clave) {
    const QString lista = qEnvironmentVariable("TOLVAN_BANCO_ESCENAS");
    return lista.isEmpty() || lista.split(u',', Qt::SkipEmptyParts).contains(QString::fromLatin1(clave));
}

// A new start with the chat open at its newest message and settled; none (and a reason)
// when it did not get there.
std::unique_ptr<Programa> arrancar(const QString& ruta, DevServer& s, std::string& error) {
    const DevServer::Session sesion = s.signInDemo();
    auto p = std::make_unique<Programa>(ruta, s, sesion.token);
    if (!p->empezo()) {
        error = "el programa no arrancó: " + ruta.toStdString();
        return nullptr;
    }
    const bool abierto = p->esperarA(
        [](const Json& i) { return i.value("chat", std::string()) == kChat && i.value("mensajes", 0) > 0; }, 30000);
    if (!abierto) {
        error = "el chat no se abrió";
        return nullptr;
    }
    correrBucle(kAsientoMs);
    // The chat shows its newest message (it may have opened at its first unread one), where
    // new messages and the typing bubble appear.
    p->orden("abajo", "abajo");
    correrBucle(500);
    return p;
}

bool medirEnReposo(const QString& ruta, DevServer& s, const Escena& escena, int segundos) {
    std::string error;
    auto p = arrancar(ruta, s, error);
    if (p && escena.preparar && !escena.preparar(*p, s, error)) p.reset();
    if (!p) {
        std::printf("%s: %s\n", escena.titulo, error.c_str());
        return false;
    }
    const int pinturasAntes = pinturas(p->informe());
    const auto antes = usoPorHilo(p->pid());
    QElapsedTimer reloj;
    reloj.start();
    for (int segundo = 0; segundo < segundos; ++segundo) {
        if (escena.cadaSegundo) escena.cadaSegundo(s, segundo);
        correrBucle(static_cast<int>(std::max<qint64>(0, (segundo + 1) * 1000 - reloj.elapsed())));
    }
    const auto despues = usoPorHilo(p->pid());
    const Uso u = diferencia(antes, despues);
    const double transcurridos = static_cast<double>(reloj.elapsed()) / 1000.0;
    const int pintadas = pinturas(p->informe()) - pinturasAntes;
    std::printf(
        "%s: %.0f ms de CPU en %.1f s (%.2f %% de un núcleo), %lld despertares (%.0f por segundo), %d pinturas del "
        "feed (%.1f por segundo)\n",
        escena.titulo, u.cpuMs, transcurridos, 100.0 * u.cpuMs / (transcurridos * 1000.0),
        static_cast<long long>(u.despertares), static_cast<double>(u.despertares) / transcurridos, pintadas,
        pintadas / transcurridos);
    std::printf("  hilos que más despiertan (despertares/CPU): %s\n", hilosQueMasDespiertan(antes, despues).c_str());
    std::fflush(stdout);
    return true;
}

// ---- The floor ----

bool medirSuelo(int segundos) {
    const QString ruta = QCoreApplication::applicationDirPath() + QStringLiteral("/reposo_y_rafaga_suelo");
    QProcess suelo;
    suelo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    suelo.start(ruta, {});
    if (!suelo.waitForStarted(10000)) {
        std::printf("suelo: no arrancó %s\n", qPrintable(ruta));
        return false;
    }
    correrBucle(3000);  // the window is shown and painted whole
    const auto antes = usoPorHilo(suelo.processId());
    QElapsedTimer reloj;
    reloj.start();
    correrBucle(segundos * 1000);
    const auto despues = usoPorHilo(suelo.processId());
    const bool vivo = suelo.state() == QProcess::Running;
    suelo.kill();
    suelo.waitForFinished(5000);
    if (!vivo) {
        std::printf("suelo: el programa terminó antes de tiempo\n");
        return false;
    }
    const Uso u = diferencia(antes, despues);
    const double transcurridos = static_cast<double>(reloj.elapsed()) / 1000.0;
    std::printf(
        "suelo (Qt solo, una zona de 30 × 10 repintada 20 veces por segundo): %.0f ms de CPU en %.1f s (%.2f %% de un "
        "núcleo), %lld despertares (%.0f por segundo)\n",
        u.cpuMs, transcurridos, 100.0 * u.cpuMs / (transcurridos * 1000.0), static_cast<long long>(u.despertares),
        static_cast<double>(u.despertares) / transcurridos);
    std::fflush(stdout);
    return true;
}

// ---- The flood ----

bool medirRafaga(const QString& ruta, DevServer& s) {
    const int porSegundo = entero("TOLVAN_FLOOD_RATE", 10'000);
    const int segundos = entero("TOLVAN_FLOOD_SECONDS", 10);
    std::string error;
    auto p = arrancar(ruta, s, error);
    if (!p) {
        std::printf("ráfaga: %s\n", error.c_str());
        return false;
    }
    const Json inicial = p->informe();
    const auto usoAntes = usoPorHilo(p->pid());
    p->orden("turnos", "turnos");
    const auto r = s.flood(QString::fromLatin1(kChat), QString::fromLatin1(kMiembro), porSegundo, segundos);
    if (r.status != 200) {
        std::printf("ráfaga: el servidor no la empezó: %s\n", r.body.toStdString().c_str());
        return false;
    }
    QElapsedTimer reloj;
    reloj.start();
    correrBucle(segundos * 1000);
    while (s.floodState().value("running", false) && reloj.elapsed() < segundos * 1000 + 10'000) correrBucle(100);
    const int64_t enviados = s.floodState().value("sent", int64_t(0));
    const Json enLaRafaga = p->informe();
    const double segundosDeRafaga = static_cast<double>(reloj.elapsed()) / 1000.0;
    p->orden("turnos", "turnos");
    const std::string ultimo = "Mensaje " + std::to_string(enviados) + " de la ráfaga";
    QElapsedTimer vaciado;
    vaciado.start();
    const bool vacio =
        p->esperarA([&](const Json& i) { return i.value("ultimo", std::string()) == ultimo; }, 120'000, 500);
    const double segundosDeVaciado = static_cast<double>(vaciado.elapsed()) / 1000.0;
    const Json alFinal = p->informe();
    const Uso u = diferencia(usoAntes, usoPorHilo(p->pid()));
    const auto feed = [](const Json& i, const char* clave) {
        const auto f = i.find("feed");
        return f != i.end() && f->is_object() ? f->value(clave, 0) : 0;
    };
    std::printf(
        "ráfaga de %d mensajes por segundo durante %d s (%lld enviados): turno más largo %.1f ms, %d turnos de más de "
        "50 ms; %s en %.1f s (turno más largo %.1f ms, %d de más de 50 ms)\n",
        porSegundo, segundos, static_cast<long long>(enviados), enLaRafaga.value("turnoMaximoMs", 0.0),
        enLaRafaga.value("turnosLargos", 0), vacio ? "vació lo recibido" : "NO vació lo recibido", segundosDeVaciado,
        alFinal.value("turnoMaximoMs", 0.0), alFinal.value("turnosLargos", 0));
    // What each message that came costs the program: the growth of its resident memory, once
    // the flood is drained, over the messages it holds more than before it.
    const int nuevos = alFinal.value("mensajes", 0) - inicial.value("mensajes", 0);
    const double crecimientoKiB = alFinal.value("rssKiB", 0.0) - inicial.value("rssKiB", 0.0);
    std::printf(
        "  memoria residente: pico %.0f MiB (%.0f MiB antes de la ráfaga, %.0f MiB al final); %d mensajes en el chat "
        "(%.2f KiB por mensaje nuevo); CPU %.1f s\n",
        alFinal.value("rssPicoKiB", 0.0) / 1024.0, inicial.value("rssKiB", 0.0) / 1024.0,
        alFinal.value("rssKiB", 0.0) / 1024.0, alFinal.value("mensajes", 0),
        nuevos > 0 ? crecimientoKiB / nuevos : 0.0, u.cpuMs / 1000.0);
    const int pintadas = feed(alFinal, "pinturas") - feed(inicial, "pinturas");
    std::printf("  feed: %d pinturas (%.1f por segundo), %d disposiciones de fila hechas, %d vivas al final\n",
                pintadas, pintadas / (segundosDeRafaga + segundosDeVaciado),
                feed(alFinal, "disposicionesHechas") - feed(inicial, "disposicionesHechas"),
                feed(alFinal, "disposicionesVivas"));
    std::fflush(stdout);
    return vacio;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString ruta = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tolvan");
    DevServer::Options opciones;
    opciones.seed = QStringLiteral("vitrina");
    DevServer servidor(opciones);
    if (!servidor.start()) {
        std::printf("tolvan-devserver no arrancó: %s\n", qPrintable(servidor.lastError()));
        return 1;
    }
    const int segundos = entero("TOLVAN_BANCO_SEGUNDOS", 30);
    bool bien = true;
    for (const Escena& escena : escenas())
        if (elegida(escena.clave)) bien = medirEnReposo(ruta, servidor, escena, segundos) && bien;
    if (elegida("suelo")) bien = medirSuelo(segundos) && bien;
    if (elegida("rafaga")) bien = medirRafaga(ruta, servidor) && bien;
    return bien ? 0 : 1;
}
