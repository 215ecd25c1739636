#pragma once

// A run of task rows of one navigator page (all the rows of a flat page, or a section's),
// laid out from estimated heights so that a page of hundreds of tasks builds in one pass of
// cheap estimates: only the rows within half a view of what the page shows are made, placed
// and painted. A row, once made, gets its exact height, which moves the ones below it; rows
// that leave that band are dropped (the one being dragged stays).

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class QScrollArea;

namespace tolvan {

class FilaDelNavegador;
class VistaPorEstado;

class ListaDelNavegador final : public QWidget {
    Q_OBJECT

public:
    // A row's height with its gap when the embedding screen gives no estimate and no row is
    // made yet to measure.
    static constexpr int kAltoSupuesto = 96;
    // The band of rows made when the page has no view to measure against.
    static constexpr int kSinVista = 1200;

    ListaDelNavegador(VistaPorEstado& vista, std::vector<QString> claves, QScrollArea* area, QWidget* parent);

    // Makes the rows that came near the view and drops those that left it.
    void colocar();

    int cantidad() const { return int(claves_.size()); }
    // The rows made now, in order.
    std::vector<FilaDelNavegador*> filasHechas() const;
    // The row of a task when it is made; nullptr otherwise.
    FilaDelNavegador* fila(const QString& clave) const;
    // Where the row of the i-th task starts and how high it is (with its gap).
    int arribaDe(int i) const { return arribas_[std::size_t(i)]; }
    int altoDe(int i) const { return altos_[std::size_t(i)]; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {0, sizeHint().height()}; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int anchoDeFila() const;
    void estimar(int ancho);
    void pedirAncho();
    void sumarDesde(std::size_t i);
    void ordenarFoco();

    VistaPorEstado& vista_;
    std::vector<QString> claves_;
    QPointer<QScrollArea> area_;
    std::vector<int> altos_;     // each row with its gap
    std::vector<char> exactos_;  // the row was measured at this width
    std::vector<int> arribas_;   // where each row starts; one more: the total
    int ancho_ = -1;             // the width the rows are laid out and estimated at
    bool anchoPendiente_ = false;
    std::map<QString, FilaDelNavegador*> filas_;  // by the row's index (a key may be in two columns)
    bool colocando_ = false;
};

}  // namespace tolvan
