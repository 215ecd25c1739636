#pragma once

// `OrdenMiTablero`: the order in which the classic My board shows its columns, as the keys
// of the columns ("estado-pending", "propia-12", …) in display order, kept under
// "mi_tablero_orden". An empty order means none was chosen: the columns keep their natural
// order. Like the other choices of My board (preferencias_de_mi_tablero.h) it is one
// process-wide value, read at most once and written through; store errors are swallowed.

#include <QObject>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tolvan {

class Preferences;

class OrdenMiTablero : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kClave = "mi_tablero_orden";
    // Every own column's key begins with it; state columns' keys begin with "estado-".
    static constexpr const char* kPrefijoPropia = "propia-";

    explicit OrdenMiTablero(Preferences* preferencias = nullptr, QObject* parent = nullptr);
    static OrdenMiTablero& instancia();

    const QStringList& valor() const { return valor_; }
    bool cargada() const { return _cargada; }

    // Reads the stored order once (a stored list of texts replaces the value).
    void cargar();
    // The user's new order, set at once, then written.
    void guardar(QStringList claves);

    // Where each column goes: for columns whose keys are `claves` in their natural order (the
    // three states, then the own columns in the server's order), the index into `claves` of
    // the column shown at each place. The saved order decides where the state columns and
    // the own-column places stand; the own columns fill those places in natural order; a
    // column the order does not name comes after every named one. A saved key that matches
    // no column takes no place.
    std::vector<int> indicesEnOrden(const QStringList& claves) const;

    // The columns in display order (`items` itself when no order is saved).
    template <typename T, typename Clave>
    std::vector<T> aplicar(const std::vector<T>& items, Clave clave) const {
        if (valor_.isEmpty()) return items;
        QStringList claves;
        claves.reserve(qsizetype(items.size()));
        for (const T& item : items) claves.push_back(clave(item));
        std::vector<T> resultado;
        resultado.reserve(items.size());
        for (int i : indicesEnOrden(claves)) resultado.push_back(items[std::size_t(i)]);
        return resultado;
    }

Q_SIGNALS:
    void cambiado(const QStringList& claves);

private:
    Preferences* preferencias_;
    QStringList valor_;
    bool _cargada = false;
};

}  // namespace tolvan
