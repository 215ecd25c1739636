#pragma once

// The rules and texts of the agents' screens, as pure functions of the typed records: the
// connect sheet's name and countdown, the ready command, the approval code, the lines of a
// grant, of a bot and of an access link, the group's agents list, and the chat chooser's
// search, filters and counts.

#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/domain/models/acceso_delegado.h"
#include "features/workspace/domain/models/enlace_de_acceso.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tolvan {

// ---- Connecting ----

inline constexpr int kLargoMaximoDeEtiqueta = 60;

// The name as sent: without surrounding white space.
QString etiquetaLimpia(const QString& texto);
// 1 to 60 UTF-16 code units once trimmed.
bool etiquetaValida(const QString& texto);
// What is left of a code valid until `venceEn`, at `ahora`: 0 below 1 ms.
int64_t restanteMs(int64_t venceEn, int64_t ahora);
// "Venció", or "Vence en " minutes ":" two-digit seconds, the seconds rounded up.
QString cuentaRegresiva(int64_t restante);
// True for a key made only of ASCII letters, digits and "._~-" (at least one of them): such
// a key cannot end the quoted header or start anything else in a shell.
bool llaveParaComando(const QString& llave);
// The command that registers the workspace's MCP server in the agent's terminal; nothing
// for a key that could run something else once pasted (see llaveParaComando).
std::optional<QString> comandoClaudeCode(const QString& direccionMcp, const QString& llave);
// A grant's row: state, host, permission and last use.
QString subtituloDeAcceso(const AccesoDelegado& a, const RelojLocal& reloj);
// Grants that can be disconnected, then the history, each in the server's order.
std::pair<std::vector<AccesoDelegado>, std::vector<AccesoDelegado>> separarHistorial(
    const std::vector<AccesoDelegado>& accesos);

// ---- Approving ----

// Exactly 8 ASCII letters or digits, whatever else the text holds.
bool codigoCompleto(const QString& texto);
inline constexpr int kLargoMaximoDeCodigo = 12;

// ---- A grant ----

// The detail's sentence on the chats it reads.
QString textoChats(const AccesoDelegado& a);
// The agents sheet's chip on the chats.
QString etiquetaChats(const AccesoDelegado& a);
// The agents sheet's last use: "sin usar todavía" or its moment, after the host.
QString usoDeAsistente(const AccesoDelegado& a, const RelojLocal& reloj);
// The toast after a change of the all-chats switches (each optional, one given).
QString avisoDeCambioDeChats(std::optional<bool> todos, std::optional<bool> directos);
// The toast after the chooser saved n chats.
QString avisoDeChatsElegidos(int64_t n);
// The assistants' description, signed with the user's display name.
QString descripcionDeAsistentes(const QString& nombrePropio);

// ---- Bots and access links ----

QString rotuloDeBot(const EnlaceDeAcceso& e);
// The first character (grapheme) of the text in capitals, or "?" for an empty text.
QString inicialDe(const QString& texto);
QString chatDeBot(const EnlaceDeAcceso& e);
// The open links whose status is "active", in order.
std::vector<EnlaceDeAcceso> enlacesActivos(const std::vector<EnlaceDeAcceso>& enlaces);

// My accesses: the state of a link, its whole line, its menu and a pending claim's line.
QString estadoDeEnlace(const EnlaceDeAcceso& e);
QString subtituloDeEnlace(const EnlaceDeAcceso& e);
struct OpcionDeEnlace {
    QString rotulo;
    QString valor;  // "rotar", "mover", "revocar"
    bool peligro = false;
    bool operator==(const OpcionDeEnlace&) const = default;
};
std::vector<OpcionDeEnlace> opcionesDeEnlace(const EnlaceDeAcceso& e);
QString lineaDePendiente(const ReclamoPendiente& r);

// ---- The group's agents ----

QString encabezadoDeAgentes(size_t cuantos);
QString rotuloDeAgente(const EnlaceDeAcceso& e);
QString subtituloDeAgente(const EnlaceDeAcceso& e);
QString textoParaSacar(const EnlaceDeAcceso& e);

// ---- The chat chooser ----

enum class FiltroDeChats { recientes, fijados, equipos, directos };
inline constexpr int kMaximoDeChatsElegidos = 300;
inline constexpr int64_t kTreintaDiasMs = 2'592'000'000;

// Lower case with the Spanish accented vowels and ñ made plain.
QString plano(const QString& texto);
// Whether a chat shows for the (already plain, trimmed) search and the filter at `ahora`.
bool chatVisible(const ChatElegible& c, const QString& busquedaPlana, std::optional<FiltroDeChats> filtro,
                 int64_t ahora);
// "Todos tus chats  N", or "N chat(s)" while a search or a filter narrows the list.
QString lineaDeCuenta(size_t visibles, bool acotada);
// The bulk button over the visible chats that accept agents: nothing when there are none,
// else its text and whether a tap takes them out.
struct BotonMasivo {
    QString texto;
    bool quitar = false;
    bool operator==(const BotonMasivo&) const = default;
};
std::optional<BotonMasivo> botonMasivo(size_t permitidosVisibles, size_t deEllosElegidos);
// The footer's count: "K elegido(s)", then " de N" or, past the cap, " · hasta 300".
struct ContadorDeElegidos {
    QString cuenta;
    QString resto;
    bool excedido = false;
    bool operator==(const ContadorDeElegidos&) const = default;
};
ContadorDeElegidos contadorDeElegidos(size_t elegidos, size_t recibidos);
// Whether the choice differs from the one loaded.
bool hayCambios(const std::set<QString>& elegidos, const std::set<QString>& cargados);
// "El grupo no acepta asistentes", "Equipo", "Directo" or nothing.
QString subtituloDeChatElegible(const ChatElegible& c);
// A team colour of "#" and six hex digits, or nothing.
std::optional<QColor> colorDeEquipoValido(const std::optional<QString>& color);
// 0..4: the palette's orange, blue, magenta, green, yellow, by a hash of the name that is the
// same on every run.
int indiceDeColor(const QString& nombre);

}  // namespace tolvan
