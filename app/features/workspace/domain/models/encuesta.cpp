/*
 * Reads and writes a poll, and works out how it looks after the user votes. Reading goes from poll
 * to options to voters, and an ErrorDeLectura thrown at any depth leaves through
 * Encuesta::fromMap, so no half-read poll comes out. For a tap, seleccionAlTocar gives the new
 * selection and conMiSeleccion applies it to a copy, leaving the original as it was. Each option's
 * count is kept apart from its list of voters, so both have to be changed together.
 */
#include "features/workspace/domain/models/encuesta.h"

#include "core/clock.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/domain/models/text_helpers.h"

#include <nlohmann/json.hpp>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tolvan {
namespace {

// A number or null: its integer part, or nothing for null and a missing key.
std::optional<int64_t> enteroONulo(const Json* value, const char* clave) {
    if (!value || value->is_null()) return std::nullopt;
    if (!value->is_number()) throw ErrorDeLectura(std::string("encuesta: \"") + clave + "\" no es un número");
    // A number can still have no usable integer part, and that fails too instead of passing for a
    // missing value.
    const auto n = parteEntera(value);
    if (!n) throw ErrorDeLectura(std::string("encuesta: \"") + clave + "\" no es un número entero representable");
    return n;
}

// A list or null; nullptr for null and a missing key.
const Json* listaONula(const Json* value, const char* clave) {
    if (!value || value->is_null()) return nullptr;
    if (!value->is_array()) throw ErrorDeLectura(std::string("encuesta: \"") + clave + "\" no es una lista");
    return value;
}

// Adds without signed overflow, which is undefined in C++: the result stops at the limit in the
// direction of b, so the largest int64_t plus 1 stays the largest.
int64_t mas(int64_t a, int64_t b) {
    int64_t out = 0;
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    return out;
}

}  // namespace

VotoDeEncuesta VotoDeEncuesta::fromMap(const Json& map) {
    VotoDeEncuesta v;
    v.userId = textoDeCualquierValor(campo(map, "userId"));
    v.name = sanearUtf16(textoDeCualquierValor(campo(map, "name")));
    if (const Json* avatar = campo(map, "avatarUrl"); avatar && !avatar->is_null()) {
        if (!avatar->is_string()) throw ErrorDeLectura("encuesta: \"avatarUrl\" no es texto");
        v.avatarUrl = soloTexto(avatar);
    }
    v.votedAtMs = enteroONulo(campo(map, "votedAtMs"), "votedAtMs");
    return v;
}

Json VotoDeEncuesta::toMap() const {
    Json m = Json::object();
    m["userId"] = utf8DeTexto(userId);
    m["name"] = utf8DeTexto(name);
    m["avatarUrl"] = avatarUrl ? Json(utf8DeTexto(*avatarUrl)) : Json(nullptr);
    // Left out when unknown, while "avatarUrl" is written as null; fromMap reads both forms back
    // as empty.
    if (votedAtMs) m["votedAtMs"] = *votedAtMs;
    return m;
}

OpcionDeEncuesta OpcionDeEncuesta::fromMap(const Json& map) {
    OpcionDeEncuesta o;
    o.id = textoDeCualquierValor(campo(map, "id"));
    o.text = sanearUtf16(textoDeCualquierValor(campo(map, "text")));
    if (const Json* voters = listaONula(campo(map, "voters"), "voters")) {
        for (const Json& v : *voters) {
            if (v.is_object()) o.voters.append(VotoDeEncuesta::fromMap(v));
        }
    }
    // Must come after the loop, as the fallback is the number of voters kept: three entries with
    // one that is not a map give 2. A given count wins even when it differs from the list.
    o.count = enteroONulo(campo(map, "count"), "count").value_or(o.voters.size());
    return o;
}

Json OpcionDeEncuesta::toMap() const {
    Json voto = Json::array();
    for (const auto& v : voters) voto.push_back(v.toMap());
    Json m = Json::object();
    m["id"] = utf8DeTexto(id);
    m["text"] = utf8DeTexto(text);
    m["count"] = count;
    m["voters"] = std::move(voto);
    return m;
}

Encuesta Encuesta::fromMap(const Json& map) {
    Encuesta e;
    e.question = sanearUtf16(textoDeCualquierValor(campo(map, "question")));
    e.multiple = esTrue(campo(map, "multiple"));
    e.hideVoters = esTrue(campo(map, "hideVoters"));
    e.closesAtMs = enteroONulo(campo(map, "closesAtMs"), "closesAtMs");
    e.closed = esTrue(campo(map, "closed"));
    if (const Json* options = listaONula(campo(map, "options"), "options")) {
        for (const Json& o : *options) {
            if (o.is_object()) e.options.append(OpcionDeEncuesta::fromMap(o));
        }
    }
    if (const Json* votes = listaONula(campo(map, "myVotes"), "myVotes")) {
        for (const Json& v : *votes) e.myVotes.append(textoDeCualquierValor(&v));
    }
    e.totalVoters = enteroONulo(campo(map, "totalVoters"), "totalVoters").value_or(0);
    return e;
}

Json Encuesta::toMap() const {
    Json opciones = Json::array();
    for (const auto& o : options) opciones.push_back(o.toMap());
    Json votos = Json::array();
    for (const auto& v : myVotes) votos.push_back(utf8DeTexto(v));
    Json m = Json::object();
    m["question"] = utf8DeTexto(question);
    m["multiple"] = multiple;
    m["hideVoters"] = hideVoters;
    m["closesAtMs"] = closesAtMs ? Json(*closesAtMs) : Json(nullptr);
    m["closed"] = closed;
    m["options"] = std::move(opciones);
    m["myVotes"] = std::move(votos);
    m["totalVoters"] = totalVoters;
    return m;
}

QStringList Encuesta::seleccionAlTocar(const QString& optionId) const {
    // Tapping a chosen option takes it back, in a single-choice poll too, so the selection can
    // become empty.
    if (myVotes.contains(optionId)) {
        QStringList out = myVotes;
        out.removeAll(optionId);
        return out;
    }
    // With a single choice the new option replaces the earlier one.
    if (!multiple) return {optionId};
    return myVotes + QStringList{optionId};
}

Encuesta Encuesta::conMiSeleccion(const QStringList& seleccion, const std::optional<QString>& avatarUrl,
                                  const QString& userId, const QString& name, const Clock& clock) const {
    const QSet<QString> antes(myVotes.cbegin(), myVotes.cend());
    const QSet<QString> despues(seleccion.cbegin(), seleccion.cend());
    Encuesta copia = *this;
    // Rebuilt in the loop in the order of the options, so an id that matches no option is dropped
    // and a repeated one is kept once.
    copia.myVotes.clear();
    for (auto& o : copia.options) {
        const bool estaba = antes.contains(o.id);
        const bool esta = despues.contains(o.id);
        if (esta) copia.myVotes.append(o.id);
        // An unchanged option keeps its count and the user's earlier entry with its voting time.
        if (estaba == esta) continue;
        // Runs for added votes as well, so an entry of the user already in the list is not doubled
        // by the append below.
        o.voters.removeIf([&](const VotoDeEncuesta& v) { return v.userId == userId; });
        if (estaba) {
            // The count may already be 0 in the data read, and it must not go negative.
            o.count = std::max<int64_t>(o.count - 1, 0);
        } else {
            o.voters.append(VotoDeEncuesta{userId, name, avatarUrl, clock.now()});
            o.count = mas(o.count, 1);
        }
    }
    // Counts people, not votes, so it moves only when the user goes from no selection to some or
    // back. From 4 voters, a first vote gives 5, a switch to another option keeps 5 and taking it
    // back gives 4.
    if (antes.isEmpty()) {
        if (!despues.isEmpty()) copia.totalVoters = mas(totalVoters, 1);
    } else if (despues.isEmpty() && totalVoters > 0) {
        copia.totalVoters = totalVoters - 1;
    }
    return copia;
}

// The closing moment itself counts as closed, and without a closing time only the flag closes the
// poll.
bool Encuesta::cerrada(const Clock& clock) const { return closed || (closesAtMs && clock.now() >= *closesAtMs); }

int64_t Encuesta::porcentaje(const OpcionDeEncuesta& opcion) const {
    if (totalVoters <= 0) return 0;
    // Capped because a count can exceed the total: 5 of 4 gives 100, and 1 of 3 gives 33. With
    // multiple choice the options may add up to more than 100.
    const double parte = std::min(static_cast<double>(opcion.count) / static_cast<double>(totalVoters), 1.0);
    return static_cast<int64_t>(std::round(parte * 100.0));
}

QString vistaPreviaDeEncuesta(const QString& question) { return QStringLiteral("📊 Encuesta: ") + question; }

}  // namespace tolvan
