#pragma once

// The composer's text field: plain text that grows from one to six lines and then scrolls,
// with no frame and no fill of its own.

#include <QFont>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include <memory>

class QTextLayout;

namespace tolvan {

class CajaDeEntrada;

class CampoDeMensaje : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit CampoDeMensaje(QWidget* parent = nullptr);
    ~CampoDeMensaje() override;

    // Lines the text takes at the field's width.
    int lineasDelTexto() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Text and caret at once, without an intermediate text.
    void setTextoYCaret(const QString& texto, int caret);
    int caret() const;

    // The box behind the field (an ancestor). Where only the box's fill lies behind the
    // text, an opaque backing of the field paints that fill, so that a repaint of the text,
    // as the caret's blink, repaints neither the box nor what lies under the box. At the
    // box's rounded ends the text stays over the box itself.
    void setCajaDetras(CajaDeEntrada* caja);

    // The hint shown while the field is empty, painted as the text control paints its own
    // placeholder (in the palette's placeholder colour, wrapped at the field's width), from a
    // layout kept until the hint, the font or the width change: the caret's blink repaints
    // the field twice a second, and the control lays its placeholder out at every paint.
    void setPista(const QString& pista);
    const QString& pista() const { return pista_; }
    // How many times the hint was laid out.
    int disposicionesDeLaPista() const { return disposicionesDeLaPista_; }

Q_SIGNALS:
    // The field's height changed with its text.
    void altoCambiado(int alto);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // An image without text on the clipboard is not pasted as text: the composer looks for
    // it itself. Text goes in as plain text, read from the clipboard itself for a paste, and
    // a long one is cut just past the message limit (pegadoQueCabe).
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void ajustarAlto();
    // The backing takes the viewport's place, cut to the part over the box's fill alone.
    void ajustarRespaldo();
    bool pistaVisible() const;
    void pintarPista(const QPaintEvent& event);
    int alto_ = 0;
    QPointer<CajaDeEntrada> caja_;
    QWidget* respaldo_ = nullptr;
    bool desplaza_ = false;
    QString pista_;
    bool conPista_ = false;
    // The hint laid out in `fuenteDeLaPista_` at `anchoDeLaPista_`; none until painted or
    // after the hint changed.
    std::unique_ptr<QTextLayout> disposicionDeLaPista_;
    QFont fuenteDeLaPista_;
    qreal anchoDeLaPista_ = -1;
    int disposicionesDeLaPista_ = 0;
};

}  // namespace tolvan
