/*
 * Turns a stored exception into text by rethrowing it, since an exception_ptr gives no direct
 * access to its object.
 */
#include "core/texto_de_error.h"

namespace tolvan {

QString textoDeError(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {}
    return QStringLiteral("error desconocido");
}

}  // namespace tolvan
