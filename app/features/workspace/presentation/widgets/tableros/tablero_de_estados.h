#pragma once

// `TableroDeEstados`: a board whose columns are grouped by workflow state. For Pendiente,
// Activa and Realizada it shows the state's columns side by side under a bracket header that
// names the state and counts its tasks. Each column is a header (its name, its count, the
// entry icon of a state with several columns) over the painted cards of `CuerpoDeColumna`,
// which drag into any column of any state. Column slots are kept by column id, so a column
// that changes place keeps its widgets and scroll position and slides to its new place
// (180 ms). The view knows nothing of tasks: it shows a snapshot of the board and reports
// drops, taps and "Nueva tarea" to its host through `AnfitrionDeColumnas`. Where columns may
// be edited, a column is dragged by its header to another place in its state: a piece of it
// floats over the window, the others make room, and on release the piece flies into its slot
// (180 ms) while the new order is saved; Escape puts it back.

#include "features/workspace/domain/models/tablero_por_estado.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/pieza_de_columna.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace tolvan {

class AccionesDeColumnas;
class TableroDesplazable;

// The width of a column: 236, or in panoramic mode the share of the width `disponible` left
// by the margins and the gaps (8 between columns, 16 between states) among `columnas`
// columns, at least 160.
double anchoDeColumnaDeEstados(bool panoramico, double disponible, double margen, int columnas);
// A state is alone when its only column bears the state's name: it shows no column header.
bool estadoSolo(const TableroPorEstado::Columnas& columnas, TaskWorkflow estado);
// "1 columna", "3 columnas".
QString textoDeColumnas(int columnas);
// "1 tarea", "3 tareas".
QString textoDeTareas(int tareas);
// What assistive tools read of a state's header and of a column's header.
QString etiquetaDelCorchete(TaskWorkflow estado, int tareas, int columnas);
QString etiquetaDeCabeceraDeColumna(const ColumnaDeEstado& columna, int tareas, bool conEntrada);
// The tooltip of the entry icon of a state's first column.
QString ayudaDeEntrada(TaskWorkflow estado);

// The header of a state: the bracket line, a dot, the state's name, its task count and,
// unless it is alone, its number of columns. Where columns may be edited, at its right the
// menu of its only column (when it is alone) and the add button of a new column.
class CorcheteDeEstado : public QWidget {
    Q_OBJECT

public:
    CorcheteDeEstado(const QString& prefijo, TaskWorkflow estado, QWidget* parent = nullptr);
    // `columnaSola`: the id of the state's only column when the state is alone.
    void mostrar(int tareas, int columnas, bool solo, double alto, bool puedeArmar = false,
                 const QString& columnaSola = {});
    TaskWorkflow estado() const { return estado_; }
    QString texto() const;
    QSize sizeHint() const override;
    QToolButton* botonMas() const { return mas_; }
    QToolButton* botonDeMenu() const { return menu_; }

Q_SIGNALS:
    void nuevaColumnaPedida(tolvan::TaskWorkflow estado);
    void menuPedido(const QString& columnaId, QWidget* ancla);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void colocarBotones();

    QString prefijo_;
    TaskWorkflow estado_;
    int tareas_ = 0;
    int columnas_ = 0;
    bool solo_ = false;
    double alto_ = 30;
    QString columnaSola_;
    QToolButton* mas_;
    QToolButton* menu_;
};

// The header of one column: entry icon, name and count on the state's tint.
class CabeceraDeColumnaDeEstado : public QWidget {
    Q_OBJECT

public:
    CabeceraDeColumnaDeEstado(const QString& prefijo, const QString& columnaId, QWidget* parent = nullptr);
    // `puedeArmar`: the drag handle and the column menu show.
    void mostrar(const ColumnaDeEstado& columna, int tareas, bool conEntrada, bool puedeArmar = false);
    QLabel* iconoDeEntrada() const { return entrada_; }
    QLabel* nombre() const { return nombre_; }
    QLabel* contador() const { return contador_; }
    QLabel* asa() const { return asa_; }
    QToolButton* botonDeMenu() const { return menu_; }

Q_SIGNALS:
    // A press on the header moved sideways far enough: the column is being dragged.
    void arrastreEmpezado(QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TaskWorkflow estado_ = TaskWorkflow::active;
    bool puedeArmar_ = false;
    std::optional<QPoint> presion_;
    QLabel* asa_;
    QLabel* entrada_;
    QLabel* nombre_;
    QLabel* contador_;
    QToolButton* menu_;
};

// One column slot: the column box (header unless its state is alone, then its cards). It
// keeps its place index and slides from its old place when the index changes. Its header
// and body are made when the column first comes near the view (or are asked for): until
// then the slot bears the header's accessible name, holds the column's place in the Tab
// order and hands the focus on to what it makes.
class RanuraDeColumnaDeEstado : public QWidget {
    Q_OBJECT

public:
    static constexpr int kCorrimientoMs = 180;

    RanuraDeColumnaDeEstado(AnfitrionDeColumnas& anfitrion, const QString& prefijo, const ColumnaDeEstado& columna,
                            QWidget* parent = nullptr);

    const ColumnaDeEstado& columna() const { return columna_; }
    // The header and the body, made now if they were not yet.
    CabeceraDeColumnaDeEstado* cabecera();
    CuerpoDeColumna* cuerpo();
    // The body if it is made, else null.
    CuerpoDeColumna* cuerpoHecho() const { return cuerpo_; }
    bool hecha() const { return cuerpo_ != nullptr; }
    void hacer();
    void mostrar(const ColumnaDeEstadoDelTablero& columna, bool solo, bool conEntrada, bool puedeArmar,
                 const QSet<QString>& cambiadas);
    // Pictures arrived: the cards shown are painted again.
    void repintarTarjetas();
    // Its place among its state's columns at `paso` pixels apart; a new place with the same
    // state and pitch starts a slide from where it was drawn.
    void ubicar(int indice, double paso);
    int indice() const { return indice_; }
    // The horizontal offset it is drawn at now (0 at rest).
    double corrimiento() const;
    bool corriendo() const { return animacion_.state() == QAbstractAnimation::Running; }
    // While its column is dragged or landing, the slot keeps its place and shows a hole.
    void setLevantada(bool levantada);
    bool levantada() const { return levantada_; }
    // What shows in its place while it is lifted (none before its first lift).
    QWidget* hueco() const { return hueco_; }

Q_SIGNALS:
    void corrida();
    // The header's menu button was clicked; its header was dragged sideways.
    void menuPedido(const QString& columnaId, QWidget* ancla);
    void arrastreEmpezado(const QString& columnaId, QPoint global);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void colocarPartes();
    void mostrarCabecera();

    AnfitrionDeColumnas& anfitrion_;
    QString prefijo_;
    ColumnaDeEstado columna_;
    QStringList tarjetas_;  // what the body shows, kept until it is made
    CabeceraDeColumnaDeEstado* cabecera_ = nullptr;
    CuerpoDeColumna* cuerpo_ = nullptr;
    QWidget* hueco_ = nullptr;
    bool solo_ = false;
    bool conEntrada_ = false;
    bool puedeArmar_ = false;
    bool levantada_ = false;
    int indice_ = -1;
    double paso_ = 0;
    double inicio_ = 0;
    QVariantAnimation animacion_;
};

// The page background laid over a state's group while another state's column is dragged,
// so that the group shows dimmed. Deaf to the pointer.
class VeloDeEstado : public QWidget {
    Q_OBJECT

public:
    explicit VeloDeEstado(QWidget* grupo);
    // How much of the background covers the group: 0 (none) to 1.
    void cubrir(double alfa);
    double alfa() const { return alfa_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double alfa_ = 0;
};

class TableroDeEstados : public QWidget, public DestinoDeArrastre {
    Q_OBJECT

public:
    struct Opciones {
        QString prefijo = QStringLiteral("board");
        double margen = 16;
        Clock* reloj = nullptr;
    };

    TableroDeEstados(AnfitrionDeColumnas& anfitrion, Opciones opciones, QWidget* parent = nullptr);
    ~TableroDeEstados() override;

    // Shows the snapshot's board of states; only the columns `cambio` names are shown again
    // unless the columns themselves changed.
    void mostrar(const FotoDelTablero& foto, const CambioDelTablero& cambio);
    void setPanoramico(bool panoramico);
    // The operations the column menus and the add buttons act through.
    void setAcciones(std::shared_ptr<AccionesDeColumnas> acciones) { acciones_ = std::move(acciones); }
    const std::shared_ptr<AccionesDeColumnas>& acciones() const { return acciones_; }
    bool puedeArmarColumnas() const { return puedeArmar_; }
    // The column's menu, anchored to `ancla`, and the chosen action run.
    void abrirMenuDeColumna(const QString& columnaId, QWidget* ancla);
    // "Nueva columna" with the state chosen at first.
    void nuevaColumna(TaskWorkflow estado);

    TableroDesplazable* desplazable() const { return desplazable_; }
    RanuraDeColumnaDeEstado* ranura(const QString& columnaId) const { return ranuras_.value(columnaId); }
    CorcheteDeEstado* corchete(TaskWorkflow estado) const;
    // The column slots of a state, in the order shown.
    std::vector<RanuraDeColumnaDeEstado*> ranurasDe(TaskWorkflow estado) const;
    double anchoDeColumnas() const { return ancho_; }
    // The body scrolled or the board moved: columns near the view get their bodies and those
    // in view lay out their cards.
    void alCambiarLoVisible();

    // A column drag from its header with the pointer at `global`; refused while another
    // runs or lands.
    void empezarArrastreDeColumna(const QString& columnaId, QPoint global);
    bool arrastrandoColumna() const { return arrastre_.has_value(); }
    // The column whose piece is still flying to its slot.
    const std::optional<QString>& columnaAterrizando() const { return aterrizando_; }
    // The slot the dragged column would land in now (-1: no drag).
    int destinoDelArrastre() const { return arrastre_ ? arrastre_->destino : -1; }
    PiezaDeColumna* pieza() const { return pieza_; }
    // The still picture under the piece while the drag is held; null while none shows.
    FondoDePieza* fondoDePieza() const { return fondo_; }
    QWidget* avisoDePieza() const { return aviso_; }
    // The opacity a state's group shows at (other states dim while a column is dragged).
    double opacidadDe(TaskWorkflow estado) const;

    // DestinoDeArrastre: the whole window takes a dragged column, so that a release anywhere
    // ends the drag and only Escape (or leaving the window) cancels it.
    QWidget* widgetDeDestino() const override { return window(); }
    bool aceptaArrastre(const CargaDeArrastre& carga) const override;
    void arrastreSobre(const CargaDeArrastre&, QPoint) override {}
    void arrastreFuera(const CargaDeArrastre&) override {}
    void soltarArrastre(const CargaDeArrastre& carga, QPoint local) override;
    int prioridadDeArrastre() const override { return -1; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void sincronizar(const FotoDelTablero& foto);
    void colocar();
    // Makes the headers and bodies of the columns within a column's width of the view.
    void hacerColumnasCerca();
    void mostrarCorchete(const FotoDelTablero& foto, TaskWorkflow estado);
    QCoro::Task<void> menuDeColumna(QString columnaId, QPointer<QWidget> ancla);
    // The shown order of every state from the board's, the orders being saved and the drag.
    void reordenar();
    void recalcularArrastre(QPoint global);
    void terminarArrastre(bool cancelar);
    QCoro::Task<void> guardarOrden(TaskWorkflow estado, std::shared_ptr<const QStringList> ids);
    void volar();
    void aterrizar();
    void atenuar(std::optional<TaskWorkflow> salvo);
    void ponerVelo(std::size_t estado);
    void ubicarAviso();
    // What lies under the piece's way, pictured once the drag settles, and put away.
    void tomarFondo();
    void soltarFondo();
    void programarFondo(int ms);

    AnfitrionDeColumnas& anfitrion_;
    Opciones opciones_;
    bool panoramico_ = false;
    TableroDesplazable* desplazable_;
    QWidget* fila_;
    std::array<CorcheteDeEstado*, 3> corchetes_{};
    std::array<QWidget*, 3> grupos_{};
    std::array<QStringList, 3> orden_;
    QHash<QString, RanuraDeColumnaDeEstado*> ranuras_;
    double ancho_ = 236;
    double altoDeCorchete_ = 30;
    bool puedeArmar_ = false;
    std::shared_ptr<AccionesDeColumnas> acciones_;

    // One column drag.
    struct ArrastreDeColumna {
        ColumnaDeEstado columna;
        int origen = 0;
        int destino = 0;
        double agarre = 0;  // pointer x minus the column's left edge at the start
        QRect ranura;       // the slot's global rectangle at the start
        double piezaX = 0;  // global
        bool fuera = false;
        bool soltada = false;
    };
    std::optional<ArrastreDeColumna> arrastre_;
    std::optional<QString> aterrizando_;
    std::array<QStringList, 3> delTablero_;
    // Orders sent and shown until answered; a late answer compares by identity.
    std::array<std::shared_ptr<const QStringList>, 3> pendientes_;
    QPointer<PiezaDeColumna> pieza_;
    QPointer<QWidget> aviso_;
    QPointer<FondoDePieza> fondo_;
    QTimer esperaDelFondo_;
    QVariantAnimation aterrizaje_;
    double inicioDelVuelo_ = 0;
    double finDelVuelo_ = 0;
    std::optional<TaskWorkflow> atenuadosSalvo_;
    std::array<double, 3> opacidades_{1, 1, 1};
    std::array<QPointer<QWidget>, 3> velos_;
    std::array<double, 3> opacidadesDesde_{1, 1, 1};
    QVariantAnimation atenuacion_;
};

}  // namespace tolvan
