#pragma once

// The pieces the poll and event forms share: the header bar with its back arrow, section
// titles, the look of the input fields, the character counter, the switch rows, the column
// centred at a maximum width, the floating send button, and how a form opens (a dialog on
// windows wider than 900, a full-height sheet otherwise).

#include "core/ui/menus/capa_modal.h"
#include "features/workspace/presentation/widgets/contenido/iconos_de_contenido.h"

#include <QString>
#include <QToolButton>

#include <functional>

class QAbstractButton;
class QLabel;
class QLayout;
class QPlainTextEdit;

namespace tolvan {

QWidget* barraDeFormulario(const QString& titulo, QWidget* parent, const std::function<void()>& alVolver);
QLabel* tituloDeSeccion(const QString& texto, QWidget* parent);
// Filled with the surface colour, corners of 12, a divider border, 2 px accent when focused.
void decorarCampo(QWidget* campo);
QLabel* contadorDeCampo(QWidget* parent);
// Refuses input beyond `maximo` UTF-16 units: the text goes back to what it was.
void limitarTexto(QPlainTextEdit* campo, int maximo);
// The field's height follows its lines, from `minimo` to `maximo` of them.
void ajustarAltoEnLineas(QPlainTextEdit* campo, int minimo, int maximo);
// A row with a title, an optional subtitle under it and a switch at the right end, keyed
// `clave` on the switch.
QWidget* filaDeInterruptor(const QString& titulo, const QString& subtitulo, const QString& clave, QWidget* parent,
                           QAbstractButton** interruptor, QLabel** lineaDeSubtitulo);
// A scrolling area holding `columna` centred at most `anchoMaximo` wide.
QWidget* areaCentrada(QLayout* columna, int anchoMaximo, QWidget* parent);
QToolButton* botonDeIcono(IconoDeContenido icono, const QString& etiqueta, QWidget* parent);

// The round-cornered send button of a form: accent when enabled, raised surface otherwise.
class BotonFlotante : public QToolButton {
    Q_OBJECT
public:
    BotonFlotante(IconoDeContenido icono, QWidget* parent);
    QSize sizeHint() const override { return {56, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    IconoDeContenido icono_;
};
QToolButton* botonFlotante(IconoDeContenido icono, const QString& clave, QWidget* parent);
// 16 px from the bottom-right corner of `dentro`.
void colocarBotonFlotante(QWidget* boton, QWidget* dentro);

// Opens a form over the window of `contexto`.
CapaModal* abrirFormulario(QWidget* contexto, const QString& clave, const CapaModal::Constructor& formulario);

}  // namespace tolvan
