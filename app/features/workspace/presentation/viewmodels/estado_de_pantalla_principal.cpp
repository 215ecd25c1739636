/*
 * Keeps which panels the main screen shows and which task is chosen, and announces changes through
 * cambiado. The methods that change several fields emit after the last one is set, so a listener
 * reads a finished state. The chosen task is a private copy that is replaced whole, so a pointer
 * got from selectedMilestone lasts only until the next choice or close.
 */
#include "features/workspace/presentation/viewmodels/estado_de_pantalla_principal.h"

#include <nlohmann/json.hpp>

namespace tolvan {

EstadoDePantallaPrincipal::EstadoDePantallaPrincipal(QObject* parent) : QObject(parent) {}

EstadoDePantallaPrincipal::~EstadoDePantallaPrincipal() = default;

// Setting the value it already has emits nothing, unlike setLeftPanelMode or setShowBoard, which
// emit on every call.
void EstadoDePantallaPrincipal::setShowChatOnMobile(bool value) {
    if (showChatOnMobile_ == value) return;
    showChatOnMobile_ = value;
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::setShowRightPanelOnMobile(bool value) {
    if (showRightPanelOnMobile_ == value) return;
    showRightPanelOnMobile_ = value;
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::setLeftPanelMode(const QString& mode) {
    leftPanelMode_ = mode;
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::setShowBoard(bool value) {
    showBoard_ = value;
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::setShowRightSidebar(bool value) {
    showRightSidebar_ = value;
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::openWorkspaceInfo() {
    rightPanelMode_ = QStringLiteral("info");
    showRightSidebar_ = true;
    Q_EMIT cambiado();
}

// Only the mode goes back; the sidebar stays open and a chosen task stays chosen.
void EstadoDePantallaPrincipal::closeWorkspaceInfo() {
    rightPanelMode_ = QStringLiteral("list");
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::closeMilestoneDetails() {
    rightPanelMode_ = QStringLiteral("list");
    selectedMilestone_.reset();
    selectedMilestoneIndex_.reset();
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::selectMilestone(const Json& task, std::optional<int> index, bool abrirBarra) {
    // The copy is made before the previous one is released, so `task` may be the very map that is
    // selected now.
    selectedMilestone_ = std::make_shared<const Json>(task);
    selectedMilestoneIndex_ = index;
    rightPanelMode_ = QStringLiteral("details");
    if (abrirBarra) showRightSidebar_ = true;
    Q_EMIT cambiado();
}

// The wide layout needs only the chats section; the narrow one also needs the chat to be showing,
// so with showChatOnMobile_ false there the answer is false.
bool EstadoDePantallaPrincipal::chatEnPantalla() const {
    return enSeccionDeChats_ && (isDesktopLayout_ || showChatOnMobile_);
}

void EstadoDePantallaPrincipal::chatAbierto() {
    rightPanelMode_ = QStringLiteral("list");
    selectedMilestone_.reset();
    selectedMilestoneIndex_.reset();
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::chatCreado() {
    leftPanelMode_ = QStringLiteral("chats");
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::chatDirectoAbierto() {
    leftPanelMode_ = QStringLiteral("chats");
    Q_EMIT cambiado();
}

void EstadoDePantallaPrincipal::tareaElegidaCambio(const Json* tarea, std::optional<int> indice) {
    // An update never opens a task by itself; it only refreshes or closes one already chosen.
    if (!selectedMilestone_) return;
    if (!tarea) {
        closeMilestoneDetails();
        return;
    }
    selectedMilestone_ = std::make_shared<const Json>(*tarea);
    selectedMilestoneIndex_ = indice;
    Q_EMIT cambiado();
}

// Unlike selectMilestone, this leaves the right panel's mode and the sidebar as they are.
void EstadoDePantallaPrincipal::elegirTareaDelTablero(const Json& tarea, int indice) {
    selectedMilestone_ = std::make_shared<const Json>(tarea);
    selectedMilestoneIndex_ = indice;
    Q_EMIT cambiado();
}

}  // namespace tolvan
