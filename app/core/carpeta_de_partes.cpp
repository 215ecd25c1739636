/*
 * Resolves the folder of the on-demand libraries: one set earlier wins, otherwise the folder of
 * the module holding this code.
 */
#include "core/carpeta_de_partes.h"

#include <QCoreApplication>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
#endif

namespace tolvan {
namespace {

QString& carpetaFijada() {
    static QString carpeta;
    return carpeta;
}

QString carpetaDeEsteModulo() {
#ifdef Q_OS_UNIX
    Dl_info info{};
    // The address belongs to this very function, so the loader names the library that contains it,
    // not the executable.
    if (dladdr(reinterpret_cast<void*>(&carpetaDeEsteModulo), &info) && info.dli_fname) {
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    }
#endif
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
}

}  // namespace

QString carpetaDePartes() {
    const QString& fijada = carpetaFijada();
    return fijada.isEmpty() ? carpetaDeEsteModulo() : fijada;
}

void setCarpetaDePartes(const QString& carpeta) { carpetaFijada() = carpeta; }

}  // namespace tolvan
