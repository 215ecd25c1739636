/*
 * Carries a picture and its text into the composer view and brings back the edited result, or
 * nothing, through `terminado`. The base class loads the view and calls `conectar`, which links
 * the signals first and then opens the view with the stored data.
 */
#include "features/workspace/presentation/widgets/dialogs/frente_de_enviar_imagen.h"

#include "core/ui/deferred/partes_diferidas.h"

namespace tolvan {

const QString FrenteDeEnviarImagen::kVista = QStringLiteral("editor.enviar_imagen");

FrenteDeEnviarImagen* mostrarEnviarImagen(QWidget* contexto, const QByteArray& bytes, const QString& texto) {
    auto* frente = new FrenteDeEnviarImagen(bytes, texto, contexto ? contexto->window() : nullptr);
    frente->show();
    frente->raise();
    frente->setFocus(Qt::OtherFocusReason);
    return frente;
}

FrenteDeEnviarImagen::FrenteDeEnviarImagen(QByteArray bytes, QString texto, QWidget* ventana)
    : FrenteDeParte(bibEditorDeImagen(), kVista, QStringLiteral("enviar-imagen-frente"), ventana),
      bytes_(std::move(bytes)),
      texto_(std::move(texto)) {
    // Has to come after the members are filled: with the part already loaded it reaches `conectar`
    // at once, and that reads bytes_ and texto_.
    iniciar();
}

void FrenteDeEnviarImagen::conectar(QWidget* vista) {
    connect(vista, SIGNAL(enviada(QByteArray, QString, bool)), this, SLOT(alEnviar(QByteArray, QString, bool)));
    connect(vista, SIGNAL(cancelada()), this, SLOT(alCancelar()));
    QMetaObject::invokeMethod(vista, "abrir", Qt::DirectConnection, Q_ARG(QByteArray, bytes_), Q_ARG(QString, texto_));
}

void FrenteDeEnviarImagen::avisarCancelado() { Q_EMIT terminado(std::nullopt); }

void FrenteDeEnviarImagen::alEnviar(const QByteArray& bytes, const QString& texto, bool editada) {
    // Ignores a send that comes after the front has answered.
    if (respondido()) return;
    Q_EMIT terminado(ImagenAEnviar{bytes, texto, editada});
    terminar();
}

void FrenteDeEnviarImagen::alCancelar() { cancelar(); }

}  // namespace tolvan
