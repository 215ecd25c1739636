#pragma once

// The drawing mode of the photo composer: the photo with four tools (pencil, rectangle,
// circle, text), an eight-colour palette, undo and redo. The rules live in EditorDeMarcas;
// this view maps the pointer and the keys onto them and paints.

#ifndef Q_MOC_RUN  // moc cannot parse the C++20 headers below
#include "core/media/editor_de_marcas.h"
#else
namespace tolvan {
class EditorDeMarcas;
class Anotacion;
}  // namespace tolvan
#endif

#include <QImage>
#include <QWidget>

#include <vector>

class QLabel;
class QToolButton;
class QPushButton;

namespace tolvan {

class AnotarImagenView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarraDeUnaFila = 480;

    AnotarImagenView(QByteArray bytes, QSizeF tamano, QWidget* parent = nullptr);
    ~AnotarImagenView() override;

    EditorDeMarcas& editor() { return *editor_; }
    QRectF lienzo() const { return lienzo_; }
    bool barraDeUnaFila() const { return unaFila_; }
    static std::vector<QColor> _paleta(const QWidget* widget);
    // Shows the editor's state again (after changes made straight on the editor).
    void refrescar();

Q_SIGNALS:
    void alListo(const std::vector<tolvan::Anotacion>& marcas);
    void alCancelar();

protected:
    void paintEvent(QPaintEvent* evento) override;
    void resizeEvent(QResizeEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;
    void mousePressEvent(QMouseEvent* evento) override;
    void mouseMoveEvent(QMouseEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;

private:
    void armar();
    void ubicar();
    void pedirTexto(const QString& inicial, std::function<void(std::optional<QString>)> responder);

    QImage imagen_;
    QSizeF tamano_;
    std::unique_ptr<EditorDeMarcas> editor_;
    QRectF lienzo_;
    bool unaFila_ = true;
    bool apretado_ = false;
    bool arrastrando_ = false;
    QPointF presion_;
    std::vector<QColor> paleta_;

    QToolButton* cancelar_ = nullptr;
    std::vector<QToolButton*> herramientas_;
    QToolButton* deshacer_ = nullptr;
    QToolButton* rehacer_ = nullptr;
    QPushButton* listo_ = nullptr;
    std::vector<QToolButton*> colores_;
    QLabel* pista_ = nullptr;
};

}  // namespace tolvan
