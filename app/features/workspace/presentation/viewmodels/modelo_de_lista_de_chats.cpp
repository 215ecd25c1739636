#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/vista_previa.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <vector>

namespace tolvan {

namespace {

// A whole number as the chat list's sort reads it: a number, or a text holding one.
int64_t enteroDeOrden(const Json* v) {
    if (!v) return 0;
    if (v->is_number_integer()) return v->get<int64_t>();
    if (v->is_number_float()) return static_cast<int64_t>(v->get<double>());
    if (v->is_string()) return QString::fromStdString(v->get<std::string>()).trimmed().toLongLong();
    return 0;
}

QString textoDe(const Json* v) {
    if (!v || v->is_null()) return {};
    if (v->is_string()) return QString::fromStdString(v->get<std::string>());
    return QString::fromStdString(v->dump());
}

}  // namespace

// chatsVisibles() copies every chat with all its messages (hundreds of milliseconds per
// frame in a workspace of 100,000 messages); this walks the held chats in place with the
// controller's own predicates and gives the same chats in the same order: pinned first
// (newest pin first), archived ones only while searching, the filter, then the search on
// the name and the preview. The viewmodels tests compare the two.
std::vector<const Json*> ModeloDeListaDeChats::chatsVisibles(const WorkspaceController& c) {
    std::vector<const Json*> fijados, resto;
    for (const Json& chat : c.chats()) (WorkspaceController::esFijado(chat) ? fijados : resto).push_back(&chat);
    std::stable_sort(fijados.begin(), fijados.end(), [](const Json* a, const Json* b) {
        return enteroDeOrden(campo(*a, "pinnedAt")) > enteroDeOrden(campo(*b, "pinnedAt"));
    });
    fijados.insert(fijados.end(), resto.begin(), resto.end());
    const bool buscando = !c.chatSearchQuery().trimmed().isEmpty();
    const QString buscado = c.chatSearchQuery().toLower();
    std::vector<const Json*> r;
    for (const Json* chat : fijados) {
        if (!buscando && WorkspaceController::esArchivado(*chat)) continue;
        if (!c.chatPasaFiltro(*chat)) continue;
        if (!buscado.isEmpty()) {
            const QString nombre = textoDe(campo(*chat, "name")).toLower();
            const Json* ultimo = campo(*chat, "lastMessage");
            const QString vista =
                ultimo && ultimo->is_string() ? textoBuscableDeEtiqueta(textoDe(ultimo)).toLower() : QString();
            if (!nombre.contains(buscado) && !vista.contains(buscado)) continue;
        }
        r.push_back(chat);
    }
    return r;
}

ModeloDeListaDeChats::ModeloDeListaDeChats(WorkspaceController& controlador, QObject* parent)
    : ModeloDeFilasConId(parent), controlador_(&controlador) {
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
    for (const Json* visible : chatsVisibles(*controlador_)) {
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
