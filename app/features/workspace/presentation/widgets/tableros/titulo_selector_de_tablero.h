#pragma once

// The board title that opens the board picker: a tappable row (key
// "selector-de-tableros-titulo") with the board's icon, the title in the given font (one
// line, cut with an ellipsis) and a down arrow; the open-task count may follow it in small
// secondary text ("selector-de-tableros-abiertas"). Its tooltip names the shortcut on wide
// windows. A tap emits `tocado`.

#include <QAbstractButton>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace tolvan {

class TituloSelectorDeTablero : public QWidget {
    Q_OBJECT
public:
    struct Datos {
        QString titulo;
        std::optional<QString> abiertas;  // shown after the title
        bool mio = false;                 // My board's icon
        std::optional<QString> avatarUrl;
        // The title's font; a size of 20 is assumed when it has none.
        std::optional<QFont> estilo;
        std::optional<QString> ayuda;  // second line of the tooltip
        QString clave;                 // the control's own key
    };

    explicit TituloSelectorDeTablero(Datos datos, QWidget* parent = nullptr);

    const Datos& datos() const { return datos_; }
    QAbstractButton* fila() const { return fila_; }
    // The tooltip for the window the control is in now.
    QString textoDeAyuda() const;

Q_SIGNALS:
    void tocado();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    Datos datos_;
    QAbstractButton* fila_ = nullptr;
    QLabel* abiertas_ = nullptr;
};

}  // namespace tolvan
