#pragma once

// The main window as the desktop services use it (tray, notifier, frame): questions about
// its state, showing, hiding and focusing it, and the close button that the tray may turn
// into hiding. VentanaDeQt is the implementation over the program's top-level widget.

#include <QObject>
#include <QPointer>

class QWidget;

namespace tolvan {

class VentanaPrincipal : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~VentanaPrincipal() override = default;

    virtual bool estaEnfocada() = 0;
    virtual bool estaVisible() = 0;
    virtual void mostrar() = 0;
    virtual void ocultar() = 0;
    virtual void enfocar() = 0;
    // Closes the window for good (the program ends with it).
    virtual void destruir() = 0;
    // While on, the close button only reports cierrePedido and the window stays.
    virtual void setInterceptarCierre(bool interceptar) = 0;
    virtual bool interceptaCierre() const = 0;

Q_SIGNALS:
    // The user asked to close the window while closing is intercepted.
    void cierrePedido();
    // The window got the focus.
    void enfocada();
};

class VentanaDeQt : public VentanaPrincipal {
    Q_OBJECT

public:
    explicit VentanaDeQt(QWidget* ventana, QObject* parent = nullptr);

    bool estaEnfocada() override;
    bool estaVisible() override;
    void mostrar() override;
    void ocultar() override;
    void enfocar() override;
    void destruir() override;
    void setInterceptarCierre(bool interceptar) override { intercepta_ = interceptar; }
    bool interceptaCierre() const override { return intercepta_; }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget& ventana();

    QPointer<QWidget> ventana_;
    bool intercepta_ = false;
};

}  // namespace tolvan
