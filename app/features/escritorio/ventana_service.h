#pragma once

// The main window's preparation at start-up (title, minimum size, no system title bar)
// and its saved bounds: the normal rectangle and whether it was maximised are kept in the
// preference "tolvan_ventana" 500 ms after the last move or resize, and put back at the
// next start when they still lie on a connected screen.

#include <QList>
#include <QObject>
#include <QRectF>
#include <QSizeF>
#ifndef Q_MOC_RUN
#include "core/clock.h"

#include <qcoro/qcorotask.h>
#endif

#include <optional>

class QWidget;

namespace tolvan {

class Preferences;

// The window manager as the window service uses it. Every operation may throw
// std::runtime_error.
class GestorDeVentana : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~GestorDeVentana() override = default;

    virtual void prepararVentana(const QString& titulo, const QSizeF& tamanoMinimo) = 0;
    virtual void ocultarBarraDeTitulo() = 0;
    // The visible area of each connected screen, in the platform's order.
    virtual QList<QRectF> areasVisibles() = 0;
    virtual QRectF limites() = 0;
    virtual void setLimites(const QRectF& limites) = 0;
    virtual bool estaMaximizada() = 0;
    virtual void maximizar() = 0;

Q_SIGNALS:
    void movida();
    void redimensionada();
    void maximizada();
    void restaurada();
};

// The window manager over the program's top-level widget.
class GestorDeVentanaQt : public GestorDeVentana {
    Q_OBJECT

public:
    explicit GestorDeVentanaQt(QWidget* ventana, QObject* parent = nullptr);

    void prepararVentana(const QString& titulo, const QSizeF& tamanoMinimo) override;
    void ocultarBarraDeTitulo() override;
    QList<QRectF> areasVisibles() override;
    QRectF limites() override;
    void setLimites(const QRectF& limites) override;
    bool estaMaximizada() override;
    void maximizar() override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget& ventana();
    QWidget* ventana_;
    // Maximising a window that is not shown yet waits for it to show: the host shows it
    // in its normal state after the first frame.
    bool maximizarAlMostrar_ = false;
};

class VentanaService : public QObject {
    Q_OBJECT

public:
    static constexpr int64_t kEsperaDeGuardadoMs = 500;

    struct Opciones {
        GestorDeVentana* gestor = nullptr;
        Preferences* preferencias = nullptr;  // none: the shared preferences
        Clock* clock = nullptr;               // none: the system clock
    };

    explicit VentanaService(Opciones opciones, QObject* parent = nullptr);

    // Prepares the window and restores the saved bounds; only the first call does anything.
    // A failure to prepare the window reaches the caller.
    QCoro::Task<void> init();

    std::optional<QRectF> ultimosLimitesNormales() const { return normales_; }

private:
    void _programarGuardado();
    void _guardar();
    void restaurar();
    Preferences& preferencias() const;

    Opciones opciones_;
    Clock& clock_;
    bool iniciado_ = false;
    Timer guardado_;
    std::optional<QRectF> normales_;
};

// The program's window service for the top-level widget that the root view is put in: made
// once for that window, which it lives with, and started (title, minimum size, no system
// title bar, the saved bounds) as soon as the view sits in it, before the window shows. A
// view that is not inside another widget yet is waited for; a failure is logged.
void iniciarVentanaDelPrograma(QWidget* vista, Preferences* preferencias = nullptr);

}  // namespace tolvan
