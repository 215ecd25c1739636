#pragma once

// Opens the webcam dialog, whose code lives in the on-demand camera part, and gives back the
// path of the photo taken. The part's messages for a toast show through the window's toaster.

#include "features/workspace/presentation/widgets/dialogs/frente_de_parte.h"

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvan {

class FrenteDeCamara : public FrenteDeParte {
    Q_OBJECT
public:
    static const QString kVista;

    explicit FrenteDeCamara(QWidget* ventana);
    // A front that goes without answering (its window closed) answers nothing.
    ~FrenteDeCamara() override;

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
// Opens the webcam dialog over the window of `contexto` (none: the active window) and gives
// the bytes of the photo taken, or nothing when it was cancelled or cannot be read.
QCoro::Task<std::optional<QByteArray>> fotoDeLaCamara(QWidget* contexto);

}  // namespace tolvan
