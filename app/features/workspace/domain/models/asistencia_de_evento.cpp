/*
 * Holds the attendance of one event: who gave which answer, the totals, and the user's own answer.
 * fromMap and toMap convert it from and to JSON, with one table tying each answer to its wire
 * value and label. Each total comes from the length of its list and falls back to the received
 * number only when that list is empty; toMap and resumen both go through this rule. conMiRespuesta
 * builds a changed copy and leaves the original as it was.
 */
#include "features/workspace/domain/models/asistencia_de_evento.h"

#include "core/clock.h"
#include "features/workspace/domain/models/json_read.h"

#include <nlohmann/json.hpp>

#include <QStringList>

namespace tolvan {
namespace {

// One row per answer: the enum member's name, the wire value and the label shown to the user.
struct DatosDeRespuesta {
    std::string_view nombre;
    std::string_view valor;
    const char16_t* etiqueta;
};

// Indexed by the numeric value of RespuestaDeAsistencia::Valor, so the rows must keep the order of
// that enum; a new answer needs a row here and a wider loop bound in fromString.
constexpr DatosDeRespuesta kRespuestas[] = {
    {"voy", "yes", u"Voy"},
    {"noVoy", "no", u"No voy"},
    {"talVez", "maybe", u"Tal vez"},
};

// Anything but an array reads as an empty list, and entries without a usable userId are dropped,
// so the result can be shorter than the array.
QList<PersonaDeAsistencia> personasDe(const Json* value) {
    QList<PersonaDeAsistencia> out;
    if (!value || !value->is_array()) return out;
    for (const Json& entry : *value) {
        if (auto p = PersonaDeAsistencia::fromMap(entry)) out.append(std::move(*p));
    }
    return out;
}

Json listaDe(const QList<PersonaDeAsistencia>& personas) {
    Json out = Json::array();
    for (const auto& p : personas) out.push_back(p.toMap());
    return out;
}

// With 2 people listed and a received total of 5 the result is 2; with an empty list it is 5; with
// neither it is 0.
int64_t cuantos(const QMap<QString, int64_t>& counts, const char* clave, const QList<PersonaDeAsistencia>& lista) {
    if (!lista.isEmpty()) return lista.size();
    return counts.value(QLatin1String(clave), 0);
}

}  // namespace

std::string_view RespuestaDeAsistencia::valor() const { return kRespuestas[valor_].valor; }
QString RespuestaDeAsistencia::etiqueta() const { return QString::fromUtf16(kRespuestas[valor_].etiqueta); }
std::string_view RespuestaDeAsistencia::nombre() const { return kRespuestas[valor_].nombre; }
QString RespuestaDeAsistencia::toString() const {
    return QStringLiteral("RespuestaDeAsistencia.") + QString::fromLatin1(nombre().data(), nombre().size());
}

std::optional<RespuestaDeAsistencia> RespuestaDeAsistencia::fromString(std::string_view value) {
    for (int i = 0; i < 3; ++i) {
        // The row number is the enum value, which is why the index can be cast straight to Valor.
        // The match is exact, so "Yes" gives nothing.
        if (kRespuestas[i].valor == value) return RespuestaDeAsistencia(static_cast<Valor>(i));
    }
    return std::nullopt;
}

std::optional<RespuestaDeAsistencia> RespuestaDeAsistencia::fromString(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return fromString(std::string_view(value.get_ref<const std::string&>()));
}

std::optional<PersonaDeAsistencia> PersonaDeAsistencia::fromMap(const Json& value) {
    const auto id = soloTexto(campo(value, "userId"));
    // The userId is what conMiRespuesta matches people by, so an entry without one is refused,
    // while the other fields only fall back or stay unset.
    if (!id || id->isEmpty()) return std::nullopt;
    PersonaDeAsistencia p;
    p.userId = *id;
    p.name = textoLimpio(campo(value, "name")).value_or(QStringLiteral("Alguien"));
    // An empty avatar text is stored as no avatar, which lets conMiRespuesta fill in the one its
    // caller passes.
    if (auto avatar = soloTexto(campo(value, "avatarUrl")); avatar && !avatar->isEmpty()) p.avatarUrl = avatar;
    if (const auto at = numeroFinito(campo(value, "atMs"))) p.atMs = truncar(*at);
    return p;
}

Json PersonaDeAsistencia::toMap() const {
    Json m = Json::object();
    m["userId"] = utf8DeTexto(userId);
    m["name"] = utf8DeTexto(name);
    // A missing avatar is written as null, while a missing time leaves its key out.
    m["avatarUrl"] = avatarUrl ? Json(utf8DeTexto(*avatarUrl)) : Json(nullptr);
    if (atMs) m["atMs"] = *atMs;
    return m;
}

AsistenciaDeEvento AsistenciaDeEvento::fromMap(const Json& map) {
    AsistenciaDeEvento a;
    if (const Json* counts = campo(map, "counts"); counts && counts->is_object()) {
        for (auto it = counts->begin(); it != counts->end(); ++it) {
            const auto n = numeroFinito(&it.value());
            // A total that is not a finite number is skipped on its own; the other totals are
            // still read.
            if (!n) continue;
            if (const auto entero = truncar(*n)) a.counts.insert(textoDeUtf8(it.key()), *entero);
        }
    }
    a.going = personasDe(campo(map, "going"));
    a.notGoing = personasDe(campo(map, "notGoing"));
    a.maybe = personasDe(campo(map, "maybe"));
    a.pending = personasDe(campo(map, "pending"));
    if (const Json* mine = campo(map, "mine")) a.mine = RespuestaDeAsistencia::fromString(*mine);
    return a;
}

// The totals are computed again instead of copied from counts, so a list with people in it
// overrides the received number in the output. Keys in counts other than these four are not
// written.
Json AsistenciaDeEvento::toMap() const {
    Json m = Json::object();
    m["counts"] = Json{{"going", cuantosVan()},
                       {"notGoing", cuantosNoVan()},
                       {"maybe", cuantosTalVez()},
                       {"pending", cuantosSinResponder()}};
    m["going"] = listaDe(going);
    m["notGoing"] = listaDe(notGoing);
    m["maybe"] = listaDe(maybe);
    m["pending"] = listaDe(pending);
    m["mine"] = mine ? Json(std::string(mine->valor())) : Json(nullptr);
    return m;
}

int64_t AsistenciaDeEvento::cuantosVan() const { return cuantos(counts, "going", going); }
int64_t AsistenciaDeEvento::cuantosNoVan() const { return cuantos(counts, "notGoing", notGoing); }
int64_t AsistenciaDeEvento::cuantosTalVez() const { return cuantos(counts, "maybe", maybe); }
int64_t AsistenciaDeEvento::cuantosSinResponder() const { return cuantos(counts, "pending", pending); }

// Moves the user to the list of the given answer: finds the present entry, builds a new one from
// it, copies the four lists without the user, then appends the new entry to the target list. The
// user therefore ends up in exactly one list, also when they were in none or in several before.
AsistenciaDeEvento AsistenciaDeEvento::conMiRespuesta(std::optional<RespuestaDeAsistencia> respuesta,
                                                      const std::optional<QString>& avatarUrl, const QString& userId,
                                                      const QString& name, const Clock& clock) const {
    // Points into the lists of this object, which stay unchanged throughout, so it remains valid
    // while the new entry is built.
    const PersonaDeAsistencia* previa = nullptr;
    for (const auto* lista : {&going, &notGoing, &maybe, &pending}) {
        for (const auto& p : *lista) {
            if (p.userId == userId) previa = &p;
        }
    }
    PersonaDeAsistencia nueva;
    nueva.userId = userId;
    // The name already listed wins over the argument. The avatar does too, but only if the earlier
    // entry had one.
    nueva.name = previa ? previa->name : name;
    nueva.avatarUrl = previa && previa->avatarUrl ? previa->avatarUrl : avatarUrl;
    // A withdrawn answer carries no time, since the person goes back to pending.
    if (respuesta) nueva.atMs = clock.now();

    // The received totals are not carried over, so in the copy each total is the length of its
    // list.
    AsistenciaDeEvento copia;
    const auto sinMi = [&](const QList<PersonaDeAsistencia>& lista) {
        QList<PersonaDeAsistencia> out;
        for (const auto& p : lista) {
            if (p.userId != userId) out.append(p);
        }
        return out;
    };
    copia.going = sinMi(going);
    copia.notGoing = sinMi(notGoing);
    copia.maybe = sinMi(maybe);
    copia.pending = sinMi(pending);
    // Without an answer the target stays pending; the switch below changes it only when there is
    // one.
    QList<PersonaDeAsistencia>* destino = &copia.pending;
    if (respuesta) {
        switch (*respuesta) {
            case RespuestaDeAsistencia::voy:
                destino = &copia.going;
                break;
            case RespuestaDeAsistencia::noVoy:
                destino = &copia.notGoing;
                break;
            case RespuestaDeAsistencia::talVez:
                destino = &copia.maybe;
                break;
        }
    }
    destino->append(std::move(nueva));
    copia.mine = respuesta;
    return copia;
}

// Parts with a zero total are left out: 1, 0 and 3 give "1 va · 3 no van". Only "va" and "no va"
// have a singular form of their own.
QString AsistenciaDeEvento::resumen() const {
    QStringList partes;
    const int64_t van = cuantosVan();
    const int64_t talVez = cuantosTalVez();
    const int64_t noVan = cuantosNoVan();
    if (van > 0) partes.append(van == 1 ? QStringLiteral("1 va") : QString::number(van) + QStringLiteral(" van"));
    if (talVez > 0) partes.append(QString::number(talVez) + QStringLiteral(" tal vez"));
    if (noVan > 0) {
        partes.append(noVan == 1 ? QStringLiteral("1 no va") : QString::number(noVan) + QStringLiteral(" no van"));
    }
    // People still pending are not counted here, so an event with nothing but pending guests gets
    // this text.
    if (partes.isEmpty()) return QStringLiteral("Nadie respondió todavía");
    return partes.join(QStringLiteral(" · "));
}

}  // namespace tolvan
