/*
 * Answers lookups on the controller's loaded messages without changing anything. Each function
 * fetches the chat's timeline again through the controller and treats a missing one as having no
 * messages, so callers need no check of their own. The two functions that deal in positions read
 * the active chat; the others take the chat's id.
 */
#include "features/workspace/presentation/controllers/mensajes/consultas_de_mensajes.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/seleccion_de_mensajes.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

std::optional<QString> idDeMensajeEn(const WorkspaceController& c, std::optional<int> posicion) {
    const CronologiaDelChat* mensajes = c.mensajesDe(c.activeChatId());
    // With three messages, positions 0 to 2 pass; -1 and 3 give nothing.
    if (!posicion || !mensajes || *posicion < 0 || static_cast<size_t>(*posicion) >= mensajes->size())
        return std::nullopt;
    return textoDe(mensajes->en(static_cast<size_t>(*posicion)), "id");
}

std::optional<int> posicionDeMensaje(const WorkspaceController& c, const QString& messageId) {
    const CronologiaDelChat* mensajes = c.mensajesDe(c.activeChatId());
    const std::optional<size_t> posicion = mensajes ? mensajes->posicionDe(messageId.toStdString()) : std::nullopt;
    if (!posicion) return std::nullopt;
    return static_cast<int>(*posicion);
}

QStringList idsDeMensajes(const WorkspaceController& c, const QString& chatId) {
    QStringList ids;
    if (const CronologiaDelChat* mensajes = c.mensajesDe(chatId)) {
        ids.reserve(static_cast<qsizetype>(mensajes->size()));
        // A message without a text id still adds an entry, so index i of the list stays message i
        // of the chat.
        for (const Json& m : *mensajes) ids << textoDe(m, "id").value_or(QString());
    }
    return ids;
}

bool tieneMensaje(const WorkspaceController& c, const QString& chatId, const QString& messageId) {
    const CronologiaDelChat* mensajes = c.mensajesDe(chatId);
    return mensajes && mensajes->buscar(messageId.toStdString());
}

bool sePuedeSeleccionar(const WorkspaceController& c, const QString& chatId, const QString& messageId) {
    const CronologiaDelChat* mensajes = c.mensajesDe(chatId);
    const Json* m = mensajes ? mensajes->buscar(messageId.toStdString()) : nullptr;
    // A message that is not loaded counts as not selectable.
    return m && mensajeSeleccionable(*m);
}

}  // namespace tolvan
