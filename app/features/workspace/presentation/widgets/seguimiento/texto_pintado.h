#pragma once

// A long text with its web addresses as links, laid out once per width and painted: the
// ticket's description and the work entries' texts. A word-wrapped rich-text label lays its
// whole document out again for every size question its layout asks; this keeps the lines
// of the widths it was asked about and only draws them when it paints. A click on an
// address opens it (`abrirUrl`); the pointer shows a hand over one.

#include <QHash>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <vector>

class QFont;

namespace tolvan {

// The height `TextoPintado` takes for that text at that width, without laying it out: the
// lines are broken as its layout breaks them (after spaces, hyphens and slashes; a word longer
// than the line anywhere), measured by each letter's advance. Kerning can make a line that
// only just fits come out one line apart.
int altoEstimadoDeTexto(const QString& texto, const QFont& fuente, int ancho, double alturaDeLinea);
// The lines of that estimate.
int lineasEstimadas(const QString& texto, const QFont& fuente, int ancho);

class TextoPintado : public QWidget {
public:
    explicit TextoPintado(QWidget* parent = nullptr);

    void setTexto(const QString& texto);
    const QString& texto() const { return texto_; }
    // Line height as a multiple of the font's (1 by default).
    void setAlturaDeLinea(double factor);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The address under that point, or an empty text.
    QString linkEn(const QPoint& punto) const;
    // How many times lines were broken (a width asked again costs nothing).
    int disposiciones() const { return disposiciones_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Tramo {
        int inicio = 0;
        int largo = 0;
        QString url;
    };
    // The lines at that width, broken once.
    QTextLayout& disposicion(int ancho) const;
    void olvidar();
    void rehacerFormatos();

    QString texto_;
    QString visible_;  // line breaks as the layout wants them
    std::vector<Tramo> links_;
    double factor_ = 1.0;
    mutable QHash<int, std::shared_ptr<QTextLayout>> porAncho_;
    mutable QHash<int, int> altoPorAncho_;
    mutable int disposiciones_ = 0;
};

}  // namespace tolvan
