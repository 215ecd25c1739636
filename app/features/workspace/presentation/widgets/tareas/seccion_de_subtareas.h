#pragma once

// The subtasks card of the task panel (key "ticket-subtareas"): the counter and its bar, one
// row per subtask (tick, title, responsible) and the new-subtask field. Every change is
// stored at once through the task's edit session.
//
// The card outlives the panel's body rebuilds: `actualizar` shows the session's list again
// by updating the rows that changed (the new-subtask field keeps its text and cursor).
//
// The list is as tall as all its rows (they are all one height), but only the rows in view,
// and a few beyond each edge, are widgets: scrolling the page hands the rows that leave the
// view to the subtasks that enter it, so a task of hundreds of subtasks lays out and paints a
// screenful. The row that holds the focus stays while it is away, and Tab walks the rows in
// their order (the page scrolls to the focused one, which brings the next one in).

#include "features/workspace/presentation/viewmodels/tarea/sesion_de_tarea.h"

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QLineEdit;

namespace tolvan {

class SeccionDeSubtareas : public QWidget {
    Q_OBJECT
public:
    // A row's height and the space between two rows.
    static constexpr int kAltoDeFila = 44;
    static constexpr int kEspacio = 4;
    // Rows kept built past each edge of the view.
    static constexpr int kFilasDeMargen = 4;

    SeccionDeSubtareas(std::shared_ptr<SesionDeTarea> sesion, QStringList teamMembers, QWidget* parent = nullptr);

    // The session's list shown again, reusing every row that is still there.
    void actualizar(QStringList teamMembers);
    QLineEdit* campo() const { return campo_; }
    int cantidad() const { return static_cast<int>(subtareas_.size()); }
    // The subtasks that have a row now, in order.
    std::vector<int> indicesConFila() const;
    // "3 de 5"; empty without subtasks.
    static QString textoDelContador(int hechas, int total);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* visto, QEvent* e) override;

private:
    class Fila;
    class Lista;

    void ponerCabeza();
    // Gives a row to every subtask near the view and frees the ones far from it.
    void disponer();
    // The part of the list the window shows, in the list's coordinates.
    QRect enVista() const;
    void vigilarAncestros();
    void encadenarTab();
    void agregar();
    void elegirResponsable(int indice, QWidget* ancla);

    std::shared_ptr<SesionDeTarea> sesion_;
    QStringList teamMembers_;
    std::vector<SubtareaEditable> subtareas_;
    std::vector<Fila*> filas_;      // every row widget, in use or free
    std::vector<Fila*> porIndice_;  // the row of each subtask, or none
    std::vector<QPointer<QWidget>> vigilados_;
    Lista* lista_ = nullptr;
    QLabel* contador_ = nullptr;
    QWidget* barra_ = nullptr;
    QLineEdit* campo_ = nullptr;
    QWidget* mas_ = nullptr;
    bool disponiendo_ = false;
};

}  // namespace tolvan
