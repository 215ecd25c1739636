#pragma once

// The subtasks card of the task panel (key "ticket-subtareas"): the counter and its bar, one
// row per subtask (tick, title, responsible) and the new-subtask field. Every change is
// stored at once through the task's edit session.
//
// The card outlives the panel's body rebuilds: `actualizar` shows the session's list again
// by updating the rows that changed, removing the ones past its end and adding the missing
// ones (the new-subtask field keeps its text and cursor). A long list opens with its first rows; the rest follow a chunk per turn of the loop.

#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace tolvan {

class SeccionDeSubtareas : public QWidget {
    Q_OBJECT
public:
    // Rows built at once (more than a window shows), then at most this many a turn.
    static constexpr int kFilasDeEntrada = 24;
    static constexpr int kFilasPorTurno = 40;

    SeccionDeSubtareas(std::shared_ptr<SesionDeTarea> sesion, QStringList teamMembers, QWidget* parent = nullptr);

    // The session's list shown again, reusing every row that is still there.
    void actualizar(QStringList teamMembers);
    QLineEdit* campo() const { return campo_; }
    // Every subtask of the list has its row.
    bool completa() const { return filas_.size() == subtareas_.size(); }
    // "3 de 5"; empty without subtasks.
    static QString textoDelContador(int hechas, int total);

private:
    class Fila;

    void ponerCabeza();
    void agregarFilas(int cuantas);
    void seguirLuego();
    void agregar();
    void elegirResponsable(int indice, QWidget* ancla);

    std::shared_ptr<SesionDeTarea> sesion_;
    QStringList teamMembers_;
    std::vector<SubtareaEditable> subtareas_;
    std::vector<Fila*> filas_;
    QVBoxLayout* lista_ = nullptr;
    QLabel* contador_ = nullptr;
    QWidget* barra_ = nullptr;
    QLineEdit* campo_ = nullptr;
    QWidget* mas_ = nullptr;
    bool turnoPedido_ = false;
};

}  // namespace tolvan
