#pragma once

// A label of one line of plain text that, when the text is wider than the label, shows it cut
// with an ellipsis at the label's width instead of cut off mid-letter at the edge. It asks
// for the whole text's width but gives all of it up to its layout.

#include <QLabel>
#include <QString>

class QEvent;
class QResizeEvent;

namespace tolvan {

class EtiquetaRecortada : public QLabel {
public:
    explicit EtiquetaRecortada(const QString& texto = {}, QWidget* parent = nullptr);

    void ponerTexto(const QString& texto);
    const QString& textoEntero() const { return texto_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void recortar();

    QString texto_;
};

}  // namespace tolvan
