#include "features/workspace/presentation/widgets/mensaje_a_tarea/pedidos_a_equipos.h"

#include "core/lectura_de_mapas.h"
#include "core/ui/iconos/icono.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/cronologia_del_chat.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"

#include <QPointer>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>

namespace tolvan {
namespace {

const char* const kSinSecciones = "Las secciones ya no están disponibles";

EquipoRef refDe(const Equipo& e) { return {e.id, e.nombre, e.color}; }

bool estaEnMisChats(const WorkspaceController& controller, const QString& chatId) {
    if (chatId.isEmpty()) return false;
    for (const Json& chat : controller.chats())
        if (textoDe(chat, "id") == chatId) return true;
    return false;
}

// The request as the server takes it; a request from a message quotes it instead of a
// description.
QCoro::Task<std::optional<Json>> pedir(QPointer<MobileWorkspaceController> secciones, QString equipoId,
                                       PedidoAEquipo pedido) {
    if (!secciones) throw std::logic_error(kSinSecciones);
    auto envio = secciones->pedirTarea(equipoId, std::move(pedido));
    std::optional<Json> creada = co_await envio;
    co_return creada;
}

QCoro::Task<std::optional<Json>> crearEnSuGrupo(QPointer<WorkspaceController> c, DatosDeHito d, Json mensaje,
                                                QString chatId) {
    if (!c) throw std::logic_error("El grupo ya no está disponible");
    auto pedido = c->createMilestoneFromMessage(mensaje, chatId, d.titulo, d.fecha, d.responsables, d.descripcion,
                                                d.copiarFoto, d.ticket, d.subtareas);
    std::optional<Json> tarea = co_await pedido;
    co_return tarea;
}

// The request of a team page, then the reloads of what shows it: the team's tasks when the
// user is in it, and the requested-task lists already loaded, one after another.
QCoro::Task<std::optional<Json>> pedirDesdeLaPagina(QPointer<MobileWorkspaceController> secciones, Equipo equipo,
                                                    PedidoAEquipo pedido) {
    if (!secciones) throw std::logic_error(kSinSecciones);
    auto envio = secciones->pedirTarea(equipo.id, std::move(pedido));
    std::optional<Json> creada = co_await envio;
    if (secciones && equipo.soyMiembro) {
        auto recarga = secciones->cargarTareasDeEquipo(equipo.id);
        co_await recarga;
    }
    if (!secciones) co_return creada;
    std::vector<QString> conPedidas;
    for (const Equipo& mio : secciones->equipos().mios())
        if (secciones->pedidasDeEquipos().count(mio.id)) conPedidas.push_back(mio.id);
    for (const QString& id : conPedidas) {
        if (!secciones) break;
        auto recarga = secciones->cargarPedidas(id);
        co_await recarga;
    }
    co_return creada;
}

}  // namespace

std::vector<EquipoDestino> equiposDestino(const EquiposEstado& estado,
                                          const std::vector<AvailabilityPerson>& personas) {
    std::map<QString, QString> nombres;
    for (const AvailabilityPerson& p : personas) nombres[p.userId] = p.name;
    std::vector<EquipoDestino> r;
    std::vector<Equipo> equipos = estado.mios();
    for (Equipo& e : estado.otros()) equipos.push_back(std::move(e));
    for (const Equipo& e : equipos) {
        if (!e.soyMiembro && !estado.permitirPedidos) continue;
        if (!e.chatId && !e.reservado) continue;
        EquipoDestino d;
        d.id = e.id;
        d.nombre = e.nombre;
        d.color = e.color;
        d.chatId = e.chatId;
        d.soyMiembro = e.soyMiembro;
        for (const EquipoMiembro& m : e.miembros)
            if (const auto it = nombres.find(m.userId); it != nombres.end())
                d.personas.push_back({m.userId, it->second});
        r.push_back(std::move(d));
    }
    return r;
}

std::optional<EquipoRef> equipoDesdeElQuePido(const EquiposEstado& estado, const Json* chat) {
    if (chat) {
        if (const Equipo* e = estado.porChat(textoDe(*chat, "id"))) return refDe(*e);
        if (const std::optional<QString> equipoId = textoDe(*chat, "equipoId"))
            if (const Equipo* e = estado.porId(*equipoId)) return refDe(*e);
    }
    for (const Equipo& e : estado.equipos)
        if (e.soyMiembro) return refDe(e);
    return std::nullopt;
}

MensajeCitado mensajeCitado(const Json& message, const QString& chat) {
    MensajeCitado m;
    m.autor = esVerdadero(message, "isMe") ? QStringLiteral("Vos") : textoDe(message, "sender").value_or(QString());
    m.texto = textoDe(message, "text").value_or(QString());
    m.chat = chat;
    m.hora = textoDe(message, "time").value_or(QString());
    return m;
}

QCoro::Task<void> crearTareaDesdeMensaje(QWidget* context, WorkspaceController& controller,
                                         MobileWorkspaceController& secciones, Json message,
                                         VerTableroDeGrupo abrirTablero) {
    Toaster toaster = Toaster::of(context);
    const Json chat = controller.activeChat();
    const QString chatId = controller.activeChatId();
    const QString nombreDelChat = textoDe(chat, "name").value_or(QString());
    QPointer<MobileWorkspaceController> s(&secciones);
    QPointer<WorkspaceController> c(&controller);
    QPointer<QWidget> vista(context);
    // The teams are known from the start; the people only once a section was loaded, and a
    // team's people come from them.
    if (!secciones.loaded()) {
        try {
            auto carga = secciones.refresh();
            co_await carga;
        } catch (const std::exception&) {}
        if (!s || !c || !vista) co_return;
    }
    std::vector<EquipoDestino> destinos = equiposDestino(secciones.equipos(), secciones.people());
    if (destinos.empty()) {
        OpcionesDeToast o;
        o.error = true;
        o.descripcion = QStringLiteral("Los pedidos entre equipos están apagados en tu organización.");
        toaster.mostrar(QStringLiteral("No hay equipos para pedirles tareas"), o);
        co_return;
    }
    TareaParaEquipo t;
    t.citado = mensajeCitado(message, nombreDelChat);
    t.nombreDelChat = nombreDelChat;
    t.chatDeOrigen = chatId;
    t.equipoDeOrigen = equipoDesdeElQuePido(secciones.equipos(), &chat);
    t.equipoInicial = destinos.front().id;
    for (const EquipoDestino& d : destinos) {
        if (d.chatId != chatId) {
            t.equipoInicial = d.id;
            break;
        }
    }
    t.destinos = std::move(destinos);
    ParametrosDeMensajeAHito h;
    h.tituloDeHoja = QStringLiteral("Crear tarea");
    h.miNombre = miNombreParaHito(controller);
    h.tituloSugerido = tituloSugeridoParaHito(message);
    h.descripcionInicial = descripcionSugeridaParaHito(message);
    h.fotoDelMensaje = fotoDelMensajeParaHito(message);
    h.paraEquipo = std::move(t);
    auto sheet = mostrarMensajeAHito(context, std::move(h));
    const std::optional<DatosDeHito> datos = co_await sheet;
    if (!datos || !datos->equipo || !c) co_return;
    const EquipoDestino equipo = *datos->equipo;
    const VerTableroDeGrupo opener =
        estaEnMisChats(*c, equipo.chatId.value_or(QString())) ? std::move(abrirTablero) : VerTableroDeGrupo();
    CreacionDeHito crear;
    if (equipo.chatId == chatId && !c->mensajeYaEsHito(message)) {
        const DatosDeHito d = *datos;
        crear = [c, d, message, chatId] { return crearEnSuGrupo(c, d, message, chatId); };
    } else {
        PedidoAEquipo p;
        p.title = datos->titulo;
        p.dueDate = datos->fecha;
        if (datos->persona) p.assigneeId = datos->persona->userId;
        p.origenChatId = chatId;
        p.origenMessageId = textoDe(message, "id");
        p.copyPhoto = datos->copiarFoto;
        const QString equipoId = equipo.id;
        crear = [s, equipoId, p] { return pedir(s, equipoId, p); };
    }
    auto flujo = crearTareaYAvisar(std::move(crear), datos->grupo, opener, toaster, c);
    co_await flujo;
}

QCoro::Task<void> crearTareaDesdeMensaje(QWidget* context, WorkspaceController& controller,
                                         MobileWorkspaceController& secciones, QString messageId,
                                         VerTableroDeGrupo abrirTablero) {
    const CronologiaDelChat* mensajes = controller.mensajesDe(controller.activeChatId());
    const Json* m = mensajes ? mensajes->buscar(messageId.toStdString()) : nullptr;
    if (!m) co_return;
    auto flujo = crearTareaDesdeMensaje(context, controller, secciones, *m, std::move(abrirTablero));
    co_await flujo;
}

QCoro::Task<void> pedirTareaAEquipo(QWidget* context, MobileWorkspaceController& secciones, Equipo equipo,
                                    QString miNombre, VerTableroDeGrupo abrirTablero) {
    const Toaster toaster = Toaster::of(context);
    std::optional<EquipoDestino> destino;
    for (EquipoDestino& d : equiposDestino(secciones.equipos(), secciones.people()))
        if (d.id == equipo.id) destino = std::move(d);
    if (!destino) co_return;
    TareaParaEquipo t;
    t.destinos = {*destino};
    t.equipoDeOrigen = equipoDesdeElQuePido(secciones.equipos(), nullptr);
    t.equipoInicial = equipo.id;
    t.destinoFijo = true;
    ParametrosDeMensajeAHito h;
    h.tituloDeHoja = QStringLiteral("Pedir tarea a ") + equipo.nombre;
    h.miNombre = miNombre;
    h.paraEquipo = std::move(t);
    QPointer<MobileWorkspaceController> s(&secciones);
    auto sheet = mostrarMensajeAHito(context, std::move(h));
    const std::optional<DatosDeHito> datos = co_await sheet;
    if (!datos || !datos->equipo || !s) co_return;
    const VerTableroDeGrupo opener =
        equipo.soyMiembro && datos->equipo->chatId ? std::move(abrirTablero) : VerTableroDeGrupo();
    PedidoAEquipo p;
    p.title = datos->titulo;
    p.dueDate = datos->fecha;
    p.notes = datos->descripcion;
    if (datos->persona) p.assigneeId = datos->persona->userId;
    CreacionDeHito crear = [s, equipo, p] { return pedirDesdeLaPagina(s, equipo, p); };
    auto flujo = crearTareaYAvisar(std::move(crear), datos->grupo, opener, toaster);
    co_await flujo;
}

void abrirTareaCreada(QWidget* context, VerTableroDeGrupo abrirTablero, const WorkspaceController& controller,
                      const TareaCreada& tarea) {
    if (estaEnMisChats(controller, tarea.chatId)) {
        if (abrirTablero) abrirTablero(tarea.chatId);
        return;
    }
    std::optional<Toaster> toaster = Toaster::maybeOf(context);
    if (!toaster) return;
    OpcionesDeToast o;
    o.icono = icono("info", RanuraDeColor::texto, nullptr);
    toaster->mostrar(QStringLiteral("La tarea está en el tablero de ") +
                         (tarea.equipoNombre && !tarea.equipoNombre->isEmpty() ? *tarea.equipoNombre
                                                                               : QStringLiteral("otro grupo")) +
                         QStringLiteral(", y no estás en ese grupo."),
                     o);
}

}  // namespace tolvan
