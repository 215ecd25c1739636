/*
 * Turns JSON maps about delegated accesses into typed records, and derives from an access what it
 * may do and how its state is worded on screen. The answers to creating an access by code or by
 * link nest a full access, so both hand their "acceso" map to AccesoDelegado::fromMap. Optional
 * values that are missing mostly keep an empty or default value, while a few fields are required
 * and fail the read. The questions about an access look only at its stored scope, state and
 * reason, so they stay correct on a copy made with copyWith.
 */
#include "features/workspace/domain/models/acceso_delegado.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/lectura_estricta.h"

#include <nlohmann/json.hpp>

namespace tolvan {
namespace {

// A time: a number truncated to whole milliseconds; nothing when not given.
std::optional<int64_t> _ms(const Json& map, std::string_view key) { return enteroEstricto(map, key); }

int64_t numeroRequerido(const Json& map, std::string_view key) {
    const auto n = enteroEstricto(map, key);
    // This call must not return, because the next line reads n without checking it again.
    if (!n) fallaDeFormato(key, "un número");
    return *n;
}

// A key holding null counts as present, which a check on the value alone would miss.
bool tieneClave(const Json& map, const char* key) { return map.is_object() && map.contains(key); }

}  // namespace

AccesoDelegado AccesoDelegado::fromMap(const Json& map) {
    AccesoDelegado a;
    a.id = formaDeTexto(map, "id");
    a.etiqueta = formaDeTexto(map, "etiqueta");
    if (const Json* alcance = listaEstricta(map, "alcance")) {
        for (const Json& e : *alcance) {
            // A null element is kept as the text "null" instead of being dropped, so the list
            // keeps its length: ["lectura", null] gives two entries.
            a.alcance << (e.is_null() ? QStringLiteral("null") : textoDeCualquierValor(&e));
        }
    }
    a.estado = formaDeTexto(map, "estado");
    // A missing creation time becomes 0, while the other times stay empty and can be told apart
    // from a real value.
    a.creadoEn = _ms(map, "creadoEn").value_or(0);
    a.canjeadoEn = _ms(map, "canjeadoEn");
    a.ultimoUso = _ms(map, "ultimoUso");
    a.revocadoEn = _ms(map, "revocadoEn");
    a.codigoVenceEn = _ms(map, "codigoVenceEn");
    a.clienteHost = textoOpcionalEstricto(map, "clienteHost");
    a.motivo = textoOpcionalEstricto(map, "motivo");
    a.chats = enteroEstricto(map, "chats").value_or(0);
    // Separates "no chats" from "count not sent": {"chats": 0} gives 0 and true, while {} gives 0
    // and false.
    a.chatsDisponible = tieneClave(map, "chats");
    a.chatsTodos = esTrue(campo(map, "chatsTodos"));
    a.chatsDirectos = esTrue(campo(map, "chatsDirectos"));
    a.chatsTodosDisponible = tieneClave(map, "chatsTodos");
    const auto origen = soloTexto(campo(map, "origen"));
    // Only these two values are taken over. Any other text, or none, leaves the default "codigo",
    // so an unknown origin is not reported.
    if (origen == QLatin1String("oauth") || origen == QLatin1String("link")) a.origen = *origen;
    return a;
}

// An empty field in cambios means "keep", and each one applies on its own: changing chats does not
// set chatsDisponible, so a caller with a fresh count must pass both.
AccesoDelegado AccesoDelegado::copyWith(const Cambios& cambios) const {
    AccesoDelegado a = *this;
    if (cambios.chats) a.chats = *cambios.chats;
    if (cambios.chatsDisponible) a.chatsDisponible = *cambios.chatsDisponible;
    if (cambios.estado) a.estado = *cambios.estado;
    return a;
}

// The match is exact and case-sensitive. Any scope list without "escritura", even an empty one,
// reads as read-only.
bool AccesoDelegado::puedeEscribir() const { return alcance.contains(QStringLiteral("escritura")); }
bool AccesoDelegado::activo() const { return estado == QLatin1String("activo"); }
bool AccesoDelegado::pendiente() const { return estado == QLatin1String("pendiente"); }
// Revoked, expired and unknown states all give false.
bool AccesoDelegado::desconectable() const { return activo() || pendiente(); }

QString AccesoDelegado::permisoLegible() const {
    return puedeEscribir() ? QStringLiteral("Lee y modifica tareas") : QStringLiteral("Solo lee");
}

QString AccesoDelegado::estadoLegible() const {
    if (estado == QLatin1String("pendiente")) return QStringLiteral("Esperando el código");
    if (estado == QLatin1String("activo")) return QStringLiteral("Conectado");
    if (estado == QLatin1String("revocado")) {
        // motivo is optional, and an empty one compares unequal, so it falls to the plain
        // "Desconectado".
        return motivo == QLatin1String("sin_uso") ? QStringLiteral("Desconectado por 90 días sin uso")
                                                  : QStringLiteral("Desconectado");
    }
    if (estado == QLatin1String("vencido")) return QStringLiteral("Código vencido");
    // A state not listed above is shown as it was received instead of being hidden.
    return estado;
}

CodigoDeAgente CodigoDeAgente::fromMap(const Json& map) {
    CodigoDeAgente c;
    c.acceso = AccesoDelegado::fromMap(mapaRequerido(map, "acceso"));
    c.codigo = formaDeTexto(map, "codigo");
    // The expiry is required here, unlike codigoVenceEn inside the access, which may be empty.
    c.venceEn = numeroRequerido(map, "venceEn");
    return c;
}

LinkDeAgente LinkDeAgente::fromMap(const Json& map) {
    LinkDeAgente l;
    l.acceso = AccesoDelegado::fromMap(mapaRequerido(map, "acceso"));
    l.link = formaDeTexto(map, "link");
    return l;
}

SolicitudDeConexion SolicitudDeConexion::fromMap(const Json& map) {
    SolicitudDeConexion s;
    if (const Json* cliente = mapaEstricto(map, "cliente")) {
        // The check keeps the default name "Agente" when none was given.
        if (dado(*cliente, "nombre")) s.nombre = formaDeTexto(*cliente, "nombre");
        s.host = formaDeTexto(*cliente, "host");
    }
    s.pideEscritura = esTrue(campo(map, "pideEscritura"));
    return s;
}

ChatElegible ChatElegible::fromMap(const Json& map) {
    ChatElegible c;
    c.id = formaDeTexto(map, "id");
    c.nombre = formaDeTexto(map, "nombre");
    if (dado(map, "tipo")) c.tipo = formaDeTexto(map, "tipo");
    // A team of the wrong kind is ignored, leaving name and colour empty, instead of failing the
    // whole chat.
    if (const Json* equipo = campo(map, "equipo"); equipo && equipo->is_object()) {
        c.equipoNombre = textoOpcionalEstricto(*equipo, "nombre");
        c.equipoColor = textoOpcionalEstricto(*equipo, "color");
    }
    c.fijado = esTrue(campo(map, "fijado"));
    c.ultimoMensajeAt = enteroEstricto(map, "ultimoMensajeAt");
    // Uses the opposite test to its neighbours, in line with its default of true in the struct,
    // where fijado and elegido default to false.
    c.permitido = noEsFalse(campo(map, "permitido"));
    c.elegido = esTrue(campo(map, "elegido"));
    return c;
}

}  // namespace tolvan
