#pragma once

#include "core/ui/menus/capa_modal.h"
#include "core/ui/navigation/ruta.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>

namespace tolvan {

// Guard around a form: while it has unsaved changes, leaving it (a back key on its route,
// Escape or a click beside its sheet) is refused and the form's leave callback runs instead,
// one at a time; when the callback answers true and the form's route or sheet is still on
// top, it closes.
class ProtegerCambiosSinGuardar : public QWidget {
    Q_OBJECT
public:
    // True: the form may close.
    using AlSalir = std::function<QCoro::Task<bool>()>;

    ProtegerCambiosSinGuardar(bool hayCambios, AlSalir alSalir, QWidget* hijo, QWidget* parent = nullptr);

    void setHayCambios(bool hayCambios);
    bool hayCambios() const { return hayCambios_; }
    bool preguntando() const { return preguntando_; }

    // A refused try to leave: runs the leave callback unless it is already running.
    QCoro::Task<void> intentarCerrar();

    // The guard inside a page or a layer, or nullptr.
    static ProtegerCambiosSinGuardar* en(const QWidget* contenedor);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void enlazarCapa();
    bool cerrarContenedor();

    bool hayCambios_;
    AlSalir alSalir_;
    bool preguntando_ = false;
    QPointer<CapaModal> capa_;
};

// A navigation route whose pop is refused while the guard in its page has changes; the
// refusal runs the guard's confirmation.
class RutaProtegida : public Ruta {
    Q_OBJECT
public:
    using Ruta::Ruta;
    bool aceptaPop(bool hayDebajo) const override;

private:
    friend class ProtegerCambiosSinGuardar;
    bool saliendo_ = false;  // the guard allowed the pop it is making
};

// Opens a full-height bottom sheet that cannot be dismissed while a guard inside it blocks
// leaving. Completes with what the sheet was closed with.
QCoro::Task<QVariant> mostrarHojaProtegida(QWidget* context, QColor fondo, CapaModal::Constructor contenido);

}  // namespace tolvan
