#include "features/workspace/presentation/viewmodels/modelo_del_feed.h"

#include "core/lectura_de_mapas.h"
#include "core/log.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <nlohmann/json.hpp>

#include <exception>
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
    connect(&controlador, &WorkspaceController::cambiado, this, [this] { pedirActualizacion([this] { recargar(); }); });
    connect(&controlador.avisoDeMensajes, &AvisoFino::avisado, this, &ModeloDelFeed::alAvisar);
    connect(&controlador.avisoDeAcuses, &AvisoFino::avisado, this, &ModeloDelFeed::alAvisar);
    recargar();
}

ModeloDelFeed::~ModeloDelFeed() = default;

void ModeloDelFeed::alAvisar(const std::optional<QString>& clave) {
    if (!clave || *clave == chatId_) pedirActualizacion([this] { recargar(); });
}

void ModeloDelFeed::recargar() { actualizar(nullptr); }

void ModeloDelFeed::aplicarCambios(const CambiosDeMensajes& cambios) {
    QSet<QString> porLeer;
    for (const QStringList* lista : {&cambios.insertadas, &cambios.cambiadas, &cambios.quitadas})
        for (const QString& id : *lista) porLeer.insert(id);
    actualizar(&porLeer);
}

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
            if (entrada.vista == esta) continue;
            entrada.vista = esta;
            const bool releer = !entrada.mensaje || !porLeer || porLeer->contains(*id);
            if (releer && (!entrada.mapa || *entrada.mapa != map)) {
                entrada.mapa = std::make_shared<const Json>(map);
                entrada.mensaje = leerMensaje(map, entrada.respaldo);
            }
            algunRespaldo = algunRespaldo || entrada.respaldo;
            nuevas.push_back(Fila{*id, entrada.mensaje});
        }
    }
    if (static_cast<size_t>(entradas_.size()) != nuevas.size())
        entradas_.removeIf([esta](const auto& e) { return e.value().vista != esta; });
    algunRespaldo_ = algunRespaldo;
    aplicar(std::move(nuevas));
}

std::shared_ptr<const Message> ModeloDelFeed::mensajeEn(int fila) const {
    if (fila < 0 || fila >= rowCount()) return nullptr;
    return std::static_pointer_cast<const Message>(filas()[static_cast<size_t>(fila)].instantanea);
}

bool ModeloDelFeed::esRespaldo(int fila) const {
    if (!algunRespaldo_ || fila < 0 || fila >= rowCount()) return false;
    const auto e = entradas_.constFind(filas()[static_cast<size_t>(fila)].id);
    return e != entradas_.cend() && e->respaldo;
}

QVariant ModeloDelFeed::data(const QModelIndex& index, int role) const {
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
