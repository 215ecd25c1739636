#include "features/escritorio/ventana_principal.h"

#include <QCloseEvent>
#include <QEvent>
#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include <stdexcept>

namespace tolvan {

VentanaDeQt::VentanaDeQt(QWidget* ventana, QObject* parent) : VentanaPrincipal(parent), ventana_(ventana) {
    if (ventana_) ventana_->installEventFilter(this);
}

QWidget& VentanaDeQt::ventana() {
    if (!ventana_) throw std::runtime_error("la ventana ya no existe");
    return *ventana_;
}

bool VentanaDeQt::estaEnfocada() { return ventana().isActiveWindow(); }
bool VentanaDeQt::estaVisible() { return ventana().isVisible() && !ventana().isMinimized(); }

void VentanaDeQt::mostrar() {
    QWidget& v = ventana();
    if (v.isMinimized()) {
        v.showNormal();
    } else {
        v.show();
    }
}

void VentanaDeQt::ocultar() { ventana().hide(); }

void VentanaDeQt::enfocar() {
    QWidget& v = ventana();
    v.raise();
    v.activateWindow();
    // A window hidden while it had the focus (closed to the tray) stays Qt's focus window:
    // the X server's focus-in when it is mapped again then changes nothing for Qt, and the
    // widgets never learn they are active (no focused widget, the keys go nowhere). Qt is
    // told again once the window is shown.
    if (QGuiApplication::focusWindow() == v.windowHandle() && QApplication::activeWindow() != &v)
        QApplication::setActiveWindow(&v);
}

void VentanaDeQt::destruir() {
    intercepta_ = false;
    ventana().close();
}

bool VentanaDeQt::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == ventana_) {
        if (evento->type() == QEvent::Close && intercepta_) {
            evento->ignore();
            Q_EMIT cierrePedido();
            return true;
        }
        if (evento->type() == QEvent::WindowActivate) Q_EMIT enfocada();
    }
    return VentanaPrincipal::eventFilter(objeto, evento);
}

}  // namespace tolvan
