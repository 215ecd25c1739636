/*
 * Finds the @mention being typed at the caret, keeps the suggestion list in step with it, and
 * swaps the typed word for the chosen name. The list update and the insertion both rest on the
 * same query function, so they agree on what counts as a mention. Chosen names are remembered with
 * their ids apart from the text, and are matched against it again when ids are asked for.
 */
#include "features/workspace/presentation/widgets/composer/menciones.h"

#include <algorithm>

namespace tolvan {

namespace {

bool esLetraDeConsulta(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

const QString kTodos = QStringLiteral("todos");

}  // namespace

// With "hola @an" and the caret at 8, i walks back to 6, the "@" is at 5 after a blank, and the
// result is "an". A bare "@" gives an empty query, not nullopt, and so matches every member.
std::optional<QString> consultaDeMencion(const QString& texto, int caret) {
    if (caret < 0 || caret > texto.size()) return std::nullopt;
    int i = caret;
    while (i > 0 && esLetraDeConsulta(texto[i - 1])) --i;
    if (i == 0 || texto[i - 1] != QLatin1Char('@')) return std::nullopt;
    const int arroba = i - 1;
    // Keeps an address-like "ana@mail" from opening the list.
    if (arroba > 0 && !texto[arroba - 1].isSpace()) return std::nullopt;
    return texto.mid(i, caret - i);
}

void EstadoDeSugerencias::ocultar() {
    mostrar = false;
    todos = false;
    sugerencias.clear();
}

void _updateMentionSuggestions(EstadoDeSugerencias& estado, bool esGrupo, const QString& texto, int caret,
                               const std::vector<Member>& miembros) {
    const std::optional<QString> palabra = esGrupo ? consultaDeMencion(texto, caret) : std::nullopt;
    if (!palabra) {
        if (estado.mostrar) estado.ocultar();
        return;
    }
    const QString consulta = palabra->toLower();
    // Read before mostrar is recomputed below; otherwise a reopened list would keep its old
    // highlight.
    const bool estabaOculta = !estado.mostrar;
    estado.sugerencias.clear();
    for (const Member& m : miembros) {
        if (m.name.toLower().startsWith(consulta)) estado.sugerencias.push_back(m);
    }
    estado.todos = kTodos.startsWith(consulta);
    estado.mostrar = estado.todos || !estado.sugerencias.empty();
    if (estabaOculta || consulta != estado.ultimaConsulta) {
        estado.ultimaConsulta = consulta;
        estado.resaltada = 0;
    }
    const int total = estado.cantidad();
    // The same query can match fewer members than before, so the kept highlight may lie past the
    // end.
    if (estado.resaltada >= total) estado.resaltada = total > 0 ? total - 1 : 0;
}

int moverResaltada(int resaltada, int paso, int cantidad) {
    if (cantidad <= 0) return 0;
    // In C++ the remainder of a negative number is negative: from 0 with step -1 over 3 entries,
    // -1 + 3 gives 2, the last one.
    return ((resaltada + paso) % cantidad + cantidad) % cantidad;
}

std::optional<EleccionDeMencion> eleccionResaltada(const EstadoDeSugerencias& estado) {
    const int total = estado.cantidad();
    if (total == 0) return std::nullopt;
    const int fila = std::clamp(estado.resaltada, 0, total - 1);
    if (estado.todos && fila == 0) return EleccionDeMencion{kTodos, std::nullopt};
    const Member& m = estado.sugerencias[static_cast<size_t>(fila - (estado.todos ? 1 : 0))];
    return EleccionDeMencion{m.name, m.id};
}

std::optional<TextoConCaret> _insertarMencion(const QString& texto, int caret, const QString& nombre) {
    if (!consultaDeMencion(texto, caret)) return std::nullopt;
    const qsizetype arroba = texto.lastIndexOf(QLatin1Char('@'), caret - 1);
    if (arroba < 0) return std::nullopt;
    const QString insertado = QLatin1Char('@') + nombre + QLatin1Char(' ');
    TextoConCaret r;
    r.texto = texto.left(arroba) + insertado + texto.mid(caret);
    // For "hola @an" and "Ana" the text becomes "hola @Ana " and the caret 5 + 5 = 10.
    r.caret = static_cast<int>(arroba + insertado.size());
    return r;
}

void MapaDeMenciones::agregar(const QString& nombre, const QString& id) {
    for (auto& [n, i] : entradas_) {
        if (n == nombre) {
            i = id;
            return;
        }
    }
    entradas_.emplace_back(nombre, id);
}

QStringList MapaDeMenciones::idsEn(const QString& texto) const {
    QStringList ids;
    for (const auto& [nombre, id] : entradas_) {
        if (texto.contains(QLatin1Char('@') + nombre) && !ids.contains(id)) ids << id;
    }
    return ids;
}

}  // namespace tolvan
