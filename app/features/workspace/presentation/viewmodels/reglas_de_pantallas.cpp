/*
 * Filters the controller's contacts and chats by a search text into rows for the new-chat and
 * share pages, and picks the notice the share page shows when no rows are left. The overloads that
 * take a controller only fetch its data and pass it to the ones working on plain values, which
 * hold the rules. The share page's rows come first, as their number is needed to choose the
 * notice.
 */
#include "features/workspace/presentation/viewmodels/reglas_de_pantallas.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

namespace {

QString textoDelMapa(const Json& map, const char* clave) { return textoDe(map, clave).value_or(QString()); }

}  // namespace

// Only the ends of the search are trimmed: " ana " finds "Mariana", but a space inside it has to
// occur in the name too.
bool nombreCoincide(const QString& nombre, const QString& busqueda) {
    return nombre.toLower().contains(busqueda.trimmed().toLower());
}

std::vector<ContactoDeLaLista> contactosDelNuevoChat(const JsonList& contactos, const QString& busqueda) {
    std::vector<ContactoDeLaLista> r;
    for (const auto& c : contactos) {
        // Entries that are not maps are skipped, so the rows may be fewer than the contacts even
        // with an empty search.
        if (!c.is_object()) continue;
        const QString nombre = textoDelMapa(c, "name");
        if (!nombreCoincide(nombre, busqueda)) continue;
        r.push_back({textoDelMapa(c, "id"), nombre, textoDelMapa(c, "avatarUrl"), textoDelMapa(c, "info")});
    }
    return r;
}

std::vector<ChatParaCompartir> chatsParaCompartir(const JsonList& chats, const QString& busqueda) {
    std::vector<ChatParaCompartir> r;
    for (const auto& c : chats) {
        if (!c.is_object()) continue;
        const QString nombre = textoDelMapa(c, "name");
        if (!nombreCoincide(nombre, busqueda)) continue;
        r.push_back({textoDelMapa(c, "id"), nombre, esVerdadero(c, "isGroup"), textoDelMapa(c, "avatarUrl")});
    }
    return r;
}

std::vector<ContactoDeLaLista> contactosDelNuevoChat(const WorkspaceController& controller, const QString& busqueda) {
    return contactosDelNuevoChat(controller.contacts(), busqueda);
}

std::vector<ChatParaCompartir> chatsParaCompartir(const WorkspaceController& controller, const QString& busqueda) {
    return chatsParaCompartir(controller.chats(), busqueda);
}

// The first count is of all chats, before the search; filas is what the search left.
AvisoDeCompartir avisoDeCompartir(const WorkspaceController& controller, size_t filas) {
    return avisoDeCompartir(controller.chats().size(), filas, controller.chatsListos(),
                            controller.ultimoError().has_value());
}

// Chats at hand outrank loading and errors: 5 chats and 0 rows give sinCoincidencias even during a
// load. Without chats, an unfinished load is reported before an error.
AvisoDeCompartir avisoDeCompartir(size_t chats, size_t filas, bool chatsListos, bool conError) {
    if (chats > 0) return filas > 0 ? AvisoDeCompartir::ninguno : AvisoDeCompartir::sinCoincidencias;
    if (!chatsListos) return AvisoDeCompartir::cargando;
    return conError ? AvisoDeCompartir::falloDeCarga : AvisoDeCompartir::sinChats;
}

QString textoDeAviso(AvisoDeCompartir aviso) {
    switch (aviso) {
        case AvisoDeCompartir::ninguno:
            return {};
        case AvisoDeCompartir::sinCoincidencias:
            return QStringLiteral("Ningún chat coincide con la búsqueda.");
        case AvisoDeCompartir::sinChats:
            return QStringLiteral("Todavía no tenés chats. Creá uno y volvé a compartir.");
        case AvisoDeCompartir::falloDeCarga:
            return QStringLiteral("No pudimos cargar tus chats. Revisá tu conexión.");
        case AvisoDeCompartir::cargando:
            return QStringLiteral("Cargando tus chats…");
    }
    // Reached only by a value outside the enumeration; the switch has no default, so compilers can
    // warn about an unhandled notice.
    return {};
}

}  // namespace tolvan
