/*
 * Reads single values out of a JSON map and turns a value of the wrong kind into an
 * ErrorDeFormato. The readers that can fail look their key up through dado, which folds a missing
 * key and a JSON null into nullptr, then check the kind and pass a mismatch to fallaDeFormato. The
 * required readers also fail on that nullptr, while the optional ones answer with a default or
 * nothing.
 */
#include "features/workspace/domain/models/lectura_estricta.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/text_helpers.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace tolvan {

// Names the key and the expected kind but not the value found: key "id" with "un texto" gives "id"
// no es un texto, the key in quotes.
void fallaDeFormato(std::string_view clave, std::string_view esperado) {
    std::string texto = "\"";
    texto += clave;
    texto += "\" no es ";
    texto += esperado;
    throw ErrorDeFormato(texto);
}

const Json* dado(const Json& map, std::string_view key) {
    const Json* v = campo(map, key);
    return (v && !v->is_null()) ? v : nullptr;
}

// A text that is given but empty stays empty; porDefecto replaces only a missing key or a null.
QString textoEstricto(const Json& map, std::string_view key, const QString& porDefecto) {
    const Json* v = dado(map, key);
    if (!v) return porDefecto;
    if (!v->is_string()) fallaDeFormato(key, "un texto");
    return textoDeUtf8(v->get_ref<const std::string&>());
}

QString textoRequerido(const Json& map, std::string_view key) {
    const Json* v = dado(map, key);
    if (!v || !v->is_string()) fallaDeFormato(key, "un texto");
    return textoDeUtf8(v->get_ref<const std::string&>());
}

std::optional<QString> textoOpcionalEstricto(const Json& map, std::string_view key) {
    const Json* v = dado(map, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) fallaDeFormato(key, "un texto");
    QString t = textoDeUtf8(v->get_ref<const std::string&>());
    // Trimming serves only the blank test; the untrimmed text is what goes on to sanearUtf16.
    if (t.trimmed().isEmpty()) return std::nullopt;
    return sanearUtf16(t);
}

std::optional<int64_t> enteroEstricto(const Json& map, std::string_view key) {
    const Json* v = dado(map, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) fallaDeFormato(key, "un número");
    // 3.9 gives 3 and -3.9 gives -3. A number such as 1e30 passes the kind check above and fails
    // here, with its own message.
    const auto n = parteEntera(v);
    if (!n) fallaDeFormato(key, "un número entero representable");
    return n;
}

std::optional<double> realEstricto(const Json& map, std::string_view key) {
    const Json* v = dado(map, key);
    if (!v) return std::nullopt;
    // numeroFinito gives nothing both for another kind and for NaN or infinity, so one test covers
    // both failures.
    const auto d = numeroFinito(v);
    if (!d) fallaDeFormato(key, "un número finito");
    return d;
}

std::optional<bool> booleanoEstricto(const Json& map, std::string_view key) {
    const Json* v = dado(map, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) fallaDeFormato(key, "un booleano");
    return v->get<bool>();
}

// The pointer leads into `map` itself and holds only while that map lives unchanged.
const Json* listaEstricta(const Json& map, std::string_view key) {
    const Json* v = dado(map, key);
    if (v && !v->is_array()) fallaDeFormato(key, "una lista");
    return v;
}

const Json* mapaEstricto(const Json& map, std::string_view key) {
    const Json* v = dado(map, key);
    if (v && !v->is_object()) fallaDeFormato(key, "un mapa");
    return v;
}

const Json& mapaRequerido(const Json& map, std::string_view key) {
    const Json* v = mapaEstricto(map, key);
    // A value of another kind has already thrown inside mapaEstricto, so nullptr here means not
    // given.
    if (!v) fallaDeFormato(key, "un mapa");
    return *v;
}

QString formaDeTexto(const Json& map, std::string_view key) { return textoDeCualquierValor(campo(map, key)); }

QString formaDeTextoONull(const Json& map, std::string_view key) {
    // Looked up with dado instead of campo so that a JSON null takes the same path as a missing
    // key.
    const Json* v = dado(map, key);
    return v ? textoDeCualquierValor(v) : QStringLiteral("null");
}

std::optional<int64_t> enteroSiEsNumero(const Json& map, std::string_view key) { return parteEntera(campo(map, key)); }

std::optional<Json> copiaDeMapa(const Json* value) {
    if (!value || !value->is_object()) return std::nullopt;
    return *value;
}

}  // namespace tolvan
