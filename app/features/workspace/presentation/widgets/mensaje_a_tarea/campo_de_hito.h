#pragma once

// A text field of the message-to-task sheet: a plain-text editor that grows from its fewest to
// its most lines and then scrolls, keeps at most a number of characters, shows a hint while
// empty and an optional label above it, and draws an underline (thicker and in the accent
// colour while focused, unless `sinLinea`). Enter either ends the field (`terminado`) or, in a
// multi-line field, breaks the line; Control/Meta+V reports a paste before it happens.

#include <QPlainTextEdit>
#include <QString>
#include <QWidget>

class QLabel;

namespace tolvan {

class CampoDeHito : public QWidget {
    Q_OBJECT
public:
    struct Forma {
        int lineasMinimas = 1;
        int lineasMaximas = 1;
        int maximo = 200;
        double px = 14;
        int peso = 400;
        bool enterTermina = true;  // Enter ends the field instead of breaking the line
        bool sinLinea = false;
        QColor colorDeLinea;  // unfocused underline; the divider when invalid
    };

    CampoDeHito(const QString& clave, const QString& etiqueta, const QString& pista, Forma forma,
                QWidget* parent = nullptr);

    QPlainTextEdit* editor() const { return editor_; }
    QString texto() const { return editor_->toPlainText(); }
    void setTexto(const QString& texto);
    void setEtiqueta(const QString& etiqueta);
    void setPista(const QString& pista);
    void setHabilitado(bool habilitado);

Q_SIGNALS:
    void textoCambiado(const QString& texto);
    void terminado();
    void pegarPedido();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void ajustarAlto();

    QPlainTextEdit* editor_;
    QLabel* etiqueta_ = nullptr;
    Forma forma_;
    bool cambiando_ = false;
};

}  // namespace tolvan
