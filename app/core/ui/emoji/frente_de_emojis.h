#pragma once

// The program's side of the emoji picker, whose code and emoji table live in the on-demand
// part "selector_de_emojis": a spinner while the part loads, "Reintentar" when it cannot be
// loaded, then the picker. The front hands the part the recent emoji from the preferences and
// records each chosen one there; the part's view is reached through the meta-object system
// only. `vincular` binds it to a text field: the emoji at the caret, backspace by grapheme.

#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace tolvan {

class CargaDiferida;
class Preferences;

class FrenteDeEmojis : public QWidget {
    Q_OBJECT
public:
    // The name of the picker's view in the part.
    static const QString kVista;
    static constexpr int kAlto = 320;

    // The preferences keep the recent emoji; the process-wide ones when none is given.
    explicit FrenteDeEmojis(QWidget* parent = nullptr, Preferences* preferencias = nullptr);

    CargaDiferida* carga() const { return carga_; }
    // The part's view, once built.
    QWidget* vista() const { return vista_; }
    // What a tap on the emoji does (through the part's view, once it is there).
    void elegir(const QString& emoji);
    // Text typed where the picker has no field for it: to the picker's search (kept until
    // the part's view is built, when it comes before).
    void teclear(const QString& texto);
    void vincular(QLineEdit* campo);
    void vincular(QPlainTextEdit* campo);

Q_SIGNALS:
    void emojiElegido(const QString& emoji);
    void borrarPedido();

private Q_SLOTS:
    void alElegir(const QString& emoji);
    void alBorrar();

private:
    QWidget* construir(QWidget* parent);

    Preferences* preferencias_;
    CargaDiferida* carga_ = nullptr;
    QPointer<QWidget> vista_;
    QString tecleadoAntes_;  // typed while the part loaded
};

}  // namespace tolvan
