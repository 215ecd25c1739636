#pragma once

// Opens the photo composer (with its crop and draw editors), whose code lives in the
// on-demand image editor part, and gives back what it returns.

#include "features/workspace/presentation/widgets/dialogs/frente_de_parte.h"
#include "features/workspace/presentation/widgets/dialogs/medios_a_enviar.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace tolvan {

class FrenteDeEnviarImagen : public FrenteDeParte {
    Q_OBJECT
public:
    // Name of the view the part registers.
    static const QString kVista;

    FrenteDeEnviarImagen(QByteArray bytes, QString texto, QWidget* ventana);

Q_SIGNALS:
    // Once: the image to send, or nothing when cancelled.
    void terminado(std::optional<tolvan::ImagenAEnviar> resultado);

protected:
    void conectar(QWidget* vista) override;
    void avisarCancelado() override;

private Q_SLOTS:
    void alEnviar(const QByteArray& bytes, const QString& texto, bool editada);
    void alCancelar();

private:
    QByteArray bytes_;
    QString texto_;
};

// Opens the composer over the whole window of `contexto`.
FrenteDeEnviarImagen* mostrarEnviarImagen(QWidget* contexto, const QByteArray& bytes, const QString& texto);

}  // namespace tolvan
