#pragma once

// Opens the webcam dialog, whose code lives in the on-demand camera part, and gives back the
// path of the photo taken. The part's messages for a toast show through the window's toaster.

#include "features/workspace/presentation/widgets/dialogs/frente_de_parte.h"

#include <QString>

#include <optional>

namespace tolvan {

class FrenteDeCamara : public FrenteDeParte {
    Q_OBJECT
public:
    static const QString kVista;

    explicit FrenteDeCamara(QWidget* ventana);

Q_SIGNALS:
    // Once: the JPEG written in the temporary folder, or nothing when cancelled.
    void terminado(std::optional<QString> ruta);

protected:
    void conectar(QWidget* vista) override;
    void avisarCancelado() override;

private Q_SLOTS:
    void alTomar(const QString& ruta);
    void alCancelar();
    void alAvisar(const QString& texto);
};

// Opens the webcam dialog over the window of `contexto`.
FrenteDeCamara* mostrarCamara(QWidget* contexto);

}  // namespace tolvan
