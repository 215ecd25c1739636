/*
 * Keeps the rows of one chat's feed in step with the controller's messages, reading each JSON map
 * into an immutable Message. Change signals for the chat are collected and applied together in a
 * later event-loop turn. That step tries to replace rows in place, or to add them at one end, and
 * falls back to a pass over the whole chat. A table of entries by id holds each Message with the
 * fingerprint of its map, so an unchanged map keeps its object and its row is not signalled.
 */
#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"

#include "core/huella_de_json.h"
#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <utility>
#include <vector>

namespace tolvan {

namespace {

// The full reading of a map, or the fallback reading with one log line when the full reader
// refuses it. A map is read again only when it changed, so the line is not repeated for every
// update of the chat.
std::shared_ptr<const Message> leerMensaje(const Json& map, bool& respaldo) {
    try {
        respaldo = false;
        return std::make_shared<const Message>(Message::fromMap(map));
    } catch (const std::exception& error) {
        respaldo = true;
        auto mensaje = std::make_shared<const Message>(Message::respaldo(map));
        logLine("feed", QStringLiteral("no se pudo leer el mensaje id=") + mensaje->id + QStringLiteral(" type=") +
                            QString::fromUtf8(mensaje->type.name()) + QStringLiteral(": ") +
                            QString::fromUtf8(error.what()));
        return mensaje;
    }
}

}  // namespace

ModeloDelFeed::ModeloDelFeed(WorkspaceController& controlador, QString chatId, QObject* parent)
    : ModeloDeFilasConId(parent), controlador_(&controlador), chatId_(std::move(chatId)) {
    connect(&controlador, &WorkspaceController::mensajesCambiados, this, &ModeloDelFeed::alCambiarMensajes);
    connect(&controlador, &WorkspaceController::mensajesReemplazados, this, [this](const QString& chatId) {
        if (chatId != chatId_) return;
        // The collected ids no longer describe the difference once the list was replaced, so the
        // next queued turn reads the whole chat.
        todo_ = true;
        pedirActualizacion([this] { aplicarPendientes(); });
    });
    recargar();
}

ModeloDelFeed::~ModeloDelFeed() = default;

void ModeloDelFeed::alCambiarMensajes(const QString& chatId, const QStringList& insertadas,
                                      const QStringList& cambiadas, const QStringList& quitadas) {
    if (chatId != chatId_) return;
    pendientes_.insertadas += insertadas;
    pendientes_.cambiadas += cambiadas;
    pendientes_.quitadas += quitadas;
    pedirActualizacion([this] { aplicarPendientes(); });
}

void ModeloDelFeed::aplicarPendientes() {
    CambiosDeMensajes cambios = std::exchange(pendientes_, {});
    if (std::exchange(todo_, false)) {
        recargar();
        return;
    }
    aplicarCambios(cambios);
}

void ModeloDelFeed::recargar() { actualizar(nullptr); }

// Picks the cheapest path the batch allows. Each shortcut returns false before changing a row or
// an entry, so the next attempt starts from the same state. With 50 rows, three older messages go
// through anteponer() and three newer ones through agregar(); two older and one newer fail both
// and take the full pass.
void ModeloDelFeed::aplicarCambios(const CambiosDeMensajes& cambios) {
    if (cambios.insertadas.isEmpty() && cambios.quitadas.isEmpty()) {
        if (cambios.cambiadas.isEmpty() || cambiarEnSuSitio(cambios.cambiadas)) return;
    } else if (cambios.cambiadas.isEmpty() && cambios.quitadas.isEmpty() &&
               (anteponer(cambios.insertadas) || agregar(cambios.insertadas))) {
        return;
    }
    // Removed ids are included too: one removed and inserted again in the same turn still has its
    // old entry, which must be checked against the new map.
    QSet<QString> porLeer;
    for (const QStringList* lista : {&cambios.insertadas, &cambios.cambiadas, &cambios.quitadas})
        for (const QString& id : *lista) porLeer.insert(id);
    actualizar(&porLeer);
}

// Creates the entry if the id has none. algunRespaldo_ can only rise here; actualizar() computes
// it afresh.
std::shared_ptr<const Message> ModeloDelFeed::leerEntrada(const QString& id, const Json& map, bool releer) {
    Entrada& entrada = entradas_[id];
    if (releer) leerSiCambio(entrada, map);
    algunRespaldo_ = algunRespaldo_ || entrada.respaldo;
    return entrada.mensaje;
}

// Equal fingerprints keep the Message object, and with it the pointer by which the base class
// tells that a row did not change. The null test covers an entry just created.
void ModeloDelFeed::leerSiCambio(Entrada& entrada, const Json& map) {
    const uint64_t huella = huellaDeJson(map);
    if (entrada.mensaje && entrada.huella == huella) return;
    entrada.huella = huella;
    entrada.mensaje = leerMensaje(map, entrada.respaldo);
    ++instantaneasHechas_;
}

bool ModeloDelFeed::cambiarEnSuSitio(const QStringList& cambiadas) {
    if (!controlador_ || controlador_->disposed()) return false;
    const CronologiaDelChat* mensajes = controlador_->mensajesDe(chatId_);
    if (!mensajes) return false;
    // Every named message must be the one its row shows, before any row changes.
    std::vector<std::pair<int, const Json*>> leidos;
    leidos.reserve(static_cast<size_t>(cambiadas.size()));
    for (const QString& id : cambiadas) {
        const int fila = filaDe(id);
        const Json* map = fila < 0 ? nullptr : mensajes->buscarPorClave(id.toStdString());
        if (!map || CronologiaDelChat::idDe(*map) != id) return false;
        leidos.emplace_back(fila, map);
    }
    std::vector<std::pair<int, std::shared_ptr<const void>>> cambios;
    for (const auto& [fila, map] : leidos) {
        const QString& id = filas()[static_cast<size_t>(fila)].id;
        std::shared_ptr<const Message> mensaje = leerEntrada(id, *map, true);
        // An id named twice gives the same new Message twice, as the rows are not replaced yet;
        // reemplazarInstantaneas() skips the second because the row then holds that object.
        if (mensaje != filas()[static_cast<size_t>(fila)].instantanea) cambios.emplace_back(fila, std::move(mensaje));
    }
    reemplazarInstantaneas(cambios);
    return true;
}

bool ModeloDelFeed::agregar(const QStringList& insertadas) {
    if (!controlador_ || controlador_->disposed()) return false;
    const CronologiaDelChat* mensajes = controlador_->mensajesDe(chatId_);
    const std::vector<Fila>& actuales = filas();
    const size_t k = static_cast<size_t>(insertadas.size());
    if (!mensajes || mensajes->size() != actuales.size() + k) return false;
    // The chat must hold the rows shown now, then the new messages and nothing else.
    QSet<QString> esperadas(insertadas.cbegin(), insertadas.cend());
    if (static_cast<size_t>(esperadas.size()) != k) return false;
    // With 50 rows and k = 2 the chat holds 52 messages: `it` stops at position 50, and position
    // 49 must be the last row shown. With no rows `it` is the beginning, and nothing before it may
    // be read.
    auto it = mensajes->end();
    for (size_t i = 0; i < k; ++i) --it;
    if (!actuales.empty()) {
        auto previo = it;
        --previo;
        if (CronologiaDelChat::idDe(*previo) != actuales.back().id) return false;
    }
    std::vector<std::pair<QString, const Json*>> mapas;
    mapas.reserve(k);
    for (; it != mensajes->end(); ++it) {
        QString id = CronologiaDelChat::idDe(*it);
        // agregarAlFinal() relies on ids that no row has, so an id already in the table refuses
        // the shortcut. Nothing is stored until every new message has passed.
        if (id.isEmpty() || !esperadas.remove(id) || entradas_.contains(id)) return false;
        mapas.emplace_back(std::move(id), &*it);
    }
    std::vector<Fila> nuevas;
    nuevas.reserve(k);
    for (const auto& [id, mapa] : mapas) {
        std::shared_ptr<const Message> mensaje = leerEntrada(id, *mapa, true);
        entradas_[id].vista = actualizacion_;
        nuevas.push_back(Fila{id, std::move(mensaje)});
    }
    agregarAlFinal(std::move(nuevas));
    return true;
}

// Builds the whole row list in one pass. A null `porLeer` checks every message by its fingerprint;
// otherwise only the named ids and those without a Message are checked, and the rest reuse what
// they have. When the controller has no messages for the chat, the list comes out empty and the
// rows are removed.
void ModeloDelFeed::actualizar(const QSet<QString>* porLeer) {
    if (!controlador_ || controlador_->disposed()) return;
    const uint64_t esta = ++actualizacion_;
    std::vector<Fila> nuevas;
    bool algunRespaldo = false;
    if (const CronologiaDelChat* mensajes = controlador_->mensajesDe(chatId_)) {
        nuevas.reserve(mensajes->size());
        for (const Json& map : *mensajes) {
            if (!map.is_object()) continue;
            const std::optional<QString> id = textoOValor(campo(map, "id"));
            if (!id) continue;
            Entrada& entrada = entradas_[*id];
            // The number of this pass doubles as the duplicate check: the first message with an id
            // gets the row.
            if (entrada.vista == esta) continue;
            entrada.vista = esta;
            if (!entrada.mensaje || !porLeer || porLeer->contains(*id)) leerSiCambio(entrada, map);
            algunRespaldo = algunRespaldo || entrada.respaldo;
            nuevas.push_back(Fila{*id, entrada.mensaje});
        }
    }
    // Each row comes from a distinct entry stamped in this pass, so equal sizes mean no entry is
    // left over. With 50 entries and 48 rows, the two with an older stamp are dropped.
    if (static_cast<size_t>(entradas_.size()) != nuevas.size())
        entradas_.removeIf([esta](const QString&, const Entrada& e) { return e.vista != esta; });
    algunRespaldo_ = algunRespaldo;
    aplicar(std::move(nuevas));
}

bool ModeloDelFeed::anteponer(const QStringList& insertadas) {
    if (!controlador_ || controlador_->disposed()) return false;
    const CronologiaDelChat* mensajes = controlador_->mensajesDe(chatId_);
    const std::vector<Fila>& actuales = filas();
    const size_t k = static_cast<size_t>(insertadas.size());
    if (!mensajes || actuales.empty() || mensajes->size() != actuales.size() + k) return false;
    const auto idDe = [](const Json& map) -> std::optional<QString> {
        return map.is_object() ? textoOValor(campo(map, "id")) : std::nullopt;
    };
    // The chat must hold the new messages first, then the rows shown now (checked at both
    // ends of them).
    QSet<QString> esperadas(insertadas.cbegin(), insertadas.cend());
    std::vector<std::pair<QString, const Json*>> mapas;
    mapas.reserve(k);
    auto it = mensajes->begin();
    for (size_t i = 0; i < k; ++i, ++it) {
        std::optional<QString> id = idDe(*it);
        // Passing k times takes k distinct expected ids, so a repeated or unexpected one fails
        // here, before any entry is created.
        if (!id || !esperadas.remove(*id) || entradas_.contains(*id)) return false;
        mapas.emplace_back(std::move(*id), &*it);
    }
    if (idDe(*it) != actuales.front().id || !mensajes->ultimo() || idDe(*mensajes->ultimo()) != actuales.back().id)
        return false;
    std::vector<Fila> nuevas;
    nuevas.reserve(actuales.size() + k);
    // Starts from the current flag because the rows that stay may include a fallback.
    bool algunRespaldo = algunRespaldo_;
    for (const auto& [id, mapa] : mapas) {
        Entrada& entrada = entradas_[id];
        leerSiCambio(entrada, *mapa);
        entrada.vista = actualizacion_;
        algunRespaldo = algunRespaldo || entrada.respaldo;
        nuevas.push_back(Fila{id, entrada.mensaje});
    }
    // The shown rows keep their snapshot objects, so aplicar() finds one insertion at the front
    // and no changed row among them.
    nuevas.insert(nuevas.end(), actuales.begin(), actuales.end());
    algunRespaldo_ = algunRespaldo;
    aplicar(std::move(nuevas));
    return true;
}

std::shared_ptr<const Message> ModeloDelFeed::mensajeEn(int fila) const {
    if (fila < 0 || fila >= rowCount()) return nullptr;
    return std::static_pointer_cast<const Message>(filas()[static_cast<size_t>(fila)].instantanea);
}

std::shared_ptr<const Message> ModeloDelFeed::mensaje(const QString& id) const { return mensajeEn(filaDe(id)); }

bool ModeloDelFeed::esRespaldo(int fila) const {
    // The flag spares the lookup while no row is a fallback. It may stay true after the last one
    // was read well in place, but then the entry still decides.
    if (!algunRespaldo_ || fila < 0 || fila >= rowCount()) return false;
    const Entrada* e = entradas_.buscar(filas()[static_cast<size_t>(fila)].id);
    return e && e->respaldo;
}

QVariant ModeloDelFeed::data(const QModelIndex& index, int role) const {
    // An invalid index becomes row -1, which gives a null message and an empty value.
    const auto mensaje = mensajeEn(index.isValid() ? index.row() : -1);
    if (!mensaje) return {};
    switch (role) {
        case Qt::DisplayRole:
            return mensaje->text;
        case kRolId:
            return mensaje->id;
        case kRolMensaje:
            return QVariant::fromValue(mensaje);
        case kRolRespaldo:
            return esRespaldo(index.row());
        default:
            return {};
    }
}

QHash<int, QByteArray> ModeloDelFeed::roleNames() const {
    auto roles = ModeloDeFilasConId::roleNames();
    roles.insert(kRolMensaje, QByteArrayLiteral("mensaje"));
    roles.insert(kRolRespaldo, QByteArrayLiteral("respaldo"));
    return roles;
}

}  // namespace tolvan
