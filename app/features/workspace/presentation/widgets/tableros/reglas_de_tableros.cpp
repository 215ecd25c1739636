/*
 * Computes what the board picker shows and how it reacts, with no widgets and no stored state
 * beyond two constant tables. Boards are first split into recent ones and the rest, then turned
 * into sections for the current search, and the sections are flattened into the row list that the
 * highlight indexes. Names and search text both go through _clave, which is what makes matching
 * and sorting ignore case and accents. The remaining functions turn counts, ids and window sizes
 * into texts, keys and positions.
 */
#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"

#include <algorithm>
#include <set>

namespace tolvan {

namespace {

// Read in step with sinAcento: the character at a position here becomes the one at the same
// position there. Both hold 21 characters, and a letter added to one needs its partner in the
// other.
const QString& conAcento() {
    static const QString t = QStringLiteral("áàäâéèëêíìïîóòöôúùüûñ");
    return t;
}
const QString& sinAcento() {
    static const QString t = QStringLiteral("aaaaeeeeiiiioooouuuun");
    return t;
}

FilaDelSelector filaDe(const GroupBoardSummary& t) { return {t.id, t.name, t.openTasks, t.avatarUrl}; }

// `busqueda` must already have gone through _clave, because it is compared with folded names as it
// stands. Empty lets every board in.
void agregarFilas(std::vector<FilaDelSelector>& filas, const std::vector<GroupBoardSummary>& tableros,
                  const QString& busqueda) {
    for (const GroupBoardSummary& t : tableros) {
        if (busqueda.isEmpty() || _clave(t.name).contains(busqueda)) filas.push_back(filaDe(t));
    }
}

}  // namespace

QString _clave(const QString& texto) {
    // Lowering comes first because the table holds only lower-case letters: "Ñandú" becomes
    // "ñandú" and then "nandu".
    QString r = texto.toLower();
    for (QChar& ch : r) {
        const qsizetype i = conAcento().indexOf(ch);
        if (i >= 0) ch = sinAcento().at(i);
    }
    return r;
}

TablerosOrdenados ordenarTableros(const std::vector<GroupBoardSummary>& tableros, const QStringList& recientes) {
    TablerosOrdenados r;
    std::set<QString> tomados;
    for (const QString& id : recientes) {
        // Counts boards found, not ids read, so unknown or repeated ids use up no place: with ids
        // x, b, b, a, c and no board x, the result is b, a, c.
        if (r.recientes.size() == 3) break;
        if (tomados.count(id)) continue;
        const auto it = std::find_if(tableros.begin(), tableros.end(), [&](const auto& t) { return t.id == id; });
        if (it == tableros.end()) continue;
        r.recientes.push_back(*it);
        tomados.insert(id);
    }
    for (const GroupBoardSummary& t : tableros) {
        // A board shown among the recent ones is left out here, so no id taken above appears twice
        // in the picker.
        if (!tomados.count(t.id)) r.resto.push_back(t);
    }
    // Stable, so boards whose names fold to the same key keep the order they came in.
    std::stable_sort(r.resto.begin(), r.resto.end(),
                     [](const auto& a, const auto& b) { return _clave(a.name) < _clave(b.name); });
    return r;
}

QString abiertasDelTablero(int count, bool mine) {
    if (count == 0) return QStringLiteral("Sin abiertas");
    if (count == 1) return mine ? QStringLiteral("1 tuya abierta") : QStringLiteral("1 abierta");
    return QString::number(count) + (mine ? QStringLiteral(" tuyas abiertas") : QStringLiteral(" abiertas"));
}

QString textoDeAbiertasDeFila(int count, bool mio) {
    if (count == 0) return QStringLiteral("Sin abiertas");
    const bool una = count == 1;
    const QString palabra = mio ? (una ? QStringLiteral("tuya") : QStringLiteral("tuyas"))
                                : (una ? QStringLiteral("abierta") : QStringLiteral("abiertas"));
    return QString::number(count) + QLatin1Char(' ') + palabra;
}

QString etiquetaDeFila(const FilaDelSelector& fila) {
    // A row without an id is the user's own board, which picks the "tuya" wording: "Mi tablero, 3
    // tuyas" against "Tablero de Diseño, 3 abiertas".
    const QString abiertas = textoDeAbiertasDeFila(fila.openTasks, !fila.id);
    if (!fila.id) return QStringLiteral("Mi tablero, ") + abiertas;
    return QStringLiteral("Tablero de ") + fila.name + QStringLiteral(", ") + abiertas;
}

QString claveDeFila(const std::optional<QString>& id) {
    return id ? QStringLiteral("selector-tablero-") + *id : QStringLiteral("selector-tablero-mio");
}

std::vector<SeccionDelSelector> _secciones(const FilaDelSelector& mio, const TablerosOrdenados& ordenados,
                                           const QString& busqueda) {
    // Trimmed and folded once here, so a search of spaces alone counts as empty and shows the
    // headed sections.
    const QString b = _clave(busqueda.trimmed());
    std::vector<SeccionDelSelector> r;
    if (b.isEmpty()) {
        r.push_back({QStringLiteral("Fijo"), IconoDeSeccion::fijo, {mio}});
        SeccionDelSelector recientes{QStringLiteral("Recientes"), IconoDeSeccion::reloj, {}};
        agregarFilas(recientes.filas, ordenados.recientes, b);
        if (!recientes.filas.empty()) r.push_back(std::move(recientes));
        SeccionDelSelector todos{QStringLiteral("Todos los tableros"), IconoDeSeccion::ninguno, {}};
        agregarFilas(todos.filas, ordenados.resto, b);
        if (!todos.filas.empty()) r.push_back(std::move(todos));
        return r;
    }
    // This section is returned even when nothing matches; its empty `filas` then leaves _visibles
    // with no rows. Matches keep the order own board, recent, rest.
    SeccionDelSelector unica;
    if (_clave(mio.name).contains(b)) unica.filas.push_back(mio);
    agregarFilas(unica.filas, ordenados.recientes, b);
    agregarFilas(unica.filas, ordenados.resto, b);
    r.push_back(std::move(unica));
    return r;
}

std::vector<FilaDelSelector> _visibles(const std::vector<SeccionDelSelector>& secciones) {
    std::vector<FilaDelSelector> r;
    for (const auto& s : secciones) r.insert(r.end(), s.filas.begin(), s.filas.end());
    return r;
}

GeometriaDelDesplegable geometriaDelDesplegable(const QSizeF& ventana, const std::optional<QRectF>& ancla) {
    const double w = ventana.width();
    const double h = ventana.height();
    GeometriaDelDesplegable g;
    g.width = std::min(w - 16, 380.0);
    // 388 is the full width of 380 plus a margin of 8. In a window 1000 wide, an anchor at 700 is
    // pulled back to 612, so the panel ends at 992. The inner max keeps the upper limit from
    // dropping below 8, which std::clamp requires.
    g.left = ancla ? std::clamp(ancla->left(), 8.0, std::max(w - 388, 8.0)) : (w - 380) / 2;
    g.top = ancla ? ancla->bottom() + 4 : 0.12 * h;
    // What is left under the panel's top, less 16, within 200 to 520: a window 700 high with the
    // top at 64 leaves 620, so 520 is used.
    g.altoMaximo = std::clamp(h - g.top - 16, 200.0, 520.0);
    return g;
}

int moverResaltado(int resaltado, int paso, int visibles) {
    // Without rows the upper limit would be -1, below the lower one, which std::clamp does not
    // allow; the highlight stays as it was.
    if (visibles <= 0) return resaltado;
    return std::clamp(resaltado + paso, 0, visibles - 1);
}

std::optional<int> filaParaElegir(int resaltado, int visibles) {
    if (visibles <= 0) return std::nullopt;
    // The highlight may be left over from a longer list: 5 with only 2 rows visible chooses row 1,
    // the last.
    return std::clamp(resaltado, 0, visibles - 1);
}

int ladoDelIconoDelTitulo(std::optional<double> tamanoDeFuente) { return tamanoDeFuente.value_or(20) >= 20 ? 28 : 24; }

QString ayudaDelTitulo(bool ancha, const std::optional<QString>& ayuda) {
    QString r = ancha ? QStringLiteral("Cambiar de tablero (Ctrl K)") : QStringLiteral("Cambiar de tablero");
    // A missing help text and an empty one are treated alike, so the tooltip never ends in a bare
    // line break.
    if (ayuda && !ayuda->isEmpty()) r += QLatin1Char('\n') + *ayuda;
    return r;
}

}  // namespace tolvan
