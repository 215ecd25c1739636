// The chat feed on a 10,000-message chat of mixed kinds, offscreen: time from giving the
// feed its model to the first painted frame, the slowest frame while scrolling from the
// newest message to the oldest, the row layouts alive at any time, resident memory growth,
// the cost of prepending a 50-message page while keeping the position (beside a full reload
// of the feed), the formatter on a worst-case 8,000-unit text (first time and from the
// cache), and the emoji scan of an 8,000-unit text full of emoji. Then, in open chats of
// 10,000 and 100,000 plain text messages: one "message.updated" frame for a message in view (its text
// edited to another of the same length), with the message snapshots the feed's model rebuilt,
// the rows the next frame repainted and the time from the frame's arrival to the model and
// the feed being up to date (the paint apart), with the slowest frame's CPU time, page faults
// and involuntary context switches (what tells work of ours from the machine's hiccups);
// and the same for a frame of another chat.
//
// The chat opens the way the main screen opens one (its settings in one batch), in a
// process that has done what the program has done by then: drawn text in the faces the
// feed uses (the chat list) and made a request (the chats came over the network). So the
// process's one-time set-ups (the font configuration and font files, the network's TLS
// backend) are not counted as the feed's; their cost is printed on its own line.
//
// Run a release build: build/bench/feed_bench

#include "fakes.h"
#include "support/por_dentro.h"
#include "support/run_task.h"

#include "core/clock.h"
#include "core/json.h"
#include "core/net/api_config.h"
#include "core/net/websocket_client.h"
#include "core/ui/emoji/texto_con_emojis.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"
#include "features/workspace/presentation/widgets/feed/cache_de_formato.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSslConfiguration>

#include <sys/resource.h>
#include <time.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using tolvan::Json;
using tolvan::JsonList;

constexpr int64_t kInicio = 1'700'000'000'000;

long rssKb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linea : f.readAll().split('\n'))
        if (linea.startsWith("VmRSS:")) return linea.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// One message of a mix of kinds: texts short and long (with formatting), pictures, files,
// voice notes, stickers, polls, replies, deleted messages and task notices; a new day every
// 400 messages.
Json mensaje(int i) {
    const std::string id = "m" + std::to_string(i);
    Json m{{"id", id},
           {"createdAtMs", kInicio + static_cast<int64_t>(i / 400) * 86'400'000 + (i % 400) * 60'000},
           {"isMe", i % 3 == 0},
           {"sender", i % 3 == 0 ? "Yo" : (i % 2 ? "Ana" : "Beto")},
           {"senderId", i % 3 == 0 ? "u-yo" : (i % 2 ? "u-ana" : "u-beto")},
           {"type", "user"},
           {"status", "read"}};
    switch (i % 20) {
        case 0:
            m["type"] = "image", m["mediaUrl"] = "/uploads/" + id + ".jpg", m["width"] = 1200, m["height"] = 900;
            break;
        case 1:
            m["type"] = "file", m["mediaUrl"] = "/uploads/" + id + ".pdf", m["text"] = "Informe " + id + ".pdf",
            m["size"] = "1,2 MB";
            break;
        case 2:
            m["type"] = "audio", m["mediaUrl"] = "/uploads/" + id + ".ogg", m["duration"] = 17;
            break;
        case 3:
            m["type"] = "sticker", m["mediaUrl"] = "/stickers/s.png";
            break;
        case 4:
            m["type"] = "system", m["text"] = "Ana creó la tarea " + id;
            break;
        case 5:
            m["type"] = "poll", m["poll"] = {{"question", "¿Vamos el viernes?"}, {"options", Json::array()}};
            break;
        case 6:
            m["deleted"] = true;
            break;
        case 7: {
            std::string largo;
            for (int k = 0; k < 30; ++k) largo += "Línea **" + std::to_string(k) + "** con _algo_ de `código`.\n";
            m["text"] = largo;
            break;
        }
        case 8:
            m["text"] = "Respuesta a lo anterior, mirá esto";
            m["replyTo"] = {{"id", "m" + std::to_string(std::max(0, i - 5))}, {"sender", "Beto"}, {"text", "Antes"}};
            break;
        default:
            m["text"] = "Mensaje " + id + " con *algo* de texto y @Ana para que pese lo normal";
    }
    return m;
}

// A plain text message of the same shape as mensaje()'s texts (no media: nothing to fetch).
Json mensajeDeTexto(int i) {
    Json m = mensaje(i);
    if (i % 20 < 9) m = mensaje(i - i % 20 + 9), m["id"] = "m" + std::to_string(i);
    m["createdAtMs"] = kInicio + static_cast<int64_t>(i / 400) * 86'400'000 + (i % 400) * 60'000;
    return m;
}

struct Banco {
    // `soloTexto`: every message a plain text.
    explicit Banco(int cantidad, bool soloTexto = false) {
        Json mensajes = Json::array();
        for (int i = 0; i < cantidad; ++i) mensajes.push_back(soloTexto ? mensajeDeTexto(i + 1000) : mensaje(i + 1000));
        servidor->chats = JsonList{Json{{"id", "c0"},
                                        {"name", "Grupo"},
                                        {"isGroup", true},
                                        {"lastMessageAtMs", kInicio},
                                        {"messages", std::move(mensajes)}},
                                   Json{{"id", "c1"},
                                        {"name", "Otro"},
                                        {"lastMessageAtMs", kInicio - 1},
                                        {"messages", Json::array({mensajeDeTexto(1)})}}};
        servidor->me = Json{{"id", "u-yo"}, {"displayName", "Yo"}};
        tolvan::WorkspaceController::Opciones o;
        o.clock = &clock;
        o.servidor = servidor;
        o.deviceToken = QStringLiteral("tok");
        o.fabricaDeSocket = [this](const QString& address) {
            return std::make_unique<tolvan::WebSocketClient>(address, clock, [this](const QString&) {
                canal = std::make_shared<tolvan::test::CanalFalso>();
                return canal;
            });
        };
        controller = std::make_unique<tolvan::WorkspaceController>(std::move(o));
        tolvan::test::runTask(controller->refreshChats());
        tolvan::test::dentro(controller)._initWebSocket();
        clock.advance(0);
    }

    tolvan::ManualClock clock{kInicio + 500};
    std::shared_ptr<tolvan::test::ServidorFalso> servidor = tolvan::test::ServidorFalso::crear(clock);
    std::shared_ptr<tolvan::test::CanalFalso> canal;
    std::unique_ptr<tolvan::WorkspaceController> controller;
};

// The process's first text in the feed's faces and its first request's TLS set-up, as the
// program has them behind it when a chat opens; returns milliseconds.
double prepararElProceso() {
    QElapsedTimer t;
    t.start();
    QImage lienzo(400, 200, QImage::Format_ARGB32_Premultiplied);
    lienzo.fill(Qt::white);
    QPainter p(&lienzo);
    QFont fuente = QApplication::font();
    for (const bool negrita : {false, true}) {
        for (const bool cursiva : {false, true}) {
            fuente.setBold(negrita);
            fuente.setItalic(cursiva);
            p.setFont(fuente);
            p.drawText(QPointF(4, 40), QStringLiteral("Ana, Beto: mensaje de prueba 0123456789 áéíóú"));
        }
    }
    fuente.setFamily(QStringLiteral("monospace"));
    p.setFont(fuente);
    p.drawText(QPointF(4, 80), QStringLiteral("código"));
    p.end();
    (void)QSslConfiguration::defaultConfiguration();
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// Paints the feed's viewport once, as a frame would; returns milliseconds.
double frame(tolvan::ChatFeed& feed, QImage& lienzo) {
    QElapsedTimer t;
    t.start();
    lienzo.fill(Qt::white);
    feed.viewport()->render(&lienzo);
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

// A "message.updated" frame of message `i` (as mensajeDeTexto() made it) with its text
// edited to another of the same width.
QString edicion(int i, int vuelta, const char* chatId = "c0") {
    Json m = mensajeDeTexto(i);
    // A digit at the end: digits take the same width, so the row keeps its size.
    m["text"] = m.value("text", std::string()) + " " + std::to_string(vuelta % 10);
    m["edited"] = true;
    return QString::fromStdString(
        tolvan::encodeJson(Json{{"type", "message.updated"}, {"chatId", chatId}, {"payload", m}}));
}

struct Medida {
    double instantaneas = 0;  // per frame
    double repintadas = 0;    // per frame
    double msMediana = 0;
    double msPeor = 0;
    // The slowest frame: which one it was (from 1), and the page faults, the involuntary
    // context switches and the CPU time of the thread while it was handled.
    int vueltaPeor = 0;
    long fallosPeor = 0;
    long desalojosPeor = 0;
    double msDeCpuPeor = 0;
};

// This thread's page faults, involuntary context switches and CPU time so far: a slow frame
// whose CPU time is far below its wall time waited for the processor.
struct Contadores {
    long fallos = 0;
    long desalojos = 0;
    double msDeCpu = 0;
    static Contadores ahora() {
        rusage uso{};
        getrusage(RUSAGE_THREAD, &uso);
        timespec cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
        return {uso.ru_minflt + uso.ru_majflt, uso.ru_nivcsw,
                static_cast<double>(cpu.tv_sec) * 1e3 + static_cast<double>(cpu.tv_nsec) / 1e6};
    }
};

// Counts the paints of a widget.
class Pinturas : public QObject {
public:
    explicit Pinturas(QWidget* w) { w->installEventFilter(this); }
    int veces = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++veces;
        return false;
    }
};

// One frame at a time, each followed by the event-loop turn that updates the model and the
// feed, then the paint; `otroChat`: the frames edit the message of chat c1. The time counts
// the frame and the model's queued update (the feed follows it at once), not the other work
// queued in the process meanwhile: the pictures of the first chat are still being asked of
// the closed port then, one after the other, and their failures would land in a frame's time.
Medida medirEdiciones(Banco& banco, tolvan::ModeloDelFeed& modelo, tolvan::ChatFeed& feed, bool otroChat) {
    // The newest messages, in view.
    std::vector<int> enVista;
    for (int i = modelo.rowCount() - 1 + 1000; enVista.size() < 4; --i) enVista.push_back(i);
    // Each is edited once first: its row takes the "edited" mark, which the measured edits keep.
    for (const int i : enVista) banco.canal->recibir(edicion(i, 0));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    // Their new heights move the rows around them: a second frame paints the whole view.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    Pinturas pinturas(feed.viewport());
    constexpr int kVueltas = 100;
    std::vector<double> tiempos;
    int repintadas = 0;
    const int antes = modelo.instantaneasHechas();
    Medida m;
    for (int vuelta = 1; vuelta <= kVueltas; ++vuelta) {
        const QString frame = otroChat ? edicion(1, vuelta, "c1") : edicion(enVista[vuelta % 4], vuelta);
        const Contadores previos = Contadores::ahora();
        QElapsedTimer t;
        t.start();
        banco.canal->recibir(frame);
        QCoreApplication::sendPostedEvents(&modelo, QEvent::MetaCall);
        tiempos.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        const Contadores despues = Contadores::ahora();
        if (tiempos.back() > m.msPeor) {
            m.msPeor = tiempos.back();
            m.vueltaPeor = vuelta;
            m.fallosPeor = despues.fallos - previos.fallos;
            m.desalojosPeor = despues.desalojos - previos.desalojos;
            m.msDeCpuPeor = despues.msDeCpu - previos.msDeCpu;
        }
        // The frame that follows paints only what the update asked for (nothing: no paint).
        const int antesDePintar = pinturas.veces;
        QCoreApplication::processEvents();
        if (pinturas.veces > antesDePintar) repintadas += feed.estadisticas().filasPintadas;
    }
    std::sort(tiempos.begin(), tiempos.end());
    m.instantaneas = static_cast<double>(modelo.instantaneasHechas() - antes) / kVueltas;
    m.repintadas = static_cast<double>(repintadas) / kVueltas;
    m.msMediana = tiempos[tiempos.size() / 2];
    return m;
}

void medirUnaEdicionEn(int cantidad) {
    Banco banco(cantidad, true);
    tolvan::ModeloDelFeed modelo(*banco.controller, QStringLiteral("c0"));
    tolvan::ChatFeed feed;
    feed.resize(900, 700);
    feed.setModelo(&modelo);
    feed.setEsGrupo(true);
    feed.show();
    QCoreApplication::processEvents();
    const Medida propia = medirEdiciones(banco, modelo, feed, false);
    std::printf(
        "one message.updated in the open chat of %d messages: %.2f snapshots rebuilt (goal 1), %.2f rows repainted "
        "(goal 1), %.3f ms median, %.3f ms slowest (goal <= 0.2, flat)\n"
        "  the slowest was frame %d of 100: %.3f ms of CPU, %ld page faults, %ld involuntary context switches\n",
        modelo.rowCount(), propia.instantaneas, propia.repintadas, propia.msMediana, propia.msPeor, propia.vueltaPeor,
        propia.msDeCpuPeor, propia.fallosPeor, propia.desalojosPeor);
    const Medida otra = medirEdiciones(banco, modelo, feed, true);
    std::printf(
        "  a message.updated of another chat: %.2f of the open chat's snapshots rebuilt, %.2f rows repainted, "
        "%.3f ms median\n",
        otra.instantaneas, otra.repintadas, otra.msMediana);
}

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
#ifdef TOLVAN_TEST_SEAMS
    // Media addresses go to a closed loopback port: the pictures of the mix are asked of no
    // server on the internet when the event loop runs.
    tolvan::ApiConfig::setApiBaseForTesting(QStringLiteral("http://127.0.0.1:9"));
#endif
    constexpr int kMensajes = 10'000;
    Banco banco(kMensajes);
    tolvan::ModeloDelFeed modelo(*banco.controller, QStringLiteral("c0"));
    std::printf("messages in the chat: %d\n", modelo.rowCount());

    tolvan::ChatFeed feed;
    feed.resize(900, 700);
    feed.show();
    QImage lienzo(feed.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    std::printf("process set-up before the chat opens (first text, TLS backend): %.2f ms\n", prepararElProceso());
    const long rssAntes = rssKb();
    QElapsedTimer t;
    t.start();
    {
        tolvan::ChatFeed::Lote lote(feed);
        feed.setModelo(&modelo);
        feed.setEsGrupo(true);
    }
    lienzo.fill(Qt::white);
    feed.viewport()->render(&lienzo);
    const double apertura = static_cast<double>(t.nsecsElapsed()) / 1e6;
    std::printf("open to first painted frame: %.2f ms (goal <= 50)\n", apertura);
    std::printf("row layouts made for the first frame: %d\n", feed.estadisticas().disposicionesHechas);
    // With TOLVAN_FEED_PNG set, the first frame is also written there, to look at.
    if (qEnvironmentVariableIsSet("TOLVAN_FEED_PNG")) lienzo.save(qEnvironmentVariable("TOLVAN_FEED_PNG"));

    // Scroll from the newest to the oldest message, 120 px a frame (a fast wheel).
    double peor = 0, suma = 0;
    int cuadros = 0, cuadroPeor = 0;
    std::vector<double> tiempos;
    while (true) {
        const double d = frame(feed, lienzo);
        tiempos.push_back(d);
        if (cuadros == 8 && qEnvironmentVariableIsSet("TOLVAN_FEED_PNG"))
            lienzo.save(
                qEnvironmentVariable("TOLVAN_FEED_PNG").replace(QStringLiteral(".png"), QStringLiteral("-2.png")));
        if (d > peor) cuadroPeor = cuadros;
        peor = std::max(peor, d);
        suma += d;
        ++cuadros;
        const double antes = feed.desdeAbajo();
        feed.desplazarA(antes + 120);
        if (feed.desdeAbajo() <= antes) break;
    }
    const auto e = feed.estadisticas();
    std::sort(tiempos.begin(), tiempos.end());
    std::printf(
        "scroll end to end: %d frames, slowest %.2f ms (goal <= 16) at frame %d, 99th percentile %.2f ms, "
        "mean %.2f ms\n",
        cuadros, peor, cuadroPeor, tiempos[tiempos.size() * 99 / 100], suma / cuadros);
    std::printf("row layouts alive at most: %d (goal < 100); row layouts made in all: %d; widgets per row: 0\n",
                e.maxDisposicionesVivas, e.disposicionesHechas);
    std::printf("resident memory growth: %ld KiB\n", rssKb() - rssAntes);

    // Prepend a 50-message page while the view stays where it is.
    feed.desplazarA(feed.desdeAbajo() / 2);
    frame(feed, lienzo);
    tolvan::CronologiaDelChat* mensajes =
        tolvan::test::dentro(*banco.controller)._mensajesParaCambiar(QStringLiteral("c0"));
    tolvan::ModeloDelFeed::CambiosDeMensajes cambios;
    for (int i = 0; i < 50; ++i) {
        Json m = mensaje(999 - i);
        m["createdAtMs"] = kInicio - 60'000 * (i + 1);
        cambios.insertadas << QString::fromStdString(m["id"].get<std::string>());
        mensajes->insertarEn(0, std::move(m));
    }
    const double antes = feed.desdeAbajo();
    t.restart();
    modelo.aplicarCambios(cambios);
    const double prepend = static_cast<double>(t.nsecsElapsed()) / 1e6;
    const double siguiente = frame(feed, lienzo);
    std::printf("prepend 50 messages: %.2f ms (goal <= 5), next frame %.2f ms, position kept: %s\n", prepend, siguiente,
                feed.desdeAbajo() == antes && modelo.rowCount() == kMensajes + 50 ? "yes" : "NO");
    // For comparison: the feed's full reload over the model's rows (a page put before the
    // first row is taken without one).
    t.restart();
    feed.setNoLeidos(std::nullopt, 1);
    const double recarga = static_cast<double>(t.nsecsElapsed()) / 1e6;
    std::printf("  a full reload of the feed, for comparison: %.2f ms\n", recarga);

    // The formatter on a worst-case 8,000-unit text: openings of every delimiter that never
    // close, so a naive scan looks for a closing delimiter from every position.
    QString peorTexto;
    while (peorTexto.size() < 8000) peorTexto += QStringLiteral("*a _b ~c `d __e **f @g ");
    peorTexto.truncate(8000);
    tolvan::CacheDeFormato cache;
    tolvan::EstiloDeTramo base;
    base.color = Qt::black;
    t.restart();
    cache.tramosDe(QStringLiteral("x"), peorTexto, base, Qt::blue, {QStringLiteral("Ana")});
    const double primera = static_cast<double>(t.nsecsElapsed()) / 1e6;
    t.restart();
    cache.tramosDe(QStringLiteral("x"), peorTexto, base, Qt::blue, {QStringLiteral("Ana")});
    const double segunda = static_cast<double>(t.nsecsElapsed()) / 1e6;
    std::printf("formatter, 8000 units worst case: %.3f ms (goal <= 2), second time %.4f ms (cache)\n", primera,
                segunda);

    // The emoji scan (once per text, with the formatter's runs) over 8,000 units of faces,
    // flags, families and text, and over half of it: linear, so about twice the time.
    QString conEmojis;
    while (conEmojis.size() < 8000)
        conEmojis += QStringLiteral(
            "Hola 😀 ❤\uFE0F 🇦🇷 \U0001F468\u200D\U0001F469\u200D\U0001F467 👍🏽 1\uFE0F\u20E3 © ");
    conEmojis.truncate(8000);
    auto escanear = [](const QString& texto) {
        QElapsedTimer reloj;
        reloj.start();
        const auto rachas = tolvan::emojisDe(texto);
        const double ms = static_cast<double>(reloj.nsecsElapsed()) / 1e6;
        return std::make_pair(ms, rachas.size());
    };
    escanear(conEmojis);  // warm-up
    const auto [entero, cuantas] = escanear(conEmojis);
    const double mitad = escanear(conEmojis.left(4000)).first;
    std::printf("emoji scan, 8000 units with %zu emoji runs: %.3f ms; 4000 units: %.3f ms\n", cuantas, entero, mitad);

    feed.hide();
    for (const int cantidad : {10'000, 100'000}) medirUnaEdicionEn(cantidad);
    return 0;
}
