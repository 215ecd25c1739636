/*
 * Runs the two ways of asking a team for a task: from a chat message and from a team's page. Both
 * work out which teams can receive the request, open the sheet, wait for its data and hand
 * crearTareaYAvisar a callback that creates the task. They are coroutines, so a controller or
 * widget may be destroyed during a co_await; that is why they hold QPointers and test them before
 * going on. A last function opens the board of a created task or, for someone outside that group,
 * tells where the task is.
 */
#include "features/workspace/presentation/widgets/mensaje_a_tarea/pedidos_a_equipos.h"

#include "core/ui/iconos/icono.h"
#include "core/ui/toast/toaster.h"
#include "features/workspace/presentation/controllers/secciones/mobile_workspace_controller.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"
#include "features/workspace/presentation/widgets/mensaje_a_tarea/mensaje_a_hito_sheet.h"

#include <QPointer>
#include <QWidget>

#include <map>

namespace tolvan {
namespace {

EquipoRef refDe(const Equipo& e) { return {e.id, e.nombre, e.color}; }

// The request as the server takes it; a request from a message quotes it instead of a
// description.
QCoro::Task<std::optional<TareaHecha>> pedir(QPointer<MobileWorkspaceController> secciones, QString equipoId,
                                             PedidoAEquipo pedido) {
    // Hands back the inner task without awaiting it, so this wrapper is no coroutine itself.
    return pedirTareaAlEquipo(std::move(secciones), std::move(equipoId), std::move(pedido));
}

// A message asked of its own group's team: the task of that group, from the message.
QCoro::Task<std::optional<TareaHecha>> crearEnSuGrupo(QPointer<WorkspaceController> c, DatosDeHito d,
                                                      MensajeDeOrigen mensaje) {
    return crearTareaDelMensaje(std::move(c), std::move(mensaje), pedidoDelResultado(d, d.copiarFoto));
}

// The request of a team page, then the reloads of what shows it: the team's tasks when the
// user is in it, and the requested-task lists already loaded, one after another.
QCoro::Task<std::optional<TareaHecha>> pedirDesdeLaPagina(QPointer<MobileWorkspaceController> secciones, Equipo equipo,
                                                          PedidoAEquipo pedido) {
    // The pointer is copied here and not moved, because the reloads below still need it.
    auto envio = pedirTareaAlEquipo(secciones, equipo.id, std::move(pedido));
    std::optional<TareaHecha> creada = co_await envio;
    if (secciones && equipo.soyMiembro) {
        auto recarga = secciones->cargarTareasDeEquipo(equipo.id);
        co_await recarga;
    }
    // The task has been asked for by now, so its result is returned even if the controller is gone
    // and nothing can be reloaded.
    if (!secciones) co_return creada;
    // The ids are gathered before the first wait, since the controller's collections may change
    // while a reload is running.
    std::vector<QString> conPedidas;
    for (const Equipo& mio : secciones->equipos().mios())
        if (secciones->pedidasDeEquipos().count(mio.id)) conPedidas.push_back(mio.id);
    for (const QString& id : conPedidas) {
        // Tested on each round, because the controller can disappear during the previous reload.
        if (!secciones) break;
        auto recarga = secciones->cargarPedidas(id);
        co_await recarga;
    }
    co_return creada;
}

}  // namespace

// Lists the teams that can receive a request, the user's own first and then the others. A team the
// user is not in needs permitirPedidos, and each one needs a chat or the reservado mark.
std::vector<EquipoDestino> equiposDestino(const EquiposEstado& estado,
                                          const std::vector<AvailabilityPerson>& personas) {
    std::map<QString, QString> nombres;
    // If a user id comes twice, the later name wins.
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
        // Members without a known name are left out: with three members and names for two, the
        // team offers two people. With no names loaded the team is still listed, with nobody to
        // choose.
        for (const EquipoMiembro& m : e.miembros)
            if (const auto it = nombres.find(m.userId); it != nombres.end())
                d.personas.push_back({m.userId, it->second});
        r.push_back(std::move(d));
    }
    return r;
}

// Looks for the asking team from the closest match outwards: the team whose chat this is, the team
// the chat names, then the first one the user belongs to. A null chat goes straight to that last
// step, and a user in no team gives nullopt.
std::optional<EquipoRef> equipoDesdeElQuePido(const EquiposEstado& estado, const ChatParaTarea* chat) {
    if (chat) {
        if (const Equipo* e = estado.porChat(chat->id)) return refDe(*e);
        if (chat->equipoId)
            if (const Equipo* e = estado.porId(*chat->equipoId)) return refDe(*e);
    }
    for (const Equipo& e : estado.equipos)
        if (e.soyMiembro) return refDe(e);
    return std::nullopt;
}

MensajeCitado mensajeCitado(const Message& message, const QString& chat) {
    MensajeCitado m;
    // A message that does not say whether it is the user's own counts as someone else's and keeps
    // its sender.
    m.autor = message.isMe.value_or(false) ? QStringLiteral("Vos") : message.sender;
    m.texto = message.text;
    m.chat = chat;
    m.hora = message.time;
    return m;
}

QCoro::Task<void> crearTareaDesdeMensaje(QWidget* context, WorkspaceController& controller,
                                         MobileWorkspaceController& secciones, QString messageId,
                                         VerTableroDeGrupo abrirTablero) {
    // Read once at the start, so the flow stays with this chat even if the user opens another one
    // during the waits.
    const QString chatId = controller.activeChatId();
    const std::optional<MensajeDeOrigen> hallado = MensajeDeOrigen::delChat(controller, chatId, messageId);
    if (!hallado) co_return;
    const MensajeDeOrigen message = *hallado;
    Toaster toaster = Toaster::of(context);
    const std::optional<ChatParaTarea> chat = chatParaTarea(controller, chatId);
    const QString nombreDelChat = chat ? chat->nombre : QString();
    // The references cannot tell whether their objects still exist; these pointers turn null when
    // one is destroyed.
    QPointer<MobileWorkspaceController> s(&secciones);
    QPointer<WorkspaceController> c(&controller);
    QPointer<QWidget> vista(context);
    // The teams are known from the start; the people only once a section was loaded, and a
    // team's people come from them.
    if (!secciones.loaded()) {
        try {
            auto carga = secciones.refresh();
            // A failed load does not end the flow: it goes on with the teams already known,
            // perhaps without people to assign.
            co_await carga;
        } catch (const std::exception&) {}
        // Needed before the references and context are used again, as any of the three may have
        // gone during the load.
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
    t.citado = mensajeCitado(message.mensaje(), nombreDelChat);
    t.nombreDelChat = nombreDelChat;
    t.chatDeOrigen = chatId;
    t.equipoDeOrigen = equipoDesdeElQuePido(secciones.equipos(), chat ? &*chat : nullptr);
    // The preselected team is the first whose chat is not this one, and the very first only if
    // there is no such team: from chat A, the teams [A, B] give B and [A] gives A. A team without
    // a chat counts as different. This has to happen before destinos is moved into t.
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
    h.tituloSugerido = message.tituloSugerido();
    h.descripcionInicial = message.descripcionSugerida();
    h.fotoDelMensaje = message.foto();
    h.paraEquipo = std::move(t);
    auto sheet = mostrarMensajeAHito(context, std::move(h));
    const std::optional<DatosDeHito> datos = co_await sheet;
    // Without data or a chosen team nothing is created and no toast is shown.
    if (!datos || !datos->equipo || !c) co_return;
    const EquipoDestino equipo = *datos->equipo;
    // The action that opens the board is passed on only if the user has that team's chat;
    // otherwise the callback is empty.
    const VerTableroDeGrupo opener =
        tengoElChat(*c, equipo.chatId.value_or(QString())) ? std::move(abrirTablero) : VerTableroDeGrupo();
    CreacionDeHito crear;
    // In the message's own group the task is made from the message itself. Another team, or a
    // message that is already a task, goes through a request that carries the ids of the chat and
    // the message.
    if (equipo.chatId == chatId && !message.yaEsTarea(*c)) {
        const DatosDeHito d = *datos;
        // The callback captures copies, as it is run later by crearTareaYAvisar, and passes them
        // on by value.
        crear = [c, d, message] { return crearEnSuGrupo(c, d, message); };
    } else {
        PedidoAEquipo p;
        p.title = datos->titulo;
        p.dueDate = datos->fecha;
        if (datos->persona) p.assigneeId = datos->persona->userId;
        p.origenChatId = chatId;
        p.origenMessageId = message.id();
        p.copyPhoto = datos->copiarFoto;
        const QString equipoId = equipo.id;
        crear = [s, equipoId, p] { return pedir(s, equipoId, p); };
    }
    auto flujo = crearTareaYAvisar(std::move(crear), datos->grupo, opener, toaster, c);
    co_await flujo;
}

// The team, the name and the callback are taken by value, so the coroutine has its own copies
// across the waits.
QCoro::Task<void> pedirTareaAEquipo(QWidget* context, MobileWorkspaceController& secciones, Equipo equipo,
                                    QString miNombre, VerTableroDeGrupo abrirTablero) {
    const Toaster toaster = Toaster::of(context);
    std::optional<EquipoDestino> destino;
    for (EquipoDestino& d : equiposDestino(secciones.equipos(), secciones.people()))
        if (d.id == equipo.id) destino = std::move(d);
    // A team that equiposDestino filters out cannot be asked, so the sheet does not open.
    if (!destino) co_return;
    TareaParaEquipo t;
    t.destinos = {*destino};
    // There is no chat to start from, so the asking team is the first one the user belongs to.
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
    // With no message to quote, the description travels as the notes of the request.
    p.notes = datos->descripcion;
    if (datos->persona) p.assigneeId = datos->persona->userId;
    // Goes through pedirDesdeLaPagina so that the lists showing the new task are loaded again
    // after it.
    CreacionDeHito crear = [s, equipo, p] { return pedirDesdeLaPagina(s, equipo, p); };
    auto flujo = crearTareaYAvisar(std::move(crear), datos->grupo, opener, toaster);
    co_await flujo;
}

void abrirTareaCreada(QWidget* context, VerTableroDeGrupo abrirTablero, const WorkspaceController& controller,
                      const TareaCreada& tarea) {
    // For someone in the group the function ends here, even when no callback was given to open the
    // board.
    if (tengoElChat(controller, tarea.chatId)) {
        if (abrirTablero) abrirTablero(tarea.chatId);
        return;
    }
    std::optional<Toaster> toaster = Toaster::maybeOf(context);
    // The widget may have no toaster above it, and then the notice is left out.
    if (!toaster) return;
    OpcionesDeToast o;
    o.icono = icono("info", RanuraDeColor::texto, nullptr);
    // A team name that is missing or empty is replaced by a general wording, so the sentence stays
    // complete.
    toaster->mostrar(QStringLiteral("La tarea está en el tablero de ") +
                         (tarea.equipoNombre && !tarea.equipoNombre->isEmpty() ? *tarea.equipoNombre
                                                                               : QStringLiteral("otro grupo")) +
                         QStringLiteral(", y no estás en ese grupo."),
                     o);
}

}  // namespace tolvan
