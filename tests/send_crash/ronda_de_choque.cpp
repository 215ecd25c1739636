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
const std::string kEditado = " (editado)";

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

bool borradoEn(const Json& m) {
    const auto it = m.find("deleted");
    return it != m.end() && it->is_boolean() && it->get<bool>();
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
    int matarTras = 0;                   // the send after which the child is killed
    std::string prefijo;                 // every text of the round starts with it
    QString carpeta;                     // the child's cache folder
    std::map<int, int64_t> enviadoEnUs;  // text i -> when the child sent it
    int64_t muerteUs = 0;
    std::map<std::string, std::string> borradosPorId;  // server id -> the deleted text
    std::set<std::string> anterioresCambiados;         // ids of earlier rounds' texts edited or deleted
    std::map<std::string, Json> servidorPorId;         // every message of the chat on the server
    std::map<std::string, EnElServidor> servidor;      // text of the burst -> its server copy
    std::set<std::string> cache;                       // texts of the burst the killed child's cache holds
    std::shared_ptr<SqliteLocalStore> almacen;         // that cache, opened again
    std::unique_ptr<WorkspaceController> c;            // the new client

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
        contarLosQueNoSalieron(actual);
        revisarCambiosDeAntes(actual);
    }
    cerrarCliente(actual);
    return r;
}

// The kill point: after any send of the second half of the burst, at once, soon (the store
// or the socket may be half-way), after a while (confirmations may be coming back), or
// after the UI thread was busy for kVidaMinimaUs right after two sends in a row.
void RondasDeChoque::elegirPuntoDeMuerte(Ronda& actual) {
    ResultadoDeRonda& r = actual.r;
    std::mt19937 azar(r.semilla);
    auto entre = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(azar); };
    actual.matarTras = entre(kEnviosPorRonda / 2, kEnviosPorRonda - 1);
    const int modo = entre(0, 3);
    r.ocupado = modo == 3;
    r.matarTrasUs = modo == 0 ? 0 : modo == 1 ? entre(1, 400) : modo == 2 ? entre(400, 20'000) : int(kVidaMinimaUs);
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
                       QString::number(actual.matarTras),
                       actual.r.ocupado ? QStringLiteral("ocupado") : QStringLiteral("bucle"),
                       QString::number(actual.r.matarTrasUs), QString::number(actual.r.semilla ^ 0x5eed)});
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
    leerBitacora(actual, hijo.readAllStandardOutput());
    return true;
}

// What the child wrote of its sends, edits, deletions and death.
void RondasDeChoque::leerBitacora(Ronda& actual, const QByteArray& salida) {
    for (const QByteArray& linea : salida.split('\n')) {
        const QList<QByteArray> partes = linea.trimmed().split(' ');
        const QByteArray que = partes.value(0);
        if (que == "envio" && partes.size() == 3) {
            actual.enviadoEnUs[partes[1].toInt()] = partes[2].toLongLong();
        } else if (que == "muerte" && partes.size() == 2) {
            actual.muerteUs = partes[1].toLongLong();
        } else if ((que == "edicion" || que == "borrado") && partes.size() == 4) {
            const std::string id = partes[1].toStdString();
            const int i = partes[2].toInt();
            que == "edicion" ? ++actual.r.ediciones : ++actual.r.borrados;
            if (i < 0)
                actual.anterioresCambiados.insert(id);
            else if (que == "borrado")
                actual.borradosPorId[id] = actual.prefijo + std::to_string(i);
        }
    }
    actual.r.enviados = int(actual.enviadoEnUs.size());
    if (actual.r.enviados != actual.matarTras + 1)
        actual.problema("the child reported " + std::to_string(actual.r.enviados) + " sends instead of " +
                        std::to_string(actual.matarTras + 1));
}

// The text of the burst a message stands for (an edited one for its first text, a
// tombstone for the text it had); empty for any other message.
std::string RondasDeChoque::claveDe(const Ronda& actual, const Json& m) {
    const std::string texto = textoDe(m);
    if (empiezaCon(texto, actual.prefijo)) {
        const bool editado = texto.size() > kEditado.size() &&
                             texto.compare(texto.size() - kEditado.size(), kEditado.size(), kEditado) == 0;
        return editado ? texto.substr(0, texto.size() - kEditado.size()) : texto;
    }
    if (borradoEn(m))
        if (const auto it = actual.borradosPorId.find(idDe(m)); it != actual.borradosPorId.end()) return it->second;
    return {};
}

// What the server stored: frames and requests that left before the kill may still be
// arriving, so the list is read again until it stops changing.
bool RondasDeChoque::leerServidor(Ronda& actual) {
    std::map<std::string, int> copiasEnServidor;
    Json anterior;
    for (int intento = 0; intento < 20; ++intento) {
        const auto respuesta =
            server_.get(QStringLiteral("/api/chats/%1/messages?limit=1000").arg(kChat), session_.token);
        if (respuesta.status != 200) {
            actual.problema("the server's messages did not load: " + std::to_string(respuesta.status));
            return false;
        }
        const Json lista = respuesta.json();
        if (lista == anterior) break;
        anterior = lista;
        waitUntil([] { return false; }, 50);
    }
    actual.servidor.clear();
    for (const Json& m : anterior) {
        actual.servidorPorId[idDe(m)] = m;
        const std::string clave = claveDe(actual, m);
        if (clave.empty()) continue;
        actual.servidor[clave] = EnElServidor{idDe(m), textoDe(m), borradoEn(m)};
        ++copiasEnServidor[clave];
    }
    for (const auto& [texto, n] : copiasEnServidor)
        if (n > 1) actual.problema("on the server " + std::to_string(n) + " times: " + texto);
    actual.r.enElServidor = int(actual.servidor.size());
    return true;
}

// What the killed child left in its cache; everything the server has must be there
// (write-ahead), except what a deletion the server took removed from it.
bool RondasDeChoque::leerCache(Ronda& actual) {
    actual.almacen = std::make_shared<SqliteLocalStore>(actual.carpeta);
    try {
        runTask(actual.almacen->init());
        for (const Json& m : runTask(actual.almacen->loadMessages(kChat, 1000)))
            if (const std::string clave = claveDe(actual, m); !clave.empty() && !borradoEn(m))
                actual.cache.insert(clave);
    } catch (const std::exception& e) {
        actual.problema(std::string("the cache did not open: ") + e.what());
        return false;
    }
    actual.r.enLaCache = int(actual.cache.size());
    for (const auto& [texto, copia] : actual.servidor)
        if (!copia.borrado && !actual.cache.count(texto))
            actual.problema("on the server but not in the cache it was sent from: " + texto);
    return true;
}

// A new client on the same cache file, signed in with the same device, with the chat open
// and settled: nothing pending, and every message the server has shown as the server has it
// (or the wait's end). False when it did not load.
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
    // The wait is long because a loaded machine (the whole suite in parallel) can take
    // seconds to catch up.
    auto asentado = [&] {
        std::map<std::string, Json> porId;
        for (const Json& m : mostrados(actual)) {
            if (estadoDe(m) == "pending") return false;
            porId[idDe(m)] = m;
        }
        for (const auto& [texto, copia] : actual.servidor) {
            const auto it = porId.find(copia.id);
            if (copia.borrado ? it != porId.end() && !borradoEn(it->second)
                              : it == porId.end() || textoDe(it->second) != copia.texto)
                return false;
        }
        const CronologiaDelChat* todos = c.mensajesDe(kChat);
        for (const std::string& id : actual.anterioresCambiados) {
            const auto s = actual.servidorPorId.find(id);
            if (s != actual.servidorPorId.end() && todos && !comoEnElServidor(todos->buscar(id), s->second))
                return false;
        }
        return true;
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

// The round's messages the new client shows in the chat.
std::vector<Json> RondasDeChoque::mostrados(const Ronda& actual) {
    std::vector<Json> out;
    const CronologiaDelChat* mensajes = actual.c->mensajesDe(kChat);
    if (!mensajes) return out;
    for (const Json& m : *mensajes)
        if (m.is_object() && !claveDe(actual, m).empty()) out.push_back(m);
    return out;
}

RondasDeChoque::Copias RondasDeChoque::mostradosPorTexto(const Ronda& actual) {
    Copias copias;
    for (const Json& m : mostrados(actual)) copias[claveDe(actual, m)].push_back(m);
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

// Every message the server has is shown as the server has it: with its id and its text, or,
// deleted, not with the text it had.
void RondasDeChoque::revisarConfirmados(Ronda& actual, const Copias& copias) {
    for (const auto& [texto, copia] : actual.servidor) {
        const auto it = copias.find(texto);
        const Json* m = it != copias.end() ? &it->second.front() : nullptr;
        if (copia.borrado) {
            if (m && !borradoEn(*m)) {
                ++actual.r.revertidos;
                actual.problema("a deletion the server took is shown undone: " + m->dump());
            } else {
                ++actual.r.confirmados;
            }
            continue;
        }
        if (!m) {
            actual.problema("on the server but not shown: " + texto);
            continue;
        }
        if (idDe(*m) != copia.id || estadoDe(*m) == "failed" || estadoDe(*m) == "pending") {
            actual.problema("not shown as the server's copy (" + copia.id + "): " + m->dump());
        } else if (textoDe(*m) != copia.texto) {
            ++actual.r.revertidos;
            actual.problema("shown with another text than the server's \"" + copia.texto + "\": " + m->dump());
        } else {
            ++actual.r.confirmados;
        }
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

// The texts neither stored nor sent; those the process outlived by kVidaMinimaUs were lost.
void RondasDeChoque::contarLosQueNoSalieron(Ronda& actual) {
    for (const auto& [i, cuando] : actual.enviadoEnUs) {
        const std::string texto = actual.prefijo + std::to_string(i);
        if (actual.servidor.count(texto) || actual.cache.count(texto)) continue;
        ++actual.r.nuncaSalieron;
        const int64_t vivio = actual.muerteUs - cuando;
        if (vivio >= kVidaMinimaUs) {
            ++actual.r.perdidos;
            actual.problema("lost: neither stored nor sent though the process lived " + std::to_string(vivio) +
                            " us after it: " + texto);
        }
    }
}

bool RondasDeChoque::comoEnElServidor(const Json* cliente, const Json& servidor) {
    if (!cliente) return true;
    if (borradoEn(servidor)) return borradoEn(*cliente);
    return !borradoEn(*cliente) && textoDe(*cliente) == textoDe(servidor);
}

// The texts of earlier rounds this child edited or deleted: the cache's sync point was
// past them, so only the cache itself or the server's reload request can bring the change.
void RondasDeChoque::revisarCambiosDeAntes(Ronda& actual) {
    const CronologiaDelChat* mensajes = actual.c->mensajesDe(kChat);
    for (const std::string& id : actual.anterioresCambiados) {
        const auto s = actual.servidorPorId.find(id);
        if (s == actual.servidorPorId.end() || !mensajes) continue;
        const Json* m = mensajes->buscar(id);
        if (comoEnElServidor(m, s->second)) continue;
        ++actual.r.revertidos;
        actual.problema("an earlier text is shown otherwise than the server has it (" + s->second.dump() +
                        "): " + m->dump());
    }
}

}  // namespace tolvan::test
