#pragma once

// Opens the send-video composer (preview, trim strip, caption), whose code lives in the
// on-demand video preview part, and gives back what it returns.

#include "features/workspace/presentation/widgets/dialogs/frente_de_parte.h"
#include "features/workspace/presentation/widgets/dialogs/medios_a_enviar.h"

#include <QString>

#include <optional>

namespace tolvan {

class FrenteDeEnviarVideo : public FrenteDeParte {
    Q_OBJECT
public:
    static const QString kVista;

    FrenteDeEnviarVideo(QString ruta, QString nombre, std::optional<qint64> pesoEnBytes, QString textoInicial,
                        QWidget* ventana);

Q_SIGNALS:
    // Once: what to send, or nothing when cancelled.
    void terminado(std::optional<tolvan::VideoAEnviar> resultado);

protected:
    void conectar(QWidget* vista) override;
    void avisarCancelado() override;

private Q_SLOTS:
    // A bound below 0 is none.
    void alEnviar(const QString& pie, qint64 desdeMs, qint64 hastaMs);
    void alCancelar();

private:
    QString ruta_;
    QString nombre_;
    std::optional<qint64> peso_;
    QString texto_;
};

// Opens the composer over the window of `contexto`.
FrenteDeEnviarVideo* mostrarEnviarVideo(QWidget* contexto, const QString& nombre, std::optional<qint64> pesoEnBytes,
                                        const QString& ruta, const QString& textoInicial);

}  // namespace tolvan
