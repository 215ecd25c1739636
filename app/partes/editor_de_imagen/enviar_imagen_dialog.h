#pragma once

// The photo composer shown before an image is sent: the image large, a caption, and the
// crop-and-rotate and draw editors working in place. It returns the image to send (edited
// or not), the caption and whether the image was edited; it uploads nothing itself.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers below
#include "core/media/ajuste_de_imagen.h"
#include "core/media/anotaciones_imagen.h"
#else
namespace tolvan {
class AjusteDeImagen;
class Anotacion;
}  // namespace tolvan
#endif

#include "features/workspace/presentation/widgets/dialogs/medios_a_enviar.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QToolButton;

namespace tolvan {

class RecortarImagenView;
class AnotarImagenView;

class EnviarImagenDialog : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLargoMaximo = 8000;

    EnviarImagenDialog(QByteArray bytes, QString textoInicial, QWidget* ventana);
    ~EnviarImagenDialog() override;

    const QByteArray& bytes() const { return bytes_; }
    bool _editada() const;
    bool ocupado() const { return ocupado_; }
    std::optional<QString> error() const { return error_; }
    RecortarImagenView* recorte() const;
    AnotarImagenView* marcas() const;
    QPlainTextEdit* pie() const { return pie_; }

    void _abrirRecorte();
    void _aplicarRecorte(const AjusteDeImagen& ajuste);
    void _cancelarRecorte();
    void _abrirMarcas();
    void _aplicarMarcas(const std::vector<Anotacion>& anotaciones);
    void _cancelarMarcas();
    void _enviar();
    // Closes with no result (or closes the open editor, as its cancel).
    void salir();

Q_SIGNALS:
    // Once: the image to send, or nothing when cancelled.
    void terminado(std::optional<tolvan::ImagenAEnviar> resultado);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void armar();
    void mostrarEstado();
    QCoro::Task<void> abrirRecorteMedido();
    QCoro::Task<void> recortarCon(AjusteDeImagen ajuste);
    QCoro::Task<void> abrirMarcasMedidas();
    QCoro::Task<void> marcarCon(std::vector<Anotacion> anotaciones);
    void cerrarCon(std::optional<ImagenAEnviar> resultado);
    QRectF rectDeVista() const;

    QByteArray bytes_;
    QByteArray base_;
    std::optional<AjusteDeImagen> ajuste_;
    QSizeF tamanoParaMarcas_;
    bool marcada_ = false;
    bool ocupado_ = false;
    bool cerrado_ = false;
    std::optional<QString> error_;
    QImage vista_;

    QToolButton* cerrar_ = nullptr;
    QToolButton* marcar_ = nullptr;
    QToolButton* recortar_ = nullptr;
    QToolButton* enviar_ = nullptr;
    QLabel* errorVista_ = nullptr;
    QPlainTextEdit* pie_ = nullptr;
    QPointer<RecortarImagenView> recorte_;
    QPointer<AnotarImagenView> marcas_;
};

}  // namespace tolvan
