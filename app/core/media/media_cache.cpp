/*
 * Keeps downloaded media as files in one folder, named by a key derived from the address.
 * cachedMediaPath() registers the caller's progress listener, then waits for a download already
 * running for that key or runs _bajar(), which returns the stored file or fetches it into a .part
 * file and renames it. Two static tables, running downloads and listeners, link callers of the
 * same key; they have no lock, so calls must come from one thread. A failed download yields none,
 * while an invalid address throws.
 */
#include "core/media/media_cache.h"

#include "core/archivos_privados.h"
#include "core/log.h"
#include "core/media/bajada_por_partes.h"
#include "core/media/resultado_compartido.h"
#include "core/net/api_config.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

#include <map>
#include <memory>
#include <stdexcept>

namespace tolvan {
namespace {

using Camino = std::optional<QString>;

std::map<QString, ResultadoCompartido<Camino>>& enCurso() {
    static std::map<QString, ResultadoCompartido<Camino>> tabla;
    return tabla;
}

std::map<QString, std::map<uint64_t, OyenteDeAvance>>& oyentes() {
    static std::map<QString, std::map<uint64_t, OyenteDeAvance>> tabla;
    return tabla;
}

QNetworkAccessManager& red() {
    if (ajustesDeMediaCache().red) return *ajustesDeMediaCache().red;
    static QNetworkAccessManager* propia = new QNetworkAccessManager();
    return *propia;
}

// The extension of the address's last segment, lower-case, when it is 1 to 8 letters or
// digits; empty otherwise.
QString extensionLimpia(const QUrl& direccion) {
    // "Foto.JPG" gives "jpg" and "a.tar.gz" gives "gz"; a final dot gives nothing. fileName()
    // leaves the query out.
    const QString segmento = direccion.fileName(QUrl::FullyDecoded);
    const qsizetype punto = segmento.lastIndexOf(u'.');
    if (punto < 0) return {};
    const QString ext = segmento.mid(punto + 1).toLower();
    static const QRegularExpression valida(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9]{1,8}")));
    return valida.match(ext).hasMatch() ? ext : QString();
}

void avisarAvance(const QString& clave, double fraccion) {
    const auto it = oyentes().find(clave);
    if (it == oyentes().end()) return;
    const auto copia = it->second;  // a listener may register or leave while we call
    for (const auto& [id, oyente] : copia) oyente(fraccion);
}

QCoro::Task<Camino> _bajar(QUrl direccion, QString clave) {
    const QString ruta = QDir(carpetaDeMediaCache()).filePath(clave);
    // Only whole bodies are renamed to this path, so a non-empty file is taken as finished; an
    // empty one counts as missing.
    if (QFileInfo info(ruta); info.exists() && info.size() > 0) co_return ruta;

    const QString parcial = ruta + QStringLiteral(".part");
    auto archivo = std::make_shared<QFile>(parcial);
    if (!archivo->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logLine("media_cache", QStringLiteral("no se pudo bajar ") + direccion.toString() + QStringLiteral(": ") +
                                   archivo->errorString());
        co_return std::nullopt;
    }
    int ultimo = -1;
    bool oyenteFallo = false;
    OpcionesDeBajada opciones;
    opciones.inactividadMs = ajustesDeMediaCache().inactividadMs;
    opciones.alRecibir = [archivo](const QByteArray& parte) { return archivo->write(parte) == parte.size(); };
    opciones.alAvanzar = [&ultimo, &oyenteFallo, clave](int64_t recibido, int64_t esperado) {
        const int pct = porcentajeDe(recibido, esperado);
        // Chunks that leave the percentage unchanged are silent; a new one, say 37, is passed on
        // as 0.37.
        if (pct < 0 || pct == ultimo) return;
        ultimo = pct;
        try {
            avisarAvance(clave, pct / 100.0);
        } catch (...) {
            // The exception must not cross the download's callback; the flag makes the result a
            // failure afterwards, even with a complete body.
            oyenteFallo = true;
        }
    };
    auto bajada = bajarPorPartes(red(), direccion, ApiConfig::mediaHeadersFor(direccion), std::move(opciones));
    const ResultadoDeBajada resultado = co_await std::move(bajada);
    // Closed before the rename or removal below, which Windows refuses for a file opened this way.
    archivo->close();

    if (resultado.estado != 0 && resultado.estado != 200) {
        logLine("media_cache", clave + QStringLiteral(" → HTTP ") + QString::number(resultado.estado));
        QFile::remove(parcial);
        co_return std::nullopt;
    }
    QString error = resultado.error;
    if (resultado.completa() && oyenteFallo) error = QStringLiteral("un oyente del avance falló");
    if (resultado.completa() && !oyenteFallo) {
        QFile::remove(ruta);  // an empty file left from before
        // QFile::rename() does not replace an existing file, hence the removal above.
        if (QFile::rename(parcial, ruta)) co_return ruta;
        error = QStringLiteral("no se pudo renombrar el archivo parcial");
    }
    logLine("media_cache", QStringLiteral("no se pudo bajar ") + direccion.toString() + QStringLiteral(": ") + error);
    QFile::remove(parcial);
    co_return std::nullopt;
}

}  // namespace

AjustesDeMediaCache& ajustesDeMediaCache() {
    static AjustesDeMediaCache ajustes;
    return ajustes;
}

QString carpetaDeMediaCache() {
    QString carpeta = ajustesDeMediaCache().carpeta;
    if (carpeta.isEmpty()) {
        carpeta = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/media_cache");
    }
    carpetaSoloDelUsuario(carpeta);
    return carpeta;
}

// The name is "med_", 40 hex digits of the address's SHA-256 and the extension, at most 53
// characters. The text is hashed as given, so another query is another file, and a change here
// would orphan the files already stored.
QString claveDeMedio(const QString& url) {
    const QByteArray huella = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex().left(40);
    QString clave = QStringLiteral("med_") + QString::fromLatin1(huella);
    const QString ext = extensionLimpia(QUrl(url));
    if (!ext.isEmpty()) clave += u'.' + ext;
    return clave;
}

bool mediaCacheBajando(const QString& url) { return enCurso().count(claveDeMedio(url)) > 0; }

QCoro::Task<std::optional<QString>> cachedMediaPath(QString url, OyenteDeAvance alAvanzar) {
    const QUrl direccion(url, QUrl::StrictMode);
    // A relative address has no scheme and is refused; the exception arrives when the task is
    // awaited.
    if (!direccion.isValid() || direccion.scheme().isEmpty()) {
        throw std::invalid_argument("dirección de medio no válida: " + url.toStdString());
    }
    const QString clave = claveDeMedio(url);
    static uint64_t siguiente = 0;
    const uint64_t id = alAvanzar ? ++siguiente : 0;
    if (alAvanzar) oyentes()[clave][id] = std::move(alAvanzar);
    const auto liberar = [clave, id] {
        if (id == 0) return;
        const auto it = oyentes().find(clave);
        if (it == oyentes().end()) return;
        it->second.erase(id);
        if (it->second.empty()) oyentes().erase(it);
    };

    // A latecomer's listener is heard too, since avisarAvance() reads the table at each step. The
    // first caller erases the entry, so `it` must not be used after the wait.
    if (const auto it = enCurso().find(clave); it != enCurso().end()) {
        auto espera = it->second.esperar();
        Camino camino = co_await espera;
        liberar();
        co_return camino;
    }
    ResultadoCompartido<Camino> compartido;
    // Entered before _bajar() starts, so a second call for this address joins it instead of
    // truncating the same .part file.
    enCurso().emplace(clave, compartido);
    auto bajada = _bajar(direccion, clave);
    Camino camino = co_await std::move(bajada);
    // Erased before completar(), so a waiter that asks again after a failure starts a new download
    // instead of joining a finished one.
    enCurso().erase(clave);
    liberar();
    compartido.completar(camino);
    co_return camino;
}

void precargarMedio(const QString& url) {
    if (url.isEmpty()) return;
    [](QString direccion) -> QCoro::Task<void> {
        // The task is not awaited, so an exception such as that of an invalid address ends here as
        // a log line.
        try {
            auto tarea = cachedMediaPath(direccion);
            co_await std::move(tarea);
        } catch (const std::exception& e) {
            logLine("media_cache", std::string("no se pudo precargar: ") + e.what());
        }
    }(url);
}

}  // namespace tolvan
