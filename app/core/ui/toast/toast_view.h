#pragma once

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers clock.h pulls in
#include "core/clock.h"
#include "core/ui/toast/toaster.h"
#endif

#include <QPointer>
#include <QWidget>

#include <functional>

class QGraphicsOpacityEffect;
class QPushButton;

namespace tolvan {

// The toast card floating above the bottom of a window: icon, text, optional second line
// and optional action button. It slides in, closes itself after its duration (paused
// while the pointer is over it), and can be swiped down to dismiss it.
class ToastView : public QWidget {
    Q_OBJECT
public:
    ToastView(QWidget* overlay, Clock& clock, const QString& texto, OpcionesDeToast opciones);
    ~ToastView() override;

    // Removal callback: takes the toast off its window.
    void setAlRemover(std::function<void()> alRemover) { alRemover_ = std::move(alRemover); }
    // Shows the toast and starts its entry animation and its close timer.
    void aparecer();
    // Plays the exit animation, then removes the toast. At most once.
    void cerrar();

    const QString& texto() const { return texto_; }
    const OpcionesDeToast& opciones() const { return opciones_; }
    bool cerrando() const { return cerrando_; }
    bool temporizadorActivo() const { return cierre_.isActive(); }
    // Entry progress 0..1 (1: in place).
    double progreso() const { return progreso_; }
    // The card's rectangle inside the window.
    QRect tarjeta() const;
    QPushButton* botonDeAccion() const { return boton_; }

    static constexpr int64_t kEntradaMs = 280;
    static constexpr int64_t kSalidaMs = 180;
    static constexpr int kMargenSombra = 10;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void programarCierre();
    void animar(bool entrando);
    void paso();
    void colocar();
    void remover();
    int anchoDeTarjeta() const;
    int altoDeTarjeta(int ancho) const;
    QRect areaDeTextos(const QRect& card) const;
    void estilarBoton();

    QPointer<QWidget> overlay_;
    Clock& clock_;
    QString texto_;
    OpcionesDeToast opciones_;
    std::function<void()> alRemover_;
    QPushButton* boton_ = nullptr;
    QGraphicsOpacityEffect* opacidad_ = nullptr;

    Timer cierre_;
    Timer cuadros_;
    bool cerrando_ = false;
    bool removido_ = false;
    bool entrando_ = true;
    int64_t inicioAnim_ = 0;
    double progreso_ = 0;  // eased position: 0 hidden below, 1 in place
    double desdeProgreso_ = 0;
    int pressY_ = -1;
};

}  // namespace tolvan
