#include "inicio/limpieza_de_sesion.h"

#include "core/log.h"
#include "core/media/abrir_archivo.h"
#include "core/media/almacen_de_imagenes.h"
#include "core/media/media_cache.h"
#include "core/media/vistas_previas.h"
#include "inicio/almacen_del_proceso.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace tolvan {
namespace {

// The root of the picture stores (MediaCache's own rule).
QString raizDeImagenes() {
    QString carpeta = MediaCache::carpetaRaiz();
    if (carpeta.isEmpty()) carpeta = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return carpeta;
}

void borrarArchivo(const QString& ruta, QStringList& fallidos) {
    if (!QFile::exists(ruta)) return;
    if (!QFile::remove(ruta)) {
        logLine("auth", "no se pudo borrar " + ruta.toStdString());
        fallidos << ruta;
    }
}

void borrarCarpeta(const QString& ruta, QStringList& fallidos) {
    QDir carpeta(ruta);
    if (!carpeta.exists()) return;
    if (!carpeta.removeRecursively()) {
        logLine("auth", "no se pudo borrar la carpeta " + ruta.toStdString());
        fallidos << ruta;
    }
}

}  // namespace

QStringList carpetasDeMedios() {
    QStringList carpetas;
    // Every picture store lives in a folder "tolvan_<nombre>" under the root.
    const QDir raiz(raizDeImagenes());
    for (const QString& nombre : raiz.entryList({QStringLiteral("tolvan_*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        carpetas << raiz.filePath(nombre);
    }
    QString descargas = ajustesDeMediaCache().carpeta;
    if (descargas.isEmpty()) {
        descargas = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/media_cache");
    }
    carpetas << descargas;
    // The documents opened with other applications, the exported events and the voice notes
    // handed to the system.
    carpetas << rutaDeAbiertos();
    return carpetas;
}

QStringList borrarDatosLocalesDeLaSesion() {
    QStringList fallidos;
    const QString archivo = archivoDelLocalStore();
    soltarLocalStore();
    if (!archivo.isEmpty()) {
        for (const char* sufijo : {"", "-wal", "-shm", "-journal"}) {
            borrarArchivo(archivo + QString::fromLatin1(sufijo), fallidos);
        }
    }
    // The picture stores are made again, over empty folders, on their next use.
    MediaCache::reiniciar();
    VistasPrevias::olvidar();
    for (const QString& carpeta : carpetasDeMedios()) borrarCarpeta(carpeta, fallidos);
    logLine("auth", fallidos.isEmpty() ? std::string("datos locales de la sesión borrados")
                                       : "quedaron datos locales sin borrar: " + fallidos.join(u", ").toStdString());
    return fallidos;
}

}  // namespace tolvan
