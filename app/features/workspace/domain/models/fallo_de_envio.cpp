/*
 * Turns a send failure into two records in a message map and into one sentence for the user.
 * `anotarEn` stores the technical record (code, text, detail) and `anotarCausa` stores the cause
 * with its reason; the two use separate keys and are erased separately. When reading,
 * `fraseDeFalloDe` asks `causaDeFalloDe` for the cause, which takes a stored cause first and
 * otherwise derives one from the code and, for a rejection, from its text. `fraseDeFallo` then
 * picks the sentence. Both enums are looked up by position in constant tables, so table order and
 * enum order have to stay equal.
 */
#include "features/workspace/domain/models/fallo_de_envio.h"

#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/text_helpers.h"

#include <nlohmann/json.hpp>

#include <array>

namespace tolvan {
namespace {

// The views point at string literals, so what `valor()` and `nombre()` return stays valid for the
// whole run of the program.
struct DatosDeCodigo {
    std::string_view nombre;
    std::string_view valor;
    bool reintentable;
};

// Row i belongs to the enumerator with value i: the accessors index with `valor_`, and `desde`
// casts the index back. For example, `seCorto` is 2 and row 2 holds "se_corto". Inserting an
// enumerator without its row in the same place would shift the code, name and retry flag of those
// after it.
constexpr std::array<DatosDeCodigo, CodigoDeFallo::kCantidad> kCodigos{{
    {"muyGrande", "muy_grande", false},
    {"sinConexion", "sin_conexion", true},
    {"seCorto", "se_corto", true},
    {"sinAvance", "sin_avance", true},
    {"sesionVencida", "sesion_vencida", true},
    {"sinPermiso", "sin_permiso", true},
    {"servidor", "servidor", true},
    {"rechazado", "rechazado", true},
    {"sinConfirmar", "sin_confirmar", true},
    {"interrumpido", "interrumpido", true},
    {"cancelado", "cancelado", true},
    {"sinFuente", "sin_fuente", false},
    {"desconocido", "desconocido", true},
}};

// Same order as `CausaDeFallo::Valor`. These names are also the stored values of "falloCausa", so
// renaming one makes `porNombre` miss maps saved under the old name.
constexpr std::array<std::string_view, CausaDeFallo::kCantidad> kCausas{
    "sinInternet", "sinServidor", "textoMuyLargo", "yaNoEsMiembro", "bloqueo", "archivo", "rechazado", "desconocido",
};

// Removes one full stop at the end, if there is one.
QString sinPuntoFinal(const QString& text) { return text.endsWith(QLatin1Char('.')) ? text.chopped(1) : text; }

// Lower-cases the first UTF-16 code unit only.
QString primeraEnMinuscula(const QString& text) {
    // An empty text has no position 0 to read or change.
    if (text.isEmpty()) return text;
    QString out = text;
    out[0] = out.at(0).toLower();
    return out;
}

}  // namespace

std::string_view CodigoDeFallo::valor() const { return kCodigos[valor_].valor; }
bool CodigoDeFallo::reintentable() const { return kCodigos[valor_].reintentable; }
std::string_view CodigoDeFallo::nombre() const { return kCodigos[valor_].nombre; }
QString CodigoDeFallo::toString() const {
    // A view carries no terminating zero, so its length is passed along with its pointer.
    return QStringLiteral("CodigoDeFallo.") + QString::fromLatin1(nombre().data(), nombre().size());
}

// Matches the wire value and not the member name: "se_corto" gives `seCorto`, while "seCorto"
// matches no row and ends as `desconocido`.
std::optional<CodigoDeFallo> CodigoDeFallo::desde(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    for (int i = 0; i < kCantidad; ++i) {
        if (kCodigos[i].valor == *text) return CodigoDeFallo(static_cast<Valor>(i));
    }
    // A code this build does not know still counts as a failure, and the table marks `desconocido`
    // as retryable.
    return CodigoDeFallo(desconocido);
}

std::string_view CausaDeFallo::nombre() const { return kCausas[valor_]; }
QString CausaDeFallo::toString() const {
    return QStringLiteral("CausaDeFallo.") + QString::fromLatin1(nombre().data(), nombre().size());
}

// Unlike `CodigoDeFallo::desde`, an unknown name gives none, which lets `causaDeFalloDe` fall back
// to the code.
std::optional<CausaDeFallo> CausaDeFallo::porNombre(std::string_view name) {
    for (int i = 0; i < kCantidad; ++i) {
        if (kCausas[i] == name) return CausaDeFallo(static_cast<Valor>(i));
    }
    return std::nullopt;
}

void FalloDeEnvio::anotarEn(Json& message) const {
    // Writing through `[]` turns a null value into an object; on a value of another kind, such as
    // an array, it throws.
    message["falloCodigo"] = std::string(codigo_.valor());
    message["falloTexto"] = utf8DeTexto(texto_);
    if (detalle_) {
        message["falloDetalle"] = utf8DeTexto(*detalle_);
    } else if (message.is_object()) {
        // Drops the detail of an earlier failure, which would otherwise stay next to the new code
        // and text.
        message.erase("falloDetalle");
    }
}

void FalloDeEnvio::borrarDe(Json& message) {
    // Erasing by key throws on a value that is not an object, so such a value is left as it is.
    // Erasing a missing key does nothing.
    if (!message.is_object()) return;
    message.erase("falloCodigo");
    message.erase("falloTexto");
    message.erase("falloDetalle");
}

FalloDeEnvio FalloDeEnvio::muyGrande(int64_t limite, std::optional<int64_t> tamano) {
    // Formatted once, so the short text and the detail show the same figure.
    const QString maximo = textoDeTamano(limite);
    const QString cola = QStringLiteral(". Probá comprimirlo o mandarlo en partes.");
    QString detalle;
    if (tamano) {
        detalle = QStringLiteral("Pesa ") + textoDeTamano(*tamano) + QStringLiteral(" y el máximo por archivo es ") +
                  maximo + cola;
    } else {
        detalle = QStringLiteral("El máximo por archivo es ") + maximo + cola;
    }
    return FalloDeEnvio(CodigoDeFallo::muyGrande, QStringLiteral("Supera el máximo de ") + maximo, std::move(detalle));
}

FalloDeEnvio FalloDeEnvio::cancelado() {
    return FalloDeEnvio(CodigoDeFallo::cancelado, QStringLiteral("Envío cancelado"));
}

FalloDeEnvio FalloDeEnvio::sinConexion() {
    return FalloDeEnvio(CodigoDeFallo::sinConexion, QStringLiteral("Sin conexión. Revisá tu internet y reintentá"));
}

FalloDeEnvio FalloDeEnvio::sesionVencida() {
    return FalloDeEnvio(CodigoDeFallo::sesionVencida, QStringLiteral("Tu sesión venció. Volvé a entrar para enviarlo"));
}

// The detail tells the user that a retry sends only the message, so this wording depends on how
// retries behave. `causaDeCodigo` files the code under `sinServidor`, whose sentence does not
// quote this text.
FalloDeEnvio FalloDeEnvio::sinConfirmar() {
    return FalloDeEnvio(CodigoDeFallo::sinConfirmar,
                        QStringLiteral("Se subió, pero el servidor no confirmó el mensaje"),
                        QStringLiteral("El archivo llegó al servidor pero el mensaje no se confirmó, seguramente "
                                       "porque se cortó la conexión. Al reintentar no se vuelve a subir: solo se "
                                       "manda el mensaje."));
}

FalloDeEnvio FalloDeEnvio::interrumpido() {
    return FalloDeEnvio(CodigoDeFallo::interrumpido, QStringLiteral("Se cerró la app antes de terminar el envío"));
}

// Not retryable according to the table, hence the request to attach the file again. Its cause is
// `archivo`, so without a stored cause or reason the sentence becomes "No se pudo enviar el
// archivo: el archivo ya no está disponible. Volvé a adjuntarlo."
FalloDeEnvio FalloDeEnvio::sinFuente() {
    return FalloDeEnvio(CodigoDeFallo::sinFuente,
                        QStringLiteral("El archivo ya no está disponible. Volvé a adjuntarlo"),
                        QStringLiteral("Este envío quedó a medias y la app ya no tiene el archivo para volver a "
                                       "subirlo. Quitá este mensaje y adjuntalo de nuevo."));
}

// Looks for known phrases in the lower-cased text, and the first match wins. "Usuario bloqueado"
// contains "bloque" and gives `bloqueo`; the short stem also covers "bloqueo" and "bloqueaste". A
// text that matches no phrase is still a rejection, and only a missing or empty one is
// `desconocido`.
CausaDeFallo causaDeMotivoDelServer(const std::optional<QString>& text) {
    const QString bajo = text ? text->toLower() : QString();
    if (bajo.isEmpty()) return CausaDeFallo::desconocido;
    if (bajo.contains(QLatin1String("demasiado largo"))) return CausaDeFallo::textoMuyLargo;
    if (bajo.contains(QLatin1String("no eres miembro")) || bajo.contains(QLatin1String("no sos miembro"))) {
        return CausaDeFallo::yaNoEsMiembro;
    }
    if (bajo.contains(QLatin1String("bloque"))) return CausaDeFallo::bloqueo;
    return CausaDeFallo::rechazado;
}

CausaDeFallo causaDeCodigo(std::optional<CodigoDeFallo> codigo, const std::optional<QString>& texto) {
    if (!codigo) return CausaDeFallo::desconocido;
    // There is no default case, so a compiler that checks enum switches can point out an
    // enumerator added without a cause.
    switch (*codigo) {
        case CodigoDeFallo::desconocido:
        case CodigoDeFallo::cancelado:
            return CausaDeFallo::desconocido;
        case CodigoDeFallo::sinConexion:
        case CodigoDeFallo::servidor:
        case CodigoDeFallo::sinConfirmar:
            return CausaDeFallo::sinServidor;
        case CodigoDeFallo::muyGrande:
        case CodigoDeFallo::seCorto:
        case CodigoDeFallo::sinAvance:
        case CodigoDeFallo::sinFuente:
        case CodigoDeFallo::interrumpido:
            return CausaDeFallo::archivo;
        case CodigoDeFallo::sesionVencida:
        case CodigoDeFallo::sinPermiso:
            return CausaDeFallo::rechazado;
        case CodigoDeFallo::rechazado: {
            const CausaDeFallo delServer = causaDeMotivoDelServer(texto);
            // The code already says that the server rejected the message, so a missing text must
            // not weaken that to `desconocido`. The explicit `CausaDeFallo(...)` is needed because
            // class and enum convert to each other, which leaves the conditional without a single
            // type.
            return delServer == CausaDeFallo::desconocido ? CausaDeFallo(CausaDeFallo::rechazado) : delServer;
        }
    }
    return CausaDeFallo::desconocido;
}

CausaDeFallo causaDeFalloDe(const Json& message) {
    if (const Json* causa = campo(message, "falloCausa"); causa && causa->is_string()) {
        // A name that is not in the table does not end the search; the code below decides instead.
        if (auto c = CausaDeFallo::porNombre(causa->get_ref<const std::string&>())) return *c;
    }
    // The view points into the string held by `message`, so it is only good while the map is
    // unchanged, as it is during this call.
    std::optional<std::string_view> codigo;
    if (const Json* v = campo(message, "falloCodigo"); v && v->is_string()) {
        codigo = v->get_ref<const std::string&>();
    }
    return causaDeCodigo(CodigoDeFallo::desde(codigo), soloTexto(campo(message, "falloTexto")));
}

// Only `archivo` and `rechazado` quote the reason, and a blank one selects their general sentence.
QString fraseDeFallo(CausaDeFallo causa, const std::optional<QString>& motivo) {
    const QString razon = motivo ? motivo->trimmed() : QString();
    switch (causa) {
        case CausaDeFallo::sinInternet:
            return QStringLiteral("No se pudo enviar: no tenés conexión a internet.");
        case CausaDeFallo::sinServidor:
            return QStringLiteral("No se pudo enviar: no se pudo conectar con el servidor.");
        case CausaDeFallo::textoMuyLargo:
            return QStringLiteral("No se pudo enviar: el texto es demasiado largo (máximo ") + conMiles() +
                   QStringLiteral(" caracteres).");
        case CausaDeFallo::yaNoEsMiembro:
            return QStringLiteral("No se pudo enviar: ya no sos miembro de este chat.");
        case CausaDeFallo::bloqueo:
            return QStringLiteral("No se pudo enviar: no podés escribirle a esta persona.");
        case CausaDeFallo::archivo:
            if (razon.isEmpty()) {
                return QStringLiteral("No se pudo enviar: el archivo es demasiado grande o no se pudo subir.");
            }
            // The reason continues a sentence after a colon, hence the small first letter. Its own
            // full stop is removed before one is added, so "Pesa demasiado." ends as "pesa
            // demasiado." and not with two stops.
            return QStringLiteral("No se pudo enviar el archivo: ") + primeraEnMinuscula(sinPuntoFinal(razon)) +
                   QLatin1Char('.');
        case CausaDeFallo::rechazado:
            if (razon.isEmpty()) return QStringLiteral("No se pudo enviar: el servidor lo rechazó.");
            return QStringLiteral("No se pudo enviar: el servidor lo rechazó (") + sinPuntoFinal(razon) +
                   QStringLiteral(").");
        case CausaDeFallo::desconocido:
            break;
    }
    return QStringLiteral("No se pudo enviar. Probá de nuevo.");
}

QString fraseDeFalloDe(const Json& message) {
    const CausaDeFallo causa = causaDeFalloDe(message);
    const Json* motivo = campo(message, "falloMotivo");
    // The technical text stands in only when `campo` finds no "falloMotivo", and only for the two
    // causes that quote a reason. A "falloMotivo" that is found but is no string gives no reason
    // at all.
    if (!motivo && (causa == CausaDeFallo::archivo || causa == CausaDeFallo::rechazado)) {
        motivo = campo(message, "falloTexto");
    }
    return fraseDeFallo(causa, soloTexto(motivo));
}

void anotarCausa(Json& message, CausaDeFallo causa, const std::optional<QString>& motivo) {
    // Comes before the erase below because this write makes an object of a null `message`, and
    // erasing by key needs an object.
    message["falloCausa"] = std::string(causa.nombre());
    const QString razon = motivo ? motivo->trimmed() : QString();
    if (razon.isEmpty()) {
        message.erase("falloMotivo");
    } else {
        message["falloMotivo"] = utf8DeTexto(razon);
    }
}

// The technical keys stay, so afterwards `causaDeFalloDe` derives the cause from "falloCodigo"
// again.
void borrarCausa(Json& message) {
    if (!message.is_object()) return;
    message.erase("falloCausa");
    message.erase("falloMotivo");
}

}  // namespace tolvan
