#pragma once

// The label board of the active group as its widgets see it: the columns in board order,
// each with its cards' keys in display order, and one immutable card snapshot per task
// (`TarjetaDelTablero`), rebuilt only for the tasks whose map changed. It follows the
// controller's `cambiado` (read again once per event-loop turn) and says what changed:
// the columns themselves, the columns whose list of cards changed, the cards rebuilt.
// When the controller said that only some tasks of the chat changed (`tareasCambiadas`),
// only those tasks' maps are looked at; any other change of the chat reads every task.
// The board's widgets act through it: moves, the important mark, labels and the column
// order go to the controller's operations.

#include "features/workspace/domain/models/board_column.h"
#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/domain/models/task_workflow.h"
#include "features/workspace/domain/models/ubicacion_de_tarea.h"
#include "features/workspace/presentation/viewmodels/task_card_data.h"

#include <QHash>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace tolvan {

class AccionesDeColumnas;
class Clock;
class WorkspaceController;
struct LecturaDelTablero;

// A label of the group (a custom column), in the chat's list order.
struct EtiquetaDelTablero {
    QString id;
    QString name;
    std::optional<QString> color;  // "#RRGGBB" as stored
    int64_t position = 0;

    bool operator==(const EtiquetaDelTablero&) const = default;
};

// The card of one task.
struct TarjetaDelTablero {
    QString id;     // the task's id; empty for a task without one (it cannot be dragged, opened or moved)
    QString clave;  // the id, or "#" and its index in the chat's list for a task without one
    TaskCardData datos;
    TaskWorkflow workflow = TaskWorkflow::active;

    bool operator==(const TarjetaDelTablero&) const = default;
};

// The cards of a board by key. The table is cut into parts that snapshots share until one is
// written, so a snapshot made from another with a few cards changed copies only the parts
// that hold them, not the whole table.
class TablaDeTarjetas {
public:
    using Tarjeta = std::shared_ptr<const TarjetaDelTablero>;
    static constexpr std::size_t kPartes = 64;

    class Iterador {
    public:
        const QString& key() const { return it_.key(); }
        const Tarjeta& value() const { return it_.value(); }
        const Tarjeta& operator*() const { return it_.value(); }
        Iterador& operator++();
        bool operator==(const Iterador& otro) const { return parte_ == otro.parte_ && it_ == otro.it_; }

    private:
        friend class TablaDeTarjetas;
        Iterador(const TablaDeTarjetas* tabla, std::size_t parte);
        void saltarVacias();
        const TablaDeTarjetas* tabla_;
        std::size_t parte_;
        QHash<QString, Tarjeta>::const_iterator it_;
    };

    Tarjeta value(const QString& clave) const { return parte(clave).value(clave); }
    bool contains(const QString& clave) const { return parte(clave).contains(clave); }
    void insert(const QString& clave, Tarjeta tarjeta);
    void remove(const QString& clave);
    // Room for about `n` cards.
    void reserve(qsizetype n);
    qsizetype size() const { return tamano_; }
    bool isEmpty() const { return tamano_ == 0; }
    Iterador constBegin() const { return Iterador(this, 0); }
    Iterador constEnd() const { return Iterador(this, kPartes); }
    Iterador begin() const { return constBegin(); }
    Iterador end() const { return constEnd(); }

private:
    static std::size_t indiceDe(const QString& clave) { return std::size_t(qHash(clave, 0)) % kPartes; }
    const QHash<QString, Tarjeta>& parte(const QString& clave) const { return partes_[indiceDe(clave)]; }

    std::array<QHash<QString, Tarjeta>, kPartes> partes_;
    qsizetype tamano_ = 0;
};

// One column: what it is, what its header says and its cards in order.
struct ColumnaDelTablero {
    BoardColumn columna;
    QString titulo;                // the state's name, the label's name, or "?" for a label gone
    std::optional<QString> color;  // a label column's colour text
    QStringList tarjetas;          // card keys in display order

    bool operator==(const ColumnaDelTablero&) const = default;
};

// One column of a board of states: what it is and its cards' keys in display order.
struct ColumnaDeEstadoDelTablero {
    ColumnaDeEstado columna;
    QStringList tarjetas;

    bool operator==(const ColumnaDeEstadoDelTablero&) const = default;
};

struct FotoDelTablero {
    QString chatId;
    QString titulo;  // groupBoardTitle
    bool esGrupo = false;
    bool porEstado = false;  // the server offers boards by state: this board is not shown
    std::vector<ColumnaDelTablero> columnas;
    std::vector<EtiquetaDelTablero> etiquetas;
    TablaDeTarjetas tarjetas;
    // With boards by state: the board, its columns in board order (state by state) and
    // whether they may be edited (not in a chat opened as a visit).
    TableroPorEstado estados;
    std::vector<ColumnaDeEstadoDelTablero> columnasPorEstado;
    bool puedeArmarColumnas = false;

    std::shared_ptr<const TarjetaDelTablero> tarjeta(const QString& clave) const;
    // The column that holds the card, or -1.
    int columnaDe(const QString& clave) const;
    int indiceDeColumna(const QString& key) const;
    std::optional<EtiquetaDelTablero> etiqueta(const QString& id) const;
    QStringList clavesDeColumnas() const;
    // The column of the board of states with that id; nullptr when there is none.
    const ColumnaDeEstadoDelTablero* columnaPorEstado(const QString& id) const;
    // The column of the board of states that holds the card; nullptr when none does.
    const ColumnaDeEstadoDelTablero* columnaPorEstadoDe(const QString& clave) const;
};

// What changed between two snapshots.
struct CambioDelTablero {
    bool columnas = false;             // the set, order, titles or colours of the columns
    QSet<QString> columnasConCambios;  // keys of the columns whose cards changed (list or a card)
    QSet<QString> tarjetas;            // keys of the cards rebuilt
    bool vacio() const { return !columnas && columnasConCambios.isEmpty() && tarjetas.isEmpty(); }
};

// A move asked of the board: to a state, to a label column, or the label taken off.
struct MovimientoDeTarjeta {
    std::optional<TaskWorkflow> workflow;
    std::optional<QString> labelId;
    bool clearLabel = false;
};

// `groupBoardTitle`: "Tablero de " and the trimmed name, or "Tablero del grupo".
QString groupBoardTitle(const std::optional<QString>& nombre);

class ModeloDelTablero : public QObject {
    Q_OBJECT

public:
    explicit ModeloDelTablero(WorkspaceController& controlador, QObject* parent = nullptr);
    ~ModeloDelTablero() override;

    std::shared_ptr<const FotoDelTablero> foto() const { return foto_; }
    // The controller's clock (the moved marks are stamped with it).
    Clock& reloj() const;
    // Reads the active chat again now; emits `cambiado` when something changed.
    void actualizar();
    // How many card snapshots the last reading built (the rest were kept).
    int tarjetasConstruidas() const { return construidas_; }
    // How many task maps the last reading looked at (to tell whether they changed).
    int mapasLeidos() const { return leidos_; }

    // Whether the move would change the task's fields; none when the task is not among the
    // active group's tasks.
    std::optional<bool> moverCambiaAlgo(const QString& taskId, const MovimientoDeTarjeta& movimiento) const;
    // `setMilestoneState`: true when the move stands; `orden`, the target column's new order.
    QCoro::Task<bool> mover(QString taskId, MovimientoDeTarjeta movimiento, std::optional<QStringList> orden);
    QCoro::Task<bool> marcarImportante(QString taskId, bool importante);
    // Labels and the column order: nothing, or the text of the failure (crearEtiqueta: the
    // new label's id, or nothing).
    QCoro::Task<std::optional<QString>> crearEtiqueta(QString nombre, QString color);
    QCoro::Task<std::optional<QString>> renombrarEtiqueta(QString labelId, QString nombre);
    QCoro::Task<std::optional<QString>> colorearEtiqueta(QString labelId, QString color);
    QCoro::Task<std::optional<QString>> borrarEtiqueta(QString labelId);
    QCoro::Task<std::optional<QString>> ordenarColumnas(QStringList claves);
    // Moves a task into a column of the board of states (`moverTareaAColumnaPorEstado`):
    // true when the task ended there; `orden`, the target column's ids in their new order.
    QCoro::Task<bool> moverAColumnaPorEstado(QString taskId, ColumnaDeEstado columna, std::optional<QStringList> orden);
    // The column operations of the group's board of states; nullptr once the controller is
    // gone.
    std::unique_ptr<AccionesDeColumnas> accionesDeColumnas() const;
    // `closeMilestone`: "completed" closes it done, "deleted" deletes it, none reopens it;
    // nothing, or the text of the failure.
    QCoro::Task<std::optional<QString>> cerrarTarea(QString taskId, std::optional<QString> resolucion);
    // Whether the task is marked important ("critical"); none when the board has no such
    // task.
    std::optional<bool> esImportante(const QString& taskId) const;
    // `ubicacionEnElGrupo`: where the task sits on the group's board by state (its state and
    // its column); none on the label board and for a task the board does not show.
    std::optional<UbicacionDeTarea> ubicacionEnElGrupo(const QString& taskId) const;

Q_SIGNALS:
    void cambiado(const tolvan::CambioDelTablero& cambio);

private:
    void pedirLectura();
    // Reads the active chat with what the controller said changed since the last reading.
    void leer();

    QPointer<WorkspaceController> controlador_;
    std::shared_ptr<const FotoDelTablero> foto_;
    std::unique_ptr<LecturaDelTablero> previo_;
    bool lecturaPedida_ = false;
    int construidas_ = 0;
    int leidos_ = 0;
    // Since the last reading: whether the chat may have changed anywhere, else the tasks
    // that may have; the chats the publication under way named by their tasks.
    bool entero_ = true;
    QSet<QString> porLeer_;
    QSet<QString> nombradosAhora_;
};

}  // namespace tolvan

Q_DECLARE_METATYPE(tolvan::CambioDelTablero)
