/*
 * Downloads pictures and keeps them on disk, with an index in memory from file name to saving
 * time. A request is answered from a fresh file; otherwise it joins the running search for the
 * same key or starts one, which waits for a download slot. A good answer is saved and the oldest
 * files beyond the limit are dropped; a failed one falls back to the stale copy. Index, slots and
 * running searches have no lock, so a store belongs to one thread, and workers just read files.
 * The program's stores are built on first use.
 */
#include "core/media/almacen_de_imagenes.h"

#include "core/archivos_privados.h"
#include "core/clock.h"
#include "core/log.h"
#include "core/media/bajada_por_partes.h"
#include "core/media/servidor_de_teselas.h"
#include "core/media/tamano_de_imagen.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSaveFile>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <algorithm>
#include <vector>

namespace tolvan {

// ---- Fetchers ----

BuscadorHttp::BuscadorHttp(bool conCredencial, HttpHeaders extra, QNetworkAccessManager* red, int64_t maximoDeBytes)
    : conCredencial_(conCredencial), extra_(std::move(extra)), red_(red), maximoDeBytes_(maximoDeBytes) {}

// Read at the start of each download, so a new value does not touch those already running.
int64_t& BuscadorHttp::inactividadMs() {
    static int64_t ms = 30000;
    return ms;
}

QCoro::Task<RespuestaDeImagen> BuscadorHttp::get(QString url) {
    // Shared by the fetchers given no manager of their own, and never deleted, so it outlives
    // them.
    static QNetworkAccessManager* propia = new QNetworkAccessManager();
    QNetworkAccessManager& red = red_ ? *red_ : *propia;
    const QUrl direccion(url);
    HttpHeaders cabeceras = extra_;
    // The credential headers are asked for per address and added after the fixed extra ones.
    if (conCredencial_) {
        for (auto& cabecera : ApiConfig::mediaHeadersFor(direccion)) cabeceras.push_back(cabecera);
    }
    // Shared between this coroutine and the receiving callback, which moves away with the options.
    auto cuerpo = std::make_shared<QByteArray>();
    OpcionesDeBajada opciones;
    opciones.inactividadMs = inactividadMs();
    opciones.maximoDeBytes = maximoDeBytes_;
    opciones.alRecibir = [cuerpo](const QByteArray& parte) {
        cuerpo->append(parte);
        return true;
    };
    auto bajada = bajarPorPartes(red, direccion, std::move(cabeceras), std::move(opciones));
    const ResultadoDeBajada resultado = co_await std::move(bajada);
    RespuestaDeImagen respuesta;
    respuesta.estado = resultado.estado;
    if (resultado.completa()) {
        respuesta.bytes = std::move(*cuerpo);
    } else if (resultado.estado == 200) {
        respuesta.estado = 0;  // a body cut short, stalled or too big is no answer
        respuesta.error = resultado.error;
    } else {
        respuesta.error = resultado.error;
    }
    co_return respuesta;
}

ServicioQueAchicaFotos::ServicioQueAchicaFotos(std::unique_ptr<Buscador> interno, Achicar achicar)
    : interno_(std::move(interno)), achicar_(std::move(achicar)) {
    if (!achicar_) achicar_ = [](QByteArray bytes) { return achicarFoto(std::move(bytes)); };
}

// Shrinks before the store sees the bytes, so the small version is what reaches the disk. When
// shrinking throws or yields nothing, the original photo is returned.
QCoro::Task<RespuestaDeImagen> ServicioQueAchicaFotos::get(QString url) {
    auto pedido = interno_->get(url);
    RespuestaDeImagen respuesta = co_await std::move(pedido);
    if (respuesta.estado != 200) co_return respuesta;
    try {
        // The bytes are not moved here, because the original is still needed if shrinking fails.
        auto achicada = achicar_(respuesta.bytes);
        std::optional<QByteArray> menor = co_await std::move(achicada);
        if (menor) respuesta.bytes = std::move(*menor);
    } catch (const std::exception& e) {
        logLine("media", std::string("no se pudo achicar una foto: ") + e.what());
    }
    co_return respuesta;
}

// ---- Store ----

AlmacenDeImagenes::AlmacenDeImagenes(QString nombre, int maxObjetos, int64_t maxEdadSegundos,
                                     std::unique_ptr<Buscador> buscador, QString carpeta, Clock& clock,
                                     int concurrentes)
    : nombre_(std::move(nombre)),
      maxObjetos_(maxObjetos),
      maxEdadMs_(maxEdadSegundos * 1000),
      buscador_(std::move(buscador)),
      carpeta_(QDir(carpeta).filePath(nombre_)),
      clock_(clock),
      concurrentes_(std::max(1, concurrentes)) {}

AlmacenDeImagenes::~AlmacenDeImagenes() = default;

// The digest gives 40 hexadecimal digits, a valid file name whatever characters or length the key
// has. The same text is the index key.
QString AlmacenDeImagenes::archivoDeClave(const QString& clave) const {
    return QString::fromLatin1(QCryptographicHash::hash(clave.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Must run before the index is used; later calls return at once. The file's modification time
// serves as its saving time, which holds across runs because guardar stamps it.
void AlmacenDeImagenes::abrirIndice() {
    if (indiceAbierto_) return;
    indiceAbierto_ = true;
    carpetaSoloDelUsuario(carpeta_);
    const QFileInfoList archivos = QDir(carpeta_).entryInfoList(QDir::Files);
    for (const QFileInfo& info : archivos) {
        // Unfinished leftovers are removed, so they neither count as objects nor get served.
        if (info.fileName().endsWith(QLatin1String(".part"))) {
            QFile::remove(info.absoluteFilePath());
            continue;
        }
        indice_[info.fileName()] = info.lastModified().toMSecsSinceEpoch();
    }
    // Applies the limit to files left by earlier runs as well.
    podar();
}

int AlmacenDeImagenes::objetos() {
    abrirIndice();
    return static_cast<int>(indice_.size());
}

// Consults the index alone: the path of an expired copy is returned too.
std::optional<QString> AlmacenDeImagenes::archivoDe(const QString& clave) {
    abrirIndice();
    const QString archivo = archivoDeClave(clave);
    if (!indice_.count(archivo)) return std::nullopt;
    return QDir(carpeta_).filePath(archivo);
}

// QSaveFile replaces the target on commit, so a reader finds the old file or the whole new one. A
// failure is logged and leaves the index alone; the caller still has the downloaded bytes.
void AlmacenDeImagenes::guardar(const QString& archivo, const QByteArray& bytes) {
    QSaveFile salida(QDir(carpeta_).filePath(archivo));
    if (!salida.open(QIODevice::WriteOnly) || salida.write(bytes) != bytes.size() || !salida.commit()) {
        logLine("media",
                QStringLiteral("no se pudo guardar en ") + nombre_ + QStringLiteral(": ") + salida.errorString());
        return;
    }
    const int64_t ahora = clock_.now();
    // Stamped with the store's clock instead of the system's, so an index rebuilt from disk agrees
    // with the ages obtener computes.
    QFile(QDir(carpeta_).filePath(archivo))
        .setFileTime(QDateTime::fromMSecsSinceEpoch(ahora), QFileDevice::FileModificationTime);
    indice_[archivo] = ahora;
    podar();
}

// Drops by saving time, not by last use. With 303 entries and a limit of 300, the three oldest go;
// equal times are ordered by file name.
void AlmacenDeImagenes::podar() {
    if (static_cast<int>(indice_.size()) <= maxObjetos_) return;
    std::vector<std::pair<int64_t, QString>> porEdad;
    porEdad.reserve(indice_.size());
    for (const auto& [archivo, cuando] : indice_) porEdad.emplace_back(cuando, archivo);
    std::sort(porEdad.begin(), porEdad.end());
    const size_t sobran = indice_.size() - static_cast<size_t>(maxObjetos_);
    for (size_t i = 0; i < sobran; ++i) {
        QFile::remove(QDir(carpeta_).filePath(porEdad[i].second));
        indice_.erase(porEdad[i].second);
    }
}

// Takes a download slot, or queues for one. After a wait the count is not raised, since the slot
// passed on was already counted.
QCoro::Task<void> AlmacenDeImagenes::turno() {
    if (activos_ < concurrentes_) {
        ++activos_;
        co_return;
    }
    esperando_.emplace_back();
    auto espera = esperando_.back().esperar();
    co_await espera;  // the slot is handed over by soltarTurno
}

// With a limit of 2 and a third download waiting, a release hands its slot to the third and the
// count stays at 2. It drops only when nobody waits.
void AlmacenDeImagenes::soltarTurno() {
    if (esperando_.empty()) {
        --activos_;
        return;
    }
    ResultadoCompartido<bool> siguiente = esperando_.front();
    // Leaves the queue before being completed, so a waiter that resumes at once finds the queue
    // already up to date.
    esperando_.pop_front();
    siguiente.completar(true);
}

QCoro::Task<std::optional<QByteArray>> AlmacenDeImagenes::buscar(QString url, QString archivo,
                                                                 std::optional<QByteArray> viejo) {
    auto espera = turno();
    co_await std::move(espera);
    RespuestaDeImagen respuesta;
    // An exception must not escape: the slot would never be released, and callers sharing this
    // search would wait forever.
    try {
        auto pedido = buscador_->get(url);
        respuesta = co_await std::move(pedido);
    } catch (const std::exception& e) {
        respuesta.error = QString::fromUtf8(e.what());
    }
    soltarTurno();
    // An empty body counts as a failure, so it cannot replace a usable older copy.
    if (respuesta.estado == 200 && !respuesta.bytes.isEmpty()) {
        guardar(archivo, respuesta.bytes);
        co_return respuesta.bytes;
    }
    logLine("media", nombre_ + QStringLiteral(": no se pudo traer ") + url + QStringLiteral(" (HTTP ") +
                         QString::number(respuesta.estado) + QStringLiteral(") ") + respuesta.error);
    co_return viejo;  // a stale copy is better than nothing
}

// Addresses passed with the same key share one file and one search; without a key, the address is
// the key.
QCoro::Task<std::optional<QByteArray>> AlmacenDeImagenes::obtener(QString url, QString clave) {
    abrirIndice();
    if (clave.isEmpty()) clave = url;
    const QString archivo = archivoDeClave(clave);
    std::optional<QByteArray> viejo;
    if (const auto it = indice_.find(archivo); it != indice_.end()) {
        // Copied before the wait below, during which the index may change and invalidate the
        // iterator.
        const int64_t guardado = it->second;
        // Read on a worker: a page of photos reads many megabytes, which would hold the UI
        // thread for as long.
        const QString ruta = QDir(carpeta_).filePath(archivo);
        auto lectura = QtConcurrent::run(hilosDeImagenes(), [ruta]() -> std::optional<QByteArray> {
            QFile entrada(ruta);
            if (!entrada.open(QIODevice::ReadOnly)) return std::nullopt;
            return entrada.readAll();
        });
        std::optional<QByteArray> bytes = co_await lectura;
        if (bytes) {
            // The age limit is inclusive: a map tile, kept for 2,592,000 seconds, is served
            // without a download for 30 days after saving.
            if (clock_.now() - guardado <= maxEdadMs_ && !bytes->isEmpty()) co_return bytes;
            // An expired copy is kept as the fallback for a failed download; an empty file is
            // worth nothing even as that.
            if (!bytes->isEmpty()) viejo = std::move(bytes);
        } else {
            indice_.erase(archivo);  // looked up again: the index may have changed meanwhile
        }
    }
    // Looked up after the disk read, with no suspension before the new search is registered, so
    // two callers cannot both start one. Those who join receive the first caller's result, its
    // stale copy included.
    if (const auto it = enCurso_.find(archivo); it != enCurso_.end()) {
        auto espera = it->second.esperar();
        std::optional<QByteArray> compartido = co_await espera;
        co_return compartido;
    }
    ResultadoCompartido<std::optional<QByteArray>> resultado;
    enCurso_.emplace(archivo, resultado);
    auto busqueda = buscar(url, archivo, viejo);
    std::optional<QByteArray> bytes = co_await std::move(busqueda);
    // Removed before completing, so a woken caller that asks again starts a new search instead of
    // joining a finished one. Completing also with none lets the waiters go on after a failure.
    enCurso_.erase(archivo);
    resultado.completar(bytes);
    co_return bytes;
}

// ---- The program's stores ----

namespace {

// The chat's pictures (avatars, stickers, wallpapers, photos) are uploads, held to the
// upload limit (BuscadorHttp's default); a map tile to this.
constexpr int64_t kMaxBytesDeTesela = int64_t{4} * 1024 * 1024;

// Each pointer stays null until its store is first asked for.
struct Almacenes {
    std::unique_ptr<AlmacenDeImagenes> iconos, imagenes, fotosDeBurbuja, teselas;
};

Almacenes& almacenes() {
    static Almacenes a;
    return a;
}

// Read when a store is built, so a changed root reaches only the stores built afterwards.
QString raiz() {
    QString carpeta = MediaCache::carpetaRaiz();
    if (carpeta.isEmpty()) carpeta = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return carpeta;
}

std::unique_ptr<AlmacenDeImagenes> nuevo(const char* nombre, int max, int64_t edad, std::unique_ptr<Buscador> b) {
    return std::make_unique<AlmacenDeImagenes>(QString::fromLatin1(nombre), max, edad, std::move(b), raiz(),
                                               Clock::system());
}

}  // namespace

QString& MediaCache::carpetaRaiz() {
    static QString carpeta;
    return carpeta;
}

// Destroys the stores, so references obtained earlier become invalid and no request may still be
// running. The next access builds them anew.
void MediaCache::reiniciar() { almacenes() = Almacenes{}; }

AlmacenDeImagenes& MediaCache::iconos() {
    auto& a = almacenes().iconos;
    // Up to 2000 files, fresh for 90 days.
    if (!a) a = nuevo("tolvan_iconos", 2000, 7'776'000, std::make_unique<BuscadorHttp>(true));
    return *a;
}

AlmacenDeImagenes& MediaCache::imagenes() {
    auto& a = almacenes().imagenes;
    // Full-size pictures: few files, 300, but fresh for 365 days.
    if (!a) a = nuevo("tolvan_imagenes", 300, 31'536'000, std::make_unique<BuscadorHttp>(true));
    return *a;
}

AlmacenDeImagenes& MediaCache::fotosDeBurbuja() {
    auto& a = almacenes().fotosDeBurbuja;
    if (!a) {
        // The shrinking fetcher wraps the HTTP one, so ten times as many photos are allowed here
        // as in the full-size store.
        auto servicio = std::make_unique<ServicioQueAchicaFotos>(std::make_unique<BuscadorHttp>(true));
        a = nuevo("tolvan_fotos_burbuja", 3000, 31'536'000, std::move(servicio));
    }
    return *a;
}

AlmacenDeImagenes& MediaCache::teselas() {
    auto& a = almacenes().teselas;
    if (!a) {
        // A map tile is a small picture from a server outside the workspace.
        const HttpHeaders agente = {{QStringLiteral("User-Agent"), ServidorDeTeselas::agente()}};
        // `false` keeps the credential headers off these requests; the null manager selects the
        // shared one.
        a = nuevo("tolvan_teselas", 400, 2'592'000,
                  std::make_unique<BuscadorHttp>(false, agente, nullptr, kMaxBytesDeTesela));
    }
    return *a;
}

// Builds three stores and reads their folders ahead of the first request; map tiles wait until
// they are used.
void MediaCache::precalentar() {
    for (auto* almacen : {&fotosDeBurbuja, &iconos, &imagenes}) {
        // Caught per store, so one unreadable folder does not stop the others from being prepared.
        try {
            almacen().abrirIndice();
        } catch (const std::exception& e) {
            logLine("media", std::string("no se pudo precalentar la caché: ") + e.what());
        }
    }
}

}  // namespace tolvan
