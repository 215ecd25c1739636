#pragma once

// Dragging inside the program, without the system's drag and drop: the source starts a
// drag with a picture of what it carries; the pointer is grabbed and a floating copy follows
// it in an overlay of the window; the registered drop targets under the pointer hear the
// drag over them, leaving them and the drop. Escape cancels: nothing is dropped. Works the
// same under the offscreen platform and QTest as on a desktop.
//
//     ControlDeArrastre arrastre;                 // one per board (or screen)
//     arrastre.registrar(&miDestino);             // a DestinoDeArrastre
//     arrastre.empezar({origen, {"tarjeta", id}, copia, agarre, 0.9}, posicionGlobal);
//     connect(&arrastre, &ControlDeArrastre::movido, …);  // every pointer move

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

namespace tolvan {

// What is dragged: its kind ("tarjeta", "columna"), its id and the index it had.
struct CargaDeArrastre {
    QString tipo;
    QString id;
    int indice = -1;

    bool operator==(const CargaDeArrastre&) const = default;
};

// A place that takes drops. Its area is its widget's part that shows on screen (clipped by
// its ancestors); among the targets under the pointer that accept the load, the one of
// highest priority (then the last registered) takes it.
class DestinoDeArrastre {
public:
    virtual ~DestinoDeArrastre() = default;
    virtual QWidget* widgetDeDestino() const = 0;
    virtual bool aceptaArrastre(const CargaDeArrastre& carga) const = 0;
    // The pointer moved over the target (local coordinates of its widget).
    virtual void arrastreSobre(const CargaDeArrastre& carga, QPoint local) = 0;
    // The pointer left it, or the drag was cancelled over it (a drop on it ends with
    // soltarArrastre alone).
    virtual void arrastreFuera(const CargaDeArrastre& carga) = 0;
    virtual void soltarArrastre(const CargaDeArrastre& carga, QPoint local) = 0;
    virtual int prioridadDeArrastre() const { return 0; }
};

class ControlDeArrastre : public QObject {
    Q_OBJECT

public:
    struct Inicio {
        QWidget* origen = nullptr;  // the widget that had the press (its window hosts the copy)
        CargaDeArrastre carga;
        QPixmap copia;  // the floating copy
        QPoint agarre;  // where in the copy the pointer holds it
        double opacidad = 0.9;
        bool soloHorizontal = false;  // the copy moves sideways only
    };

    explicit ControlDeArrastre(QObject* parent = nullptr);
    ~ControlDeArrastre() override;

    void registrar(DestinoDeArrastre* destino);
    void quitar(DestinoDeArrastre* destino);

    // Starts a drag with the pointer at `global`; a drag already running is cancelled first.
    void empezar(Inicio inicio, QPoint global);
    bool activo() const { return activo_; }
    const CargaDeArrastre& carga() const { return inicio_.carga; }
    bool soloHorizontal() const { return inicio_.soloHorizontal; }
    QPoint posicion() const { return global_; }
    // The target under the pointer, if any.
    DestinoDeArrastre* destinoActual() const { return actual_; }
    // The floating copy (null when no drag runs).
    QWidget* copia() const { return copia_; }

    // Ends the drag without dropping.
    void cancelar();
    // The pointer did not move but what is under it did (the board scrolled): the targets
    // hear of it again.
    void reevaluar();

Q_SIGNALS:
    void movido(QPoint global);
    void terminado(bool soltado);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void mover(QPoint global);
    void soltar(QPoint global);
    void terminar(bool soltado);
    DestinoDeArrastre* destinoEn(QPoint global) const;
    void colocarCopia();

    std::vector<DestinoDeArrastre*> destinos_;
    Inicio inicio_;
    QPoint global_;
    QPoint inicioGlobal_;
    bool activo_ = false;
    DestinoDeArrastre* actual_ = nullptr;
    QPointer<QWidget> copia_;
    QPointer<QWidget> ventana_;
};

// The part of the widget that shows, in global coordinates: its rectangle clipped by every
// ancestor's; empty when it or an ancestor is hidden.
QRect areaVisibleGlobal(const QWidget* widget);

}  // namespace tolvan
