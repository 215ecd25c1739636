#pragma once

// `HistorialDeTrabajo`: a task's history as one timeline, newest first: the work entries people
// logged (cards with author, text, images and files, editable by their author) and the task's
// recorded changes (one-line events). A three-way filter narrows it to work or to changes and
// "Ver anteriores" asks for older entries. Work entries' rows are built as they come near the
// view of the scrolling area around it. It shows what it is given; edits, deletions and the
// older page go to its host.

#include "core/ui/iconos/icono.h"
#include "features/workspace/domain/models/entrada_de_historial.h"
#include "features/workspace/presentation/widgets/dialogs/image_viewer_dialog.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QBoxLayout;
class QFont;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tolvan {

class IndicadorDeCarga;
struct RelojLocal;
class TarjetaDeTrabajo;

enum class FiltroDeHistorial { todo, trabajo, cambios };

// What the history asks of its host.
class AccionesDelHistorial {
public:
    virtual ~AccionesDelHistorial() = default;
    // Whether the user may edit and delete that entry.
    virtual bool puedeEditar(const EntradaDeHistorial& entrada) const = 0;
    // Complete with true on success; on failure the host has already told the user.
    virtual QCoro::Task<bool> alEditar(EntradaDeHistorial entrada, QString texto) = 0;
    virtual QCoro::Task<bool> alBorrar(EntradaDeHistorial entrada) = 0;
};

class HistorialDeTrabajo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLadoDeMiniatura = 88;
    static constexpr int kMaximoDeCaracteres = 4000;

    // `acciones` outlives the history.
    explicit HistorialDeTrabajo(AccionesDelHistorial& acciones, QWidget* parent = nullptr);

    // The entries (merged, newest first) and the paging flags. A card keeps its state (an edit
    // under way) while its entry stays; a new `ultimaRegistrada` while "Cambios" is chosen goes
    // back to "Todo" so that the entry just logged shows.
    void mostrar(std::vector<EntradaDeHistorial> entradas, bool hayMas, bool cargandoAnteriores,
                 std::optional<QString> ultimaRegistrada);

    FiltroDeHistorial filtro() const { return filtro_; }
    void ponerFiltro(FiltroDeHistorial filtro);
    const std::vector<EntradaDeHistorial>& entradas() const { return entradas_; }

    static QString etiquetaDe(FiltroDeHistorial filtro);
    static QString claveDe(FiltroDeHistorial filtro);
    static bool pasa(FiltroDeHistorial filtro, const EntradaDeHistorial& entrada);
    // The text shown when nothing passes the filter.
    static QString textoVacio(bool hayEntradas);
    // The badge icon of an event, by its details (case-sensitive; the first rule that
    // matches).
    static NombreDeIcono iconoPara(const QString& details);
    // The time label: the moment of `createdAt`, else the server's `time`, else "Ahora".
    static QString hora(const EntradaDeHistorial& entrada, const RelojLocal& reloj);
    // A work entry's row height at that width before its card is built, in that font (the
    // row's); `conMenu`: its author may edit it.
    static int altoEstimado(const EntradaDeHistorial& entrada, bool conMenu, int ancho, const QFont& fuente);
    // The viewer on the tapped image with every image of the entry as the gallery.
    static DatosDelVisor datosDelVisor(const EntradaDeHistorial& entrada, const AdjuntoDeEntrada& tocado);

Q_SIGNALS:
    // "Ver anteriores" was pressed.
    void verAnteriores();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* event) override;

private:
    class Linea;

    void seguirElDesplazamiento();
    void hacerLasCercanas();
    void revisarPintado(const QRect& region);

    void construir();
    void reconstruir();
    void ponerCabecera();
    void ponerBotonAnteriores();

    AccionesDelHistorial& acciones_;
    std::vector<EntradaDeHistorial> entradas_;
    bool hayMas_ = false;
    bool cargando_ = false;
    std::optional<QString> ultimaRegistrada_;
    FiltroDeHistorial filtro_ = FiltroDeHistorial::todo;

    QBoxLayout* cabecera_ = nullptr;
    QWidget* titulo_ = nullptr;
    QWidget* segmentos_ = nullptr;
    std::vector<QPushButton*> botonesDeFiltro_;
    Linea* linea_ = nullptr;
    QLabel* vacio_ = nullptr;
    QPushButton* anteriores_ = nullptr;
    QLabel* iconoDeAnteriores_ = nullptr;
    IndicadorDeCarga* girador_ = nullptr;
    QHash<QString, QPointer<QWidget>> porId_;       // the row of each entry id
    QHash<QString, EntradaDeHistorial> mostradas_;  // what each event row shows
    // The viewport of the scrolling area around, followed to build the rows near the view.
    QPointer<QWidget> vista_;
    std::vector<QMetaObject::Connection> conexiones_;
    QTimer revision_;
};

}  // namespace tolvan
