#pragma once

// `MilestoneBoardView`: the desktop board of the active group. Its header (the title, "Columna",
// "Nueva tarea", panoramic mode, "Actualizar", "Volver al chat") over the label board: the
// status columns and the label columns side by side in a `TableroDesplazable`, cards and
// columns dragged with the mouse, the label columns' menu. With boards by state it shows the
// board of states (`TableroDeEstados`) instead. It reads the board view-model's snapshots and acts
// through it; what the main screen does (open a task, create one, close the board, reload)
// goes out as signals.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#endif
#include "core/ui/arrastre/control_de_arrastre.h"
#include "core/ui/valor_observable.h"
#include "features/workspace/presentation/viewmodels/modelo_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/columna_del_tablero.h"
#include "features/workspace/presentation/widgets/tableros/task_card.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QStackedWidget;

namespace tolvan {

class CabeceraDeTablero;
class ImagenesDelTablero;
class DesplazadorDeTablero;
class TableroDeEstados;
class TableroDesplazable;

class MilestoneBoardView : public QWidget, public AnfitrionDeColumnas {
    Q_OBJECT

public:
    struct Opciones {
        QWidget* titulo = nullptr;  // the header's title; by default a kanban icon and groupBoardTitle
        bool conCerrar = true;      // "Volver al chat"
        Clock* reloj = nullptr;     // the system's when none
    };

    MilestoneBoardView(ModeloDelTablero& modelo, ValorObservable<bool>& panoramico, Opciones opciones,
                       QWidget* parent = nullptr);
    ~MilestoneBoardView() override;

    ModeloDelTablero& modelo() const { return *modelo_; }
    TableroDesplazable* tablero() const { return tablero_; }
    // The board of states, shown instead of the label board when the server offers it.
    TableroDeEstados* tableroDeEstados() const { return estados_; }
    CabeceraDeTablero* cabecera() const { return cabecera_; }
    VistaDeColumna* columna(const QString& clave) const { return columnas_.value(clave); }
    std::vector<VistaDeColumna*> columnasEnOrden() const;
    double anchoDeColumnas() const { return anchoDeColumnas_; }
    // Another title for the header (the board's own when null).
    void setTitulo(QWidget* titulo);

    // AnfitrionDeColumnas
    std::shared_ptr<const FotoDelTablero> foto() const override { return modelo_->foto(); }
    const FuentesDeTarjeta& fuentes() const override { return fuentes_; }
    ImagenesDelTablero& imagenes() override { return *imagenes_; }
    ControlDeArrastre& arrastre() override { return arrastre_; }
    Clock& reloj() override { return reloj_; }
    void abrirTarjeta(const QString& taskId) override;
    void moverTarjetaA(const QString& taskId) override;
    void soltarTarjeta(const QString& taskId, const QString& columna, const std::optional<QString>& antesDe) override;
    void crearTareaEn(const QString& columna) override;
    void abrirMenuDeColumna(const QString& columna, QWidget* ancla) override;
    void soltarColumna(int desde, int hasta) override;

Q_SIGNALS:
    // A tap on a card (a task with an id).
    void alAbrirTarea(const QString& taskId);
    // "Nueva tarea" of a column (the header's: the pending state): the chat, the column's
    // name, its label (none for a status column) and the state the task starts in.
    void alCrearTarea(const QString& chatId, const QString& columna, const std::optional<QString>& labelId,
                      TaskWorkflow estado);
    void alCerrar();
    void alActualizar();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void construirCabecera(QWidget* titulo, bool conCerrar);
    void aplicar(const CambioDelTablero& cambio);
    void sincronizarColumnas();
    // The columns just beyond the board's edges get ready a few cards per scroll step.
    void adelantarColumnas();
    void colocarColumnas();
    // The scroller of the board that shows.
    DesplazadorDeTablero& desplazadorActivo();
    QCoro::Task<void> menuDeColumna(QString clave, QPointer<QWidget> ancla);
    QCoro::Task<void> renombrar(QString labelId, QString nombre);
    QCoro::Task<void> recolorear(QString labelId, std::optional<QString> color);
    QCoro::Task<void> eliminar(QString labelId, QString nombre);

    QPointer<ModeloDelTablero> modelo_;
    ValorObservable<bool>& panoramico_;
    Clock& reloj_;
    ControlDeArrastre arrastre_;
    FuentesDeTarjeta fuentes_;
    ImagenesDelTablero* imagenes_;
    CabeceraDeTablero* cabecera_ = nullptr;
    QStackedWidget* paginas_;
    TableroDesplazable* tablero_;
    QWidget* fila_;
    TableroDeEstados* estados_;
    QHash<QString, VistaDeColumna*> columnas_;
    QStringList orden_;
    double anchoDeColumnas_ = 280;
};

}  // namespace tolvan
