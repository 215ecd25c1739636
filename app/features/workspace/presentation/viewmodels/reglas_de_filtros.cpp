/*
 * Holds the rules for editing chat filters: the name with its emoji, the contacts to pick from and
 * the order of the filter bar. Contacts are read from JSON into plain records, searched by index
 * and reduced to a list of keys for saving. Changes to the bar gather in `OrdenDeFiltros` until
 * `resultado` gives the final order and the ids to delete.
 */
#include "features/workspace/presentation/viewmodels/reglas_de_filtros.h"

#include "core/lectura_de_mapas.h"
#include "features/workspace/domain/models/json_read.h"
#include "features/workspace/presentation/controllers/lista/reglas_de_la_lista.h"
#include "features/workspace/presentation/controllers/workspace_controller.h"

#include <QTextBoundaryFinder>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan {

int contarCaracteres(const QString& texto) {
    // Counts graphemes, so an emoji made of several UTF-16 units adds 1, where size() would add
    // each unit.
    QTextBoundaryFinder f(QTextBoundaryFinder::Grapheme, texto);
    int n = 0;
    while (f.toNextBoundary() != -1) ++n;
    return n;
}

std::optional<ValorDeTexto> insertarEnNombre(const ValorDeTexto& valor, const QString& emoji) {
    const int largo = static_cast<int>(valor.texto.size());
    // With either end out of range, the emoji is appended at the end. A backwards selection is put
    // in order: 5 to 2 replaces units 2, 3 and 4.
    const bool valida = valor.inicio >= 0 && valor.fin >= 0 && valor.inicio <= largo && valor.fin <= largo;
    const int inicio = valida ? std::min(valor.inicio, valor.fin) : largo;
    const int fin = valida ? std::max(valor.inicio, valor.fin) : largo;
    QString texto = valor.texto;
    texto.replace(inicio, fin - inicio, emoji);
    // The limit applies to the result, so a full name still accepts an emoji that replaces enough
    // of it.
    if (contarCaracteres(texto) > kMaximoDelNombreDeFiltro) return std::nullopt;
    const int caret = inicio + static_cast<int>(emoji.size());
    return ValorDeTexto{texto, caret, caret};
}

std::vector<ContactoDeFiltro> contactosParaFiltro(const std::vector<Json>& contactos) {
    std::vector<ContactoDeFiltro> r;
    r.reserve(contactos.size());
    for (const Json& c : contactos) {
        r.push_back({idDeContacto(c), textoDe(c, "name").value_or(QString()),
                     textoDe(c, "username").value_or(QString()), textoDe(c, "avatarUrl").value_or(QString()),
                     textoDe(c, "info").value_or(QString())});
    }
    return r;
}

std::vector<ContactoDeFiltro> contactosParaFiltro(const WorkspaceController& controller) {
    return contactosParaFiltro(controller.contacts());
}

std::optional<FiltroPropio> filtroPropio(const WorkspaceController& controller, const QString& clave) {
    if (!clave.startsWith(QLatin1String("filtro:"))) return std::nullopt;
    for (const Json& f : controller.chatFilters()) {
        const QString id = textoDe(f, "id").value_or(QString());
        if (QStringLiteral("filtro:") + id != clave) continue;
        FiltroPropio r{id, textoDe(f, "name").value_or(QString()), {}};
        // A filter whose member list is missing or not an array is still found, with no members.
        if (const Json* ids = campo(f, "memberIds"); ids && ids->is_array())
            for (const Json& m : *ids) r.miembros << textoDeCualquierValor(&m);
        return r;
    }
    return std::nullopt;
}

// The results are indexes into `contactos`, so they hold only while that vector keeps its order.
std::vector<int> contactosListados(const std::vector<ContactoDeFiltro>& contactos, const QString& busqueda) {
    const QString q = busqueda.trimmed().toLower();
    std::vector<int> r;
    for (int i = 0; i < static_cast<int>(contactos.size()); ++i) {
        const auto& c = contactos[static_cast<size_t>(i)];
        if (q.isEmpty() || c.name.toLower().contains(q) || c.username.toLower().contains(q)) r.push_back(i);
    }
    std::stable_sort(r.begin(), r.end(), [&](int a, int b) {
        return contactos[static_cast<size_t>(a)].name.toLower() < contactos[static_cast<size_t>(b)].name.toLower();
    });
    return r;
}

QString textoDeElegidos(int cantidad) {
    if (cantidad == 0) return QStringLiteral("Elegí al menos uno");
    if (cantidad == 1) return QStringLiteral("1 elegido");
    return QStringLiteral("%1 elegidos").arg(cantidad);
}

bool puedeGuardarFiltro(const QString& nombre, const QStringList& elegidos) {
    return !nombre.trimmed().isEmpty() && !elegidos.isEmpty();
}

// Walking the contacts gives the result their order, not the order of choice, and drops chosen
// keys that match no contact.
QStringList miembrosAGuardar(const std::vector<ContactoDeFiltro>& contactos, const QStringList& elegidos) {
    QStringList r;
    for (const auto& c : contactos)
        if (elegidos.contains(c.clave) && !r.contains(c.clave)) r << c.clave;
    return r;
}

QStringList OrdenDeFiltros::paraVolverAPoner() const {
    QStringList r;
    for (const QString& clave : {QStringLiteral("no_leidos"), QStringLiteral("grupos")})
        if (!orden_.contains(clave)) r << clave;
    return r;
}

void OrdenDeFiltros::mover(int desde, int hasta) {
    if (desde < 0 || desde >= orden_.size()) return;
    const QString clave = orden_.takeAt(desde);
    // `hasta` is a position counted before the removal, so beyond `desde` it drops by one: in [a,
    // b, c], moving 0 to 2 inserts at 1 and gives [b, a, c].
    const int destino = desde < hasta ? hasta - 1 : hasta;
    orden_.insert(std::clamp(destino, 0, static_cast<int>(orden_.size())), clave);
}

void OrdenDeFiltros::quitar(const QString& clave) {
    // Stopping on an absent key keeps a repeated removal from listing the same deletion twice.
    if (!orden_.removeOne(clave)) return;
    if (esPropio(clave)) aBorrar_ << clave;
}

void OrdenDeFiltros::poner(const QString& clave) {
    if (!orden_.contains(clave)) orden_ << clave;
}

void OrdenDeFiltros::deshacer(const QString& clave) {
    // The pending deletion is cancelled first, even when the key is already back in the order.
    if (aBorrar_.removeOne(clave) && !orden_.contains(clave)) orden_ << clave;
}

BarraDeFiltros OrdenDeFiltros::resultado() const {
    BarraDeFiltros r{orden_, {}};
    // Skips the 7 characters of "filtro:", so "filtro:ab" gives the id "ab".
    for (const auto& clave : aBorrar_) r.borrar.insert(clave.mid(7));
    return r;
}

}  // namespace tolvan
