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

ResultadoDeRonda RondasDeChoque::ronda(int numero, uint32_t semilla) {
    ResultadoDeRonda r;
    r.semilla = semilla;
    auto problema = [&](const std::string& que) { r.problemas.push_back(que); };
    std::mt19937 azar(semilla);
    auto entre = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(azar); };

    // The kill point: after any send of the burst, at once, soon (the store or the socket
    // may be half-way), or after a while (confirmations may be coming back).
    const int matarTras = entre(0, kEnviosPorRonda - 1);
    const int modo = entre(0, 2);
    r.matarTrasUs = modo == 0 ? 0 : modo == 1 ? entre(1, 400) : entre(400, 20'000);
    r.enviados = matarTras + 1;
    const std::string prefijo = "Choque " + std::to_string(semilla) + " r" + std::to_string(numero) + " · ";
    const QString carpeta = dir_.filePath(QStringLiteral("ronda-%1").arg(numero));

    QProcess hijo;
    hijo.setProgram(QStringLiteral(TOLVAN_SEND_CRASH_CHILD));
    hijo.setArguments({carpeta, server_.baseUrl(), session_.token, session_.userId, kChat,
                       QString::fromStdString(prefijo), QString::number(kEnviosPorRonda), QString::number(matarTras),
                       QString::number(r.matarTrasUs), QString::number(semilla ^ 0x5eed)});
    hijo.start();
    if (!hijo.waitForStarted(10'000)) {
        problema("the child did not start");
        return r;
    }
    if (!hijo.waitForFinished(30'000)) {
        hijo.kill();
        hijo.waitForFinished(5000);
        problema("the child did not end in 30 s");
        return r;
    }
    if (hijo.exitStatus() != QProcess::CrashExit) {
        problema("the child was not killed: exit code " + std::to_string(hijo.exitCode()) + ", " +
                 hijo.readAllStandardError().toStdString());
        return r;
    }

    // What the server stored: frames that left before the kill may still be arriving.
    std::map<std::string, std::string> servidor;  // text -> server id
    std::map<std::string, int> copiasEnServidor;
    size_t anterior = SIZE_MAX;
    for (int intento = 0; intento < 20; ++intento) {
        servidor.clear();
        copiasEnServidor.clear();
        const auto respuesta =
            server_.get(QStringLiteral("/api/chats/%1/messages?limit=1000").arg(kChat), session_.token);
        if (respuesta.status != 200) {
            problema("the server's messages did not load: " + std::to_string(respuesta.status));
            return r;
        }
        for (const Json& m : respuesta.json()) {
            const std::string texto = textoDe(m);
            if (!empiezaCon(texto, prefijo)) continue;
            servidor[texto] = idDe(m);
            ++copiasEnServidor[texto];
        }
        if (servidor.size() == anterior) break;
        anterior = servidor.size();
        waitUntil([] { return false; }, 50);
    }
    for (const auto& [texto, n] : copiasEnServidor)
        if (n > 1) problema("on the server " + std::to_string(n) + " times: " + texto);
    r.enElServidor = int(servidor.size());

    // What the killed child left in its cache.
    auto almacen = std::make_shared<SqliteLocalStore>(carpeta);
    std::set<std::string> cache;
    try {
        runTask(almacen->init());
        for (const Json& m : runTask(almacen->loadMessages(kChat, 1000))) {
            const std::string texto = textoDe(m);
            if (empiezaCon(texto, prefijo)) cache.insert(texto);
        }
    } catch (const std::exception& e) {
        problema(std::string("the cache did not open: ") + e.what());
        return r;
    }
    r.enLaCache = int(cache.size());
    for (const auto& [texto, id] : servidor)
        if (!cache.count(texto)) problema("on the server but not in the cache it was sent from: " + texto);

    // A new client on the same cache file, signed in with the same device.
    WorkspaceController::Opciones o;
    o.repository = &repo_;
    o.deviceToken = session_.token;
    o.localStore = almacen;
    auto c = std::make_unique<WorkspaceController>(std::move(o));
    auto cerrar = [&] {
        c->dispose();
        c.reset();
    };
    try {
        runTask(c->loadFromBackend());
    } catch (const std::exception& e) {
        problema(std::string("the new client did not load: ") + e.what());
        cerrar();
        return r;
    }
    c->openChat(kChat);
    if (!waitUntil([&] { return c->mensajesCargados().count(kChat) > 0; }, 5000)) {
        problema("the chat did not load in the new client");
        cerrar();
        return r;
    }
    auto mostrados = [&] {
        std::vector<Json> out;
        const CronologiaDelChat* mensajes = c->mensajesDe(kChat);
        if (!mensajes) return out;
        for (const Json& m : *mensajes)
            if (m.is_object() && empiezaCon(textoDe(m), prefijo)) out.push_back(m);
        return out;
    };
    // Settled: nothing pending, and every text the server has shown with its id.
    auto asentado = [&] {
        std::set<std::string> conIdDelServidor;
        for (const Json& m : mostrados()) {
            if (estadoDe(m) == "pending") return false;
            const auto s = servidor.find(textoDe(m));
            if (s != servidor.end() && s->second == idDe(m)) conIdDelServidor.insert(s->first);
        }
        return conIdDelServidor.size() == servidor.size();
    };
    waitUntil(asentado, 5000);

    std::map<std::string, std::vector<Json>> copias;
    for (const Json& m : mostrados()) copias[textoDe(m)].push_back(m);
    for (const auto& [texto, lista] : copias) {
        if (!servidor.count(texto) && !cache.count(texto)) problema("shown but neither stored nor sent: " + texto);
        if (lista.size() > 1) problema("shown " + std::to_string(lista.size()) + " times: " + texto);
    }
    for (const auto& [texto, id] : servidor) {
        const auto it = copias.find(texto);
        if (it == copias.end()) {
            problema("on the server but not shown: " + texto);
            continue;
        }
        const Json& m = it->second.front();
        if (idDe(m) != id || estadoDe(m) == "failed" || estadoDe(m) == "pending")
            problema("not shown as the server's copy (" + id + "): " + m.dump());
        else
            ++r.confirmados;
    }
    for (const std::string& texto : cache) {
        if (servidor.count(texto)) continue;
        const auto it = copias.find(texto);
        if (it == copias.end()) {
            problema("in the cache but not shown: " + texto);
            continue;
        }
        const Json& m = it->second.front();
        const QString id = QString::fromStdString(idDe(m));
        std::optional<std::string_view> valor;
        if (const auto f = m.find("falloCodigo"); f != m.end() && f->is_string())
            valor = f->get_ref<const std::string&>();
        const auto codigo = CodigoDeFallo::desde(valor);
        if (estadoDe(m) != "failed" || !WorkspaceController::esNoEnviado(m) || (codigo && !codigo->reintentable()) ||
            !c->fraseDeFalloDeMensaje(id))
            problema("not shown as failed with a retry: " + m.dump());
        else
            ++r.fallidos;
    }
    std::set<std::string> alguno = cache;
    for (const auto& [texto, id] : servidor) alguno.insert(texto);
    r.nuncaSalieron = r.enviados - int(alguno.size());
    if (r.nuncaSalieron < 0) problema("more texts stored or sent than the child sent");
    cerrar();
    return r;
}

}  // namespace tolvan::test
