#include "features/workspace/presentation/viewmodels/modelo_de_filas_con_id.h"

#include <QSet>

#include <algorithm>

namespace tolvan {

namespace {

// The positions (into `secuencia`) of one longest strictly increasing run of its values.
std::vector<size_t> subsecuenciaCreciente(const std::vector<int>& secuencia) {
    std::vector<size_t> colas;  // colas[k]: position of the smallest tail of a run of k + 1
    std::vector<long> previo(secuencia.size(), -1);
    for (size_t i = 0; i < secuencia.size(); ++i) {
        const auto it = std::lower_bound(colas.begin(), colas.end(), secuencia[i],
                                         [&](size_t p, int v) { return secuencia[p] < v; });
        if (it != colas.begin()) previo[i] = static_cast<long>(*(it - 1));
        if (it == colas.end())
            colas.push_back(i);
        else
            *it = i;
    }
    std::vector<size_t> run;
    for (long p = colas.empty() ? -1 : static_cast<long>(colas.back()); p >= 0; p = previo[static_cast<size_t>(p)])
        run.push_back(static_cast<size_t>(p));
    std::reverse(run.begin(), run.end());
    return run;
}

}  // namespace

ModeloDeFilasConId::ModeloDeFilasConId(QObject* parent) : QAbstractListModel(parent) {}

ModeloDeFilasConId::~ModeloDeFilasConId() = default;

int ModeloDeFilasConId::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(filas_.size());
}

QHash<int, QByteArray> ModeloDeFilasConId::roleNames() const {
    auto roles = QAbstractListModel::roleNames();
    roles.insert(kRolId, QByteArrayLiteral("id"));
    return roles;
}

QStringList ModeloDeFilasConId::ids() const {
    QStringList r;
    r.reserve(static_cast<qsizetype>(filas_.size()));
    for (const auto& f : filas_) r.push_back(f.id);
    return r;
}

int ModeloDeFilasConId::filaDe(const QString& id) const { return indice_.value(id, -1); }

int ModeloDeFilasConId::posicionDe(const QString& id) const {
    for (size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].id == id) return static_cast<int>(i);
    return -1;
}

void ModeloDeFilasConId::aplicar(std::vector<Fila> nuevas) {
    QStringList insertadas, cambiadas, quitadas, movidas;
    // The usual update keeps the same ids in the same order: only snapshots change.
    const bool mismoOrden =
        nuevas.size() == filas_.size() && std::equal(nuevas.begin(), nuevas.end(), filas_.begin(),
                                                     [](const Fila& a, const Fila& b) { return a.id == b.id; });
    // A page before the first row or rows after the last one keep the index up to date.
    bool indiceAlDia = mismoOrden;
    if (!mismoOrden && filas_.empty()) {
        // The first rows: one insertion of them all.
        beginInsertRows(QModelIndex(), 0, static_cast<int>(nuevas.size()) - 1);
        filas_ = nuevas;
        endInsertRows();
        for (const Fila& f : filas_) insertadas.push_back(f.id);
    } else if (!mismoOrden && !(indiceAlDia = anteponerOAgregar(nuevas, insertadas))) {
        quitarAusentes(nuevas, quitadas);
        ordenarEInsertar(nuevas, insertadas, movidas);
    }
    reemplazarCambiadas(nuevas, cambiadas);
    if (!indiceAlDia) {
        indice_.clear();
        indice_.reserve(static_cast<qsizetype>(filas_.size()));
        for (size_t i = 0; i < filas_.size(); ++i) indice_.insert(filas_[i].id, static_cast<int>(i));
    }
    if (!insertadas.isEmpty() || !cambiadas.isEmpty() || !quitadas.isEmpty() || !movidas.isEmpty())
        Q_EMIT filasCambiadas(insertadas, cambiadas, quitadas, movidas);
}

// New rows only before the first row or only after the last one, the rest in place (an
// older page, new messages): one insertion, without matching every row.
bool ModeloDeFilasConId::anteponerOAgregar(const std::vector<Fila>& nuevas, QStringList& insertadas) {
    const size_t n = filas_.size();
    if (n == 0 || nuevas.size() <= n) return false;
    const size_t k = nuevas.size() - n;
    const auto mismoId = [](const Fila& a, const Fila& b) { return a.id == b.id; };
    size_t desde;
    if (std::equal(nuevas.begin() + static_cast<std::ptrdiff_t>(k), nuevas.end(), filas_.begin(), mismoId))
        desde = 0;
    else if (std::equal(nuevas.begin(), nuevas.begin() + static_cast<std::ptrdiff_t>(n), filas_.begin(), mismoId))
        desde = n;
    else
        return false;
    const size_t inicioNuevas = desde == 0 ? 0 : n;
    QSet<QString> vistos;
    for (size_t i = inicioNuevas; i < inicioNuevas + k; ++i) {
        const QString& id = nuevas[i].id;
        if (indice_.contains(id) || vistos.contains(id)) return false;
        vistos.insert(id);
    }
    beginInsertRows(QModelIndex(), static_cast<int>(desde), static_cast<int>(desde + k - 1));
    filas_.insert(filas_.begin() + static_cast<std::ptrdiff_t>(desde),
                  nuevas.begin() + static_cast<std::ptrdiff_t>(inicioNuevas),
                  nuevas.begin() + static_cast<std::ptrdiff_t>(inicioNuevas + k));
    endInsertRows();
    // The index follows: the rows that were there move down by k when the new ones came first.
    if (desde == 0)
        indice_.paraCada([k](const QString&, int& fila) { fila += static_cast<int>(k); });
    for (size_t i = desde; i < desde + k; ++i) indice_.insert(filas_[i].id, static_cast<int>(i));
    for (size_t i = inicioNuevas; i < inicioNuevas + k; ++i) insertadas.push_back(nuevas[i].id);
    return true;
}

void ModeloDeFilasConId::quitarAusentes(const std::vector<Fila>& nuevas, QStringList& quitadas) {
    QSet<QString> quedan;
    for (const auto& f : nuevas) quedan.insert(f.id);
    for (int i = static_cast<int>(filas_.size()) - 1; i >= 0; --i) {
        if (quedan.contains(filas_[static_cast<size_t>(i)].id)) continue;
        beginRemoveRows(QModelIndex(), i, i);
        quitadas.prepend(filas_[static_cast<size_t>(i)].id);
        filas_.erase(filas_.begin() + i);
        endRemoveRows();
    }
}

// The rows that form the longest run already in the wanted order stay where they are; each
// other row, and each new one, goes right after the row that precedes it in `nuevas`. Going
// through `nuevas` in order, that leaves every row in its place.
void ModeloDeFilasConId::ordenarEInsertar(const std::vector<Fila>& nuevas, QStringList& insertadas,
                                          QStringList& movidas) {
    QHash<QString, int> actual;
    for (size_t i = 0; i < filas_.size(); ++i) actual.insert(filas_[i].id, static_cast<int>(i));
    std::vector<int> posiciones;   // current row of each kept row, in the wanted order
    std::vector<size_t> deNuevas;  // its index in `nuevas`
    for (size_t i = 0; i < nuevas.size(); ++i)
        if (const auto it = actual.constFind(nuevas[i].id); it != actual.constEnd()) {
            posiciones.push_back(it.value());
            deNuevas.push_back(i);
        }
    std::vector<bool> quieta(nuevas.size(), false);
    for (size_t p : subsecuenciaCreciente(posiciones)) quieta[deNuevas[p]] = true;

    for (size_t i = 0; i < nuevas.size(); ++i) {
        if (quieta[i]) continue;
        const int destino = i == 0 ? 0 : posicionDe(nuevas[i - 1].id) + 1;
        const int origen = actual.contains(nuevas[i].id) ? posicionDe(nuevas[i].id) : -1;
        if (origen < 0) {
            beginInsertRows(QModelIndex(), destino, destino);
            filas_.insert(filas_.begin() + destino, nuevas[i]);
            endInsertRows();
            insertadas.push_back(nuevas[i].id);
            continue;
        }
        // Where the row ends once it has left its place.
        const int final = origen < destino ? destino - 1 : destino;
        if (final == origen) continue;
        beginMoveRows(QModelIndex(), origen, origen, QModelIndex(), origen < final ? final + 1 : final);
        Fila fila = std::move(filas_[static_cast<size_t>(origen)]);
        filas_.erase(filas_.begin() + origen);
        filas_.insert(filas_.begin() + final, std::move(fila));
        endMoveRows();
        movidas.push_back(nuevas[i].id);
    }
}

void ModeloDeFilasConId::reemplazarCambiadas(const std::vector<Fila>& nuevas, QStringList& cambiadas) {
    Q_ASSERT(filas_.size() == nuevas.size());
    int desde = -1;
    auto cerrarTramo = [&](int hasta) {
        if (desde >= 0) Q_EMIT dataChanged(index(desde), index(hasta - 1));
        desde = -1;
    };
    for (size_t i = 0; i < nuevas.size(); ++i) {
        auto& fila = filas_[i];
        Q_ASSERT(fila.id == nuevas[i].id);
        if (fila.instantanea == nuevas[i].instantanea) {
            cerrarTramo(static_cast<int>(i));
            continue;
        }
        fila.instantanea = nuevas[i].instantanea;
        cambiadas.push_back(fila.id);
        if (desde < 0) desde = static_cast<int>(i);
    }
    cerrarTramo(static_cast<int>(nuevas.size()));
}

void ModeloDeFilasConId::reemplazarInstantaneas(
    const std::vector<std::pair<int, std::shared_ptr<const void>>>& cambios) {
    QStringList cambiadas;
    for (const auto& [fila, instantanea] : cambios) {
        if (fila < 0 || fila >= rowCount()) continue;
        Fila& f = filas_[static_cast<size_t>(fila)];
        if (f.instantanea == instantanea) continue;
        f.instantanea = instantanea;
        cambiadas.push_back(f.id);
        Q_EMIT dataChanged(index(fila), index(fila));
    }
    if (!cambiadas.isEmpty()) Q_EMIT filasCambiadas({}, cambiadas, {}, {});
}

void ModeloDeFilasConId::agregarAlFinal(std::vector<Fila> nuevas) {
    if (nuevas.empty()) return;
    const int desde = rowCount();
    QStringList insertadas;
    beginInsertRows(QModelIndex(), desde, desde + static_cast<int>(nuevas.size()) - 1);
    for (Fila& f : nuevas) {
        Q_ASSERT(!indice_.contains(f.id));
        indice_.insert(f.id, rowCount());
        insertadas.push_back(f.id);
        filas_.push_back(std::move(f));
    }
    endInsertRows();
    Q_EMIT filasCambiadas(insertadas, {}, {}, {});
}

void ModeloDeFilasConId::pedirActualizacion(std::function<void()> actualizar) {
    if (actualizacionPedida_) return;
    actualizacionPedida_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, actualizar = std::move(actualizar)] {
            actualizacionPedida_ = false;
            actualizar();
        },
        Qt::QueuedConnection);
}

}  // namespace tolvan
