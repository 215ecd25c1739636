/*
 * Opens attachments with the system's application from copies kept in private folders. Each
 * address or key leads to a folder under a common base, and both are checked before use. An
 * address is served from the path Descargas has for it, then from an earlier copy, and only then
 * by a new download; these routes end in abrirRuta, which refuses programs and scripts. A shared
 * observable per address carries the progress and keeps a second opening from starting during a
 * download. The lower functions throw or return a result, and the two that take a widget turn it
 * into toasts.
 */
#include "core/media/abrir_archivo.h"

#include "core/log.h"
#include "core/media/guardar_medio.h"
#include "core/media/nombres_de_archivo.h"
#include "core/media/tipos_de_archivo.h"
#include "core/ui/toast/toaster.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <QWidget>

#include <map>
#include <memory>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tolvan {
namespace {

// A folder of the area: created owner-only, and accepted only when it is a real folder
// (not a link) of the current user that nobody else may write into. A folder of ours that
// others may only read is closed to them first.
bool carpetaPrivada(const QString& ruta) {
#if defined(Q_OS_UNIX)
    const QByteArray nativa = QFile::encodeName(ruta);
    struct stat info {};
    // lstat describes the entry itself, so a link fails the folder check below even when it points
    // to a folder.
    if (::lstat(nativa.constData(), &info) != 0) {
        if (!QDir().mkpath(QFileInfo(ruta).absolutePath())) return false;
        // mkdir sets the mode as it creates and fails if something has appeared there meanwhile.
        // The second lstat fills info for the checks that follow.
        if (::mkdir(nativa.constData(), 0700) != 0 || ::lstat(nativa.constData(), &info) != 0) return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return false;
    // Write access for others is refused, not mended, because the contents may already be theirs:
    // 0775 is rejected, while 0755 passes and becomes 0700 below.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) return false;
    if ((info.st_mode & 077) != 0 && ::chmod(nativa.constData(), 0700) != 0) return false;
    return true;
#else
    return QDir().mkpath(ruta) && !QFileInfo(ruta).isSymLink();
#endif
}

// Asking for the folder also creates it, so a mere look by abrirSiYaEsta can leave an empty one
// behind.
std::optional<QString> carpetaDe(const QString& clave) {
    const auto base = carpetaDeAbiertos();
    if (!base) return std::nullopt;
    // The readable key folder plus a digest of the whole address: two addresses that end in
    // the same piece ("…/a/informe.pdf", "…/b/informe.pdf") never share a copy.
    const QString huella =
        QString::fromLatin1(QCryptographicHash::hash(clave.toUtf8(), QCryptographicHash::Sha256).toHex().left(12));
    const auto carpeta = rutaDentroDe(*base, carpetaDeClave(clave) + u'_' + huella);
    if (!carpeta || !carpetaPrivada(*carpeta)) return std::nullopt;
    return carpeta;
}

void mostrarAviso(QWidget* contexto, const QString& texto, OpcionesDeToast opciones) {
    // When no toaster is found the notice is simply dropped.
    if (auto toaster = Toaster::maybeOf(contexto)) toaster->mostrar(texto, std::move(opciones));
}

void avisar(QWidget* contexto, ResultadoDeApertura resultado, const QString& nombre) {
    OpcionesDeToast opciones;
    switch (resultado) {
        case ResultadoDeApertura::abierto:
            return;
        case ResultadoDeApertura::sinApp:
            opciones.descripcion = QStringLiteral("Instalá una que abra este tipo de archivo, o descargalo.");
            opciones.error = true;
            opciones.duracion = 6000;
            mostrarAviso(contexto, QStringLiteral("No hay una app para abrir esto"), std::move(opciones));
            return;
        case ResultadoDeApertura::soloDescargado:
            opciones.descripcion = nombre;
            mostrarAviso(contexto, QStringLiteral("Descarga lista"), std::move(opciones));
            return;
        case ResultadoDeApertura::fallo:
            opciones.descripcion = nombre;
            opciones.error = true;
            mostrarAviso(contexto, QStringLiteral("No se pudo abrir"), std::move(opciones));
            return;
    }
}

// A program or script: not opened; the toast offers to save it.
void ofrecerDescarga(QWidget* contexto, const QString& nombre, const QString& url) {
    OpcionesDeToast opciones;
    opciones.descripcion = QStringLiteral(
        "Puede ejecutar programas en tu computadora. Descargalo solo si confiás en "
        "quien lo mandó.");
    opciones.error = true;
    opciones.duracion = 8000;
    // Without an address, as when the bytes came from memory, there is nothing to download and the
    // toast has no button.
    if (!url.isEmpty()) {
        // The toast may outlive the widget, so its action holds a QPointer, which becomes null
        // when the widget is destroyed.
        QPointer<QWidget> vista(contexto);
        opciones.accion = QStringLiteral("Descargar");
        opciones.onAccion = [vista, nombre, url] {
            if (vista) guardarMedio(vista, nombre, url, true);
        };
    }
    mostrarAviso(contexto, QStringLiteral("Este tipo de archivo no se abre desde Tolvan"), std::move(opciones));
}

}  // namespace

// Entries are not removed and each value sits on the heap, so the reference stays valid while
// other addresses are added. abrirConAppDelSistema relies on this, holding it across a co_await.
ValorObservable<std::optional<double>>& Aperturas::de(const QString& url) {
    static std::map<QString, std::unique_ptr<ValorObservable<std::optional<double>>>> porArchivo;
    auto& valor = porArchivo[url];
    if (!valor) valor = std::make_unique<ValorObservable<std::optional<double>>>();
    return *valor;
}

// Returned by reference so that an assignment replaces the download for later calls, until
// restablecer. lanzador and carpetaBase work the same way.
AbrirArchivo::Bajar& AbrirArchivo::bajar() {
    static Bajar f = &bajarMedioA;
    return f;
}

std::function<bool(const QUrl&)>& AbrirArchivo::lanzador() {
    static std::function<bool(const QUrl&)> f = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    return f;
}

QString& AbrirArchivo::carpetaBase() {
    static QString carpeta;
    return carpeta;
}

void AbrirArchivo::restablecer() {
    bajar() = &bajarMedioA;
    lanzador() = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    carpetaBase().clear();
}

// Only works out the path; carpetaDeAbiertos is what creates and checks it.
QString rutaDeAbiertos() {
    const QString base = AbrirArchivo::carpetaBase();
    if (!base.isEmpty()) return base;
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QStringLiteral("/tolvan_abiertos");
}

std::optional<QString> carpetaDeAbiertos() {
    const QString base = rutaDeAbiertos();
    if (!carpetaPrivada(base)) {
        logLine("abrir", QStringLiteral("la carpeta de archivos abiertos no es privada: ") + base);
        return std::nullopt;
    }
    return QDir::cleanPath(QFileInfo(base).absoluteFilePath());
}

// The base is checked first, since anyone able to write there could swap the subfolder for
// another.
std::optional<QString> carpetaPrivadaDe(const QString& subcarpeta) {
    const auto base = carpetaDeAbiertos();
    const auto carpeta = base ? rutaDentroDe(*base, subcarpeta) : std::nullopt;
    if (!carpeta || !carpetaPrivada(*carpeta)) return std::nullopt;
    return carpeta;
}

ResultadoDeApertura abrirRuta(const QString& ruta) {
    // Callers test the name they were given; this tests the path really opened, which may be named
    // differently when it comes from Descargas.
    if (esEjecutableOGuion(ruta)) {
        logLine("abrir", QStringLiteral("no se abre un programa: ") + ruta);
        return ResultadoDeApertura::fallo;
    }
    try {
        // A false from the launcher is taken to mean that no application handles the file.
        return AbrirArchivo::lanzador()(QUrl::fromLocalFile(ruta)) ? ResultadoDeApertura::abierto
                                                                   : ResultadoDeApertura::sinApp;
    } catch (const std::exception& e) {
        logLine("abrir", ruta.toStdString() + ": " + e.what());
        return ResultadoDeApertura::fallo;
    }
}

// A missing folder or a failed write throws, while trouble in opening comes back as the result.
ResultadoDeApertura abrirBytes(const QByteArray& bytes, const QString& nombre, const QString& clave) {
    const auto carpeta = carpetaDe(clave);
    const auto ruta = carpeta ? rutaDentroDe(*carpeta, nombreSeguro(nombre)) : std::nullopt;
    if (!ruta) throw std::runtime_error("sin carpeta privada para abrir archivos");
    // QSaveFile fills a temporary file and renames it on commit, so a failed write leaves no
    // partial copy for abrirSiYaEsta to find.
    QSaveFile archivo(*ruta);
    if (!archivo.open(QIODevice::WriteOnly) || archivo.write(bytes) != bytes.size() || !archivo.commit()) {
        throw std::runtime_error("no se pudo escribir " + ruta->toStdString());
    }
    return abrirRuta(*ruta);
}

// An empty answer means there is no copy to reuse. A copy that is there but cannot be opened gives
// a result, so it is not downloaded again.
std::optional<ResultadoDeApertura> abrirSiYaEsta(const QString& clave, const QString& nombre) {
    const auto carpeta = carpetaDe(clave);
    const auto ruta = carpeta ? rutaDentroDe(*carpeta, nombreSeguro(nombre)) : std::nullopt;
    if (!ruta) return std::nullopt;
    const QFileInfo info(*ruta);
    // Only a regular file of the user's own, written by an earlier opening.
    if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() == 0) return std::nullopt;
#if defined(Q_OS_UNIX)
    if (info.ownerId() != ::getuid()) return std::nullopt;
#endif
    return abrirRuta(*ruta);
}

QCoro::Task<ResultadoDeApertura> bajarYAbrir(QString url, QString nombre, std::function<void(double)> alAvanzar) {
    const auto carpeta = carpetaDe(url);
    const auto ruta = carpeta ? rutaDentroDe(*carpeta, nombreSeguro(nombre)) : std::nullopt;
    if (!ruta) throw std::runtime_error("sin carpeta privada para abrir archivos");
    // Shared with the sink given to the download, so the file lives as long as either of them
    // holds it.
    auto archivo = std::make_shared<QSaveFile>(*ruta);
    if (!archivo->open(QIODevice::WriteOnly)) throw std::runtime_error("no se pudo escribir " + ruta->toStdString());
    DestinoDeBajada alArchivo = [archivo](const QByteArray& parte) { return archivo->write(parte) == parte.size(); };
    try {
        auto tarea = AbrirArchivo::bajar()(url, std::move(alArchivo), std::move(alAvanzar));
        co_await std::move(tarea);
    } catch (...) {
        // Discards the temporary file and leaves the final name untouched; the exception goes on
        // to the caller, which words the toast.
        archivo->cancelWriting();
        throw;
    }
    if (!archivo->commit()) throw std::runtime_error("no se pudo escribir " + ruta->toStdString());
    co_return abrirRuta(*ruta);
}

// Holds the whole body in memory and writes nothing to disk.
QCoro::Task<QByteArray> bajarParaVer(QString url, std::function<void(double)> alAvanzar) {
    auto bytes = std::make_shared<QByteArray>();
    DestinoDeBajada enMemoria = [bytes](const QByteArray& parte) {
        bytes->append(parte);
        return true;
    };
    auto tarea = AbrirArchivo::bajar()(url, std::move(enMemoria), std::move(alAvanzar));
    co_await std::move(tarea);
    QByteArray cuerpo = std::move(*bytes);
    co_return cuerpo;
}

QCoro::Task<std::optional<ResultadoDeApertura>> abrirConAppDelSistema(QWidget* contexto, QString nombre, QString url) {
    QPointer<QWidget> vista(contexto);
    // Cleaned before the check below, so the name tested is the one used for the copy.
    nombre = nombreSeguro(nombre);
    auto& progreso = Aperturas::de(url);
    // A value means this address is being downloaded. Nothing is awaited between this check and
    // the first fijar, so two calls on one thread cannot both get past it.
    if (progreso.valor()) co_return std::nullopt;
    if (esEjecutableOGuion(nombre)) {
        ofrecerDescarga(vista, nombre, url);
        co_return ResultadoDeApertura::fallo;
    }
    try {
        if (const auto guardada = Descargas::rutaDe(url)) {
            const ResultadoDeApertura resultado = abrirRuta(*guardada);
            avisar(vista, resultado, nombre);
            co_return resultado;
        }
        if (const auto resultado = abrirSiYaEsta(url, nombre)) {
            avisar(vista, *resultado, nombre);
            co_return resultado;
        }
        // Any value marks the address as busy, even before the first progress report.
        progreso.fijar(-1.0);
        auto alAvanzar = [&progreso](double f) { progreso.fijar(f); };
        auto tarea = bajarYAbrir(url, nombre, alAvanzar);
        const ResultadoDeApertura resultado = co_await std::move(tarea);
        progreso.fijar(std::nullopt);
        avisar(vista, resultado, nombre);
        co_return resultado;
    } catch (const std::exception& e) {
        QString motivo = QStringLiteral("No se pudo abrir el archivo");
        // A FalloDeDescarga brings its own wording for the user; the text of other errors goes
        // only to the log.
        if (const auto* fallo = dynamic_cast<const FalloDeDescarga*>(&e)) {
            motivo = fallo->motivo();
        } else {
            logLine("abrir", url.toStdString() + ": " + e.what());
        }
        // Without this reset the retry would stop at the check near the top and do nothing.
        progreso.fijar(std::nullopt);
        if (vista) {
            OpcionesDeToast opciones;
            opciones.descripcion = motivo;
            opciones.error = true;
            opciones.duracion = 7000;
            opciones.accion = QStringLiteral("Reintentar");
            opciones.onAccion = [vista, nombre, url] {
                // The returned task is dropped, but a QCoro task runs on without its owner.
                if (vista) abrirConAppDelSistema(vista, nombre, url);
            };
            mostrarAviso(vista, QStringLiteral("No se pudo abrir"), std::move(opciones));
        }
    }
    co_return ResultadoDeApertura::fallo;
}

// Nothing is awaited here, so the body finishes within the call and a plain widget pointer is
// enough.
QCoro::Task<ResultadoDeApertura> abrirBytesConAppDelSistema(QWidget* contexto, QByteArray bytes, QString clave,
                                                            QString nombre) {
    nombre = nombreSeguro(nombre);
    if (esEjecutableOGuion(nombre)) {
        ofrecerDescarga(contexto, nombre, {});
        co_return ResultadoDeApertura::fallo;
    }
    // Starts as a failure, so an exception from abrirBytes still ends in the right toast.
    ResultadoDeApertura resultado = ResultadoDeApertura::fallo;
    try {
        resultado = abrirBytes(bytes, nombre, clave);
    } catch (const std::exception& e) {
        logLine("abrir", nombre.toStdString() + ": " + e.what());
    }
    avisar(contexto, resultado, nombre);
    co_return resultado;
}

}  // namespace tolvan
