/*
 * Turns taps on location cards and link previews into addresses handed to the installed link
 * opener. `tocar` chooses the route by the action's name; for a location it finds the message in
 * the active chat and gives its point to `abrirUbicacionEnMapas`, which tries up to two addresses
 * and shows a toast if none opens.
 */
#include "features/workspace/presentation/widgets/ubicacion/acciones_de_mapas_y_enlaces.h"

#include "core/media/servidor_de_teselas.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/viewmodels/mensaje_por_id.h"
#include "features/workspace/presentation/widgets/composer/texto_con_links.h"
#include "features/workspace/presentation/widgets/ubicacion/burbuja_de_ubicacion.h"

#include <QUrl>

#include <exception>

namespace tolvan {
namespace {

// An address that cannot be opened, a missing opener and a standard exception all become false, so
// the caller can go on to its next address.
bool abrirFuera(const QUrl& url) {
    try {
        return esUrlAbrible(url) && abridorDeLinks() && abridorDeLinks()(url);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool abrirUbicacionEnMapas(QWidget* contexto, const Ubicacion& ubicacion) {
    std::optional<Toaster> toaster = Toaster::maybeOf(contexto);
    const QUrl primera = ubicacion.uriParaAbrir();
    const QUrl web(enlaceDeUbicacion(ubicacion));
    // The second address is tried after the first fails, and skipped when both are the same.
    if (abrirFuera(primera) || (web != primera && abrirFuera(web))) return true;
    if (toaster) {
        OpcionesDeToast o;
        o.error = true;
        toaster->mostrar(QStringLiteral("No se pudo abrir el mapa"), o);
    }
    return false;
}

AccionesDeMapasYEnlaces::AccionesDeMapasYEnlaces(QWidget* pantalla, WorkspaceController& controller)
    : QObject(pantalla), pantalla_(pantalla), controller_(&controller) {}

void AccionesDeMapasYEnlaces::tocar(const QString& messageId, const QString& accion, const QString& dato) {
    if (accion == QLatin1String(kAccionAbrirEnlace)) {
        abrirUrl(dato);
    } else if (accion == QLatin1String(kAccionVerLicenciaDelMapa)) {
        abrirUrl(ServidorDeTeselas::paginaDeLicencia());
    } else if (accion == QLatin1String(kAccionAbrirUbicacion) && controller_) {
        const std::shared_ptr<const Message> mensaje =
            mensajeDelChat(*controller_, controller_->activeChatId(), messageId);
        // The tap carries no point, so it is read from the message; a message not found or without
        // a location does nothing.
        if (mensaje && mensaje->location()) abrirUbicacionEnMapas(pantalla_, *mensaje->location());
    }
}

}  // namespace tolvan
