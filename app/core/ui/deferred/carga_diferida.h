#pragma once

#include "core/ui/deferred/biblioteca_diferida.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;
class QVBoxLayout;

namespace tolvan {

// Shows a view whose code lives in a deferred part: the content once the part is loaded
// (at once when it already is), a placeholder or spinner while it loads, and a retry
// button ("Reintentar") when the load failed.
class CargaDiferida : public QWidget {
    Q_OBJECT
public:
    using Constructor = std::function<QWidget*(QWidget* parent)>;
    enum class Estado { cargando, contenido, fallo };

    CargaDiferida(BibliotecaDiferida& biblioteca, Constructor contenido, Constructor marcador = {},
                  QWidget* parent = nullptr);

    Estado estado() const { return estado_; }
    // The content, once built.
    QWidget* contenido() const { return contenido_; }

Q_SIGNALS:
    void estadoCambiado(CargaDiferida::Estado estado);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void cargar();
    void poner(Estado estado);

    BibliotecaDiferida& biblioteca_;
    Constructor constructor_;
    Constructor marcador_;
    QVBoxLayout* layout_;
    QPointer<QWidget> vista_;  // what is shown now
    QPointer<QWidget> contenido_;
    Estado estado_ = Estado::cargando;
    bool iniciado_ = false;
};

}  // namespace tolvan
