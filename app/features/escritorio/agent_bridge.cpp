/*
 * Moves data between the companion's files and the server: JSON lines found in each link's outbox
 * become HTTP posts, and incoming chat messages are appended to inbox files. start() must succeed
 * first, since it sets the paths, loads credentials and offsets and arms the timer. A pass of
 * _drainOutbox() rereads the links file, gathers new lines through tomarLineasNuevas(), then runs
 * them one by one through _execute() and publicar(). onMessage() shares the credentials and
 * network manager with the pass, but not its pasando_ guard. Both test a weak copy of vida_ after
 * an awaited post, because the bridge may be destroyed while they are suspended.
 */
#include "features/escritorio/agent_bridge.h"

#include "core/log.h"
#include "core/net/api_config.h"
#include "core/net/fin_de_respuesta.h"
#include "core/net/pedido_con_credencial.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <nlohmann/json.hpp>

#include <coroutine>
#include <stdexcept>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvan {
namespace {

constexpr QFileDevice::Permissions kSoloDueno = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The execute bit is what lets the owner reach the files inside a folder.
constexpr QFileDevice::Permissions kCarpetaDelDueno = kSoloDueno | QFileDevice::ExeOwner;

void log(const QString& texto) { logLine("puente", texto); }

// Makes the folder (with its parents) and leaves it readable by its owner only.
void carpetaPrivada(const QString& ruta) {
    // mkpath also succeeds on an existing folder, so permissions are tightened again on a later
    // start. Only the last folder of the path is restricted, which is why start() calls this once
    // per level.
    if (!QDir().mkpath(ruta) || !QFile::setPermissions(ruta, kCarpetaDelDueno)) {
        throw std::runtime_error("no se pudo crear " + ruta.toStdString());
    }
}

// Replaces the file with the bytes, readable by its owner only.
bool escribirPrivado(const QString& ruta, const QByteArray& bytes) {
    // QSaveFile writes to a temporary file and renames it on commit(), so a reader finds the old
    // content or the new, not half of it. A failed write() is remembered and makes commit() return
    // false, so its result needs no check of its own.
    QSaveFile archivo(ruta);
    if (!archivo.open(QIODevice::WriteOnly)) return false;
    archivo.write(bytes);
    if (!archivo.commit()) return false;
    return QFile::setPermissions(ruta, kSoloDueno);
}

std::optional<Json> leerJson(const QString& ruta) {
    QFile archivo(ruta);
    if (!archivo.open(QIODevice::ReadOnly)) return std::nullopt;
    return tryParseJsonBytes(archivo.readAll());
}

// The bytes after the last line feed are a line still being written.
qint64 finDeLaUltimaLinea(const QByteArray& bytes) { return bytes.lastIndexOf('\n') + 1; }

// A text that is not a string is sent as its JSON encoding, so the number 5 becomes "5". Missing
// and null give an empty string, which _execute() takes as nothing to send.
QString textoDelComando(const Json& comando) {
    const auto it = comando.find("text");
    if (it == comando.end() || it->is_null()) return {};
    if (it->is_string()) return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(encodeJson(*it));
}

}  // namespace

// clock_ must read the member opciones_, as the parameter has been moved from by then. That works
// because opciones_ is declared before clock_ in the class.
AgentBridge::AgentBridge(Opciones opciones, QObject* parent)
    : QObject(parent),
      opciones_(std::move(opciones)),
      clock_(opciones_.clock ? *opciones_.clock : Clock::system()),
      red_(std::make_unique<QNetworkAccessManager>()) {}

AgentBridge::~AgentBridge() {
    // Posts still waiting end now; their coroutines see the bridge gone and stop.
    vida_.reset();
    // abort() can emit finished() at once and so resume a waiting coroutine inside this loop.
    // Releasing vida_ first is what makes that coroutine see the bridge as gone.
    for (QNetworkReply* respuesta : red_->findChildren<QNetworkReply*>()) respuesta->abort();
}

AgentBridge& AgentBridge::instance() {
    // The application owns the bridge through qApp. The QPointer turns null when the bridge is
    // deleted with it, so a later call builds a new one instead of returning a dangling reference.
    static QPointer<AgentBridge> unico;
    if (!unico) unico = new AgentBridge(Opciones{std::nullopt, ApiConfig::apiBase(), nullptr}, qApp);
    return *unico;
}

bool AgentBridge::esIdDeEnlaceValido(const QString& id) {
    // Anchored at both ends of the whole text ("$" alone would also take an id ending in a
    // line feed).
    static const QRegularExpression patron(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,64}")));
    // The pattern has no dot or slash, so a valid id joined to inbox_ or outbox_ stays a plain
    // name inside that folder.
    return patron.match(id).hasMatch();
}

// A home given in the options wins even over a set environment; an empty variable counts as unset
// and the next one is tried.
std::optional<QString> AgentBridge::_home() const {
    if (opciones_.home) return opciones_.home;
    for (const char* variable : {"HOME", "USERPROFILE"}) {
        const QString valor = qEnvironmentVariable(variable);
        if (!valor.isEmpty()) return valor;
    }
    return std::nullopt;
}

namespace {

QString archivoDeEnlaces(const QString& home) { return home + QStringLiteral("/.config/tolvan-endpoint/links.json"); }

// The links file names credentials and chats: it counts only when it is a regular file of
// the user's own (a link to one counts when the link is the user's too) that nobody else
// may write, so that nobody else can bring in links of theirs.
bool esArchivoPropio(const QString& ruta) {
#if defined(Q_OS_UNIX)
    const QByteArray nativa = QFile::encodeName(ruta);
    struct stat info {};
    if (::lstat(nativa.constData(), &info) != 0) return false;
    // lstat() described the link itself. For a link, stat() overwrites info with the target, so
    // the tests below judge the target's type, owner and mode. A dangling link fails here.
    if (S_ISLNK(info.st_mode) && (info.st_uid != ::getuid() || ::stat(nativa.constData(), &info) != 0)) return false;
    // Mode 0644 passes, while 0664 fails on the group write bit.
    return S_ISREG(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
#else
    return QFileInfo(ruta).isFile();
#endif
}

}  // namespace

std::optional<Json> AgentBridge::leerEnlaces(const QString& home) {
    const QString ruta = archivoDeEnlaces(home);
    if (!QFileInfo::exists(ruta)) return std::nullopt;
    if (!esArchivoPropio(ruta)) {
        // The links file is read twice in a pass, so the flag keeps an unacceptable file from
        // filling the log.
        if (!enlacesAjenosAvisado_)
            log(QStringLiteral("Puente de agente: se ignora ") + ruta +
                QStringLiteral(": no es un archivo del usuario o otros pueden escribirlo"));
        enlacesAjenosAvisado_ = true;
        return std::nullopt;
    }
    // Cleared once the file passes the check, so that a later relapse is logged again.
    enlacesAjenosAvisado_ = false;
    return leerJson(ruta);
}

std::optional<QString> AgentBridge::idDeEnlace(const Json& entrada) {
    if (!entrada.is_object()) return std::nullopt;
    const auto it = entrada.find("id");
    if (it == entrada.end() || !it->is_string()) return std::nullopt;
    const QString id = QString::fromStdString(it->get<std::string>());
    if (esIdDeEnlaceValido(id)) return id;
    // Rejected ids are remembered for the bridge's lifetime because the same entry is met again on
    // each reading of the file.
    if (!idsRechazados_.contains(id)) {
        idsRechazados_.insert(id);
        log(QStringLiteral("Puente de agente: se ignora un enlace con un id que no sirve como nombre de archivo"));
    }
    return std::nullopt;
}

// When no link has a usable credential, the folders are still made but iniciado_ stays false, so
// start() can be called again later. After a success, further calls do nothing.
QCoro::Task<void> AgentBridge::start() {
    if (iniciado_) co_return;
    const auto home = _home();
    if (!home) co_return;
    base_ = *home + QStringLiteral("/.tolvan/agent-bridge");
    inbox_ = base_ + QStringLiteral("/inbox");
    outbox_ = base_ + QStringLiteral("/outbox");
    archivoDeOffsets_ = base_ + QStringLiteral("/.outbox-offsets.json");
    carpetaPrivada(*home + QStringLiteral("/.tolvan"));
    carpetaPrivada(base_);
    carpetaPrivada(inbox_);
    carpetaPrivada(outbox_);
    if (!_loadCreds(*home)) co_return;
    // Set before the first pass, which returns at once while this is false. Offsets must also be
    // loaded before that pass: a link without one is read from byte 0, which would post its old
    // lines again.
    iniciado_ = true;
    _loadOutboxOffsets();
    _publishManifest(*home);
    temporizador_ = clock_.repeating(kIntervaloMs, [this] { _drainOutbox(); });
    // The first pass starts now instead of after one interval. Its task is dropped here and in the
    // timer, and the coroutine runs on by itself.
    _drainOutbox();
}

// Returns whether any credential is held. A missing or malformed document leaves the previous
// credentials in place, whereas a valid one without links empties them. The new list is built
// aside and swapped in at the end.
bool AgentBridge::_loadCreds(const QString& home) {
    const auto doc = leerEnlaces(home);
    if (!doc || !doc->is_object()) return false;
    const auto lista = doc->find("links");
    if (lista != doc->end() && !lista->is_array()) return false;
    std::vector<std::pair<QString, QString>> nuevas;
    if (lista != doc->end()) {
        for (const Json& entrada : *lista) {
            const auto id = idDeEnlace(entrada);
            if (!id) continue;
            const auto cred = entrada.find("credential");
            if (cred == entrada.end() || !cred->is_string()) continue;
            const QString valor = QString::fromStdString(cred->get<std::string>());
            // A repeated id keeps its first position but takes the last credential: a=1, b=2, a=3
            // gives a=3, b=2.
            auto igual = std::find_if(nuevas.begin(), nuevas.end(), [&](const auto& p) { return p.first == *id; });
            if (igual != nuevas.end()) {
                igual->second = valor;
            } else {
                nuevas.emplace_back(*id, valor);
            }
        }
    }
    credenciales_ = std::move(nuevas);
    return !credenciales_.empty();
}

// Writes chats.json from the links file, including links that have no credential. A document
// without "links" produces an empty list, while a "links" that is not an array leaves the existing
// file untouched.
void AgentBridge::_publishManifest(const QString& home) {
    const auto doc = leerEnlaces(home);
    if (!doc || !doc->is_object()) return;
    const auto lista = doc->find("links");
    Json chats = Json::array();
    if (lista != doc->end()) {
        if (!lista->is_array()) return;
        for (const Json& entrada : *lista) {
            const auto id = idDeEnlace(entrada);
            if (!id) continue;
            Json nombre = "Chat";
            // The later key wins: "label" overrides "chatName", and "Chat" remains when neither is
            // a string.
            for (const char* clave : {"chatName", "label"}) {
                const auto it = entrada.find(clave);
                if (it != entrada.end() && it->is_string()) nombre = *it;
            }
            const auto chat = entrada.find("chatId");
            // A chatId that is missing or not a string is published as null, so the key is present
            // in each entry.
            chats.push_back(Json{{"linkId", id->toStdString()},
                                 {"name", nombre},
                                 {"chatId", chat != entrada.end() && chat->is_string() ? *chat : Json()}});
        }
    }
    escribirPrivado(base_ + QStringLiteral("/chats.json"), encodeJsonBytes(Json{{"chats", chats}}));
}

void AgentBridge::_loadOutboxOffsets() {
    offsets_.clear();
    const auto doc = leerJson(archivoDeOffsets_);
    if (doc && doc->is_object()) {
        bool bien = true;
        for (const auto& [clave, valor] : doc->items()) {
            // One value that is not a number discards the whole file, including offsets already
            // read, and the outboxes are measured afresh below.
            if (!valor.is_number()) {
                bien = false;
                break;
            }
            offsets_[QString::fromStdString(clave)] = static_cast<qint64>(valor.get<double>());
        }
        // An empty object is also valid: no offsets are held, and each outbox is then read from
        // its start.
        if (bien) return;
        offsets_.clear();
    }
    // First run (or a damaged file): what is already in the outboxes is old.
    const auto archivos = QDir(outbox_).entryInfoList({QStringLiteral("*.jsonl")}, QDir::Files);
    for (const QFileInfo& info : archivos) {
        // Only the last suffix is removed, so "a.b.jsonl" gives "a.b", which the id check refuses.
        const QString id = info.completeBaseName();
        if (!esIdDeEnlaceValido(id)) continue;
        QFile archivo(info.filePath());
        if (!archivo.open(QIODevice::ReadOnly)) continue;
        // For the bytes "a\nb\npar" the offset is 4: both complete lines are skipped, and "par" is
        // taken once its line feed arrives.
        offsets_[id] = finDeLaUltimaLinea(archivo.readAll());
    }
    _saveOutboxOffsets();
}

// Offsets of links no longer in the links file are kept and saved too, so a link that comes back
// resumes where it stopped.
void AgentBridge::_saveOutboxOffsets() {
    Json doc = Json::object();
    for (const auto& [id, offset] : offsets_) doc[id.toStdString()] = offset;
    escribirPrivado(archivoDeOffsets_, encodeJsonBytes(doc));
}

std::optional<QString> AgentBridge::credencialDe(const QString& linkId) const {
    for (const auto& [id, cred] : credenciales_)
        if (id == linkId) return cred;
    return std::nullopt;
}

// movido is only ever set here, never cleared, so one flag gathers the result for all links of a
// pass. A missing outbox is normal and leaves its offset alone.
bool AgentBridge::tomarLineasNuevas(const QString& linkId, Lote& lote, bool& movido) {
    QFile archivo(outbox_ + u'/' + linkId + QStringLiteral(".jsonl"));
    if (!archivo.exists()) return true;
    if (!archivo.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Puente de agente: no se pudo leer la salida de ") + linkId);
        return false;
    }
    const qint64 largo = archivo.size();
    // count() comes first because operator[] would insert a zero offset, which would later be
    // saved.
    const qint64 offset = offsets_.count(linkId) ? offsets_[linkId] : 0;
    if (largo < offset) {
        // Truncated or replaced: what it holds now is old, up to its last complete line.
        lector_.olvidar(linkId);
        // With offset 120 and a file now 40 bytes long whose last line feed is at byte 29, the
        // offset becomes 30 and nothing is posted.
        offsets_[linkId] = finDeLaUltimaLinea(archivo.readAll());
        movido = true;
        return true;
    }
    if (largo == offset) return true;
    const LectorDeSalida::Lectura lectura = lector_.leer(linkId, archivo, offset);
    if (!lectura.ok) {
        log(QStringLiteral("Puente de agente: la salida de ") + linkId +
            QStringLiteral(" no se pudo leer o no es UTF-8"));
        return false;
    }
    if (lectura.omitidas > 0)
        log(QStringLiteral("Puente de agente: se ignoran %1 líneas demasiado largas de la salida de %2")
                .arg(lectura.omitidas)
                .arg(linkId));
    if (lectura.offset == offset) return true;  // only a line still being written
    // The offset moves past the whole reading before the lines are parsed, so a blank line, broken
    // JSON or a value that is not an object is dropped for good, not retried.
    offsets_[linkId] = lectura.offset;
    movido = true;
    for (const QString& pieza : lectura.lineas) {
        const QString linea = pieza.trimmed();
        if (linea.isEmpty()) continue;
        auto comando = tryParseJson(linea.toStdString());
        if (comando && comando->is_object()) lote.comandos.push_back(std::move(*comando));
    }
    return true;
}

QCoro::Task<void> AgentBridge::_drainOutbox() {
    if (!iniciado_ || outbox_.isEmpty() || pasando_) co_return;
    // Stays true across the awaits below, so timer ticks that arrive during slow posts return at
    // once.
    pasando_ = true;
    const std::weak_ptr<int> vida = vida_;
    std::vector<Lote> lotes;
    bool movido = false;
    // Rereading the links file here lets added, changed or removed links take effect without a
    // restart.
    if (const auto home = _home()) {
        _loadCreds(*home);
        _publishManifest(*home);
    }
    // Nothing is awaited in this loop, so credenciales_ cannot be replaced while it is iterated.
    // Commands are collected first and run afterwards for that reason.
    for (const auto& [linkId, credencial] : credenciales_) {
        Lote lote{linkId, {}};
        const bool seguir = tomarLineasNuevas(linkId, lote, movido);
        if (!lote.comandos.empty()) lotes.push_back(std::move(lote));
        // Later links wait for another pass, but the batches already gathered still run and their
        // offsets are saved.
        if (!seguir) break;
    }
    // Saved before anything is posted: a quit in the middle of the posts does not send the
    // same lines again at the next start.
    if (movido) _saveOutboxOffsets();
    for (Lote& lote : lotes) {
        for (Json& comando : lote.comandos) {
            auto ejecucion = _execute(lote.linkId, std::move(comando));
            co_await ejecucion;
            // Once the bridge is gone no member may be touched, not even pasando_.
            if (vida.expired()) co_return;
        }
    }
    pasando_ = false;
    Q_EMIT pasadaTerminada();
}

// Unknown types and links without a credential are ignored. The result of publicar() is not used:
// a failed post is not repeated, since the saved offset is already past its line.
QCoro::Task<void> AgentBridge::_execute(QString linkId, Json command) {
    const auto credencial = credencialDe(linkId);
    if (!credencial) co_return;
    const auto tipo = command.find("type");
    if (tipo == command.end() || !tipo->is_string()) co_return;
    if (*tipo == "typing") {
        const auto it = command.find("isTyping");
        // Only a literal false stops the signal; a missing key, null or the string "false" counts
        // as typing.
        const bool escribiendo = !(it != command.end() && *it == Json(false));
        auto envio = publicar(*credencial, QStringLiteral("/api/links/typing"), Json{{"isTyping", escribiendo}});
        co_await envio;
    } else if (*tipo == "send") {
        const QString texto = textoDelComando(command);
        if (texto.isEmpty()) co_return;
        Json cuerpo{{"text", texto.toStdString()}};
        const auto respuesta = command.find("replyToId");
        // The value is forwarded with whatever JSON type it has; null is treated like a missing
        // key.
        if (respuesta != command.end() && !respuesta->is_null()) cuerpo["replyToId"] = *respuesta;
        auto envio = publicar(*credencial, QStringLiteral("/api/links/messages"), std::move(cuerpo));
        co_await envio;
    }
}

// Posts with the link's credential and gives true only for a 2xx status. The arguments are taken
// by value because the coroutine outlives the caller's expressions. Without a body, the post is
// empty and carries no content type.
QCoro::Task<bool> AgentBridge::publicar(QString credencial, QString ruta, std::optional<Json> cuerpo) {
    // A redirect is not followed: it would take the link's credential elsewhere, or make the
    // post a read.
    const HttpHeaders credencialDelEnlace = {{QStringLiteral("Authorization"), QStringLiteral("Bearer ") + credencial}};
    QNetworkRequest pedido = pedidoConCredencial(QUrl(opciones_.apiBase + ruta), credencialDelEnlace, "POST");
    pedido.setTransferTimeout(kTiempoDeConexionMs);
    QByteArray bytes;
    if (cuerpo) {
        pedido.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        bytes = encodeJsonBytes(*cuerpo);
    }
    QNetworkReply* respuesta = red_->post(pedido, bytes);
    // The reply belongs to red_ and can be deleted while this coroutine is suspended. After the
    // await only the reply is used, never a member of the bridge.
    QPointer<QNetworkReply> viva(respuesta);
    FinDeRespuesta fin{respuesta, {}};
    co_await fin;
    if (!viva) co_return false;
    // A timeout or connection failure leaves no status attribute, which reads as 0 and so counts
    // as failure.
    const int estado = respuesta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Deletion is deferred because this code may be running inside the reply's own finished()
    // signal.
    respuesta->deleteLater();
    co_return estado >= 200 && estado < 300;
}

// Reads the links file on each call, so a link added since the last pass already receives
// messages. Links without a credential are included: they get the inbox line but no read post.
QStringList AgentBridge::_linksForChat(const QString& chatId) {
    QStringList ids;
    const auto home = _home();
    if (!home) return ids;
    const auto doc = leerEnlaces(*home);
    if (!doc || !doc->is_object()) return ids;
    const auto lista = doc->find("links");
    if (lista == doc->end() || !lista->is_array()) return ids;
    for (const Json& entrada : *lista) {
        const auto id = idDeEnlace(entrada);
        if (!id) continue;
        const auto chat = entrada.find("chatId");
        if (chat != entrada.end() && chat->is_string() && QString::fromStdString(chat->get<std::string>()) == chatId)
            ids.append(*id);
    }
    return ids;
}

QCoro::Task<void> AgentBridge::onMessage(QString chatId, Json message) {
    if (!iniciado_ || !message.is_object() || message.value("isExternal", Json()) == Json(true)) co_return;
    const std::weak_ptr<int> vida = vida_;
    // A missing key becomes null, so each inbox line has the same five keys.
    const auto valor = [&message](const char* clave) {
        const auto it = message.find(clave);
        return it == message.end() ? Json() : *it;
    };
    const Json linea{{"chatId", chatId.toStdString()},
                     {"messageId", valor("id")},
                     {"from", valor("sender")},
                     {"text", valor("text")},
                     {"ts", valor("createdAtMs")}};
    const QByteArray bytes = encodeJsonBytes(linea) + '\n';
    // The list is a snapshot held by the coroutine, so changes to the links file during an await
    // do not disturb the loop.
    for (const QString& linkId : _linksForChat(chatId)) {
        const QString ruta = inbox_ + u'/' + linkId + QStringLiteral(".jsonl");
        QFile archivo(ruta);
        const bool nuevo = !archivo.exists();
        // flush() brings out write errors now, so a message is acknowledged as read only after its
        // line was handed to the system. A failure ends the delivery for the remaining links as
        // well.
        if (!archivo.open(QIODevice::Append) || archivo.write(bytes) != bytes.size() || !archivo.flush()) {
            log(QStringLiteral("Puente de agente: no se pudo escribir la entrada de ") + linkId);
            co_return;
        }
        archivo.close();
        // Permissions are set only on a file created here; an existing inbox keeps its own.
        if (nuevo) QFile::setPermissions(ruta, kSoloDueno);
        if (const auto credencial = credencialDe(linkId)) {
            auto leido = publicar(*credencial, QStringLiteral("/api/links/read"), std::nullopt);
            co_await leido;
            if (vida.expired()) co_return;
        }
    }
}

}  // namespace tolvan
