/*
 * Translates the error that ended an upload into the failure shown on the message. A cut by the
 * user is decided first; after that the error is rethrown to sort it by type. API errors with a
 * status are sorted by that number, and those without one by the kind of transport error and by
 * whether anything had been uploaded.
 */
#include "features/workspace/presentation/controllers/send/fallo_de_subida.h"

#include "core/net/api_exception.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace tolvan {
namespace {

QString porcentaje(double progreso) {
    // Negative and NaN fractions fail the comparison and become 0. Rounding down keeps an
    // unfinished upload from reading 100 %: 0.999 gives "99 %".
    const double clamped = progreso > 0 ? std::min(progreso, 1.0) : 0.0;
    return QString::number(static_cast<int>(std::floor(100.0 * clamped))) + QStringLiteral(" %");
}

FalloDeEnvio sinStatus(const ApiException& e, double progreso) {
    const TransportErrorKind* kind = e.kind ? &*e.kind : nullptr;
    // Comes before the progress tests, or a cancelled upload that had advanced would be reported
    // as a dropped connection.
    if (kind && *kind == TransportErrorKind::cancelled) return FalloDeEnvio::cancelado();
    // Progress separates a broken upload from one that did not start. At 0.5 a timeout reads "La
    // subida dejó de avanzar (50 %)" and another or unknown kind "Se cortó la subida al 50 %"; at
    // 0 both fall through to `sinConexion`.
    const bool huboAvance = progreso > 0;
    const bool tiempo =
        kind && (*kind == TransportErrorKind::connectTimeout || *kind == TransportErrorKind::sendTimeout ||
                 *kind == TransportErrorKind::receiveTimeout);
    if (tiempo && huboAvance)
        return FalloDeEnvio(CodigoDeFallo::sinAvance,
                            QStringLiteral("La subida dejó de avanzar (") + porcentaje(progreso) + QStringLiteral(")"),
                            QStringLiteral("La conexión está muy lenta o se colgó: pasó un rato largo "
                                           "sin que subiera nada. Probá de nuevo con mejor señal."));
    if (!tiempo && huboAvance)
        return FalloDeEnvio(CodigoDeFallo::seCorto, QStringLiteral("Se cortó la subida al ") + porcentaje(progreso),
                            QStringLiteral("La conexión se cayó mientras subía. Al reintentar "
                                           "empieza de nuevo desde el principio."));
    return FalloDeEnvio::sinConexion();
}

}  // namespace

FalloDeEnvio falloDeSubida(const std::exception_ptr& error, bool cortadoPorUsuario, int64_t limite,
                           std::optional<int64_t> tamano, double progreso) {
    // Tested before the error itself, whose type and text then do not matter.
    if (cortadoPorUsuario) return FalloDeEnvio::cancelado();
    try {
        if (error) std::rethrow_exception(error);
        return FalloDeEnvio(CodigoDeFallo::desconocido, QStringLiteral("No se pudo enviar"),
                            QStringLiteral("error desconocido"));
    } catch (const ApiException& e) {
        if (!e.statusCode) return sinStatus(e, progreso);
        const int status = *e.statusCode;
        if (status == 413) {
            // The server's own "maxBytes" replaces the local limit in the message when it is a
            // number. A fraction is cut off, so 1000.7 becomes 1000; a string or a missing field
            // leaves the local limit.
            int64_t max = limite;
            if (e.body && e.body->is_object()) {
                const auto it = e.body->find("maxBytes");
                if (it != e.body->end() && it->is_number_integer())
                    max = it->get<int64_t>();
                else if (it != e.body->end() && it->is_number())
                    max = static_cast<int64_t>(std::trunc(it->get<double>()));
            }
            return FalloDeEnvio::muyGrande(max, tamano);
        }
        if (status == 401) return FalloDeEnvio::sesionVencida();
        if (status == 403)
            return FalloDeEnvio(CodigoDeFallo::sinPermiso, QStringLiteral("No tenés permiso para enviar esto"),
                                e.message);
        // The statuses with their own message must be handled above this line, as 401, 403 and 413
        // are also below 500. A 404 lands here; 500 and above go on to the server failure.
        if (status < 500)
            return FalloDeEnvio(CodigoDeFallo::rechazado, QStringLiteral("El servidor rechazó el archivo"),
                                QStringLiteral("Error ") + QString::number(status) + QStringLiteral(": ") + e.message);
        return FalloDeEnvio(CodigoDeFallo::servidor,
                            QStringLiteral("El servidor tuvo un problema. Probá de nuevo en un rato"),
                            QStringLiteral("El servidor respondió con un error ") + QString::number(status) +
                                QStringLiteral(". No es un problema de tu archivo ni de tu conexión."));
    } catch (const std::exception& e) {
        return FalloDeEnvio(CodigoDeFallo::desconocido, QStringLiteral("No se pudo enviar"),
                            QString::fromUtf8(e.what()));
    } catch (...) {
        // Catches thrown values that are not std::exception, which have no text to show.
        return FalloDeEnvio(CodigoDeFallo::desconocido, QStringLiteral("No se pudo enviar"),
                            QStringLiteral("error desconocido"));
    }
}

}  // namespace tolvan
