#pragma once

// `MilestoneActionsMenu`: the three-dots button of a task (key "tarea-menu") and its menu:
// "Copiar tarea" and "Ir al chat" when offered, then "Completar y cerrar tarea" (after the
// check its owner gives) and "Eliminar tarea" (after "¿Eliminar la tarea?").

#include <QString>
#include <QToolButton>
#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers QCoro pulls in
#include <qcoro/qcorotask.h>
#endif

class QMenu;

namespace tolvan {

// What runs before "completed" is passed on: true lets it go.
class AntesDeCompletar {
public:
    virtual ~AntesDeCompletar() = default;
    virtual QCoro::Task<bool> antesDeCompletar() = 0;
};

class MilestoneActionsMenu : public QToolButton {
    Q_OBJECT
public:
    // `antes` must outlive the menu (its owner holds the menu); none passes "completed" at once.
    MilestoneActionsMenu(bool conCopiar, bool conIrAlChat, AntesDeCompletar* antes, QWidget* parent = nullptr);

    // The menu with its items, built afresh each time it opens.
    QMenu* construirMenu();
    // What choosing an item does: "copiar", "chat", "completed" or "deleted".
    QCoro::Task<void> elegir(QString valor);

Q_SIGNALS:
    void onSelected(const QString& resolution);
    void onCopiar();
    void onIrAlChat();

private:
    void abrir();

    bool conCopiar_;
    bool conIrAlChat_;
    AntesDeCompletar* antes_;
};

}  // namespace tolvan
