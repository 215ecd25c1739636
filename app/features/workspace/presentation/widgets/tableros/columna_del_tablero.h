#pragma once

// One column of the label board: `TaskColumnHeader` (its coloured header, a drag handle for
// the column and, on label columns, the column menu) over `CuerpoDeColumna`, the column's
// cards. The cards are painted, not widgets: the body keeps every card's height (cheap, from
// the card's data), lays out the text of the cards in view only, and paints only those.
// While a card is dragged over it, the slot where it would land opens (34 px in 120 ms); the
// tail zone after the last card appends. The card's moved pulse plays here when a card
// shows up in the column right after a move.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "core/ui/arrastre/control_de_arrastre.h"
#include "core/ui/tactil/pulsacion_larga.h"
#include "features/workspace/presentation/viewmodels/marcas_de_movimiento.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/milestone_state.h"
#include "features/workspace/presentation/widgets/tableros/tablero_desplazable.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QToolButton;

namespace tolvan {

class ImagenesDelTablero;

// What a column needs of its board.
class AnfitrionDeColumnas {
public:
    virtual ~AnfitrionDeColumnas() = default;
    virtual std::shared_ptr<const FotoDelTablero> foto() const = 0;
    virtual const FuentesDeTarjeta& fuentes() const = 0;
    virtual ImagenesDelTablero& imagenes() = 0;
    virtual ControlDeArrastre& arrastre() = 0;
    virtual Clock& reloj() = 0;
    // A tap on a card, its long press (or keyboard "Mover a…"), a drop on a column before a
    // card (none: at the end), the column's "Nueva tarea", its menu and a column drop.
    virtual void abrirTarjeta(const QString& taskId) = 0;
    virtual void moverTarjetaA(const QString& taskId) = 0;
    virtual void soltarTarjeta(const QString& taskId, const QString& columna,
                               const std::optional<QString>& antesDe) = 0;
    virtual void crearTareaEn(const QString& columna) = 0;
    virtual void abrirMenuDeColumna(const QString& columna, QWidget* ancla) = 0;
    virtual void soltarColumna(int desde, int hasta) = 0;
};

// Where a card dragged over a column would land.
struct LugarDeSoltar {
    enum class Tipo { antesDe, cola, cuerpo };
    Tipo tipo = Tipo::cuerpo;
    int indice = -1;  // the card it goes before (antesDe)
    bool operator==(const LugarDeSoltar&) const = default;
};

// The slot under a pointer at `y` of the column's content: before the card whose upper half
// it is over, or before the next one over its lower half; the tail after the last card; the
// body itself in an empty column. `mitades`: each card's middle, in order.
LugarDeSoltar lugarDeSoltar(double y, const std::vector<double>& mitades);

// `_moveCardToColumn`: the column's ids in order, without the dropped task, with it put
// before `antesDe` (at the end without one). A drop on its own slot, or on the slot of the
// card right after it, keeps its place.
QStringList ordenAlSoltar(const QStringList& idsDeLaColumna, const QString& taskId,
                          const std::optional<QString>& antesDe);

// `_reorderColumn`: the keys with the column at `desde` moved to `hasta` (clamped); none when
// `desde` is outside the list.
std::optional<QStringList> columnasReordenadas(QStringList claves, int desde, int hasta);

// `TaskColumnHeader`: the colour and ink of the state or label, the drag handle, the icon
// (or a dot), the title, the count pill and, on label columns, the menu button.
class EncabezadoDeColumna : public QWidget {
    Q_OBJECT

public:
    EncabezadoDeColumna(const QString& clave, bool conMenu, QWidget* parent = nullptr);

    void mostrar(const MilestoneState& estado, int cantidad);
    // Headers of columns that cannot be dragged draw no grip; `flecha` ends the header with a
    // chevron (a header that opens a page).
    void setAsa(bool asa);
    void setFlecha(bool flecha);
    bool asa() const { return asa_; }
    bool flecha() const { return flecha_; }
    QToolButton* botonDeMenu() const { return menu_; }
    const MilestoneState& estado() const { return estado_; }
    int cantidad() const { return cantidad_; }

Q_SIGNALS:
    void menuPedido();
    // A press on the header moved far enough: the column is being dragged.
    void arrastreEmpezado(QPoint global, QPoint enElEncabezado);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* fondo_;
    QToolButton* menu_ = nullptr;
    MilestoneState estado_;
    int cantidad_ = 0;
    bool asa_ = true;
    bool flecha_ = false;
    std::optional<QPoint> presion_;
};

class CuerpoDeColumna : public ScrollDeColumna, public DestinoDeArrastre {
    Q_OBJECT

public:
    static constexpr double kHuecoCerrado = 4;
    static constexpr double kHuecoAbierto = 34;
    static constexpr double kColaCerrada = 24;
    static constexpr double kColaAbierta = 48;
    static constexpr int kAperturaMs = 120;
    static constexpr double kRellenoX = 8;
    static constexpr double kRellenoY = 6;

    CuerpoDeColumna(AnfitrionDeColumnas& anfitrion, const QString& clave, QWidget* parent = nullptr);
    ~CuerpoDeColumna() override;

    const QString& clave() const { return clave_; }
    // Places the rows (their places from their heights, the scroll range and the button),
    // then, when the column shows, lays out the cards in view and corrects their estimated
    // heights.
    void colocar();
    // The board scrolled: a column that came into view lays out its cards.
    void alCambiarLoVisible();
    // A column about to come into view gets ready, up to `presupuesto` cards, what it would
    // show: their text laid out, their heights corrected and their plain pictures painted,
    // so that its first exposure only copies pictures. How many cards it readied (0: none
    // was left).
    int adelantar(int presupuesto);
    // The column's cards (keys in order) and whether they show their state chip; the
    // heights and layouts of `cambiadas` (cards rebuilt) are made again.
    void mostrar(const QStringList& tarjetas, bool conChip, const QSet<QString>& cambiadas = {});

    struct Fila {
        QString clave;
        double y = 0;  // content coordinates
        double alto = 0;
    };
    const std::vector<Fila>& filas() const { return filas_; }
    // The card's box in the viewport's coordinates, when the column holds it.
    std::optional<QRectF> cajaDe(const QString& clave) const;
    std::optional<QString> tarjetaEn(QPoint enLaVista) const;
    double altoDelContenido() const { return alto_; }
    QPushButton* botonNuevaTarea() const { return nueva_; }
    // The open slot (the one the dragged card is over), if any.
    std::optional<LugarDeSoltar> lugarAbierto() const { return lugar_; }
    double aperturaDe(int hueco) const;
    bool sobreElCuerpo() const { return sobreCuerpo_; }
    // Card layouts made (text laid out) since the column was built, and repaints.
    int disposicionesHechas() const { return disposiciones_; }
    int repintados() const { return repintados_; }
    // Cards painted afresh (not copied from their kept picture) since the column was built.
    int tarjetasPintadas() const { return tarjetasPintadas_; }
    bool pulsoEnCurso(const QString& clave) const;
    QString textoDeAyuda() const;
    // The hint of an empty column while no card hovers (by default the label board's).
    void setAyudaVacia(const QString& texto);
    // The cards that show now (even in part), in order; what assistive tools walk.
    QStringList clavesVisibles() const;
    std::shared_ptr<const TarjetaDelTablero> tarjeta(const QString& clave) const;
    // The card with the keyboard focus (-1: none).
    int indiceConFoco() const { return hasFocus() ? foco_ : -1; }
    // Gives the keyboard to the card of that task, brought into view; false when the column
    // does not hold it.
    bool enfocarTarea(const QString& taskId);
    // A card's tap and its "Mover a…", as the pointer and the keys do them.
    void abrir(const QString& clave);
    void pedirMoverA(const QString& clave);

    // DestinoDeArrastre
    QWidget* widgetDeDestino() const override { return const_cast<CuerpoDeColumna*>(this); }
    bool aceptaArrastre(const CargaDeArrastre& carga) const override;
    void arrastreSobre(const CargaDeArrastre& carga, QPoint local) override;
    void arrastreFuera(const CargaDeArrastre& carga) override;
    void soltarArrastre(const CargaDeArrastre& carga, QPoint local) override;
    int prioridadDeArrastre() const override { return 1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Apertura {
        double desde = kHuecoCerrado;
        double hasta = kHuecoCerrado;
        int64_t inicio = 0;
    };
    struct Disposicion {
        std::shared_ptr<const TarjetaDelTablero> tarjeta;
        DisposicionDeTarjeta d;
    };
    // A card's picture in its plain look (not hovered, pressed, dragged or pulsing): painted
    // once per snapshot, size, colours and arrival of pictures, then copied.
    struct Impresion {
        std::shared_ptr<const TarjetaDelTablero> tarjeta;
        QSizeF tamano;
        bool conChip = false;
        std::size_t colores = 0;
        int imagenes = -1;
        qreal dpr = 0;
        QPixmap imagen;
    };

    double anchoDeTarjeta() const;
    void rehacerAlturas();
    void posicionar();
    // Lays out the cards in view and corrects their estimated heights; whether any changed.
    bool corregirALaVista();
    const DisposicionDeTarjeta& disposicionDe(const QString& clave);
    void abrirHueco(std::optional<LugarDeSoltar> lugar);
    void reubicarHuecos(int n);
    void animar();
    LugarDeSoltar lugarEn(QPoint enLaVista) const;
    void pintarTarjetaEn(QPainter& p, const Fila& f, const TolvanColors& c, std::size_t colores);
    FotosDeTarjeta fotos();
    // Whether the kept picture of the card shows it as it is now.
    bool impresionAlDia(const QString& clave, const std::shared_ptr<const TarjetaDelTablero>& t,
                        const DisposicionDeTarjeta& d, std::size_t colores, qreal dpr) const;
    // The kept picture of the card, painted again when what it shows changed.
    const QPixmap& impresionDe(const QString& clave, const std::shared_ptr<const TarjetaDelTablero>& t,
                               const DisposicionDeTarjeta& d, const TolvanColors& c, std::size_t colores,
                               const FotosDeTarjeta& fotos, const EstadoDePintura& estado, qreal dpr);
    void podarImpresiones(const QRectF& vista);
    void empezarArrastre(const QString& clave, QPoint global, QPoint enLaVista);
    void enfocar(int indice);
    // The tooltip of what is under the point of a laid-out card: its creator, its people, its
    // badges.
    std::optional<QString> ayudaEn(QPoint enLaVista);

    AnfitrionDeColumnas& anfitrion_;
    QString clave_;
    QStringList tarjetas_;
    QString ayudaVacia_;
    bool conChip_ = false;
    std::vector<Fila> filas_;
    QHash<QString, double> altos_;  // by card key, at the current width
    QHash<QString, Disposicion> disposicionesGuardadas_;
    QHash<QString, Impresion> impresiones_;
    double alto_ = 0;
    double anchoMedido_ = -1;
    bool medido_ = false;             // it has had its size once: heights are worth computing
    QHash<int, Apertura> aperturas_;  // slot index (n: the tail) → its opening
    std::optional<LugarDeSoltar> lugar_;
    bool sobreCuerpo_ = false;
    QTimer cuadros_;
    QHash<QString, std::shared_ptr<TaskMovedPulse>> pulsos_;
    QPushButton* nueva_;
    QRectF cajaDeAyuda_;
    std::optional<QString> sobrevolada_;
    std::optional<QString> presionada_;
    QPoint presionEn_;
    PulsacionLarga* pulsacion_;
    int foco_ = -1;
    int disposiciones_ = 0;
    int repintados_ = 0;
    int tarjetasPintadas_ = 0;
};

// The whole column: header and body in a box of its width, a drop target for dragged
// columns (an accent outline while one is over it) and a column drag source.
class VistaDeColumna : public QWidget, public DestinoDeArrastre {
    Q_OBJECT

public:
    VistaDeColumna(AnfitrionDeColumnas& anfitrion, const BoardColumn& columna, QWidget* parent = nullptr);
    ~VistaDeColumna() override;

    const QString& clave() const { return clave_; }
    void setIndice(int indice) { indice_ = indice; }
    int indice() const { return indice_; }
    EncabezadoDeColumna* encabezado() const { return encabezado_; }
    CuerpoDeColumna* cuerpo() const { return cuerpo_; }
    void mostrar(const ColumnaDelTablero& columna, const MilestoneState& estado, bool conChip,
                 const QSet<QString>& cambiadas = {});
    double contorno() const { return contorno_; }

    QWidget* widgetDeDestino() const override { return const_cast<VistaDeColumna*>(this); }
    bool aceptaArrastre(const CargaDeArrastre& carga) const override;
    void arrastreSobre(const CargaDeArrastre& carga, QPoint local) override;
    void arrastreFuera(const CargaDeArrastre& carga) override;
    void soltarArrastre(const CargaDeArrastre& carga, QPoint local) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resaltar(bool si);
    void empezarArrastre(QPoint global, QPoint enElEncabezado);

    AnfitrionDeColumnas& anfitrion_;
    QString clave_;
    int indice_ = 0;
    EncabezadoDeColumna* encabezado_;
    CuerpoDeColumna* cuerpo_;
    double contorno_ = 0;
    QVariantAnimation animacion_;
};

}  // namespace tolvan
