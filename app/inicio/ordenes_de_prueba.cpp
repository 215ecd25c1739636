/*
 * Lets a test steer and measure the running program through text commands on standard input, with
 * one line on standard output for each non-empty command. A socket notifier wakes leer(), which
 * gathers bytes into whole lines and passes them to atender(); that one acts on the workspace view
 * or builds the JSON report. Everything runs inside the Qt event loop, so answers keep the order
 * of the commands. It starts only when TOLVAN_PRUEBA_ORDENES is set.
 */
#include "inicio/ordenes_de_prueba.h"

#if defined(TOLVAN_TEST_SEAMS)

#include "core/medidor_de_turnos.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/views/workspace_view.h"
#include "features/workspace/presentation/widgets/contenido/nota_de_voz.h"
#include "features/workspace/presentation/widgets/feed/chat_feed.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <unistd.h>

namespace tolvan {
namespace {

// VmRSS and VmHWM of /proc/self/status, in KiB.
std::pair<int64_t, int64_t> memoriaResidente() {
    QFile estado(QStringLiteral("/proc/self/status"));
    int64_t ahora = 0, pico = 0;
    if (!estado.open(QIODevice::ReadOnly)) return {0, 0};
    // The file is read whole because /proc files report size zero. simplified() folds tabs and
    // runs of spaces, so "VmRSS:   20480 kB" splits into "VmRSS:", "20480" and "kB", and the
    // second part is the number.
    for (const QByteArray& linea : estado.readAll().split('\n')) {
        const QList<QByteArray> partes = linea.simplified().split(' ');
        if (partes.size() < 2) continue;
        if (partes[0] == "VmRSS:") ahora = partes[1].toLongLong();
        if (partes[0] == "VmHWM:") pico = partes[1].toLongLong();
    }
    return {ahora, pico};
}

void responder(const std::string& linea) {
    std::fputs(linea.c_str(), stdout);
    std::fputc('\n', stdout);
    // Standard output is block-buffered on a pipe; without the flush the test would wait for an
    // answer still held in the buffer.
    std::fflush(stdout);
}

class OrdenesDePrueba final : public QObject {
public:
    explicit OrdenesDePrueba(QWidget* root) : QObject(root), root_(root), lector_(STDIN_FILENO, QSocketNotifier::Read) {
        connect(&lector_, &QSocketNotifier::activated, this, [this] { leer(); });
    }

private:
    void leer() {
        char trozo[4096];
        // One read per wake-up, so the call does not block the interface; bytes beyond 4096 make
        // the notifier fire again.
        const ssize_t n = ::read(STDIN_FILENO, trozo, sizeof trozo);
        if (n <= 0) {
            // Standard input closed: nothing more will come.
            lector_.setEnabled(false);
            return;
        }
        pendiente_.append(trozo, static_cast<qsizetype>(n));
        // A read may hold several commands or part of one: "turnos\ninf" runs "turnos" and keeps
        // "inf", and a later "orme\n" completes "informe". Decoding whole lines also keeps UTF-8
        // characters split between reads intact.
        for (qsizetype fin = pendiente_.indexOf('\n'); fin >= 0; fin = pendiente_.indexOf('\n')) {
            const QByteArray orden = pendiente_.left(fin).trimmed();
            pendiente_.remove(0, fin + 1);
            if (!orden.isEmpty()) atender(QString::fromUtf8(orden));
        }
    }

    // Looked up for each command, since signing in or out replaces the view; null while no
    // workspace is shown.
    WorkspaceView* vista() const { return root_ ? root_->findChild<WorkspaceView*>() : nullptr; }

    void atender(const QString& orden) {
        if (orden == QLatin1String("turnos")) {
            turnos_.empezar();
            responder("turnos");
        } else if (orden == QLatin1String("informe")) {
            responder("informe " + informe().dump());
        } else if (orden == QLatin1String("abajo")) {
            if (WorkspaceView* v = vista())
                if (auto* feed = v->findChild<ChatFeed*>()) feed->irAlFinal();
            responder("abajo");
        } else if (orden.startsWith(QLatin1String("reproducir "))) {
            const QString id = orden.section(u' ', 1).trimmed();
            responder(reproducir(id) ? "reproducir " + id.toStdString() : std::string("reproducir -"));
        } else {
            responder("desconocida");
        }
    }

    bool reproducir(const QString& id) {
        WorkspaceView* v = vista();
        if (!v) return false;
        WorkspaceController& c = v->controller();
        const CronologiaDelChat* mensajes = c.mensajesDe(c.activeChatId());
        // Only the active chat is searched. The id becomes a position because playChatAudio takes
        // an index, and a message that is not audio is refused.
        const std::optional<size_t> p = mensajes ? mensajes->posicionDe(id.toStdString()) : std::nullopt;
        if (!p || mensajes->en(*p).value("type", std::string()) != "audio") return false;
        const Json& nota = mensajes->en(*p);
        // A missing or non-numeric duration becomes 10; a fractional one is truncated, so 7.8
        // gives 7.
        const auto duracion = nota.find("duration");
        c.playChatAudio(static_cast<int>(*p),
                        duracion != nota.end() && duracion->is_number() ? duracion->get<int>() : 10);
        return true;
    }

    // Keys appear only when there is something to report: without a workspace view the answer
    // holds just the turn and memory figures, and "mensajes" and "ultimo" need a non-empty chat.
    Json informe() {
        Json r = Json::object();
        r["turnoMaximoMs"] = turnos_.maximoMs();
        r["turnosLargos"] = turnos_.largos();
        const auto [rss, pico] = memoriaResidente();
        r["rssKiB"] = rss;
        r["rssPicoKiB"] = pico;
        WorkspaceView* v = vista();
        if (!v) return r;
        WorkspaceController& c = v->controller();
        r["chat"] = c.activeChatId().toStdString();
        if (const CronologiaDelChat* mensajes = c.mensajesDe(c.activeChatId()); mensajes && !mensajes->empty()) {
            r["mensajes"] = mensajes->size();
            r["ultimo"] = mensajes->en(mensajes->size() - 1).value("text", std::string());
        }
        if (auto* feed = v->findChild<ChatFeed*>()) {
            const ChatFeed::Estadisticas e = feed->estadisticas();
            r["feed"] = {{"pinturas", e.pinturas},
                         {"disposicionesHechas", e.disposicionesHechas},
                         {"disposicionesVivas", e.disposicionesVivas},
                         {"filasPintadas", e.filasPintadas},
                         {"visible", feed->isVisible()}};
            Json visibles = Json::array();
            // A partly shown row counts: in a viewport 600 high, a row starting at 590 is listed
            // and one starting at 600 is not.
            for (const ChatFeed::FilaVisible& f : feed->filasVisibles())
                if (f.rect.intersects(feed->viewport()->rect())) visibles.push_back(f.id.toStdString());
            r["visibles"] = std::move(visibles);
            if (const auto& sonando = feed->notas()->reproduccion().sonando) r["sonando"] = sonando->toStdString();
        }
        return r;
    }

    QPointer<QWidget> root_;
    QSocketNotifier lector_;
    QByteArray pendiente_;
    MedidorDeTurnos turnos_;
};

}  // namespace

void escucharOrdenesDePrueba(QWidget* root) {
    if (!qEnvironmentVariableIsSet("TOLVAN_PRUEBA_ORDENES") || !root) return;
    // No pointer is kept because root, as the QObject parent, deletes the listener.
    new OrdenesDePrueba(root);
}

}  // namespace tolvan

#endif
