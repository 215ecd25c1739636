#pragma once

// The program's side of a screen whose code lives in an on-demand part. The front covers the
// window it is opened over and shows the deferred-loading view (a spinner, then "Reintentar"
// when the part cannot be loaded) until the part is there; then it asks the part for its
// view by name and lets it fill the front. Until the view arrives the front has a close
// button and takes Escape; afterwards the view handles its own keys.
//
// The part's view is reached through the meta-object system only (its signals and
// invokable methods carry Qt types): each derived front connects to it and turns its
// answer into the front's own result. The front deletes itself once it has answered.

#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;

namespace tolvan {

class BibliotecaDiferida;
class CargaDiferida;

class FrenteDeParte : public QWidget {
    Q_OBJECT
public:
    ~FrenteDeParte() override;

    // The part's view, once built.
    QWidget* vista() const { return vista_; }
    CargaDiferida* carga() const { return carga_; }
    bool respondido() const { return terminado_; }
    // Leaves with no result (whether or not the view is there yet).
    void cancelar();

protected:
    // `clave` names the front (objectName); the close button is `clave` + "-cerrar".
    FrenteDeParte(BibliotecaDiferida& biblioteca, QString nombreDeVista, QString clave, QWidget* ventana);

    // Builds the deferred-loading view; derived constructors call it last, since it may call
    // `conectar` at once when the part is already loaded.
    void iniciar();
    // Called once with the part's view, before it shows: connect to it and open it.
    virtual void conectar(QWidget* vista) = 0;
    // Gives the front's empty result.
    virtual void avisarCancelado() = 0;
    // Marks the front answered and removes it; a second call does nothing.
    void terminar();

    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;

private:
    QWidget* construir(QWidget* parent);

    BibliotecaDiferida& biblioteca_;
    QString nombreDeVista_;
    QString clave_;
    CargaDiferida* carga_ = nullptr;
    QToolButton* cerrar_ = nullptr;
    QPointer<QWidget> vista_;
    bool terminado_ = false;
};

}  // namespace tolvan
