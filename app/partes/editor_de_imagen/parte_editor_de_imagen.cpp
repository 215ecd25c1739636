// The image editor part: brings the view "editor.enviar_imagen", the photo composer with its
// crop-and-rotate and draw editors. The program talks to it through Qt's meta-object system
// only:
//   method abrir(QByteArray bytes, QString texto)  shows the composer on that photo;
//   signals enviada(QByteArray bytes, QString texto, bool editada), cancelada() (once).

#include "core/ui/deferred/registro_de_vistas.h"
#include "partes/contexto_de_parte.h"
#include "partes/editor_de_imagen/anotar_imagen_view.h"
#include "partes/editor_de_imagen/enviar_imagen_dialog.h"
#include "partes/editor_de_imagen/recortar_imagen_view.h"

#include <QPlainTextEdit>
#include <QPointer>

namespace tolvan {
namespace {

class VistaEnviarImagen : public QWidget {
    Q_OBJECT
public:
    explicit VistaEnviarImagen(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("enviar-imagen-parte"));
    }

    Q_INVOKABLE void abrir(const QByteArray& bytes, const QString& texto) {
        if (dialogo_) return;
        tomarContextoDelPrograma(this);
        dialogo_ = new EnviarImagenDialog(bytes, texto, this);
        connect(dialogo_, &EnviarImagenDialog::terminado, this, [this](std::optional<ImagenAEnviar> resultado) {
            if (resultado) {
                Q_EMIT enviada(resultado->bytes, resultado->texto, resultado->editada);
            } else {
                Q_EMIT cancelada();
            }
        });
        setFocusProxy(dialogo_->pie());
        dialogo_->show();
    }

Q_SIGNALS:
    void enviada(const QByteArray& bytes, const QString& texto, bool editada);
    void cancelada();

private:
    QPointer<EnviarImagenDialog> dialogo_;
};

}  // namespace
}  // namespace tolvan

extern "C" __attribute__((visibility("default"))) int tolvan_parte_iniciar(tolvan::RegistroDeVistas* registro) {
    if (!registro) return 1;
    registro->registrar(QStringLiteral("editor.enviar_imagen"),
                        [](QWidget* parent) -> QWidget* { return new tolvan::VistaEnviarImagen(parent); });
    return 0;
}

#include "parte_editor_de_imagen.moc"
