#pragma once

// A label of plain text (a name, a title, a wrapped line) whose emoji come out in colour.
// It is a QLabel in everything else: a text without emoji, or rich text, is painted as
// QLabel paints it.

#include <QLabel>

namespace tolvan {

class EtiquetaConEmojis : public QLabel {
public:
    explicit EtiquetaConEmojis(QWidget* parent = nullptr);
    explicit EtiquetaConEmojis(const QString& texto, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int ancho) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Whether this label paints its text itself.
    bool pintaConEmojis() const;
    // QLabel's indent and the box its text goes in, within `contenido`.
    int sangria() const;
    QRect cajaDelTexto(const QRect& contenido) const;
};

}  // namespace tolvan
