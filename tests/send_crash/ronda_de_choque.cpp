#include "ronda_de_choque.h"

#include "core/net/api_config.h"
#include "features/workspace/data/local/sqlite_local_store.h"
#include "features/workspace/domain/models/fallo_de_envio.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "support/run_task.h"

#include <QProcess>
#include <nlohmann/json.hpp>

#include <map>
#include <random>
#include <set>

namespace tolvan::test {
namespace {

const QString kChat = QStringLiteral("3");

std::string textoDe(const Json& m) {
    const auto it = m.find("text");
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::string idDe(const Json& m) {
    const auto it = m.find("id");
    if (it == m.end() || it->is_null()) return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string estadoDe(const Json& m) {
    const auto it = m.find("status");
    return it != m.end() && it->is_string() ? it->get<std::string>() : std::string();
}

bool empiezaCon(const std::string& texto, const std::string& prefijo) { return texto.rfind(prefijo, 0) == 0; }

}  // namespace

RondasDeChoque::RondasDeChoque() = default;

RondasDeChoque::~RondasDeChoque() { ApiConfig::setApiBaseForTesting(QString()); }

bool RondasDeChoque::preparar(std::string& error) {
    if (!dir_.isValid()) {
        error = "no temporary folder";
        return false;
    }
    if (!server_.start()) {
        error = "the dev server did not start: " + server_.lastError().toStdString();
        return false;
    }
    ApiConfig::setApiBaseForTesting(server_.baseUrl());
    session_ = server_.signInDemo();
    if (session_.token.isEmpty()) {
        error = "the demo sign-in failed";
        return false;
    }
    runTask(sesiones_.save(session_.token, session_.userId));
    return true;
}

// The state of one round, handed from step to step.
struct RondasDeChoque::Ronda {
    Ronda(ResultadoDeRonda& resultado, int n) : r(resultado), numero(n) {}

    ResultadoDeRonda& r;
    int numero;
    int matarTras = 0;                            // the send after which the child is killed
    std::string prefijo;                          // every text of the round starts with it
    QString carpeta;                              // the child's cache folder
    std::map<std::string, std::string> servidor;  // text -> server id
    std::set<std::string> cache;                  // texts the killed child's cache holds
    std::shared_ptr<SqliteLocalStore> almacen;    // that cache, opened again
    std::unique_ptr<WorkspaceController> c;       // the new client

    void problema(const std::string& que) { r.problemas.push_back(que); }
};

ResultadoDeRonda RondasDeChoque::ronda(int numero, uint32_t semilla) {
    ResultadoDeRonda r;
    r.semilla = semilla;
    Ronda actual(r, numero);
    elegirPuntoDeMuerte(actual);
    if (!matarHijo(actual) || !leerServidor(actual) || !leerCache(actual)) return r;
    if (abrirCliente(actual)) {
        auto copias = mostradosPorTexto(actual);
        revisarCopias(actual, copias);
        revisarConfirmados(actual, copias);
        revisarFallidos(actual, copias);
        std::set<std::string> alguno = actual.cache;
        for (const auto& [texto, id] : actual.servidor) alguno.insert(texto);
        r.nuncaSalieron = r.enviados - int(alguno.size());
        if (r.nuncaSalieron < 0) actual.problema("more texts stored or sent than the child sent");
    }
    cerrarCliente(actual);
    return r;
}

// The kill point: after any send of the burst, at once, soon (the store or the socket may
// be half-way), or after a while (confirmations may be coming back).
void RondasDeChoque::elegirPuntoDeMuerte(Ronda& actual) {
    ResultadoDeRonda& r = actual.r;
    std::mt19937 azar(r.semilla);
    auto entre = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(azar); };
    actual.matarTras = entre(0, kEnviosPorRonda - 1);
    const int modo = entre(0, 2);
    r.matarTrasUs = modo == 0 ? 0 : modo == 1 ? entre(1, 400) : entre(400, 20'000);
    r.enviados = actual.matarTras + 1;
    actual.prefijo = "Choque " + std::to_string(r.semilla) + " r" + std::to_string(actual.numero) + " · ";
    actual.carpeta = dir_.filePath(QStringLiteral("ronda-%1").arg(actual.numero));
}

// Runs the child until it kills itself; false when it did not start, did not end or ended
// otherwise.
bool RondasDeChoque::matarHijo(Ronda& actual) {
    QProcess hijo;
    hijo.setProgram(QStringLiteral(TOLVAN_SEND_CRASH_CHILD));
    hijo.setArguments({actual.carpeta, server_.baseUrl(), session_.token, session_.userId, kChat,
                       QString::fromStdString(actual.prefijo), QString::number(kEnviosPorRonda),
                       QString::number(actual.matarTras), QString::number(actual.r.matarTrasUs),
                       QString::number(actual.r.semilla ^ 0x5eed)});
    hijo.start();
    if (!hijo.waitForStarted(10'000)) {
        actual.problema("the child did not start");
        return false;
    }
    if (!hijo.waitForFinished(30'000)) {
        hijo.kill();
        hijo.waitForFinished(5000);
        actual.problema("the child did not end in 30 s");
        return false;
    }
    if (hijo.exitStatus() != QProcess::CrashExit) {
        actual.problema("the child was not killed: exit code " + std::to_string(hijo.exitCode()) + ", " +
                        hijo.readAllStandardError().toStdString());
        return false;
    }
    return true;
}

// What the server stored: frames that left before the kill may still be arriving, so the
// list is read again until it stops growing.
bool RondasDeChoque::leerServidor(Ronda& actual) {
    std::map<std::string, int> copiasEnServidor;
    size_t anterior = SIZE_MAX;
    for (int intento = 0; intento < 20; ++intento) {
        actual.servidor.clear();
        copiasEnServidor.clear();
        const auto respuesta =
            server_.get(QStringLiteral("/api/chats/%1/messages?limit=1000").arg(kChat), session_.token);
        if (respuesta.status != 200) {
            actual.problema("the server's messages did not load: " + std::to_string(respuesta.status));
            return false;
        }
        for (const Json& m : respuesta.json()) {
            const std::string texto = textoDe(m);
            if (!empiezaCon(texto, actual.prefijo)) continue;
            actual.servidor[texto] = idDe(m);
            ++copiasEnServidor[texto];
        }
        if (actual.servidor.size() == anterior) break;
        anterior = actual.servidor.size();
        waitUntil([] { return false; }, 50);
    }
    for (const auto& [texto, n] : copiasEnServidor)
        if (n > 1) actual.problema("on the server " + std::to_string(n) + " times: " + texto);
    actual.r.enElServidor = int(actual.servidor.size());
    return true;
}

// What the killed child left in its cache; everything the server has must be there
// (write-ahead).
bool RondasDeChoque::leerCache(Ronda& actual) {
    actual.almacen = std::make_shared<SqliteLocalStore>(actual.carpeta);
    try {
        runTask(actual.almacen->init());
        for (const Json& m : runTask(actual.almacen->loadMessages(kChat, 1000))) {
            const std::string texto = textoDe(m);
            if (empiezaCon(texto, actual.prefijo)) actual.cache.insert(texto);
        }
    } catch (const std::exception& e) {
        actual.problema(std::string("the cache did not open: ") + e.what());
        return false;
    }
    actual.r.enLaCache = int(actual.cache.size());
    for (const auto& [texto, id] : actual.servidor)
        if (!actual.cache.count(texto))
            actual.problema("on the server but not in the cache it was sent from: " + texto);
    return true;
}

// A new client on the same cache file, signed in with the same device, with the chat open
// and settled: nothing pending, and every text the server has shown with its id (or the
// wait's end). False when it did not load.
bool RondasDeChoque::abrirCliente(Ronda& actual) {
    WorkspaceController::Opciones o;
    o.repository = &repo_;
    o.deviceToken = session_.token;
    o.localStore = actual.almacen;
    actual.c = std::make_unique<WorkspaceController>(std::move(o));
    WorkspaceController& c = *actual.c;
    try {
        runTask(c.loadFromBackend());
    } catch (const std::exception& e) {
        actual.problema(std::string("the new client did not load: ") + e.what());
        return false;
    }
    c.openChat(kChat);
    if (!waitUntil([&] { return c.mensajesCargados().count(kChat) > 0; }, 5000)) {
        actual.problema("the chat did not load in the new client");
        return false;
    }
    // Settled: nothing pending, and every text the server has shown with its id. The wait is
    // long because a loaded machine (the whole suite in parallel) can take seconds to catch up.
    auto asentado = [&] {
        std::set<std::string> conIdDelServidor;
        for (const Json& m : mostrados(actual)) {
            if (estadoDe(m) == "pending") return false;
            const auto s = actual.servidor.find(textoDe(m));
            if (s != actual.servidor.end() && s->second == idDe(m)) conIdDelServidor.insert(s->first);
        }
        return conIdDelServidor.size() == actual.servidor.size();
    };
    waitUntil(asentado, 15000);
    return true;
}

// Closes the new client, then lets the loop run until the tasks it left let go of the
// cache, so that none of them outlives its round.
void RondasDeChoque::cerrarCliente(Ronda& actual) {
    if (actual.c) {
        actual.c->dispose();
        actual.c.reset();
    }
    const std::weak_ptr<SqliteLocalStore> almacen = actual.almacen;
    actual.almacen.reset();
    waitUntil([&] { return almacen.expired(); }, 5000);
}

// The round's texts the new client shows in the chat.
std::vector<Json> RondasDeChoque::mostrados(const Ronda& actual) {
    std::vector<Json> out;
    const CronologiaDelChat* mensajes = actual.c->mensajesDe(kChat);
    if (!mensajes) return out;
    for (const Json& m : *mensajes)
        if (m.is_object() && empiezaCon(textoDe(m), actual.prefijo)) out.push_back(m);
    return out;
}

std::map<std::string, std::vector<Json>> RondasDeChoque::mostradosPorTexto(const Ronda& actual) {
    std::map<std::string, std::vector<Json>> copias;
    for (const Json& m : mostrados(actual)) copias[textoDe(m)].push_back(m);
    return copias;
}

// Each text shown once, and only texts that were stored or sent.
void RondasDeChoque::revisarCopias(Ronda& actual, const Copias& copias) {
    for (const auto& [texto, lista] : copias) {
        if (!actual.servidor.count(texto) && !actual.cache.count(texto))
            actual.problema("shown but neither stored nor sent: " + texto);
        if (lista.size() > 1) actual.problema("shown " + std::to_string(lista.size()) + " times: " + texto);
    }
}

// Every text the server has is shown as the server's copy.
void RondasDeChoque::revisarConfirmados(Ronda& actual, const Copias& copias) {
    for (const auto& [texto, id] : actual.servidor) {
        const auto it = copias.find(texto);
        if (it == copias.end()) {
            actual.problema("on the server but not shown: " + texto);
            continue;
        }
        const Json& m = it->second.front();
        if (idDe(m) != id || estadoDe(m) == "failed" || estadoDe(m) == "pending")
            actual.problema("not shown as the server's copy (" + id + "): " + m.dump());
        else
            ++actual.r.confirmados;
    }
}

// Every text only the cache has is shown as failed, with a retry.
void RondasDeChoque::revisarFallidos(Ronda& actual, const Copias& copias) {
    for (const std::string& texto : actual.cache) {
        if (actual.servidor.count(texto)) continue;
        const auto it = copias.find(texto);
        if (it == copias.end()) {
            actual.problema("in the cache but not shown: " + texto);
            continue;
        }
        const Json& m = it->second.front();
        const QString id = QString::fromStdString(idDe(m));
        std::optional<std::string_view> valor;
        if (const auto f = m.find("falloCodigo"); f != m.end() && f->is_string())
            valor = f->get_ref<const std::string&>();
        const auto codigo = CodigoDeFallo::desde(valor);
        if (estadoDe(m) != "failed" || !WorkspaceController::esNoEnviado(m) || (codigo && !codigo->reintentable()) ||
            !actual.c->fraseDeFalloDeMensaje(id))
            actual.problema("not shown as failed with a retry: " + m.dump());
        else
            ++actual.r.fallidos;
    }
}

}  // namespace tolvan::test
