/*
 * Holds the chosen order of the classic board's columns in memory, backed by the preferences, and
 * applies it to the columns that exist now. Loading and saving both update the value and announce
 * it only when it differs. Applying the order sorts indexes by saved place, then deals the own
 * columns back into their places in the server's order.
 */
#include "features/workspace/presentation/viewmodels/mi_tablero/orden_mi_tablero.h"

#include "core/preferences.h"

#include <QHash>

#include <algorithm>
#include <exception>
#include <optional>

namespace tolvan {

OrdenMiTablero::OrdenMiTablero(Preferences* preferencias, QObject* parent)
    : QObject(parent), preferencias_(preferencias) {}

OrdenMiTablero& OrdenMiTablero::instancia() {
    static auto* una = new OrdenMiTablero();
    return *una;
}

void OrdenMiTablero::cargar() {
    if (_cargada) return;
    // Set before the read, so a store that fails is not tried again.
    _cargada = true;
    std::optional<QStringList> guardado;
    try {
        Preferences& almacen = preferencias_ ? *preferencias_ : Preferences::shared();
        guardado = almacen.getStringList(QString::fromLatin1(kClave));
    } catch (const std::exception&) {
        // An unreadable store leaves the natural order.
    }
    if (!guardado || *guardado == valor_) return;
    valor_ = *guardado;
    Q_EMIT cambiado(valor_);
}

void OrdenMiTablero::guardar(QStringList claves) {
    // Marks the value as loaded, so a later `cargar` cannot replace the user's choice with the
    // stored one.
    _cargada = true;
    if (claves != valor_) {
        valor_ = std::move(claves);
        Q_EMIT cambiado(valor_);
    }
    try {
        Preferences& almacen = preferencias_ ? *preferencias_ : Preferences::shared();
        almacen.setStringList(QString::fromLatin1(kClave), valor_);
    } catch (const std::exception&) {
        // The new order holds in memory until the process ends.
    }
}

std::vector<int> OrdenMiTablero::indicesEnOrden(const QStringList& claves) const {
    std::vector<int> natural(std::size_t(claves.size()));
    for (std::size_t i = 0; i < natural.size(); ++i) natural[i] = int(i);
    if (valor_.isEmpty()) return natural;

    QHash<QString, qsizetype> lugar;  // a key saved twice keeps its last place
    for (qsizetype i = 0; i < valor_.size(); ++i) lugar.insert(valor_[i], i);
    const auto posicion = [&](int i) {
        const auto it = lugar.constFind(claves[i]);
        // A column the order does not name is placed after all saved places, offset by its natural
        // index, so such columns keep their natural order among themselves.
        return it != lugar.constEnd() ? *it : valor_.size() + i;
    };
    std::vector<int> ordenados = natural;
    std::stable_sort(ordenados.begin(), ordenados.end(), [&](int a, int b) { return posicion(a) < posicion(b); });

    // The own columns fill the own-column places in their natural (the server's) order.
    const QString prefijo = QString::fromLatin1(kPrefijoPropia);
    // With columns pending, active, done, propia-1, propia-2 and the saved order propia-2, active,
    // propia-1, the sort gives 4, 1, 3, 0, 2. Dealing out 3 and 4 in natural order turns that into
    // 3, 1, 4, 0, 2.
    std::vector<int> propias;
    for (int i : natural)
        if (claves[i].startsWith(prefijo)) propias.push_back(i);
    std::size_t siguiente = 0;
    // Both loops test the same prefix over the same set of indexes, so `siguiente` never runs past
    // `propias`.
    for (int& i : ordenados)
        if (claves[i].startsWith(prefijo)) i = propias[siguiente++];
    return ordenados;
}

}  // namespace tolvan
