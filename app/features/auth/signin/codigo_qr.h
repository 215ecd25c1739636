#pragma once

#include <QString>
#include <QWidget>

#include <vector>

namespace tolvan {

// A QR code of a text on a white card: the code 220 logical pixels wide with its quiet
// zone, a 16-pixel margin and corners rounded 16. Dark modules are black on white in
// every theme, so that any camera reads them.
class CodigoQr : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLado = 220;
    static constexpr int kMargen = 16;

    explicit CodigoQr(QWidget* parent = nullptr);

    // Encodes the text (error correction M); an empty text shows an empty card.
    void setTexto(const QString& text);
    QString texto() const { return texto_; }
    int modulos() const { return ancho_; }

    QSize sizeHint() const override { return QSize(kLado + 2 * kMargen, kLado + 2 * kMargen); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString texto_;
    int ancho_ = 0;
    std::vector<bool> celdas_;  // row by row, true for a dark module
};

}  // namespace tolvan
