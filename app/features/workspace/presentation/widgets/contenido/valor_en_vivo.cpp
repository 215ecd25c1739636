#include "features/workspace/presentation/widgets/contenido/valor_en_vivo.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

namespace tolvan {

AvisoEnVivo::AvisoEnVivo(WorkspaceController& controlador, QObject* parent) : QObject(parent) {
    connect(&controlador, &WorkspaceController::cambiado, this, [this] { refrescar(); });
    connect(&controlador.avisoDeMensajes, &AvisoFino::avisado, this, [this] { refrescar(); });
}

namespace {

// A copy of the message, so that nothing of the controller's state is held.
std::optional<Json> mensajeDe(const QPointer<const WorkspaceController>& c, const QString& chatId,
                              const QString& messageId) {
    if (!c) return std::nullopt;
    const CronologiaDelChat* mensajes = c->mensajesDe(chatId);
    if (!mensajes) return std::nullopt;
    const std::string id = messageId.toStdString();
    for (const Json& m : *mensajes) {
        const auto it = m.find("id");
        if (it != m.end() && it->is_string() && it->get_ref<const std::string&>() == id) return m;
    }
    return std::nullopt;
}

}  // namespace

std::function<std::optional<Encuesta>()> buscarEncuesta(const WorkspaceController& controlador, QString chatId,
                                                        QString messageId) {
    QPointer<const WorkspaceController> c(&controlador);
    return [c, chatId, messageId]() -> std::optional<Encuesta> {
        const auto m = mensajeDe(c, chatId, messageId);
        if (!m) return std::nullopt;
        const auto poll = m->find("poll");
        if (poll == m->end() || !poll->is_object()) return std::nullopt;
        try {
            return Encuesta::fromMap(*poll);
        } catch (const ErrorDeLectura&) {
            return std::nullopt;
        }
    };
}

std::function<std::optional<Evento>()> buscarEvento(const WorkspaceController& controlador, QString chatId,
                                                    QString messageId) {
    QPointer<const WorkspaceController> c(&controlador);
    return [c, chatId, messageId]() -> std::optional<Evento> {
        const auto m = mensajeDe(c, chatId, messageId);
        if (!m) return std::nullopt;
        return Evento::deMensaje(*m);
    };
}

}  // namespace tolvan
