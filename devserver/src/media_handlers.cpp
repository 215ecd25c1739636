/*
 * Answers GETs for media by writing the HTTP/1.1 response by hand on the TCP socket, which lets a
 * body stall or break off halfway when a test asks for it. serveMedia is the way in: it counts the
 * path, checks the token, takes a fault rule if one applies, picks the body and hands it to
 * servirCuerpo, which works out the byte range and plays the stall or the cut. The control
 * handlers at the end add the rules and read the counts. Rules and counts live in function statics
 * and last until resetMediaFaults empties them.
 */
#include "media_handlers.h"
#include "handlers.h"

#include "core/json.h"
#include "core/log.h"
#include "server_context.h"
#include "teselas_handlers.h"
#include "workspace_state.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>
#include <nlohmann/json.hpp>

#include <map>
#include <vector>

namespace tolvan::devserver {
namespace {

enum class Falla { atascar, cortar, prohibido, noEsta };

// One planned fault. `path` is matched whole, or as a prefix when it ends in "*"; `restantes` is
// how many more GETs it will hit; `despues` is the number of body bytes sent before a stall or a
// cut, and plays no part in a 403 or 404.
struct ReglaDeMedio {
    QString path;
    Falla falla = Falla::noEsta;
    int restantes = 0;
    int64_t despues = 0;
};

std::vector<ReglaDeMedio>& reglas() {
    static std::vector<ReglaDeMedio> lista;
    return lista;
}

std::optional<ReglaDeMedio> tomarRegla(const QString& path) {
    for (auto& regla : reglas()) {
        if (regla.restantes <= 0) continue;
        const bool coincide = regla.path.endsWith(u'*') ? path.startsWith(regla.path.chopped(1)) : path == regla.path;
        if (!coincide) continue;
        --regla.restantes;
        return regla;
    }
    return std::nullopt;
}

QByteArray textoDeEstado(int estado) {
    switch (estado) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        default:
            return "Error";
    }
}

// `extra` must be empty or whole header lines, each ending in "\r\n", because the blank line that
// closes the headers is added straight after it.
void escribirCabecera(QTcpSocket* socket, int estado, const QByteArray& tipo, int64_t largo,
                      const QByteArray& extra = {}) {
    QByteArray cabecera = "HTTP/1.1 " + QByteArray::number(estado) + ' ' + textoDeEstado(estado) + "\r\n";
    cabecera += "Content-Type: " + tipo + "\r\n";
    cabecera += "Content-Length: " + QByteArray::number(largo) + "\r\n";
    cabecera += "Accept-Ranges: bytes\r\nConnection: close\r\n" + extra + "\r\n";
    socket->write(cabecera);
}

// Closes the connection once everything written has left the socket's buffer, so it is called
// after the last write. With an empty buffer no further bytesWritten signal would come, hence the
// direct close in that case.
void cerrarAlVaciar(QTcpSocket* socket) {
    QPointer<QTcpSocket> vivo(socket);
    if (socket->bytesToWrite() == 0) {
        socket->disconnectFromHost();
        return;
    }
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [vivo] {
        if (vivo && vivo->bytesToWrite() == 0) vivo->disconnectFromHost();
    });
}

void responderError(QTcpSocket* socket, int estado, const QString& texto) {
    // The body is encoded before the header is written because Content-Length needs its size.
    const QByteArray cuerpo = encodeJsonBytes(Json{{"error", texto.toStdString()}});
    escribirCabecera(socket, estado, "application/json", cuerpo.size());
    socket->write(cuerpo);
    cerrarAlVaciar(socket);
}

// "bytes=a-b", "bytes=a-", "bytes=-n" of a body of `total` bytes; none when absent,
// {-1,-1} when it cannot be satisfied.
std::optional<std::pair<int64_t, int64_t>> rangoPedido(const QByteArray& cabecera, int64_t total) {
    if (cabecera.isEmpty()) return std::nullopt;
    static const QRegularExpression forma(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto m = forma.match(QString::fromLatin1(cabecera.trimmed()));
    // Several ranges in one header, such as "bytes=0-1,5-6", do not match the form either and
    // count as impossible to satisfy.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(2).isEmpty()))
        return std::pair<int64_t, int64_t>{-1, -1};
    // Both ends are inclusive. With a total of 1000, "bytes=200-499" gives {200,499},
    // "bytes=990-2000" is trimmed to {990,999}, "bytes=-100" gives {900,999}, and "bytes=-5000"
    // starts at 0.
    int64_t desde = 0;
    int64_t hasta = total - 1;
    if (m.captured(1).isEmpty()) {
        desde = std::max<int64_t>(0, total - m.captured(2).toLongLong());
    } else {
        desde = m.captured(1).toLongLong();
        if (!m.captured(2).isEmpty()) hasta = std::min<int64_t>(hasta, m.captured(2).toLongLong());
    }
    // An empty body satisfies no range, since `desde` can't be below a total of 0. "bytes=-0"
    // fails here too, because it starts at `total`.
    if (desde >= total || desde > hasta) return std::pair<int64_t, int64_t>{-1, -1};
    return std::pair<int64_t, int64_t>{desde, hasta};
}

void servirCuerpo(QTcpSocket* socket, const QByteArray& cuerpo, const QByteArray& tipo, const QByteArray& rango,
                  const std::optional<ReglaDeMedio>& regla) {
    const int64_t total = cuerpo.size();
    int estado = 200;
    int64_t desde = 0;
    int64_t hasta = total - 1;
    QByteArray extra;
    if (const auto pedido = rangoPedido(rango, total)) {
        // A negative start is the mark of an impossible range. The 416 carries no body and tells
        // the client the real size; a stall or cut rule has no effect on it.
        if (pedido->first < 0) {
            escribirCabecera(socket, 416, tipo, 0, "Content-Range: bytes */" + QByteArray::number(total) + "\r\n");
            cerrarAlVaciar(socket);
            return;
        }
        estado = 206;
        desde = pedido->first;
        hasta = pedido->second;
        extra = "Content-Range: bytes " + QByteArray::number(desde) + '-' + QByteArray::number(hasta) + '/' +
                QByteArray::number(total) + "\r\n";
    }
    // Both ends count, so 200-499 is 300 bytes. An empty body without a range has `hasta` at -1
    // and comes out as 0.
    const int64_t largo = hasta - desde + 1;
    escribirCabecera(socket, estado, tipo, largo, extra);
    // The header already promised `largo` bytes, so sending fewer is what the client notices as a
    // fault. If `despues` is larger than `largo`, the whole part goes out and only the end of the
    // connection differs.
    if (regla && (regla->falla == Falla::atascar || regla->falla == Falla::cortar)) {
        socket->write(cuerpo.mid(desde, std::min(largo, regla->despues)));
        socket->flush();
        // A stall keeps the connection open and silent until the client gives up.
        if (regla->falla == Falla::cortar) cerrarAlVaciar(socket);
        return;
    }
    socket->write(cuerpo.mid(desde, largo));
    cerrarAlVaciar(socket);
}

// Byte i depends on i alone (7, 38, 69, ...; the pattern repeats every 256 bytes), so ranges
// fetched in separate requests fit together and can be checked against the formula.
QByteArray generado(int64_t bytes) {
    QByteArray cuerpo(bytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < cuerpo.size(); ++i) cuerpo[i] = static_cast<char>((i * 31 + 7) & 0xFF);
    return cuerpo;
}

// The scheme is compared without regard to case. The size must exceed 7 so that something follows
// "Bearer "; otherwise the result is an empty token.
std::string tokenDe(const QHttpServerRequest& request) {
    const QByteArray header = request.value("Authorization").trimmed();
    if (header.size() > 7 && header.first(7).compare("Bearer ", Qt::CaseInsensitive) == 0) {
        return header.sliced(7).trimmed().toStdString();
    }
    return {};
}

// Media GETs by path, without the query. The count goes up before the token and the faults are
// looked at, so refused requests are included.
std::map<QString, int>& pedidos() {
    static std::map<QString, int> cuenta;
    return cuenta;
}

}  // namespace

void resetMediaFaults() {
    reglas().clear();
    pedidos().clear();
}

// Gives false, with nothing written, when the request is not for media and the caller still has to
// deal with it. True means the response, even an error or a deliberate stall, has been started
// here and nobody else should write to the socket.
bool serveMedia(ServerContext& ctx, const QHttpServerRequest& request, QTcpSocket* socket, bool testMode) {
    if (request.method() != QHttpServerRequest::Method::Get || !socket) return false;
    // The path keeps its percent escapes; the check for '%' in upload names further down relies on
    // that.
    const QString path = request.url().path(QUrl::FullyEncoded);
    const bool subido = path.startsWith(QLatin1String("/uploads/"));
    // Generated bodies exist only in test mode and for callers on the same machine. They skip the
    // token check, which covers uploads alone.
    const bool deControl = testMode && path.startsWith(QLatin1String("/__control/media/generado/")) &&
                           request.remoteAddress().isLoopback();
    if (!subido && !deControl) return false;
    ++pedidos()[path];
    if (subido && !ctx.state.userForToken(tokenDe(request))) {
        responderError(socket, 401, QStringLiteral("Tu sesión no es válida o se cerró. Volvé a entrar."));
        return true;
    }
    // Taken after the token check, so that a 401 does not use up one of the rule's hits.
    const std::optional<ReglaDeMedio> regla = testMode ? tomarRegla(path) : std::nullopt;
    if (regla && regla->falla == Falla::prohibido) {
        responderError(socket, 403, QStringLiteral("No tenés acceso a este archivo."));
        return true;
    }
    if (regla && regla->falla == Falla::noEsta) {
        responderError(socket, 404, QStringLiteral("El archivo ya no está en el servidor."));
        return true;
    }
    const QByteArray rango = request.value("Range");
    if (deControl) {
        // A missing or non-numeric "bytes" reads as 0 and gives an empty body; the ceiling is 200
        // MiB, since the body is built in memory.
        const int64_t bytes = QUrlQuery(request.url()).queryItemValue(QStringLiteral("bytes")).toLongLong();
        servirCuerpo(socket, generado(std::clamp<int64_t>(bytes, 0, 200LL * 1024 * 1024)), "application/octet-stream",
                     rango, regla);
        return true;
    }
    const QString nombre = path.mid(QStringLiteral("/uploads/").size());
    // The two names beginning with "_" are settled before the uploads are searched, so an upload
    // stored under either of them would not be reached.
    if (nombre == QLatin1String("_vista-previa")) {
        servirCuerpo(socket, imagenDeVistaPrevia(QUrlQuery(request.url()).queryItemValue(QStringLiteral("url"))),
                     "image/png", rango, regla);
        return true;
    }
    if (nombre == QLatin1String("_video-de-muestra.webm")) {
        // The sample video made at build time (see devserver/CMakeLists.txt).
        QFile muestra(QStringLiteral(TOLVAN_VIDEO_DE_MUESTRA));
        if (!muestra.open(QIODevice::ReadOnly)) {
            responderError(socket, 404, QStringLiteral("No existe ese archivo."));
            return true;
        }
        servirCuerpo(socket, muestra.readAll(), "video/webm", rango, regla);
        return true;
    }
    const auto it = ctx.uploads.find(nombre);
    QFile archivo(QDir(ctx.uploadsDir).filePath(nombre));
    // The order matters: the file is opened only after the name has proved to be a plain one that
    // is registered in the uploads. Past this check `it` is valid and supplies the content type.
    if (nombre.contains(u'/') || nombre.contains(u'%') || it == ctx.uploads.end() ||
        !archivo.open(QIODevice::ReadOnly)) {
        responderError(socket, 404, QStringLiteral("No existe ese archivo."));
        return true;
    }
    servirCuerpo(socket, archivo.readAll(), it->second, rango, regla);
    return true;
}

namespace handlers {

// GET /api/link-preview?url=…
static Reply linkPreview(ServerContext&, const Request& request) {
    const QString url = request.query.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
    const QUrl pagina(url);
    if (url.isEmpty() || !pagina.isValid() || pagina.host().isEmpty()) {
        return Reply::error(400, QStringLiteral("Hace falta una dirección \"url\"."));
    }
    // Pages of hosts ending in ".sin-vista" have nothing to preview.
    if (pagina.host().endsWith(QLatin1String(".sin-vista"))) return Reply::json(200, Json(nullptr));
    // Every field comes from the parsed address alone; the page itself is not fetched.
    Json vista = {
        {"url", url.toStdString()},
        {"dominio", pagina.host().toStdString()},
        {"titulo", QString(QStringLiteral("Página de ") + pagina.host()).toStdString()},
        {"descripcion", QString(QStringLiteral("Vista previa de ") + pagina.path()).toStdString()},
        {"sitio", pagina.host().toStdString()},
        {"imagen", QString(pagina.scheme() + QStringLiteral("://") + pagina.host() + QStringLiteral("/imagen.png"))
                       .toStdString()},
        {"proporcion", 1.91}};
    return Reply::json(200, vista);
}

// POST /__control/media {"path": "/uploads/*", "fault": "stall"|"cut"|"403"|"404",
// "count"?: 1, "after"?: bytes sent before a stall or a cut}
static Reply controlMediaFault(ServerContext&, const Request& request) {
    const auto body = request.jsonObject();
    if (!body) return Reply::error(400, QStringLiteral("Hace falta un objeto JSON."));
    const QString path = QString::fromStdString(body->value("path", std::string()));
    const std::string falla = body->value("fault", std::string());
    const int count = body->value("count", 1);
    const int64_t despues = body->value("after", int64_t{0});
    // The rule starts as a 404, so the chain below changes it for the other three faults and only
    // has to refuse unknown words.
    ReglaDeMedio regla{path, Falla::noEsta, count, despues};
    if (falla == "stall") {
        regla.falla = Falla::atascar;
    } else if (falla == "cut") {
        regla.falla = Falla::cortar;
    } else if (falla == "403") {
        regla.falla = Falla::prohibido;
    } else if (falla != "404") {
        return Reply::error(400, QStringLiteral("\"fault\" es \"stall\", \"cut\", \"403\" o \"404\"."));
    }
    // A count of 0 would make a rule that never applies, and an "after" of -1 would reach mid() as
    // "up to the end" and send everything.
    if (path.isEmpty() || count < 1 || despues < 0) {
        return Reply::error(400, QStringLiteral("Hace falta \"path\", \"count\" >= 1 y \"after\" >= 0."));
    }
    reglas().push_back(regla);
    return Reply::json(200, Json{{"ok", true}, {"count", count}});
}

// GET /__control/media/pedidos: {path: media GETs answered} since the last reset
static Reply controlMediaRequests(ServerContext&, const Request&) {
    // Starts as an object so that the answer is {} rather than null when nothing has been
    // requested.
    Json cuenta = Json::object();
    for (const auto& [path, n] : pedidos()) cuenta[path.toStdString()] = n;
    return Reply::json(200, cuenta);
}

// Link previews and the media faults of tests.
const Route kRutasDeMedios[] = {
    {"GET", "/api/link-preview", Access::Device, &linkPreview},
    {"POST", "/__control/media", Access::Control, &controlMediaFault},
    {"GET", "/__control/media/pedidos", Access::Control, &controlMediaRequests},
};

std::span<const Route> rutasDeMedios() { return kRutasDeMedios; }

}  // namespace handlers
}  // namespace tolvan::devserver
