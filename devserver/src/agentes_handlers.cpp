// The user's personal AI assistants: delegated access grants made by single-use code or by
// connection link, their write permission and chat scope, the exchange of a code for a key,
// the connection requests an assistant started by itself, and the OAuth metadata probe.

#include "handlers.h"

#include "server_context.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <QUuid>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver::handlers {

using namespace support;

namespace {

// 10 * 60 * 1000 = 600,000 ms, that is ten minutes; createAgent adds it to the current time to get
// the expiry.
constexpr int64_t kVigenciaDelCodigoMs = 10 * 60 * 1000;

// Fields kept by the server only: never sent in a grant.
constexpr const char* kPrivados[] = {"owner", "llave", "codigo", "link", "chatIds"};

// Id128 writes the UUID as 32 hex digits without braces or dashes, of which the first 12 are kept:
// "ag-" gives a text of 15 characters.
std::string nuevoTexto(const char* prefijo) {
    return prefijo + QUuid::createUuid().toString(QUuid::Id128).left(12).toStdString();
}

// Every access to the grants goes through here so that the sample request is seeded first. The
// flag, not an empty list, decides it: once approved or rejected, the request does not come back.
// Adding to the returned vector can move its elements, so pointers taken from it before a
// push_back must not be used afterwards.
std::vector<Json>& accesos(ServerContext& ctx) {
    auto& x = extras(ctx);
    if (!x.agentesSembrados) {
        // The request a connecting assistant's page would show; tests approve or reject it.
        x.solicitudesDeAgente.push_back(
            Json{{"codigo", "QWER-7788"},
                 {"cliente", {{"nombre", "Asistente de prueba"}, {"host", "asistente.test"}}},
                 {"pideEscritura", true}});
        x.agentesSembrados = true;
    }
    return x.agentes;
}

// Works on a copy, so the stored grant keeps its private fields. Handlers that must hand out a
// code or link put it in the reply beside this result.
Json publico(const Json& acceso) {
    Json out = acceso;
    for (const char* key : kPrivados) out.erase(key);
    return out;
}

// Both the id and the owner must match, so another user's grant gets the same 404 as one that does
// not exist. The pointer leads into the vector of accesos() and lets the caller edit the grant in
// place.
Json* accesoDe(ServerContext& ctx, const Request& request) {
    for (auto& a : accesos(ctx))
        if (a["id"] == request.param("accesoId") && a["owner"] == request.userId) return &a;
    return nullptr;
}

Reply sinAcceso() { return Reply::error(404, QStringLiteral("No existe ese acceso.")); }

// Every grant starts as "pendiente" with its dates at null, and the callers overwrite what
// differs. "chats" is the number of entries in "chatIds": the count is sent to clients, the list
// is not.
Json nuevoAcceso(ServerContext& ctx, const Request& request, const std::string& etiqueta, Json alcance,
                 const char* origen) {
    return Json{{"id", nuevoTexto("ag-")}, {"etiqueta", etiqueta},    {"alcance", std::move(alcance)},
                {"estado", "pendiente"},   {"creadoEn", now(ctx)},    {"canjeadoEn", nullptr},
                {"ultimoUso", nullptr},    {"revocadoEn", nullptr},   {"codigoVenceEn", nullptr},
                {"clienteHost", nullptr},  {"motivo", nullptr},       {"chats", 0},
                {"chatsTodos", false},     {"chatsDirectos", false},  {"origen", origen},
                {"owner", request.userId}, {"chatIds", Json::array()}};
}

// Drops each "escritura" and then adds at most one, so repeating a call changes nothing and the
// other words keep their order. Turning it off makes ["tablero", "escritura"] into ["tablero"].
void ponerEscritura(Json& acceso, bool escritura) {
    Json alcance = Json::array();
    for (const auto& word : acceso["alcance"])
        if (word != "escritura") alcance.push_back(word);
    if (escritura) alcance.push_back("escritura");
    acceso["alcance"] = std::move(alcance);
}

// A grant holds one link at a time: the new one overwrites the previous.
std::string nuevoLink(Json& acceso) {
    const std::string link = "http://127.0.0.1/mcp/conectar/" + nuevoTexto("lk-");
    acceso["link"] = link;
    return link;
}

Json* solicitudDe(ServerContext& ctx, const std::string& codigo) {
    // Called only for its seeding; without it the sample request would be missing if this were the
    // first call to touch the agents.
    accesos(ctx);
    for (auto& s : extras(ctx).solicitudesDeAgente)
        if (s["codigo"] == codigo) return &s;
    return nullptr;
}

}  // namespace

// Revoked and expired grants are listed too, since those steps change "estado" and leave the entry
// in the vector.
static Reply listAgents(ServerContext& ctx, const Request& request) {
    Json list = Json::array();
    for (const auto& a : accesos(ctx))
        if (a["owner"] == request.userId) list.push_back(publico(a));
    return Reply::json(200, Json{{"accesos", list}});
}

// A link grant is active at once, whereas a code grant stays "pendiente" until redeemAgentCode
// accepts its code.
static Reply createAgent(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto etiqueta = b ? text(*b, "etiqueta") : std::nullopt;
    // A missing body leaves etiqueta empty as well, so past this check b can be dereferenced.
    if (!etiqueta || QString::fromStdString(*etiqueta).trimmed().isEmpty())
        return badRequest(QStringLiteral("El agente necesita un nombre."));
    const Json alcance = b->contains("alcance") && (*b)["alcance"].is_array() ? (*b)["alcance"] : Json::array();
    // Any other "modo", or none, means a code.
    const bool porLink = text(*b, "modo") == std::optional<std::string>("link");
    Json acceso = nuevoAcceso(ctx, request, *etiqueta, alcance, porLink ? "link" : "codigo");
    Json reply;
    if (porLink) {
        acceso["estado"] = "activo";
        const std::string link = nuevoLink(acceso);
        reply = Json{{"acceso", publico(acceso)}, {"link", link}};
    } else {
        const std::string codigo = nuevoTexto("");
        // A grant made at 1,000,000 expires at 1,600,000.
        const int64_t vence = now(ctx) + kVigenciaDelCodigoMs;
        acceso["codigo"] = codigo;
        acceso["codigoVenceEn"] = vence;
        reply = Json{{"acceso", publico(acceso)}, {"codigo", codigo}, {"venceEn", vence}};
    }
    // The move empties acceso, so the reply has to be built before this line.
    accesos(ctx).push_back(std::move(acceso));
    return Reply::json(200, reply);
}

static Reply rotateAgentLink(ServerContext& ctx, const Request& request) {
    Json* acceso = accesoDe(ctx, request);
    if (!acceso) return sinAcceso();
    if ((*acceso)["estado"] == "revocado") return Reply::error(409, QStringLiteral("Ese acceso ya fue desconectado."));
    const std::string link = nuevoLink(*acceso);
    return Reply::json(200, Json{{"acceso", publico(*acceso)}, {"link", link}});
}

// The grant is marked, not removed, so it still shows in the list with its revocation time. A code
// not yet redeemed stops working as well, because redeemAgentCode accepts only "pendiente" grants.
static Reply revokeAgent(ServerContext& ctx, const Request& request) {
    Json* acceso = accesoDe(ctx, request);
    if (!acceso) return sinAcceso();
    (*acceso)["estado"] = "revocado";
    (*acceso)["revocadoEn"] = now(ctx);
    acceso->erase("llave");
    acceso->erase("link");
    return Reply::json(200, Json{{"acceso", publico(*acceso)}});
}

// A partial update: flags missing from the body leave their setting as it was, while an explicit
// false turns it off.
static Reply patchAgent(ServerContext& ctx, const Request& request) {
    Json* acceso = accesoDe(ctx, request);
    if (!acceso) return sinAcceso();
    const auto b = body(request);
    if (!b) return badRequest(QStringLiteral("Falta el cuerpo."));
    if (const auto escritura = flag(*b, "escritura")) ponerEscritura(*acceso, *escritura);
    if (const auto todos = flag(*b, "chatsTodos")) (*acceso)["chatsTodos"] = *todos;
    if (const auto directos = flag(*b, "chatsDirectos")) (*acceso)["chatsDirectos"] = *directos;
    return Reply::json(200, Json{{"acceso", publico(*acceso)}});
}

static Reply agentChats(ServerContext& ctx, const Request& request) {
    Json* acceso = accesoDe(ctx, request);
    if (!acceso) return sinAcceso();
    const auto& elegidos = (*acceso)["chatIds"];
    const auto& fijados = extras(ctx).pinnedAt[request.userId];
    Json list = Json::array();
    for (auto* chat : ctx.state.chatsOf(request.userId)) {
        const Json& map = *chat->map;
        const std::string id = map.value("id", std::string());
        // A chat with any of these three flags is not direct, so the user's own chat and
        // broadcasts are listed as "grupo".
        const bool directo =
            !map.value("isGroup", false) && !map.value("isSelf", false) && !map.value("isBroadcast", false);
        Json entrada{{"id", id},
                     {"nombre", map.value("name", std::string("Chat"))},
                     {"tipo", directo ? "directo" : "grupo"},
                     {"fijado", fijados.count(id) > 0},
                     {"ultimoMensajeAt", map.value("lastMessageAtMs", Json())},
                     // A group that does not accept assistants is listed, not offered.
                     {"permitido", !(map.contains("agentesPermitidos") && map["agentesPermitidos"] == false)},
                     {"elegido", std::find(elegidos.begin(), elegidos.end(), Json(id)) != elegidos.end()}};
        // withTeamKeys works on a copy because the chat's own map is only read here.
        Json conEquipo = map;
        withTeamKeys(ctx, request.userId, conEquipo);
        // Chats without a team, or whose team is not found, go out without the "equipo" key.
        if (conEquipo.contains("equipoId")) {
            for (const auto& team : extras(ctx).teams)
                if (team["id"] == conEquipo["equipoId"])
                    entrada["equipo"] = Json{{"nombre", team.value("nombre", std::string())},
                                             {"color", team.value("color", std::string())}};
        }
        list.push_back(std::move(entrada));
    }
    return Reply::json(200, Json{{"chats", list}});
}

// The list replaces the previous choice as a whole; an empty array clears it and sets "chats" to
// 0.
static Reply saveAgentChats(ServerContext& ctx, const Request& request) {
    Json* acceso = accesoDe(ctx, request);
    if (!acceso) return sinAcceso();
    const auto b = body(request);
    if (!b || !b->contains("chatIds") || !(*b)["chatIds"].is_array())
        return badRequest(QStringLiteral("Faltan los chats."));
    // The ids are gathered apart and stored only when all have passed, so one bad entry leaves the
    // old choice untouched.
    Json ids = Json::array();
    for (const auto& id : (*b)["chatIds"]) {
        if (!id.is_string()) return badRequest(QStringLiteral("Los chats van como textos."));
        // The chat must be one the user belongs to, which keeps a grant from naming chats its
        // owner cannot see.
        if (!memberChat(ctx, request, id.get<std::string>())) return noChat();
        ids.push_back(id);
    }
    (*acceso)["chats"] = ids.size();
    (*acceso)["chatIds"] = std::move(ids);
    return ok();
}

static Reply redeemAgentCode(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto codigo = b ? text(*b, "codigo") : std::nullopt;
    // An empty code must be turned away here: grants without a code read as empty text in the loop
    // below and would match it.
    if (!codigo || codigo->empty()) return badRequest(QStringLiteral("Falta el código."));
    for (auto& a : accesos(ctx)) {
        if (a.value("codigo", std::string()) != *codigo || a["owner"] != request.userId) continue;
        // The code is spent on its first match, before the other checks, so a later try gets the
        // 404 whatever the outcome was now.
        a.erase("codigo");
        // A grant revoked in the meantime ends in the same 404 as an unknown code.
        if (a["estado"] != "pendiente") break;
        // The comparison is strict: with an expiry of 1,600,000 the code still works at that
        // millisecond and gives 410 at 1,600,001.
        if (a["codigoVenceEn"].is_number() && a["codigoVenceEn"].get<int64_t>() < now(ctx)) {
            a["estado"] = "vencido";
            return Reply::error(410, QStringLiteral("El código venció."));
        }
        // This reply is the one place where the key is sent; publico strips it from every grant
        // shown.
        const std::string llave = nuevoTexto("llave-");
        a["llave"] = llave;
        a["estado"] = "activo";
        a["canjeadoEn"] = now(ctx);
        return Reply::json(200, Json{{"llave", llave}});
    }
    return Reply::error(404, QStringLiteral("Ese código no existe o ya se usó."));
}

// Only looks: the request keeps waiting until approveAgent or rejectAgent removes it.
static Reply agentRequest(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto codigo = b ? text(*b, "codigo") : std::nullopt;
    const Json* solicitud = codigo ? solicitudDe(ctx, *codigo) : nullptr;
    if (!solicitud) return Reply::error(404, QStringLiteral("No hay ninguna conexión esperando ese código."));
    return Reply::json(200, Json{{"solicitud", Json{{"cliente", (*solicitud)["cliente"]},
                                                    {"pideEscritura", (*solicitud)["pideEscritura"]}}}});
}

// Turns a waiting request into a grant owned by whoever approves it, active at once with no code
// to redeem.
static Reply approveAgent(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto codigo = b ? text(*b, "codigo") : std::nullopt;
    const Json* solicitud = codigo ? solicitudDe(ctx, *codigo) : nullptr;
    if (!solicitud) return Reply::error(404, QStringLiteral("No hay ninguna conexión esperando ese código."));
    // What counts is the user's answer, not the request's "pideEscritura"; without the flag the
    // grant gets only "tablero".
    const bool escritura = flag(*b, "escritura").value_or(false);
    Json alcance = escritura ? Json::array({"tablero", "escritura"}) : Json::array({"tablero"});
    // Copied, because solicitud points into the vector that is erased from below and must not be
    // used after that.
    const Json cliente = (*solicitud)["cliente"];
    Json acceso =
        nuevoAcceso(ctx, request, cliente.value("nombre", std::string("Agente")), std::move(alcance), "oauth");
    acceso["estado"] = "activo";
    acceso["clienteHost"] = cliente.value("host", std::string());
    auto& pendientes = extras(ctx).solicitudesDeAgente;
    pendientes.erase(
        std::remove_if(pendientes.begin(), pendientes.end(), [&](const Json& s) { return s["codigo"] == *codigo; }),
        pendientes.end());
    // Built before acceso is moved into the list.
    const Json reply{{"acceso", publico(acceso)}};
    accesos(ctx).push_back(std::move(acceso));
    return Reply::json(200, reply);
}

static Reply rejectAgent(ServerContext& ctx, const Request& request) {
    const auto b = body(request);
    const auto codigo = b ? text(*b, "codigo") : std::nullopt;
    // The order matters: without a code the second test is not run, so the empty optional is never
    // dereferenced.
    if (!codigo || !solicitudDe(ctx, *codigo))
        return Reply::error(404, QStringLiteral("No hay ninguna conexión esperando ese código."));
    auto& pendientes = extras(ctx).solicitudesDeAgente;
    pendientes.erase(
        std::remove_if(pendientes.begin(), pendientes.end(), [&](const Json& s) { return s["codigo"] == *codigo; }),
        pendientes.end());
    return ok();
}

// A fixed answer that uses neither the state nor the request. Its route is public, since a client
// looks this up before it has any credentials.
static Reply oauthMetadata(ServerContext&, const Request&) {
    return Reply::json(200, Json{{"issuer", "http://127.0.0.1"},
                                 {"authorization_endpoint", "http://127.0.0.1/oauth/authorize"},
                                 {"token_endpoint", "http://127.0.0.1/oauth/token"}});
}

// AI agents: delegated access grants, connection requests, the OAuth metadata probe.
const Route kRutasDeAgentes[] = {
    {"GET", "/api/me/agentes", Access::Device, &listAgents},
    {"POST", "/api/me/agentes", Access::Device, &createAgent},
    {"POST", "/api/me/agentes/solicitud", Access::Device, &agentRequest},
    {"POST", "/api/me/agentes/aprobar", Access::Device, &approveAgent},
    {"POST", "/api/me/agentes/rechazar", Access::Device, &rejectAgent},
    {"POST", "/api/me/agentes/<accesoId>/link", Access::Device, &rotateAgentLink},
    {"DELETE", "/api/me/agentes/<accesoId>", Access::Device, &revokeAgent},
    {"PATCH", "/api/me/agentes/<accesoId>", Access::Device, &patchAgent},
    {"GET", "/api/me/agentes/<accesoId>/chats", Access::Device, &agentChats},
    {"PUT", "/api/me/agentes/<accesoId>/chats", Access::Device, &saveAgentChats},
    {"POST", "/api/agente-delegado/canjear", Access::Device, &redeemAgentCode},
    {"GET", "/.well-known/oauth-authorization-server", Access::Public, &oauthMetadata},
};

// The span only views the table, which lives as long as the program, so callers may keep it.
std::span<const Route> rutasDeAgentes() { return kRutasDeAgentes; }

}  // namespace tolvan::devserver::handlers
