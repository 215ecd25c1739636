#pragma once

#include "core/json.h"
#include "features/workspace/presentation/controllers/pantalla_del_workspace.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace tolvan {

// The main screen's own state: which section and panels show, the layout in use and the
// task whose details are open. `cambiado` is emitted once per change that screens repaint
// for; the section and the layout are stored without it.
class EstadoDePantallaPrincipal : public QObject, public PantallaDelWorkspace {
    Q_OBJECT

public:
    explicit EstadoDePantallaPrincipal(QObject* parent = nullptr);
    ~EstadoDePantallaPrincipal() override;

    bool enSeccionDeChats() const { return enSeccionDeChats_; }
    void setEnSeccionDeChats(bool value) { enSeccionDeChats_ = value; }
    bool isDesktopLayout() const { return isDesktopLayout_; }
    void setIsDesktopLayout(bool value) { isDesktopLayout_ = value; }
    bool showChatOnMobile() const { return showChatOnMobile_; }
    void setShowChatOnMobile(bool value);
    bool showRightPanelOnMobile() const { return showRightPanelOnMobile_; }
    void setShowRightPanelOnMobile(bool value);
    const QString& leftPanelMode() const { return leftPanelMode_; }
    void setLeftPanelMode(const QString& mode);
    const QString& rightPanelMode() const { return rightPanelMode_; }
    bool showBoard() const { return showBoard_; }
    void setShowBoard(bool value);
    bool showRightSidebar() const { return showRightSidebar_; }
    void setShowRightSidebar(bool value);
    const Json* selectedMilestone() const { return selectedMilestone_.get(); }
    std::optional<int> selectedMilestoneIndex() const { return selectedMilestoneIndex_; }
    // The right panel shows the group's information, and the wide layout shows the panel.
    void openWorkspaceInfo();
    void closeWorkspaceInfo();
    void closeMilestoneDetails() override;
    void selectMilestone(const Json& task, std::optional<int> index, bool abrirBarra);

    // PantallaDelWorkspace
    bool chatEnPantalla() const override;
    // The right panel goes back to its list and the task details close.
    void chatAbierto() override;
    // The left panel shows the chat list.
    void chatCreado() override;
    // The left panel shows the chat list.
    void chatDirectoAbierto() override;
    const Json* tareaElegida() const override { return selectedMilestone_.get(); }
    std::optional<int> indiceDeTareaElegida() const override { return selectedMilestoneIndex_; }
    // A gone task closes its details.
    void tareaElegidaCambio(const Json* tarea, std::optional<int> indice) override;
    void elegirTareaDelTablero(const Json& tarea, int indice) override;

Q_SIGNALS:
    void cambiado();

private:
    bool enSeccionDeChats_ = true;
    bool isDesktopLayout_ = true;
    bool showChatOnMobile_ = false;
    bool showRightPanelOnMobile_ = false;
    QString leftPanelMode_ = QStringLiteral("chats");
    QString rightPanelMode_ = QStringLiteral("list");
    std::shared_ptr<const Json> selectedMilestone_;
    std::optional<int> selectedMilestoneIndex_;
    bool showRightSidebar_ = false;
    bool showBoard_ = false;
};

}  // namespace tolvan
