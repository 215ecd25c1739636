#pragma once

// The subtasks card of the task panel (key "ticket-subtareas"): the counter and its bar, one
// row per subtask (tick, title, responsible) and the new-subtask field. Every change is
// stored at once through the task's edit session.

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLineEdit;

namespace tolvan {

class SesionDeTarea;

class SeccionDeSubtareas : public QWidget {
    Q_OBJECT
public:
    // `borrador`: the new-subtask field's text, kept by the panel across rebuilds.
    SeccionDeSubtareas(std::shared_ptr<SesionDeTarea> sesion, QStringList teamMembers, QString borrador = {},
                       QWidget* parent = nullptr);

    QLineEdit* campo() const { return campo_; }
    // "3 de 5"; empty without subtasks.
    static QString textoDelContador(int hechas, int total);

Q_SIGNALS:
    void borradorCambio(const QString& texto);

private:
    QWidget* fila(int indice, QWidget* padre);
    void agregar();
    void elegirResponsable(int indice, QWidget* ancla);

    std::shared_ptr<SesionDeTarea> sesion_;
    QStringList teamMembers_;
    QLineEdit* campo_ = nullptr;
};

}  // namespace tolvan
