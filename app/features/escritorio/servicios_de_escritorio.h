#pragma once

// The desktop services of the running program, started once after the first frame: the
// tray, the agent bridge and the desktop notifier, each in a guard that only logs. A
// signed-in workspace feeds them its new messages and withdraws a chat's notification when
// the chat is opened or read on another device.

class QWidget;

namespace tolvan {

class DesktopNotifier;
class WorkspaceController;

// Starts the services for the main window; does its work only on the first call.
void iniciarServiciosDeEscritorio(QWidget* ventana);
// The process-wide notifier (none before iniciarServiciosDeEscritorio).
DesktopNotifier* notificadorDeEscritorio();
// Follows the workspace's new messages and chat openings for as long as it lives.
void conectarServiciosDeEscritorio(WorkspaceController& controller);

}  // namespace tolvan
