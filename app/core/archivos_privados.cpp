/*
 * Closes files and folders to other users on two fronts: a process-wide umask for what is created
 * later, and explicit modes for paths that already exist.
 */
#include "core/archivos_privados.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace tolvan {

void crearSoloParaElUsuario() {
#if defined(Q_OS_UNIX)
    ::umask(077);
#endif
}

bool carpetaSoloDelUsuario(const QString& ruta) {
    if (!QDir().mkpath(ruta)) return false;
    return QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void cerrarArchivoAOtros(const QString& ruta) {
    const QFileInfo info(ruta);
    // Changing the mode through a link would change its target, so links are left alone.
    if (!info.exists() || info.isSymLink()) return;
    QFile::setPermissions(ruta, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace tolvan
