#pragma once

#include "core/tabla_por_partes.h"

#include <QAbstractListModel>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tolvan {

// A list model whose rows are immutable snapshots, each under a unique id. Its subclasses
// build the wanted rows, reusing the snapshot object of every row that did not change, and
// hand them to aplicar(), which brings the model there with the model signals of exactly
// the rows that differ: rowsRemoved, rowsInserted, rowsMoved (the longest run of rows
// already in order stays; the others move) and dataChanged for the rows whose snapshot
// object is another one. `filasCambiadas` then names the same rows by id.
class ModeloDeFilasConId : public QAbstractListModel {
    Q_OBJECT

public:
    // The id of a row (Qt::UserRole + 1) beside the subclasses' roles.
    static constexpr int kRolId = Qt::UserRole + 1;

    explicit ModeloDeFilasConId(QObject* parent = nullptr);
    ~ModeloDeFilasConId() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The ids of the rows, in order.
    QStringList ids() const;
    // The row of that id, or -1.
    int filaDe(const QString& id) const;

Q_SIGNALS:
    // After an update that changed anything: the ids inserted, those whose snapshot was
    // replaced, those removed, and those moved to another place (a moved row whose
    // snapshot also changed is in both `cambiadas` and `movidas`).
    void filasCambiadas(const QStringList& insertadas, const QStringList& cambiadas, const QStringList& quitadas,
                        const QStringList& movidas);

protected:
    struct Fila {
        QString id;
        std::shared_ptr<const void> instantanea;
    };

    const std::vector<Fila>& filas() const { return filas_; }
    // Makes the rows `nuevas` (ids unique), with the signals described above.
    void aplicar(std::vector<Fila> nuevas);
    // Gives rows already there other snapshots (row, snapshot), without looking at the
    // others: dataChanged for each of them, then one `filasCambiadas` naming them.
    void reemplazarInstantaneas(const std::vector<std::pair<int, std::shared_ptr<const void>>>& cambios);
    // Appends rows whose ids no row has, without looking at the others.
    void agregarAlFinal(std::vector<Fila> nuevas);
    // Runs `actualizar` once when control returns to the event loop, however many times it
    // is asked for before: a burst of socket frames handled in one loop turn costs one
    // update of the rows, not one per frame.
    void pedirActualizacion(std::function<void()> actualizar);

private:
    int posicionDe(const QString& id) const;
    // Keeps the index in step itself; false (nothing done) when the change is not that.
    bool anteponerOAgregar(const std::vector<Fila>& nuevas, QStringList& insertadas);
    void quitarAusentes(const std::vector<Fila>& nuevas, QStringList& quitadas);
    void ordenarEInsertar(const std::vector<Fila>& nuevas, QStringList& insertadas, QStringList& movidas);
    void reemplazarCambiadas(const std::vector<Fila>& nuevas, QStringList& cambiadas);

    std::vector<Fila> filas_;
    // Row by id, kept in step with filas_ between updates; in parts that grow one at a time,
    // so that no single row appended rehashes every id.
    TablaPorPartes<QString, int> indice_;
    bool actualizacionPedida_ = false;
};

}  // namespace tolvan
