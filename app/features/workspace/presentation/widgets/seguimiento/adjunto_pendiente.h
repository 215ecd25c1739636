#pragma once

// One attachment waiting in the work-log form: a photo as a 72 × 72 thumbnail,
// any other file as a pill with its name and size; both with a round remove
// button, off while the form sends.

#include <QImage>
#include <QString>
#include <QWidget>

#include <memory>

class QToolButton;

namespace tolvan {

struct AdjuntoParaSubir;

class AdjuntoPendiente : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLadoDeFoto = 72;
    static constexpr int kAnchoDeDecodificado = 144;
    static constexpr int kAnchoMaximoDeNombre = 180;

    AdjuntoPendiente(std::shared_ptr<const AdjuntoParaSubir> adjunto, int indice, QWidget* parent = nullptr);

    // Whether the attachment shows as a thumbnail ("foto" and "captura").
    static bool esImagen(const QString& tipo);
    // The thumbnail's picture: the bytes decoded at 144 px wide (null when they
    // do not decode).
    static QImage miniatura(const QByteArray& bytes);

    void setQuitable(bool quitable);
    QToolButton* botonQuitar() const { return quitar_; }
    QSize sizeHint() const override;

Q_SIGNALS:
    void quitarPedido(int indice);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<const AdjuntoParaSubir> adjunto_;
    int indice_;
    bool imagen_;
    QImage miniatura_;
    QString nombre_;
    QString tamano_;
    QToolButton* quitar_ = nullptr;
};

}  // namespace tolvan
