#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace tolvan {

ModeloDeListaDeChats::ModeloDeListaDeChats(WorkspaceController& controlador, QObject* parent)
    : ModeloDeListaDeChats(controlador, Fuente::visibles, parent) {}

ModeloDeListaDeChats::ModeloDeListaDeChats(WorkspaceController& controlador, Fuente fuente, QObject* parent)
    : ModeloDeFilasConId(parent), controlador_(&controlador), fuente_(fuente) {
    const auto pedir = [this] { pedirActualizacion([this] { actualizar(); }); };
    connect(&controlador, &WorkspaceController::cambiado, this, pedir);
    connect(&controlador.avisoDeCualquierMensaje, &AvisoFino::avisado, this, pedir);
    connect(&controlador.avisoDeAcuses, &AvisoFino::avisado, this, pedir);
    actualizar();
}

ModeloDeListaDeChats::~ModeloDeListaDeChats() = default;

void ModeloDeListaDeChats::actualizar() {
    if (!controlador_ || controlador_->disposed()) return;
    std::vector<Fila> nuevas;
    QHash<QString, Entrada> entradas;
    std::vector<const Json*> fuente;
    if (fuente_ == Fuente::archivados) {
        for (const Json& chat : controlador_->chats())
            if (WorkspaceController::esArchivado(chat)) fuente.push_back(&chat);
    } else {
        fuente = controlador_->chatsVisiblesEnSitio();
    }
    for (const Json* visible : fuente) {
        const Json& map = *visible;
        const std::optional<QString> id = textoOValor(campo(map, "id"));
        if (!id || entradas.contains(*id)) continue;
        FirmaDeFila firma = Chat::firmaDeFila(map);
        // The tick reads the chat's newest loaded message, which the controller holds apart.
        const CronologiaDelChat* mensajes = controlador_->mensajesDe(*id);
        std::optional<MessageStatus> tilde = tildeDeVistaPrevia(map, mensajes ? mensajes->ultimo() : nullptr);
        std::shared_ptr<const Chat> chat;
        if (const auto it = entradas_.constFind(*id);
            it != entradas_.constEnd() && it->firma == firma && it->tilde == tilde) {
            chat = it->chat;
        } else {
            Chat fila = Chat::resumen(map);
            fila.tilde = tilde;
            chat = std::make_shared<const Chat>(std::move(fila));
        }
        nuevas.push_back(Fila{*id, chat});
        entradas.insert(*id, Entrada{std::move(firma), tilde, std::move(chat)});
    }
    entradas_ = std::move(entradas);
    aplicar(std::move(nuevas));
}

std::shared_ptr<const Chat> ModeloDeListaDeChats::chatEn(int fila) const {
    if (fila < 0 || fila >= rowCount()) return nullptr;
    return std::static_pointer_cast<const Chat>(filas()[static_cast<size_t>(fila)].instantanea);
}

QVariant ModeloDeListaDeChats::data(const QModelIndex& index, int role) const {
    const auto chat = chatEn(index.isValid() ? index.row() : -1);
    if (!chat) return {};
    switch (role) {
        case Qt::DisplayRole:
            return chat->name;
        case kRolId:
            return chat->id;
        case kRolChat:
            return QVariant::fromValue(chat);
        default:
            return {};
    }
}

QHash<int, QByteArray> ModeloDeListaDeChats::roleNames() const {
    auto roles = ModeloDeFilasConId::roleNames();
    roles.insert(kRolChat, QByteArrayLiteral("chat"));
    return roles;
}

}  // namespace tolvan
