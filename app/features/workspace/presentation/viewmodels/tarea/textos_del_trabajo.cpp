/*
 * Puts file sizes and caught errors into words for the user and the log. Both failure functions
 * rethrow the exception pointer to learn its type, so a null pointer, or a type they do not
 * handle, ends in their fallback text.
 */
#include "features/workspace/presentation/viewmodels/tarea/textos_del_trabajo.h"

#include "core/net/api_exception.h"

#include <cmath>

namespace tolvan {

QString tamanoLegible(int64_t bytes) {
    if (bytes < 1024) return QString::number(bytes) + QStringLiteral(" B");
    // 1536 bytes are 1.5 KiB and round to "2 KB"; one byte below 1 MiB still takes this branch and
    // reads "1024 KB".
    if (bytes < 1024 * 1024) return QString::number(std::llround(bytes / 1024.0)) + QStringLiteral(" KB");
    return QString::number(bytes / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString mensajeDeFallaAlRegistrar(std::exception_ptr error) {
    const QString generico = QStringLiteral("No se pudo registrar. Revisá la conexión e intentá de nuevo.");
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiException& e) {
        // An error without a status counts as 0 and so gets the general text.
        switch (e.statusCode.value_or(0)) {
            case 400:
                return e.message.isEmpty() ? generico : e.message;
            case 403:
                return QStringLiteral("No podés registrar trabajo en esta tarea.");
            case 409:
                return QStringLiteral("La tarea está cerrada: ya no se puede registrar trabajo.");
            case 413:
                return QStringLiteral("Un archivo es demasiado pesado para subirlo.");
            default:
                return generico;
        }
    } catch (...) {}
    return generico;
}

QString descripcionDeFalla(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {}
    return QStringLiteral("error desconocido");
}

}  // namespace tolvan
