/*
 * Turns the controller's chat maps into shared row snapshots plus a set of extras for each row. A
 * full reading rebuilds the entry table and the table of chats by person, reuses the snapshot of a
 * row whose signature and tick are the same, and leaves the row signals to the base class. Between
 * full readings, a change of open chat, typing or presence edits the stored extras directly and
 * emits its own signal. Both paths do nothing once the controller is gone or disposed.
 */
#include "features/workspace/presentation/viewmodels/modelo_de_lista_de_chats.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace tolvan {

ModeloDeListaDeChats::ModeloDeListaDeChats(WorkspaceController& controlador, QObject* parent)
    : ModeloDeListaDeChats(controlador, Fuente::visibles, parent) {}

// `cambiado` has two receivers: the queued full reading, and seguirAlElegido(), which moves the
// selection mark without waiting for that reading. The plain call at the end fills the rows before
// the constructor returns.
ModeloDeListaDeChats::ModeloDeListaDeChats(WorkspaceController& controlador, Fuente fuente, QObject* parent)
    : ModeloDeFilasConId(parent), controlador_(&controlador), fuente_(fuente) {
    const auto pedir = [this] { pedirActualizacion([this] { actualizar(); }); };
    connect(&controlador, &WorkspaceController::cambiado, this, pedir);
    connect(&controlador.avisoDeCualquierMensaje, &AvisoFino::avisado, this, pedir);
    connect(&controlador.avisoDeAcuses, &AvisoFino::avisado, this, pedir);
    connect(&controlador, &WorkspaceController::cambiado, this, &ModeloDeListaDeChats::seguirAlElegido);
    connect(&controlador.avisoDeEscritura, &AvisoFino::avisado, this, &ModeloDeListaDeChats::alEscribir);
    connect(&controlador.avisoDePresencia, &AvisoFino::avisado, this, &ModeloDeListaDeChats::alCambiarPresencia);
    actualizar();
}

ModeloDeListaDeChats::~ModeloDeListaDeChats() = default;

void ModeloDeListaDeChats::actualizar() {
    if (!controlador_ || controlador_->disposed()) return;
    const WorkspaceController& c = *controlador_;
    elegido_ = elegido();
    std::vector<Fila> nuevas;
    QHash<QString, Entrada> entradas;
    QHash<QString, QStringList> chatsPorPersona;
    // Rows whose snapshot stays but whose extras change: aplicar() does not signal them.
    QStringList soloExtras;
    std::vector<const Json*> fuente;
    if (fuente_ == Fuente::archivados) {
        for (const Json& chat : controlador_->chats())
            if (WorkspaceController::esArchivado(chat)) fuente.push_back(&chat);
    } else {
        // The listed chats by id, each the first chat that holds it, as the controller's
        // lookups find them.
        QHash<QString, const Json*> porId;
        porId.reserve(static_cast<qsizetype>(controlador_->chats().size()));
        for (const Json& chat : controlador_->chats())
            if (const std::optional<QString> id = textoOValor(campo(chat, "id")); id && !porId.contains(*id))
                porId.insert(*id, &chat);
        const QStringList ids = controlador_->idsDeChatsVisibles();
        fuente.reserve(static_cast<size_t>(ids.size()));
        for (const QString& id : ids)
            if (const auto it = porId.constFind(id); it != porId.constEnd()) fuente.push_back(*it);
    }
    for (const Json* visible : fuente) {
        const Json& map = *visible;
        const std::optional<QString> id = textoOValor(campo(map, "id"));
        // aplicar() needs unique ids, so a map without an id, or with one already taken in this
        // pass, gives no row.
        if (!id || entradas.contains(*id)) continue;
        FirmaDeFila firma = Chat::firmaDeFila(map);
        // The tick reads the chat's newest loaded message, which the controller holds apart.
        const CronologiaDelChat* mensajes = controlador_->mensajesDe(*id);
        std::optional<MessageStatus> tilde = tildeDeVistaPrevia(map, mensajes ? mensajes->ultimo() : nullptr);
        std::shared_ptr<const Chat> chat;
        // The tick is compared apart from the signature because it also depends on the newest
        // message, which is not in the chat map. The base class compares snapshots by pointer, so
        // an equal but new Chat would emit dataChanged.
        if (const auto it = entradas_.constFind(*id);
            it != entradas_.constEnd() && it->firma == firma && it->tilde == tilde) {
            chat = it->chat;
        } else {
            Chat fila = Chat::resumen(map);
            fila.tilde = tilde;
            chat = std::make_shared<const Chat>(std::move(fila));
        }
        ExtrasDeFila extras;
        extras.isSelected = elegido_ && *elegido_ == *id;
        extras.milestoneCount = esVerdadero(map, "isSelf") ? 0 : c.hitosActivosMiosEn(map);
        std::optional<QString> persona = c.personaDelChat(map);
        extras.availabilityColor = c.availabilityColorOf(persona);
        extras.typingLabel = c.typingLabelFor(*id);
        // Only rows that keep their snapshot go here; aplicar() already announces a new or rebuilt
        // one. This has to come before `chat` and `extras` are moved into the new entry below.
        if (const auto it = entradas_.constFind(*id);
            it != entradas_.constEnd() && it->chat == chat && !(it->extras == extras))
            soloExtras.append(*id);
        if (persona) chatsPorPersona[*persona].append(*id);
        nuevas.push_back(Fila{*id, chat});
        entradas.insert(*id, Entrada{std::move(firma), tilde, std::move(chat), std::move(extras), std::move(persona)});
    }
    // The tables are replaced before aplicar(), because a view that answers its signals with
    // data() reads the extras from entradas_ and must find those of the new rows. The extras
    // signals come last, once the rows are in place.
    entradas_ = std::move(entradas);
    chatsPorPersona_ = std::move(chatsPorPersona);
    aplicar(std::move(nuevas));
    for (const QString& id : soloExtras) Q_EMIT extrasCambiados(id);
}

std::optional<QString> ModeloDeListaDeChats::elegido() const {
    if (!controlador_ || controlador_->chatCerrado()) return std::nullopt;
    return controlador_->activeChatId();
}

// Edits the stored extras in place and compares them with a copy taken before, so an edit that
// ends in the same values is silent unless `siempre` is set. A chat without a row is ignored.
template <typename Cambio>
void ModeloDeListaDeChats::cambiarExtras(const QString& chatId, Cambio cambio, bool siempre) {
    const auto it = entradas_.find(chatId);
    if (it == entradas_.end()) return;
    const ExtrasDeFila antes = it->extras;
    cambio(it->extras, *it);
    if (siempre || !(it->extras == antes)) Q_EMIT extrasCambiados(chatId);
}

void ModeloDeListaDeChats::seguirAlElegido() {
    if (!controlador_ || controlador_->disposed()) return;
    const std::optional<QString> ahora = elegido();
    if (ahora == elegido_) return;
    // elegido_ takes the new value before any signal goes out. Going from chat A to chat B marks A
    // false and B true; from no chat to B, only B is touched.
    const std::optional<QString> antes = std::exchange(elegido_, ahora);
    // The rows that were and are open change; the others stay as they are.
    const auto marcar = [](bool abierto) {
        return [abierto](ExtrasDeFila& e, const Entrada&) { e.isSelected = abierto; };
    };
    if (antes) cambiarExtras(*antes, marcar(false));
    if (ahora) cambiarExtras(*ahora, marcar(true));
}

void ModeloDeListaDeChats::alEscribir(const std::optional<QString>& chatId) {
    if (!controlador_ || controlador_->disposed()) return;
    const WorkspaceController& c = *controlador_;
    // Without an id the keys are copied into a list first, so the loop does not walk entradas_
    // itself while listeners of the signal run.
    const QStringList ids = chatId ? QStringList{*chatId} : QStringList(entradas_.keyBegin(), entradas_.keyEnd());
    for (const QString& id : ids)
        cambiarExtras(id, [&](ExtrasDeFila& e, const Entrada&) { e.typingLabel = c.typingLabelFor(id); });
}

void ModeloDeListaDeChats::alCambiarPresencia(const std::optional<QString>& userId) {
    if (!controlador_ || controlador_->disposed()) return;
    const WorkspaceController& c = *controlador_;
    const auto anillo = [&c](ExtrasDeFila& e, const Entrada& entrada) {
        e.availabilityColor = c.availabilityColorOf(entrada.persona);
    };
    if (!userId) {
        // Without a person any ring may have changed: all are recomputed silently, then one signal
        // without an id stands for every row.
        for (auto it = entradas_.begin(); it != entradas_.end(); ++it) anillo(it->extras, *it);
        Q_EMIT extrasCambiados(std::nullopt);
        return;
    }
    // value() gives the loop its own list, empty for a person with no chat here.
    for (const QString& id : chatsPorPersona_.value(*userId)) cambiarExtras(id, anillo, true);
}

std::shared_ptr<const Chat> ModeloDeListaDeChats::chatEn(int fila) const {
    if (fila < 0 || fila >= rowCount()) return nullptr;
    // The cast from const void is valid because actualizar() puts nothing but Chat snapshots in
    // the rows.
    return std::static_pointer_cast<const Chat>(filas()[static_cast<size_t>(fila)].instantanea);
}

ExtrasDeFila ModeloDeListaDeChats::extrasDe(const QString& chatId) const {
    const auto it = entradas_.constFind(chatId);
    return it == entradas_.constEnd() ? ExtrasDeFila{} : it->extras;
}

QVariant ModeloDeListaDeChats::data(const QModelIndex& index, int role) const {
    // An invalid index becomes row -1, for which chatEn() gives null and the result is an empty
    // value.
    const auto chat = chatEn(index.isValid() ? index.row() : -1);
    if (!chat) return {};
    switch (role) {
        case Qt::DisplayRole:
            return chat->name;
        case kRolId:
            return chat->id;
        case kRolChat:
            return QVariant::fromValue(chat);
        case kRolExtras:
            return QVariant::fromValue(extrasDe(chat->id));
        default:
            return {};
    }
}

QHash<int, QByteArray> ModeloDeListaDeChats::roleNames() const {
    auto roles = ModeloDeFilasConId::roleNames();
    roles.insert(kRolChat, QByteArrayLiteral("chat"));
    roles.insert(kRolExtras, QByteArrayLiteral("extras"));
    return roles;
}

}  // namespace tolvan
