/*
 * Converts chat notification data to and from JSON and sends a tapped notification on to its chat.
 * Text built by payloadDeAviso comes back through _datos and destinoDelAviso, and atenderRespuesta
 * passes the result to abrirDesdeAviso. The stored lines are a separate path: a caller reads them
 * with leerLineas, extends them with sumarLinea and writes them back with guardarLineas. Data of
 * the wrong shape gives an empty result or is skipped.
 */
#include "features/auth/push/avisos_android.h"

#include "core/log.h"
#include "core/preferences.h"
#include "features/auth/push/push_targets.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tolvan {
namespace {

// A missing key and a value that is not a string both read as empty, so callers need to test for
// emptiness alone.
QString textOf(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

QString claveDeLineas(const QString& chatId) { return QStringLiteral("tolvan_aviso_") + chatId; }

}  // namespace

Json LineaDeAviso::toJson() const {
    Json out = Json::object();
    out["r"] = r.toStdString();
    out["t"] = t.toStdString();
    out["ts"] = ts;
    // Written as the number 1, not as true; fromJson accepts just that integer, so the two must
    // change together.
    if (m) out["m"] = 1;
    if (!id.isEmpty()) out["id"] = id.toStdString();
    if (!u.isEmpty()) out["u"] = u.toStdString();
    if (!f.isEmpty()) out["f"] = f.toStdString();
    return out;
}

std::optional<LineaDeAviso> LineaDeAviso::fromJson(const Json& value) {
    if (!value.is_object()) return std::nullopt;
    auto t = value.find("t");
    // The text is the one required field; the others fall back to their defaults, so a line stored
    // without them still loads.
    if (t == value.end() || !t->is_string()) return std::nullopt;
    LineaDeAviso line;
    line.t = QString::fromStdString(t->get<std::string>());
    line.r = textOf(value, "r");
    line.id = textOf(value, "id");
    line.u = textOf(value, "u");
    line.f = textOf(value, "f");
    auto ts = value.find("ts");
    // A fractional or textual time is passed over and leaves ts at 0.
    if (ts != value.end() && ts->is_number_integer()) line.ts = ts->get<int64_t>();
    auto m = value.find("m");
    line.m = m != value.end() && m->is_number_integer() && m->get<int64_t>() == 1;
    return line;
}

QString LineaDeAviso::claveDeFoto() const {
    return !u.isEmpty() && !f.isEmpty() ? u + QStringLiteral("|") + f : QString();
}

void AvisosAndroid::atenderRespuesta(const RespuestaDeAviso& respuesta) {
    const auto datos = _datos(respuesta.payload);
    if (!datos) return;
    const QString chatId = textOf(*datos, "chatId");
    if (chatId.isEmpty()) return;
    if (respuesta.accion == QStringLiteral("responder") || respuesta.accion == QStringLiteral("leido")) {
        // Reply and mark-read are actions of the phone notification; the desktop never
        // shows one, so there is nothing to answer or mark here.
        return;
    }
    // Any other action, an empty one included, counts as a tap that opens the chat.
    if (const auto destino = destinoDelAviso(*datos)) abrirDesdeAviso(destino->first, destino->second);
}

std::optional<std::pair<QString, std::optional<QString>>> AvisosAndroid::destinoDelAviso(const Json& payload) {
    if (!payload.is_object()) return std::nullopt;
    const QString chatId = textOf(payload, "chatId");
    if (chatId.isEmpty()) return std::nullopt;
    const QString messageId = textOf(payload, "messageId");
    return std::make_pair(chatId, messageId.isEmpty() ? std::nullopt : std::optional<QString>(messageId));
}

QString AvisosAndroid::payloadDeAviso(const QString& chatId, const QString& titulo, bool grupo,
                                      const QString& messageId) {
    Json payload = {{"chatId", chatId.toStdString()}, {"titulo", titulo.toStdString()}, {"grupo", grupo}};
    // Left out when empty; destinoDelAviso then reports the chat with no message.
    if (!messageId.isEmpty()) payload["messageId"] = messageId.toStdString();
    return QString::fromStdString(encodeJson(payload));
}

std::optional<Json> AvisosAndroid::_datos(const QString& payload) {
    if (payload.isEmpty()) return std::nullopt;
    auto decoded = tryParseJsonBytes(payload.toUtf8());
    if (!decoded || !decoded->is_object()) return std::nullopt;
    return decoded;
}

void AvisosAndroid::borrar(const QString&) {}

void AvisosAndroid::alEliminarse(const QString&, const QString&) {}

std::vector<LineaDeAviso> AvisosAndroid::sumarLinea(std::vector<LineaDeAviso> lineas, LineaDeAviso linea) {
    lineas.push_back(std::move(linea));
    if (lineas.size() > static_cast<size_t>(kMaxLineas)) {
        // Drops from the front, where the oldest lines are: with 8 lines, end - 7 is the second
        // one, so just the first goes.
        lineas.erase(lineas.begin(), lineas.end() - kMaxLineas);
    }
    return lineas;
}

std::vector<LineaDeAviso> AvisosAndroid::leerLineas(Preferences& prefs, const QString& chatId) {
    std::vector<LineaDeAviso> out;
    std::optional<QString> stored;
    try {
        stored = prefs.getString(claveDeLineas(chatId));
    } catch (const std::invalid_argument&) {
        return out;  // a chat id that cannot be a preference key has no stored lines
    }
    if (!stored) return out;
    const auto decoded = tryParseJsonBytes(stored->toUtf8());
    if (!decoded || !decoded->is_array()) return out;
    for (const Json& entry : *decoded) {
        // A bad entry is skipped by itself; the good ones around it keep their order.
        if (auto line = LineaDeAviso::fromJson(entry)) out.push_back(std::move(*line));
    }
    return out;
}

// Replaces the whole stored array. The limit on lines is not applied here but in sumarLinea, so
// the caller has to pass a list already trimmed.
void AvisosAndroid::guardarLineas(Preferences& prefs, const QString& chatId, const std::vector<LineaDeAviso>& lineas) {
    Json array = Json::array();
    for (const LineaDeAviso& line : lineas) array.push_back(line.toJson());
    try {
        prefs.setString(claveDeLineas(chatId), QString::fromStdString(encodeJson(array)));
    } catch (const std::invalid_argument&) {
        logLine("avisos", "id de chat no válido para guardar sus líneas");
    }
}

int32_t AvisosAndroid::idDeAviso(const QString& chatId) {
    uint32_t hash = 0x811c9dc5u;
    for (const QChar unit : chatId) {
        hash ^= unit.unicode();
        hash *= 0x01000193u;
        // The low 31 bits of a product depend only on the low 31 bits of its factors, so masking
        // at each step gives the same id as masking once at the end.
        hash &= 0x7fffffffu;
    }
    hash &= 0x7fffffffu;  // also without any step (an empty id), so the id stays positive
    // Zero is mapped to 1, so the result lies between 1 and 0x7fffffff.
    return hash == 0 ? 1 : static_cast<int32_t>(hash);
}

}  // namespace tolvan
