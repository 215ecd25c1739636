#pragma once

// The open chat's header on wide windows: a 60 px bar on the surface colour with the chat's
// avatar, name and live subtitle (who is typing), and the buttons for the group's board or a
// new task, the search in the chat and the side panel.

#include <QWidget>

class QPushButton;
class QToolButton;

namespace tolvan {

class TituloDeCabecera;
class WorkspaceController;

class ChatHeaderDesktop : public QWidget {
    Q_OBJECT

public:
    static constexpr int kAlto = 60;

    explicit ChatHeaderDesktop(WorkspaceController& controller, QWidget* parent = nullptr);

    // Shows the active chat as the controller has it now.
    void actualizar();
    // While the side panel shows beside the chat its button hides.
    void setHideInfo(bool hideInfo);
    // The new-task and board buttons show only once their screens exist.
    void setTareasDisponibles(bool nuevaTarea, bool tablero);

    TituloDeCabecera* titulo() const { return titulo_; }
    QToolButton* botonInfo() const { return info_; }

Q_SIGNALS:
    void onTitleTap();
    void onBoard();
    void onNewTask();
    void onInfo();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WorkspaceController& controller_;
    TituloDeCabecera* titulo_ = nullptr;
    QPushButton* tablero_ = nullptr;
    QToolButton* nuevaTarea_ = nullptr;
    QToolButton* buscar_ = nullptr;
    QToolButton* info_ = nullptr;
    bool hideInfo_ = false;
    bool tareas_ = false;
    bool tableroDisponible_ = false;
};

}  // namespace tolvan
