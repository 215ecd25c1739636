/*
 * Reads the reaction maps of a message into sorted groups, edits those maps, and derives totals
 * and texts from the groups. The reader, desde, merges each map's "users" and "userIds" with the
 * member directory, fills in the count and first time, then sorts the groups and settles which
 * emoji is the user's own. The two editors work on the raw JSON instead and return new lists, so
 * their result has to go through desde again to be shown. Totals, titles and people lists are
 * computed from the stored groups on each call.
 */
#include "features/workspace/domain/models/reacciones_de_mensaje.h"

#include "core/clock.h"
#include "features/workspace/domain/models/json_read.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace tolvan {
namespace {

// 2^30 lies far below the int64_t limit, so a clamped count plus a small delta cannot overflow
// before cuentaMas clamps the sum again.
constexpr int64_t kTopeDeCuenta = int64_t{1} << 30;

int64_t acotar(int64_t v) { return std::clamp<int64_t>(v, 0, kTopeDeCuenta); }

// A count from the wire changed by delta, without overflowing on hostile values.
int64_t cuentaMas(int64_t cuenta, int64_t delta) { return acotar(acotar(cuenta) + delta); }

// A non-empty JSON string as text; nothing otherwise.
std::optional<QString> textoNoVacio(const Json* value) {
    auto t = soloTexto(value);
    if (!t || t->isEmpty()) return std::nullopt;
    return t;
}

// People with a time before those without; among the former the earlier first; ties and
// the latter keep the wire order. Unlike comparing by time only when both sides have one,
// this is a strict weak ordering even when timed and untimed groups are mixed.
bool vaAntes(const GrupoDeReaccion& a, const GrupoDeReaccion& b) {
    // The larger count goes first; times matter only between equal counts. The final tie-break,
    // orden, differs for each accepted group, so the unstable std::sort in desde still gives one
    // fixed result.
    if (a.count != b.count) return a.count > b.count;
    if (a.firstAtMs.has_value() != b.firstAtMs.has_value()) return a.firstAtMs.has_value();
    if (a.firstAtMs && *a.firstAtMs != *b.firstAtMs) return *a.firstAtMs < *b.firstAtMs;
    return a.orden < b.orden;
}

// Earliest first, but only when each person has a time. A single person without one leaves the
// whole list in wire order, and that early return is also what lets the comparison dereference
// atMs unchecked.
void ordenarPorHora(QList<PersonaQueReacciono>& personas) {
    for (const auto& p : personas) {
        if (!p.atMs) return;
    }
    std::stable_sort(personas.begin(), personas.end(), [](const auto& a, const auto& b) { return *a.atMs < *b.atMs; });
}

// One person of a reaction: from their entry of `users` when there is one (its name and
// avatar, else the member directory's), else from the directory alone.
PersonaQueReacciono personaDe(const Json* entrada, const QString& id, const QString& emoji,
                              const DirectorioDeMiembros& miembros, bool esMio) {
    const auto dir = miembros.constFind(id);
    const bool enDirectorio = dir != miembros.constEnd();
    PersonaQueReacciono p;
    p.emoji = emoji;
    p.userId = id;
    if (entrada) {
        p.name = textoDeCualquierValor(campo(*entrada, "name")).trimmed();
        p.avatarUrl = textoNoVacio(campo(*entrada, "avatarUrl"));
        // The time comes only from the person's own entry. Someone known just by id therefore has
        // none, which keeps ordenarPorHora from reordering their group.
        p.atMs = parteEntera(campo(*entrada, "atMs"));
    }
    if (p.name.isEmpty() && enDirectorio) p.name = dir->nombre;
    if (!p.avatarUrl && enDirectorio) p.avatarUrl = dir->avatarUrl;
    p.esMio = esMio;
    return p;
}

}  // namespace

DirectorioDeMiembros directorioDeMiembros(const Json& members) {
    DirectorioDeMiembros out;
    if (!members.is_array()) return out;
    for (const Json& m : members) {
        const auto id = soloTexto(campo(m, "id"));
        if (!id) continue;
        // A repeated id replaces the earlier member, since QHash::insert overwrites.
        out.insert(*id,
                   MiembroResumen{soloTexto(campo(m, "avatarUrl")), textoDeCualquierValor(campo(m, "name")).trimmed()});
    }
    return out;
}

// A count of 5 with 2 people listed gives 3. The upper bound is raised to at least 0 because
// std::clamp needs its low bound not to exceed its high one, which a negative count would break.
int64_t GrupoDeReaccion::sinNombre() const {
    return std::clamp<int64_t>(count - personas.size(), 0, std::max<int64_t>(count, 0));
}

ReaccionesDeMensaje ReaccionesDeMensaje::desde(const Json& reacciones, const std::optional<QString>& miReaccion,
                                               const std::optional<QString>& miId,
                                               const DirectorioDeMiembros& miembros) {
    ReaccionesDeMensaje out;
    if (!reacciones.is_array()) return out;
    int orden = 0;
    std::optional<QString> recordada;
    // Without a known id nobody is marked as the user here; only the placeholder added further
    // down can then stand for them.
    const auto esMio = [&](const QString& id) { return miId && *miId == id; };

    for (const Json& mapa : reacciones) {
        const auto emoji = textoNoVacio(campo(mapa, "emoji"));
        if (!emoji) continue;
        GrupoDeReaccion grupo;
        grupo.emoji = *emoji;
        // Ids already taken in this group. "users" is read before "userIds" so that a person in
        // both keeps the entry with a name, avatar and time, and is listed once.
        QSet<QString> listados;

        if (const Json* users = campo(mapa, "users"); users && users->is_array()) {
            for (const Json& u : *users) {
                const auto id = textoNoVacio(campo(u, "userId"));
                if (!id || listados.contains(*id)) continue;
                listados.insert(*id);
                grupo.personas.append(personaDe(&u, *id, grupo.emoji, miembros, esMio(*id)));
            }
        }
        const Json* userIds = campo(mapa, "userIds");
        const bool idsEsLista = userIds && userIds->is_array();
        if (idsEsLista) {
            for (const Json& v : *userIds) {
                const auto id = textoNoVacio(&v);
                if (!id || listados.contains(*id)) continue;
                listados.insert(*id);
                grupo.personas.append(personaDe(nullptr, *id, grupo.emoji, miembros, esMio(*id)));
            }
        }
        bool estoy = std::any_of(grupo.personas.cbegin(), grupo.personas.cend(), [](const auto& p) { return p.esMio; });
        // The caller says the user reacted with this emoji, yet nobody listed is the user. A
        // placeholder is added only when the map has no "userIds" list; when it has one, that list
        // is believed and the user stays out.
        if (miReaccion && *miReaccion == grupo.emoji && !idsEsLista && !estoy) {
            PersonaQueReacciono yo;
            yo.emoji = grupo.emoji;
            yo.userId = miId;
            yo.esMio = true;
            grupo.personas.append(std::move(yo));
            estoy = true;
        }

        // The count is never below the people listed: a wire count of 1 with 3 people becomes 3.
        // With no count and no people it is 0, and the group is skipped before it takes an orden.
        grupo.count = std::max<int64_t>(parteEntera(campo(mapa, "count")).value_or(0), grupo.personas.size());
        if (grupo.count < 1) continue;
        ordenarPorHora(grupo.personas);
        grupo.firstAtMs = parteEntera(campo(mapa, "firstAtMs"));
        // Without a time of its own the group takes the earliest of its people's times, and stays
        // untimed if none of them has one.
        if (!grupo.firstAtMs) {
            for (const auto& p : grupo.personas) {
                if (p.atMs && (!grupo.firstAtMs || *p.atMs < *grupo.firstAtMs)) grupo.firstAtMs = p.atMs;
            }
        }
        grupo.orden = orden++;
        // If several groups hold the user, the last one in wire order wins. This has to be noted
        // before the sort changes the order.
        if (estoy) recordada = grupo.emoji;
        out.grupos_.append(std::move(grupo));
    }

    std::sort(out.grupos_.begin(), out.grupos_.end(), vaAntes);
    // Finding the user among the people outweighs the caller's miReaccion, which serves only as a
    // fallback and only if a group with that emoji was accepted. The result thus never names an
    // emoji without a group.
    if (recordada) {
        out.miReaccion_ = recordada;
    } else if (miReaccion) {
        const bool hay = std::any_of(out.grupos_.cbegin(), out.grupos_.cend(),
                                     [&](const auto& g) { return g.emoji == *miReaccion; });
        if (hay) out.miReaccion_ = miReaccion;
    }
    return out;
}

// Each map first loses the user's old reaction, then the tapped one gains the new. With A at 3 and
// B at 1, moving from A to B gives A 2 and B 2; tapping A again gives A 2 and leaves B alone.
Json ReaccionesDeMensaje::conMiToque(const Json& reacciones, const QString& emoji,
                                     const std::optional<QString>& avatarUrl, const std::optional<QString>& userId,
                                     const QString& name, const std::optional<QString>& previa, const Clock& clock) {
    const int64_t ahora = clock.now();
    const std::string emojiTocado = utf8DeTexto(emoji);
    const std::optional<std::string> previo = previa ? std::optional(utf8DeTexto(*previa)) : std::nullopt;
    const std::optional<std::string> id = userId ? std::optional(utf8DeTexto(*userId)) : std::nullopt;
    const bool quitando = previo && *previo == emojiTocado;

    // Dereferences id, so it may be called only where the user id is known.
    const auto persona = [&] {
        Json p = Json::object();
        p["userId"] = *id;
        p["name"] = utf8DeTexto(name);
        p["avatarUrl"] = avatarUrl ? Json(utf8DeTexto(*avatarUrl)) : Json(nullptr);
        p["atMs"] = ahora;
        return p;
    };

    Json kept = Json::array();
    bool tieneElTocado = false;
    if (reacciones.is_array()) {
        for (const Json& original : reacciones) {
            // A map nested too deeply to copy safely is left out, as the reader refuses it.
            if (!original.is_object() || anidamientoMayorQue(original, kAnidamientoMaximo)) continue;
            // The edits go to this copy, while idsOriginal, usersOriginal and emojiDelMapa point
            // into the untouched original and so stay valid while the copy's fields are replaced.
            Json mapa = original;
            const Json* idsOriginal = campo(original, "userIds");
            const Json* usersOriginal = campo(original, "users");
            const bool usersEsLista = usersOriginal && usersOriginal->is_array();
            Json ids = idsOriginal && idsOriginal->is_array() ? *idsOriginal : Json::array();
            Json users = usersEsLista ? *usersOriginal : Json::array();
            const Json* emojiDelMapa = campo(original, "emoji");

            auto miEntrada = ids.end();
            if (id) miEntrada = std::find_if(ids.begin(), ids.end(), [&](const Json& v) { return esTexto(&v, *id); });
            const bool esPrevio = previo && esTexto(emojiDelMapa, *previo);
            // The user is taken out where their id is listed or where the emoji is the previous
            // one. The second test covers maps that do not list the id, and an unknown id.
            if (miEntrada != ids.end() || esPrevio) {
                if (id) {
                    if (miEntrada != ids.end()) ids.erase(miEntrada);
                    Json quedan = Json::array();
                    for (const Json& u : users) {
                        const Json* uid = campo(u, "userId");
                        if (!esTexto(uid, *id)) quedan.push_back(u);
                    }
                    users = std::move(quedan);
                }
                // A missing count reads as 1 here, so taking the user out leaves 0; when adding
                // below it reads as 0, giving 1.
                mapa["count"] = cuentaMas(parteEntera(campo(mapa, "count")).value_or(1), -1);
            }
            // Reads the count left by the step above. If the user was already listed under the
            // tapped emoji, they are removed and added back, and a count of 4 goes to 3 and
            // returns to 4.
            if (!quitando && esTexto(emojiDelMapa, emojiTocado)) {
                if (id) {
                    ids.push_back(*id);
                    if (usersEsLista) users.push_back(persona());
                }
                mapa["count"] = cuentaMas(parteEntera(campo(mapa, "count")).value_or(0), 1);
            }
            // With no id and no "userIds" in the original, the field is not created, because desde
            // treats a list that lacks the user as proof that they did not react. "users" is
            // likewise written only where it was a list.
            if (idsOriginal || id) mapa["userIds"] = std::move(ids);
            if (usersEsLista) mapa["users"] = std::move(users);

            // Maps that end at 0, or have no readable count, are dropped. The tapped emoji's map
            // cannot be dropped after an addition, since its count is then at least 1.
            if (parteEntera(campo(mapa, "count")).value_or(0) > 0) {
                if (esTexto(emojiDelMapa, emojiTocado)) tieneElTocado = true;
                kept.push_back(std::move(mapa));
            }
        }
    }
    // A new map is needed only when a reaction is being added and no kept map carries its emoji;
    // otherwise the emoji would appear twice.
    if (quitando || tieneElTocado) return kept;

    Json nuevo = Json::object();
    nuevo["emoji"] = emojiTocado;
    nuevo["count"] = 1;
    nuevo["userIds"] = id ? Json::array({*id}) : Json::array();
    nuevo["firstAtMs"] = ahora;
    if (id) nuevo["users"] = Json::array({persona()});
    kept.push_back(std::move(nuevo));
    return kept;
}

std::optional<Json> ReaccionesDeMensaje::sinLasDe(const Json& reacciones, const QSet<QString>& userIds) {
    if (userIds.isEmpty() || !reacciones.is_array()) return std::nullopt;
    const auto bloqueado = [&](const Json& v) {
        return v.is_string() && userIds.contains(textoDeUtf8(v.get_ref<const std::string&>()));
    };
    bool huboAciertos = false;
    Json out = Json::array();
    for (const Json& mapa : reacciones) {
        if (anidamientoMayorQue(mapa, kAnidamientoMaximo)) {
            // Setting the flag makes the function return the shortened list instead of nothing,
            // which would tell the caller to keep the old one.
            huboAciertos = true;  // left out: it cannot be copied safely
            continue;
        }
        const Json* ids = campo(mapa, "userIds");
        const Json lista = ids && ids->is_array() ? *ids : Json::array();
        Json quedan = Json::array();
        int64_t aciertos = 0;
        for (const Json& v : lista) {
            if (bloqueado(v)) {
                ++aciertos;
            } else {
                quedan.push_back(v);
            }
        }
        // A map without a match is copied as it stands, whatever its count.
        if (aciertos == 0) {
            out.push_back(mapa);
            continue;
        }
        huboAciertos = true;
        Json copia = mapa;
        // Without a readable count the full length of "userIds" is used, before filtering: 3 ids
        // with 2 blocked leave 1.
        const int64_t antes = parteEntera(campo(mapa, "count")).value_or(static_cast<int64_t>(lista.size()));
        copia["userIds"] = std::move(quedan);
        // Subtracting the matches, rather than using the length of what remains, keeps reactors
        // who are counted but not listed: a count of 5 with 2 matches becomes 3. It also stores an
        // integer, which the get below relies on.
        copia["count"] = cuentaMas(antes, -aciertos);
        if (const Json* users = campo(mapa, "users"); users && users->is_array()) {
            Json restantes = Json::array();
            for (const Json& u : *users) {
                const Json* uid = campo(u, "userId");
                if (!(uid && bloqueado(*uid))) restantes.push_back(u);
            }
            copia["users"] = std::move(restantes);
        }
        if (copia["count"].get<int64_t>() > 0) out.push_back(std::move(copia));
    }
    if (!huboAciertos) return std::nullopt;
    return out;
}

int64_t ReaccionesDeMensaje::total() const {
    // Counts come from the wire and may be huge; the sum saturates instead of overflowing.
    int64_t suma = 0;
    for (const auto& g : grupos_) {
        // Groups built by desde have a count of at least 1, so the sum can only overflow upwards
        // and the maximum is the right limit.
        if (__builtin_add_overflow(suma, g.count, &suma)) return std::numeric_limits<int64_t>::max();
    }
    return suma;
}

QString ReaccionesDeMensaje::titulo() const {
    const int64_t t = total();
    if (t == 1) return QStringLiteral("1 reacción");
    return QString::number(t) + QStringLiteral(" reacciones");
}

int64_t ReaccionesDeMensaje::sinNombre(const std::optional<QString>& emoji) const {
    int64_t suma = 0;
    for (const auto& g : grupos_) {
        // The addition happens inside the condition, so the emoji test must stay on the left: it
        // is what keeps other groups out of the sum.
        if ((!emoji || g.emoji == *emoji) && __builtin_add_overflow(suma, g.sinNombre(), &suma)) {
            return std::numeric_limits<int64_t>::max();
        }
    }
    return suma;
}

QList<PersonaQueReacciono> ReaccionesDeMensaje::personas(const std::optional<QString>& emoji) const {
    QList<PersonaQueReacciono> todas;
    for (const auto& g : grupos_) {
        if (!emoji || g.emoji == *emoji) todas.append(g.personas);
    }
    // Moves the user's entries to the front while the rest keep their order by group and, within
    // it, by person. Without an emoji the same person can appear once for each group.
    std::stable_partition(todas.begin(), todas.end(), [](const auto& p) { return p.esMio; });
    return todas;
}

// Two groups of 2 and 1 read as "3 reacciones: ", then each emoji with its count, separated by a
// comma, then the user's own emoji if known.
QString ReaccionesDeMensaje::descripcion() const {
    QStringList partes;
    for (const auto& g : grupos_) partes.append(g.emoji + QLatin1Char(' ') + QString::number(g.count));
    QString out = titulo() + QStringLiteral(": ") + partes.join(QStringLiteral(", "));
    if (miReaccion_) out += QStringLiteral(". Reaccionaste con ") + *miReaccion_;
    return out;
}

}  // namespace tolvan
